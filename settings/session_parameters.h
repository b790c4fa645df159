// The session parameter text: the ten settings as the engine receives them when a session begins,
// for example "ssm=1,ent=intp65,vcn=xiaoyan,spd=5,vol=5,ttp=text,tte=GB2312,bgs=0,aue=speex;7,
// auf=audio/L16;rate=16000" (one line, no spaces).
#pragma once

#include <string>

#include "settings/settings_panel.h"

namespace sorvelin {

struct SessionParameters {
  std::string text;   // the parameter text; empty when error is set
  std::string error;  // what was wrong: a selection outside its table
  bool ok() const { return error.empty(); }
};

// Builds the text from the lists' current selections. Engine type, speaker and text type are
// mapped to codes by position; the other settings go out as the list texts themselves. The
// speaker and compression level lists must each have a selection (the caller checks that).
SessionParameters BuildSessionParameters(const SettingsPanel& panel);

}  // namespace sorvelin
