// Ten in-memory lists wired as a settings panel, with a user's pick by text.
#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "settings/memory_option_list.h"
#include "settings/settings_panel.h"

namespace sorvelin::testing {

struct MemoryPanel {
  MemoryOptionList engine_type, speaker, speed, volume, text_type, text_encoding, background_sound,
      audio_encoding, audio_format, compression_level;
  SettingsPanel panel{
      engine_type,   speaker,          speed,          volume,       text_type,
      text_encoding, background_sound, audio_encoding, audio_format, compression_level};

  // Picks the item with exactly this text, as the user would, and runs the list's handler.
  void Pick(MemoryOptionList& list, std::string_view text) {
    for (int i = 0; i < list.Count(); ++i) {
      if (list.ItemText(i) == text) {
        list.Select(i);
        if (&list == &engine_type)
          OnEngineTypeSelected(panel);
        if (&list == &audio_encoding)
          OnAudioEncodingSelected(panel);
        return;
      }
    }
    ADD_FAILURE() << "no item " << text;
  }
};

}  // namespace sorvelin::testing
