// The engine's voices: one row per voice code that a session may ask for, with the engine that
// offers it and the eSpeak NG settings that give it its own sound.
#pragma once

#include <array>
#include <span>
#include <string_view>

namespace msc {

enum class Language { kMandarin, kCantonese, kEnglish };
enum class Gender { kFemale, kMale };
enum class Age { kChild, kTeen, kYoung, kOld };

// How a voice speaks one language: eSpeak NG's amplitude, low enough that eSpeak NG never clips
// on any text, and the audio stage's gain that brings the speech to the engine's common level.
// Both come from the loudness benchmark (benchmarks/loudness_benchmark.cpp).
struct SpeakingLevel {
  int espeak_volume;  // eSpeak NG's amplitude (its default is 100)
  double gain_db;     // the audio stage's gain
};

struct Voice {
  std::string_view engine;       // "ent": the engine that offers this voice
  std::string_view code;         // "vcn"
  std::string_view description;  // who speaks, for people reading the table
  Language language;             // the language the voice speaks
  Gender gender;
  Age age;
  std::string_view espeak_voice;  // eSpeak NG voice for the voice's own language
  std::string_view variant;       // eSpeak NG variant: the timbre
  int pitch;                      // eSpeak NG base pitch, 0..100 (50 is the variant's own)
  int range;                      // eSpeak NG pitch range, 0..100 (50 is the variant's own)
  int rate_percent;               // speaking rate against the normal rate of the speed setting
  // By Language: the voice's own, and the others it speaks in runs of another language (English
  // inside Chinese text, Chinese inside English text).
  std::array<SpeakingLevel, 3> levels;
};

// The engines, by their "ent" codes.
inline constexpr std::string_view kChineseEngine = "intp65";
inline constexpr std::string_view kEnglishEngine = "intp65_en";
inline constexpr std::string_view kPersonalisedEngine = "vivi21";

// Every voice of every engine, grouped by engine.
std::span<const Voice> AllVoices();
// The voice `code` of `engine` (codes compared ignoring ASCII case); null when that engine does
// not offer it.
const Voice* FindVoice(std::string_view engine, std::string_view code);
// How `voice` speaks `language`.
inline const SpeakingLevel& LevelOf(const Voice& voice, Language language) {
  return voice.levels[static_cast<std::size_t>(language)];
}
// True when `engine` is one of the three engine codes.
bool IsKnownEngine(std::string_view engine);

}  // namespace msc
