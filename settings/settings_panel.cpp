/*
 * Fills the panel's lists from the option tables and keeps the speaker and compression level lists
 * in step with the lists they follow. FillOptionLists ends in ApplyDefaults, which selects each
 * fixed list's default and then calls both handlers, since the handlers are what fill the
 * dependent lists.
 */
#include "settings/settings_panel.h"

#include <string>

#include "settings/option_tables.h"

namespace sorvelin {

void FillOptionLists(SettingsPanel& panel) {
  // On an empty list each insert at index i is an append, so list index i is table row i, which
  // the run request's lookups by index rely on.
  for (int i = 0; i < static_cast<int>(kEngineTypes.size()); ++i) {
    panel.engine_type.InsertItem(i, kEngineTypes[i].text);
  }
  for (int v = 0; v <= kSpeedVolumeMax; ++v) {
    const std::string numeral = std::to_string(v);
    panel.speed.InsertItem(v, numeral);
    panel.volume.InsertItem(v, numeral);
  }
  for (int i = 0; i < static_cast<int>(kTextTypes.size()); ++i) {
    panel.text_type.InsertItem(i, kTextTypes[i].text);
  }
  const auto insert_all = [](OptionList& list, const auto& rows, const auto& text_of) {
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
      list.InsertItem(i, text_of(rows[i]));
    }
  };
  const auto itself = [](std::string_view text) { return text; };
  insert_all(panel.text_encoding, kTextEncodings,
             [](const TextEncodingChoice& row) { return row.text; });
  insert_all(panel.background_sound, kBackgroundSounds, itself);
  insert_all(panel.audio_encoding, kAudioEncodings, itself);
  insert_all(panel.audio_format, kAudioFormats, [](const AudioFormat& row) { return row.text; });
  ApplyDefaults(panel);
}

void ApplyDefaults(SettingsPanel& panel) {
  // Defaults select by case-insensitive prefix and the first match wins: "speex" picks index 5
  // before "speex-wb" at 6, and "5" picks index 5.
  panel.engine_type.SelectItemByText(kDefaultEngineType);
  panel.speed.SelectItemByText(kDefaultSpeed);
  panel.volume.SelectItemByText(kDefaultVolume);
  panel.text_type.SelectItemByText(kDefaultTextType);
  panel.text_encoding.SelectItemByText(kDefaultTextEncoding);
  panel.background_sound.SelectItemByText(kDefaultBackgroundSound);
  panel.audio_encoding.SelectItemByText(kDefaultAudioEncoding);
  panel.audio_format.SelectItemByText(kDefaultAudioFormat);
  // Selecting from code raises no item-selected event, so the dependent lists are rebuilt here.
  OnEngineTypeSelected(panel);
  OnAudioEncodingSelected(panel);
}

void OnEngineTypeSelected(SettingsPanel& panel) {
  panel.speaker.ClearItems();
  // Matched by exact text; when no row matches, the speaker list stays empty with nothing
  // selected.
  const std::string engine = panel.engine_type.ItemText(panel.engine_type.SelectedIndex());
  for (const EngineType& type : kEngineTypes) {
    if (engine == type.text) {
      for (const Speaker& speaker : type.speakers) {
        panel.speaker.AddItem(speaker.text);
      }
      panel.speaker.SelectItemByText(type.default_speaker);
      return;
    }
  }
}

void OnAudioEncodingSelected(SettingsPanel& panel) {
  panel.compression_level.ClearItems();
  const std::string encoding = panel.audio_encoding.ItemText(panel.audio_encoding.SelectedIndex());
  // Three characters name the family: "amr-wb" gives "amr", levels 0 … 7 and default "5";
  // "speex-wb" gives "spe", 0 … 10 and "7". An unselected list gives "" and matches nothing.
  const std::string prefix = encoding.substr(0, 3);
  for (const CompressionLevels& levels : kCompressionLevels) {
    if (prefix == levels.encoding_prefix) {
      // raw (max_level -1) gets the one "无压缩" item, and the loop below adds nothing.
      if (levels.max_level < 0) {
        panel.compression_level.AddItem(kNoCompression);
      }
      for (int v = 0; v <= levels.max_level; ++v) {
        panel.compression_level.AddItem(std::to_string(v));
      }
      panel.compression_level.SelectItemByText(levels.default_level);
      return;
    }
  }
}

}  // namespace sorvelin
