// Cantonese syllables in jyutping: the inventory of the syllables Cantonese has, a syllable with
// its tone ("nei5", "dung1"), and a reader of jyutping as people write it.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace msc::chinese {

// A syllable of the inventory with its tone, spelled `base` then the tone digit: "gwong2".
struct JyutpingSyllable {
  std::string_view base;  // a syllable of JyutpingSyllables(), pointing into it
  int tone = 1;           // 1 to 6

  std::string Spelling() const;
  bool operator==(const JyutpingSyllable&) const = default;
};

// A syllable cut into its initial (b p m f d t n l g k ng h gw kw w z c s j, or none) and its
// final ("ung", "aang", "eoi"). The syllabic nasals m and ng, and hm and hng, have the nasal as
// their final.
struct JyutpingParts {
  std::string_view initial;
  std::string_view final;
};

// Every Cantonese syllable without its tone, in alphabetical order: those that Rime's
// jyut6ping3 dictionaries of characters and words use (CC-BY-4.0, by the Cantonese Computational
// Linguistics Infrastructure Development Workgroup), 727 of them.
std::span<const std::string_view> JyutpingSyllables();

// The initial and final of a syllable of the inventory.
JyutpingParts SplitJyutping(std::string_view base);

// Reads one syllable in its usual spelling (lower case, tone digit 1-6 at the end). nullopt for
// anything else.
std::optional<JyutpingSyllable> ParseJyutpingSyllable(std::string_view spelling);

// Reads jyutping as a person writes it, in any bytes: syllables apart or together, each with its
// tone digit ("nei5 hou2", "nei5hou2", "Gwong2-dung1"), upper or lower case; spaces, apostrophes
// and hyphens separate syllables. Jyutping has no neutral tone, so a syllable without a tone digit
// is refused rather than guessed.
//
// Returns nullopt, and says why in `why`, for text without a syllable, a syllable Cantonese does
// not have, a missing tone or a tone other than 1-6, or a character that has no place in
// jyutping. Linear in the length of the text.
std::optional<std::vector<JyutpingSyllable>> ReadJyutping(std::string_view text,
                                                          std::string* why = nullptr);

}  // namespace msc::chinese
