// The ten synthesis settings of the command-line speaker, chosen by the names and choices of the
// window's lists. The choices are made on the same option lists, filled and defaulted by the same
// routines as the window's, so the engine receives the very same session parameter text.
#pragma once

#include <optional>
#include <string>

#include "settings/memory_option_list.h"
#include "settings/run_request.h"
#include "settings/settings_panel.h"
#include "settings/text_encoding.h"

namespace sorvelin::say {

// The choices as given on the command line; a setting without a value keeps its default.
struct SettingChoices {
  std::optional<std::string> engine;          // list text or engine code ("intp65_en")
  std::optional<std::string> speaker;         // list text, a unique start of it, or voice code
  std::optional<std::string> speed;           // "0" … "10"
  std::optional<std::string> volume;          // "0" … "10"
  std::optional<std::string> text_type;       // list text or "text"/"ssml"
  std::optional<std::string> text_encoding;   // "AUTO", "GB2312", … "UTF8"
  std::optional<std::string> background;      // "0" or "1"
  std::optional<std::string> audio_encoding;  // "raw", "amr", … "speex-wb"
  std::optional<std::string> level;           // a level the audio encoding offers
  std::optional<std::string> format;          // list text, or the rate "8000"/"16000"
};

class SaySettings {
 public:
  // Every list filled and every default selected, as the window starts.
  SaySettings();
  SaySettings(const SaySettings&) = delete;
  SaySettings& operator=(const SaySettings&) = delete;

  // Selects the given choices: the engine before the speaker and the audio encoding before the
  // level, whatever their order on the command line, since those lists depend on them. Returns
  // the empty text when every choice was valid; otherwise what was wrong and the valid choices.
  std::string Apply(const SettingChoices& choices);

  const SettingsPanel& Panel() const { return panel_; }
  // What a run with these settings asks of the engine, as the window's run reads it.
  RunRequestResult Request() const;
  // Parts of the request: the session parameter text, the encoding in which the text goes out,
  // and whether the text is SSML.
  std::string ParameterText() const;
  TextEncoding Encoding() const;
  bool IsSsml() const;

 private:
  MemoryOptionList engine_type_;
  MemoryOptionList speaker_;
  MemoryOptionList speed_;
  MemoryOptionList volume_;
  MemoryOptionList text_type_;
  MemoryOptionList text_encoding_;
  MemoryOptionList background_sound_;
  MemoryOptionList audio_encoding_;
  MemoryOptionList audio_format_;
  MemoryOptionList compression_level_;
  SettingsPanel panel_;
};

// Every choice of every setting, with codes and defaults, one choice a line: what --list prints.
std::string ChoicesListing();

}  // namespace sorvelin::say
