/*
 * Turns the command line's setting choices into selections on a panel of option lists, and lists
 * every choice with its default. SaySettings binds its option lists into panel_ and fills them
 * once; Apply then selects in each list by item text or code, gathering every wrong choice into
 * one message rather than stopping at the first. The engine is applied before the speaker, and the
 * audio encoding before the level, since the later choices are looked up in the lists as they
 * stand after the earlier ones. Request and the accessors below it build the run request afresh
 * from the panel on every call.
 */
#include "cli/say_settings.h"

#include <span>
#include <string_view>
#include <vector>

#include "settings/option_tables.h"
#include "settings/run_request.h"

namespace sorvelin::say {
namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  // Case folding keeps the length of every character it changes, so equal texts have equal sizes.
  return a.size() == b.size() && BeginsWithIgnoringCase(a, b);
}

std::string Quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

// Items are separated by ", "; an empty list gives an empty text.
std::string JoinItems(const MemoryOptionList& list) {
  std::string joined;
  for (int i = 0; i < list.Count(); ++i) {
    joined += (i == 0 ? "" : ", ") + list.ItemText(i);
  }
  return joined;
}

// The index of the item whose text equals `value` (letters compared without regard to case), or
// of the first whose code does; -1 when none.
template <typename Codes>
int FindChoice(const MemoryOptionList& list, std::string_view value, const Codes& code_of) {
  // Texts are tried across all items before any code, so a value equal to one item's text selects
  // that item even when it is also another item's code.
  for (int i = 0; i < list.Count(); ++i) {
    if (EqualsIgnoringCase(list.ItemText(i), value)) {
      return i;
    }
  }
  // Empty codes are skipped, so a code_of that always returns empty makes the search match by text
  // alone.
  for (int i = 0; i < list.Count(); ++i) {
    const std::string_view code = code_of(i);
    if (!code.empty() && EqualsIgnoringCase(code, value)) {
      return i;
    }
  }
  return -1;
}

int FindText(const MemoryOptionList& list, std::string_view value) {
  return FindChoice(list, value, [](int) { return std::string_view(); });
}

// Assumes the engine list holds its items in the order of kEngineTypes; nothing selected (-1) or
// an index past the table gives nullptr.
const EngineType* EngineOf(const OptionList& engine_list) {
  const int index = engine_list.SelectedIndex();
  return index >= 0 && index < static_cast<int>(kEngineTypes.size()) ? &kEngineTypes[index]
                                                                     : nullptr;
}

std::string SpeakerChoices(const EngineType& engine) {
  std::string text;
  for (const Speaker& speaker : engine.speakers) {
    text += (text.empty() ? "" : ", ") + std::string(speaker.text) + " (" +
            std::string(speaker.voice_code) + ")";
  }
  return text;
}

// The engines, other than `engine`, one of whose speakers is named by `value`.
std::string OtherEnginesWithSpeaker(const EngineType& engine, std::string_view value) {
  // Speaker texts match on a prefix, as SelectSpeaker accepts one, and voice codes only whole; the
  // break names each engine once, however many of its speakers fit.
  std::string names;
  for (const EngineType& other : kEngineTypes) {
    if (&other == &engine) {
      continue;
    }
    for (const Speaker& speaker : other.speakers) {
      if (BeginsWithIgnoringCase(speaker.text, value) ||
          EqualsIgnoringCase(speaker.voice_code, value)) {
        names += (names.empty() ? "" : ", ") + std::string(other.text) + " (" +
                 std::string(other.code) + ")";
        break;
      }
    }
  }
  return names;
}

// Returns an empty text once a speaker is selected, or else the error to report. An exact text or
// voice code is tried first, then a start of the text that fits only one speaker.
std::string SelectSpeaker(MemoryOptionList& list, const EngineType& engine,
                          std::string_view value) {
  const int exact = FindChoice(list, value, [&engine](int i) {
    return i < static_cast<int>(engine.speakers.size()) ? engine.speakers[i].voice_code
                                                        : std::string_view();
  });
  if (exact >= 0) {
    list.Select(exact);
    return {};
  }
  std::vector<int> matches;
  for (int i = 0; i < list.Count(); ++i) {
    // An empty value would be a prefix of every item, so it matches none.
    if (!value.empty() && BeginsWithIgnoringCase(list.ItemText(i), value)) {
      matches.push_back(i);
    }
  }
  if (matches.size() == 1) {
    list.Select(matches.front());
    return {};
  }
  std::string error = "--speaker: " + Quoted(value);
  if (matches.size() > 1) {
    error += " fits more than one speaker of " + std::string(engine.text) + ":";
    for (const int i : matches) {
      // The first match follows a space and each later one a comma, for example "fits more than
      // one speaker of X: Anna, Anne".
      error += (i == matches.front() ? " " : ", ") + list.ItemText(i);
    }
    return error + "; give more of the name or the voice code";
  }
  // With no match at all, the message lists this engine's speakers and then names any other engine
  // that has one, so a speaker chosen without its --engine is pointed to the right engine.
  error += " is not a speaker of " + std::string(engine.text) + " (" + std::string(engine.code) +
           "); its speakers: " + SpeakerChoices(engine);
  const std::string others = OtherEnginesWithSpeaker(engine, value);
  if (!others.empty()) {
    error += ". That speaker belongs to " + others + ": choose it with --engine";
  }
  return error;
}

}  // namespace

// FillOptionLists works through the panel, which refers to the member lists, so the selections it
// leaves are the defaults that ChoicesListing reports.
SaySettings::SaySettings()
    : panel_{
          engine_type_,   speaker_,          speed_,          volume_,       text_type_,
          text_encoding_, background_sound_, audio_encoding_, audio_format_, compression_level_} {
  FillOptionLists(panel_);
}

// Every choice is tried even after an error; the errors come back one per line, and the result is
// empty when all were valid.
std::string SaySettings::Apply(const SettingChoices& choices) {
  std::vector<std::string> errors;
  // A list's choice by its text (any case) or by a code; the error names every valid choice.
  const auto choose = [&errors](MemoryOptionList& list, const std::optional<std::string>& value,
                                std::string_view option, auto code_of, std::string codes) {
    if (!value) {
      return false;
    }
    const int index = FindChoice(list, *value, code_of);
    if (index < 0) {
      errors.push_back(std::string(option) + ": " + Quoted(*value) + " is not a choice; choose " +
                       JoinItems(list) + (codes.empty() ? "" : " or " + codes));
      return false;
    }
    list.Select(index);
    return true;
  };
  const auto no_code = [](int) { return std::string_view(); };

  // The engine goes first so that the speaker choice further down is looked up among the speakers
  // of the engine just chosen.
  if (choose(
          engine_type_, choices.engine, "--engine",
          [](int i) {
            return i < static_cast<int>(kEngineTypes.size()) ? kEngineTypes[i].code
                                                             : std::string_view();
          },
          "the codes intp65, intp65_en, vivi21")) {
    OnEngineTypeSelected(panel_);
  }
  // Applied before --level, whose value is then looked up in the compression levels left after
  // this selection.
  if (choose(audio_encoding_, choices.audio_encoding, "--audio-encoding", no_code, {})) {
    OnAudioEncodingSelected(panel_);
  }
  choose(speed_, choices.speed, "--speed", no_code, {});
  choose(volume_, choices.volume, "--volume", no_code, {});
  choose(
      text_type_, choices.text_type, "--text-type",
      [](int i) {
        return i < static_cast<int>(kTextTypes.size()) ? kTextTypes[i].code : std::string_view();
      },
      "the codes text, ssml");
  choose(text_encoding_, choices.text_encoding, "--encoding", no_code, {});
  choose(background_sound_, choices.background, "--background", no_code, {});
  choose(
      audio_format_, choices.format, "--format",
      [](int i) {
        return i < static_cast<int>(kAudioFormats.size()) ? kAudioFormats[i].rate_text
                                                          : std::string_view();
      },
      "the rates 8000, 16000");

  if (choices.speaker) {
    // The speaker is resolved with SelectSpeaker rather than choose, to allow a unique start of
    // the name and to give the richer message.
    if (const EngineType* engine = EngineOf(engine_type_)) {
      if (std::string error = SelectSpeaker(speaker_, *engine, *choices.speaker); !error.empty()) {
        errors.push_back(error);
      }
    }
  }
  if (choices.level) {
    // Levels match by their text only; no code is accepted.
    const int index = FindText(compression_level_, *choices.level);
    if (index < 0) {
      // The selected audio encoding is named in the message, because the valid levels depend on
      // it.
      const std::string encoding = audio_encoding_.ItemText(audio_encoding_.SelectedIndex());
      errors.push_back("--level: " + Quoted(*choices.level) +
                       " is not a level of the audio encoding " + encoding +
                       "; its levels: " + JoinItems(compression_level_));
    } else {
      compression_level_.Select(index);
    }
  }

  std::string joined;
  for (const std::string& error : errors) {
    joined += (joined.empty() ? "" : "\n") + error;
  }
  return joined;
}

// Nothing is cached: each call, including the three below, builds the whole request from the
// current panel.
RunRequestResult SaySettings::Request() const {
  return BuildRunRequest(panel_);
}

std::string SaySettings::ParameterText() const {
  return Request().request.parameter_text;
}

TextEncoding SaySettings::Encoding() const {
  return Request().request.text_encoding.encoding;
}

bool SaySettings::IsSsml() const {
  return Request().request.ssml;
}

// A new SaySettings is used, so every "default" shown is a list's selection straight after
// filling, untouched by any choice on the command line.
std::string ChoicesListing() {
  SaySettings settings;
  const SettingsPanel& panel = settings.Panel();
  std::string out;
  const auto selected = [](const OptionList& list) { return list.ItemText(list.SelectedIndex()); };
  const auto items = [&out](const OptionList& list, auto code_of) {
    // Each list is walked until ItemText gives an empty text rather than up to a count; a code,
    // when there is one, follows the item after a tab.
    for (int i = 0; !list.ItemText(i).empty(); ++i) {
      const std::string_view code = code_of(i);
      out += "  " + list.ItemText(i) + (code.empty() ? "" : "\t" + std::string(code)) + "\n";
    }
  };
  const auto no_code = [](int) { return std::string_view(); };

  out += "--engine (default " + selected(panel.engine_type) + ")\n";
  items(panel.engine_type, [](int i) { return kEngineTypes[i].code; });
  out += "--speaker (by engine; list text, a unique start of it, or voice code)\n";
  // Speakers are listed from kEngineTypes for every engine, not from the speaker list, which holds
  // only the selected engine's speakers.
  for (const EngineType& engine : kEngineTypes) {
    out += "  " + std::string(engine.text) + " (default " + std::string(engine.default_speaker) +
           ")\n";
    for (const Speaker& speaker : engine.speakers) {
      out += "    " + std::string(speaker.text) + "\t" + std::string(speaker.voice_code) + "\n";
    }
  }
  out += "--speed (default " + selected(panel.speed) + ")\n";
  items(panel.speed, no_code);
  out += "--volume (default " + selected(panel.volume) + ")\n";
  items(panel.volume, no_code);
  out += "--text-type (default " + selected(panel.text_type) + ")\n";
  items(panel.text_type, [](int i) { return kTextTypes[i].code; });
  out += "--encoding (default " + selected(panel.text_encoding) + ")\n";
  items(panel.text_encoding, no_code);
  out += "--background (default " + selected(panel.background_sound) + ")\n";
  items(panel.background_sound, no_code);
  out += "--audio-encoding (default " + selected(panel.audio_encoding) + ")\n";
  items(panel.audio_encoding, no_code);
  out += "--level (by audio encoding)\n";
  // For each compression table, the audio encodings whose names begin with its prefix share one
  // heading.
  for (const CompressionLevels& levels : kCompressionLevels) {
    std::string encodings;
    for (const std::string_view encoding : kAudioEncodings) {
      if (encoding.starts_with(levels.encoding_prefix)) {
        encodings += (encodings.empty() ? "" : ", ") + std::string(encoding);
      }
    }
    out += "  " + encodings + " (default " + std::string(levels.default_level) + ")\n";
    // A negative max_level lists only kNoCompression; otherwise the levels run from 0 to
    // max_level, so a max_level of 3 lists 0, 1, 2 and 3.
    if (levels.max_level < 0) {
      out += "    " + std::string(kNoCompression) + "\n";
    }
    for (int v = 0; v <= levels.max_level; ++v) {
      out += "    " + std::to_string(v) + "\n";
    }
  }
  out += "--format (default " + selected(panel.audio_format) + ")\n";
  items(panel.audio_format, [](int i) { return kAudioFormats[i].rate_text; });
  return out;
}

}  // namespace sorvelin::say
