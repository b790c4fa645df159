// Cutting a text that is too long for one engine session into pieces that each fit. The limit is
// in bytes of the text as the engine receives it, so the pieces are measured in the encoding that
// the session is told about. Pieces end at sentence ends where possible; a sentence longer than
// the limit is cut at clauses, a clause at word gaps, and a word between characters. A piece never
// ends inside a character (nor, in UTF-16LE, inside a surrogate pair).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "outside/text_codec.h"

namespace sorvelin::say {

// The smallest limit that holds any single character in every encoding (four bytes).
inline constexpr std::size_t kMinPieceLimit = 4;

// How a text is cut, from the preferred boundary to the last resort.
enum class Boundary {
  // After 。！？!?；; or a "." followed by white space or the end, with the closing quotes and
  // brackets and the white space after them; and after a line break with the white space after it.
  kSentence,
  // After ，、,：: and the white space after them.
  kClause,
  // After a run of spaces, tabs or full-width spaces.
  kWord,
  // After every character.
  kCharacter,
};

// Cuts the UTF-8 text into consecutive segments that each end at a boundary of that kind (the
// last one may end with the text instead). Joined, the segments give the text back.
std::vector<std::string_view> SegmentsAt(std::string_view utf8, Boundary boundary);

// Cuts the UTF-8 text into pieces whose encoded length is at most `limit` bytes. Whole sentences
// are packed into a piece for as long as they fit; a sentence longer than the limit gets pieces of
// its own, cut at its clauses in the same way, and so on down to characters. Joined, the pieces
// give the text back; an empty text gives no pieces.
// Throws std::invalid_argument for a limit below kMinPieceLimit.
std::vector<std::string_view> SplitText(std::string_view utf8, TextEncoding encoding,
                                        std::size_t limit);

}  // namespace sorvelin::say
