// The values that SSML markup carries: entity references, break lengths, prosody factors,
// emphasis, language tags, and the voice a <voice> element chooses. Private to the text library.
//
// Every parser takes the attribute value with surrounding XML whitespace already trimmed, works
// in time linear in its length, and returns nullopt for a value it does not accept.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/voices.h"
#include "text/speech_plan.h"

namespace msc::text::ssml {

// Replaces the entity references of raw XML text: the five predefined entities and numeric
// character references. pugixml leaves references alone (the document is parsed without
// expanding them), so that a reference to an entity nobody declared ("&lol;") is seen and refused
// instead of being read out. On failure, `problem` says which reference is wrong.
bool ExpandReferences(std::string_view raw, std::string& out, std::string& problem);

// Speaking-rate factor: x-slow 0.5, slow 0.75, medium and default 1, fast 1.35, x-fast 1.7;
// "N%" (N/100), "+N%" and "-N%" (1 ± N/100), or a plain positive number.
std::optional<double> ParseRate(std::string_view value);
// Pitch factor: x-low 0.75, low 0.88, medium and default 1, high 1.14, x-high 1.3; "+N%"/"-N%",
// "+Nst"/"-Nst" (2^(±N/12)), "+NHz"/"-NHz" against a 150 Hz voice, or "NHz" against the same.
std::optional<double> ParsePitch(std::string_view value);
// Volume factor: silent 0, x-soft 0.3, soft 0.55, medium and default 1, loud 1.5, x-loud 2;
// "+NdB"/"-NdB" (10^(±N/20)), or a plain number from 0 to 100 (N/100).
std::optional<double> ParseVolume(std::string_view value);
// Milliseconds of a break's time ("250ms", "1.5s"), at most ten seconds.
std::optional<int> ParseBreakTime(std::string_view value);
// Milliseconds of a break's strength: none 0, x-weak 100, weak 200, medium 400, strong 700,
// x-strong 1200.
std::optional<int> ParseBreakStrength(std::string_view value);
// The factors of an emphasis level: strong, moderate, reduced or none.
std::optional<Prosody> ParseEmphasis(std::string_view level);

// `outer` changed by `factors`, each kept within its range (rate 0.25..4, pitch 0.5..2, volume
// 0..4). Every level of nesting is kept within range, so that a factor inside works from what
// is heard, not from a product that was cut off.
Prosody Multiply(const Prosody& outer, const Prosody& factors);

// What a <voice> element asks for; an attribute not given asks for nothing.
struct VoiceWish {
  std::optional<std::string_view> name;
  std::optional<Gender> gender;
  std::optional<Age> age;
  std::optional<Language> language;
  bool unknown_language = false;  // a language none of the voices speaks
  bool any() const { return name || gender || age || language || unknown_language; }
};

// Under 13 a child, under 20 a teenager, under 60 young, else old.
Age AgeGroup(std::uint64_t years);
// zh, zh-CN, zh-TW and cmn are Mandarin; yue, zh-yue, zh-HK (and zh-MO) are Cantonese; en and
// en-anything are English (ASCII case ignored, "_" taken for "-"). nullopt for a language none
// of the voices speaks.
std::optional<Language> LanguageOfTag(std::string_view tag);
// The first voice that meets every wish, preferring the session's voice, then its engine's
// voices, then any; an age wish takes a voice of the nearest age group. Null when no voice meets
// the wishes.
const Voice* ChooseVoice(const VoiceWish& wish, const Voice& session_voice);

}  // namespace msc::text::ssml
