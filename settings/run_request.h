// What a run asks of the engine, read once from the ten selections: the session parameter text
// (for example "ssm=1,ent=intp65,vcn=xiaoyan,spd=5,vol=5,ttp=text,tte=GB2312,bgs=0,aue=speex;7,
// auf=audio/L16;rate=16000", one line, no spaces), how the text goes out, whether it is SSML and
// the sample rate of the audio. Everything that turns a list's text or index into a meaning is
// here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "settings/option_tables.h"
#include "settings/settings_panel.h"
#include "settings/text_encoding.h"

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

// How a text goes out in the encoding that the text encoding list names. A name that is not in
// the list goes out in the code page, like GB2312 (the row returned then has no text).
TextEncodingChoice TextEncodingChoiceNamed(std::string_view name);

// The sample rate for the audio format list's selected index; kFallbackSampleRate for an index
// outside the list (-1 when nothing is selected).
std::uint32_t SampleRateForFormatIndex(int selected_index);

struct RunRequest {
  std::string parameter_text;  // as BuildSessionParameters makes it
  TextEncodingChoice text_encoding;
  bool ssml = false;
  std::uint32_t sample_rate = kFallbackSampleRate;
};

struct RunRequestResult {
  RunRequest request;
  std::string error;  // as SessionParameters::error
  bool ok() const { return error.empty(); }
};

// The request from the lists' current selections; the same preconditions as
// BuildSessionParameters.
RunRequestResult BuildRunRequest(const SettingsPanel& panel);

}  // namespace sorvelin
