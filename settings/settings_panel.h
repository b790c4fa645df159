// The ten settings lists of the synthesis settings panel and the routines that fill them, select
// their defaults and rebuild the two lists that depend on another choice.
#pragma once

#include "settings/option_list.h"

namespace sorvelin {

struct SettingsPanel {
  OptionList& engine_type;
  OptionList& speaker;
  OptionList& speed;
  OptionList& volume;
  OptionList& text_type;
  OptionList& text_encoding;
  OptionList& background_sound;
  OptionList& audio_encoding;
  OptionList& audio_format;
  OptionList& compression_level;
};

// Fills the eight fixed lists, then selects every default. Run once, when the window is created.
void FillOptionLists(SettingsPanel& panel);
// Selects the default of every list and rebuilds the speaker and compression level lists.
void ApplyDefaults(SettingsPanel& panel);
// Rebuilds the speaker list for the selected engine type, with that engine's default selected.
void OnEngineTypeSelected(SettingsPanel& panel);
// Rebuilds the compression level list for the selected audio encoding, with its default selected.
void OnAudioEncodingSelected(SettingsPanel& panel);

}  // namespace sorvelin
