// The engine's voices: one row per voice code that a session may ask for, with the engine that
// offers it and the eSpeak NG settings that give it its own sound.
#pragma once

#include <span>
#include <string_view>

namespace msc {

enum class Language { kMandarin, kCantonese, kEnglish };
enum class Gender { kFemale, kMale };
enum class Age { kChild, kTeen, kYoung, kOld };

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
// True when `engine` is one of the three engine codes.
bool IsKnownEngine(std::string_view engine);

}  // namespace msc
