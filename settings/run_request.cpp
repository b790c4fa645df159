/*
 * Reads the ten lists' selections into a run request: BuildSessionParameters checks the three
 * selections mapped by position and writes the parameter text, and BuildRunRequest adds the rows'
 * meanings to it. Indexes are looked up in the option tables, so each list must hold its table's
 * rows in table order.
 */
#include "settings/run_request.h"

#include <utility>

namespace sorvelin {
namespace {

// An index outside the list, -1 included, gives an empty text, so an unselected list goes out as,
// for example, "spd=".
std::string SelectedText(const OptionList& list) {
  return list.ItemText(list.SelectedIndex());
}

std::string OutsideTable(std::string_view list_name, int index) {
  return "内部错误：" + std::string(list_name) + "的选择（" + std::to_string(index) +
         "）不在其选项表中";
}

// True only for 0 … size-1, so -1 (no selection) fails.
template <typename Table>
bool InTable(const Table& table, int index) {
  return index >= 0 && index < static_cast<int>(table.size());
}

}  // namespace

SessionParameters BuildSessionParameters(const SettingsPanel& panel) {
  const int engine_index = panel.engine_type.SelectedIndex();
  if (!InTable(kEngineTypes, engine_index)) {
    return {{}, OutsideTable("组合框_引擎类型", engine_index)};
  }
  const EngineType& engine = kEngineTypes[engine_index];
  const int speaker_index = panel.speaker.SelectedIndex();
  if (!InTable(engine.speakers, speaker_index)) {
    return {{}, OutsideTable("组合框_发音人", speaker_index)};
  }
  const int text_type_index = panel.text_type.SelectedIndex();
  if (!InTable(kTextTypes, text_type_index)) {
    return {{}, OutsideTable("组合框_文本类型", text_type_index)};
  }
  std::string compression_suffix;
  // Index 0 is "raw", which takes no level: "speex" with level "7" gives "aue=speex;7", and raw
  // gives "aue=raw". -1 is not 0, so no selection also gets a suffix.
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

// Exact, case-sensitive match on the row text; an unknown name gets a row with an empty text.
TextEncodingChoice TextEncodingChoiceNamed(std::string_view name) {
  for (const TextEncodingChoice& choice : kTextEncodings) {
    if (choice.text == name) {
      return choice;
    }
  }
  return {{}, TextEncoding::kAnsiCodePage, false};
}

std::uint32_t SampleRateForFormatIndex(int selected_index) {
  return InTable(kAudioFormats, selected_index) ? kAudioFormats[selected_index].sample_rate
                                                : kFallbackSampleRate;
}

RunRequestResult BuildRunRequest(const SettingsPanel& panel) {
  SessionParameters parameters = BuildSessionParameters(panel);
  if (!parameters.ok()) {
    return {{}, std::move(parameters.error)};
  }
  RunRequest request;
  request.parameter_text = std::move(parameters.text);
  // Found by the selected text, not by index, so an empty or unknown text falls back to the code
  // page.
  request.text_encoding = TextEncodingChoiceNamed(SelectedText(panel.text_encoding));
  // BuildSessionParameters has checked the text type's index.
  request.ssml = kTextTypes[panel.text_type.SelectedIndex()].ssml;
  request.sample_rate = SampleRateForFormatIndex(panel.audio_format.SelectedIndex());
  return {std::move(request), {}};
}

}  // namespace sorvelin
