/*
 * Builds the session parameter text from the panel. The engine, speaker and text type selections
 * are checked against their tables and turned into codes, and the remaining lists are copied in as
 * their selected texts. A failed check returns the error alone, with an empty text.
 */
#include "settings/session_parameters.h"

#include <string_view>

#include "settings/option_tables.h"

namespace sorvelin {
namespace {

std::string SelectedText(const OptionList& list) {
  return list.ItemText(list.SelectedIndex());
}

std::string OutsideTable(std::string_view list_name, int index) {
  return "内部错误：" + std::string(list_name) + "的选择（" + std::to_string(index) +
         "）不在其选项表中";
}

template <typename Table>
bool InTable(const Table& table, int index) {
  return index >= 0 && index < static_cast<int>(table.size());
}

}  // namespace

SessionParameters BuildSessionParameters(const SettingsPanel& panel) {
  const int engine_index = panel.engine_type.SelectedIndex();
  // Checked first because the speaker table to check against comes from the engine row.
  if (!InTable(kEngineTypes, engine_index)) {
    return {{}, OutsideTable("组合框_引擎类型", engine_index)};
  }
  const EngineType& engine = kEngineTypes[engine_index];
  const int speaker_index = panel.speaker.SelectedIndex();
  // The bound is the chosen engine's speaker count: index 2 is outside for the two Chinese
  // speakers but inside for the fifteen personalised ones.
  if (!InTable(engine.speakers, speaker_index)) {
    return {{}, OutsideTable("组合框_发音人", speaker_index)};
  }
  const int text_type_index = panel.text_type.SelectedIndex();
  if (!InTable(kTextTypes, text_type_index)) {
    return {{}, OutsideTable("组合框_文本类型", text_type_index)};
  }
  std::string compression_suffix;
  if (panel.audio_encoding.SelectedIndex() != 0) {
    compression_suffix = ";" + SelectedText(panel.compression_level);
  }

  std::string text = "ssm=1";
  text += ",ent=";
  text += engine.code;
  text += ",vcn=";
  text += engine.speakers[speaker_index].voice_code;
  text += ",spd=" + SelectedText(panel.speed);
  text += ",vol=" + SelectedText(panel.volume);
  text += ",ttp=";
  text += kTextTypes[text_type_index].code;
  text += ",tte=" + SelectedText(panel.text_encoding);
  text += ",bgs=" + SelectedText(panel.background_sound);
  text += ",aue=" + SelectedText(panel.audio_encoding) + compression_suffix;
  text += ",auf=" + SelectedText(panel.audio_format);
  return {text, {}};
}

}  // namespace sorvelin
