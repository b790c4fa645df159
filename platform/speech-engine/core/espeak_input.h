// What eSpeak NG is given. Chinese tokens become eSpeak NG's phoneme input, built only from the
// syllables' own phonemes, so that eSpeak NG says exactly the syllables chosen and never reads a
// Chinese character itself; plain text is cleaned of what eSpeak NG would take as a command.
//
// Mandarin, for the cmn voices: one [[…]] block per clause, one word per token, each syllable
// written onset, stress mark, vowel, tone, coda, as eSpeak NG spells pinyin itself:
//   yin2 hang2 | zhong1 guo2  →  [[j,i35nX'a35N ts.ong55k'uo35]]
// Tones are 55 35 214 51 and 11 (neutral); a third tone right before another third tone is
// written 21, the low tone eSpeak NG gives a third tone before any other, because eSpeak NG would
// otherwise turn it into a rising tone of its own accord. Erhua drops a final -n or -i and ends
// the syllable with r: dianr3 → t'iA214r, hair2 → X'A35r. Stress follows eSpeak NG's own words:
// primary on the last syllable, secondary on every other one from the first.
//
// Cantonese, for the yue voice: every syllable a word of its own, as eSpeak NG reads characters,
// written initial, stress mark, vowel, tone, coda: nei5 hou2 → [[n'ei5 h'ou2]].
//
// A phrase boundary ends the block with ",", a sentence end with "."; eSpeak NG pauses there
// (about 180 ms and 330 ms at the normal rate) and does not carry tone changes across. A clause
// too long for eSpeak NG to read at once (it would read the rest of a block past about 720 bytes
// as text) is cut into blocks of at most 480 bytes, each in an input of its own. English
// tokens are plain text. A syllable that is not the engine's spelling of a syllable of the
// language is left out: nothing of a token reaches eSpeak NG but the phonemes of its syllables.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/voices.h"
#include "reading/tokens.h"

namespace msc {

// A stretch of eSpeak NG input in one language.
struct EspeakInput {
  Language language = Language::kMandarin;
  std::string text;
  bool phonemes = false;     // holds [[…]] phoneme input: to be read with phoneme input on
  bool pause_after = false;  // its last token ends a phrase or a sentence
  bool operator==(const EspeakInput&) const = default;
};

// The input for `tokens`: a stretch per run of tokens in one language, or several where a clause
// is too long for one. Runs with nothing left to say give none.
std::vector<EspeakInput> RenderTokens(std::span<const reading::Token> tokens);

// The eSpeak NG phonemes of one syllable in the engine's spelling ("dianr3" → "t'iA214r"), as a
// word of its own says it; nullopt when `spelling` is not a syllable of `language`.
std::optional<std::string> SyllablePhonemes(std::string_view spelling, Language language);

// `utf8` without what eSpeak NG takes as a command in plain text: control characters (U+0001
// starts an embedded command that changes the rate, pitch, volume, voice or punctuation mode),
// the unassigned U+0530 and U+0557 that it uses as marks of emphasis and of a clause break, and
// private-use characters. Controls become spaces; invalid UTF-8 is left out. "[[" is written
// "[ [" so that the text stays text even where phoneme input is on.
std::string EspeakPlainText(std::string_view utf8);

}  // namespace msc
