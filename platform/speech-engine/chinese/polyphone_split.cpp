/*
 * Turns one line of the polyphone sentences and its label into a PolyphoneSample. The marks are
 * cut out of the sentence, and the text between them must be exactly one valid UTF-8 code point.
 * The label is rewritten with "u:" as "v" and must be lower-case letters ending in a tone digit
 * 1-5.
 */
#include "chinese/polyphone_split.h"

#include <algorithm>

#include "text/unicode.h"

namespace msc::chinese {

bool ParsePolyphoneSample(std::string_view sentence, std::string_view label,
                          PolyphoneSample* sample) {
  static constexpr std::string_view kMark = "\u2581";
  const std::size_t open = sentence.find(kMark);
  if (open == std::string_view::npos) {
    return false;
  }
  const std::size_t inside = open + kMark.size();
  const std::size_t close = sentence.find(kMark, inside);
  // A third mark anywhere after the closing one rejects the line, so a line needs exactly two
  // marks.
  if (close == std::string_view::npos ||
      sentence.find(kMark, close + kMark.size()) != std::string_view::npos) {
    return false;
  }
  const std::string_view character = sentence.substr(inside, close - inside);
  if (character.empty()) {
    return false;
  }
  const text::CodePoint cp = text::ReadUtf8(character, 0);
  // The text between the marks must decode as one code point that covers all its bytes, so two
  // characters or broken UTF-8 fail.
  if (!cp.valid || cp.length != character.size()) {
    return false;
  }
  std::string reading;
  for (std::size_t i = 0; i < label.size(); ++i) {
    if (label.substr(i, 2) == "u:") {
      reading += 'v';
      ++i;
    } else {
      reading += label[i];
    }
  }
  // This runs after the "u:" rewrite, so "lu:4" passes as "lv4". Upper case, a missing tone, a
  // lone digit or an empty label fail.
  if (reading.size() < 2 || reading.back() < '1' || reading.back() > '5' ||
      !std::all_of(reading.begin(), reading.end() - 1,
                   [](char c) { return c >= 'a' && c <= 'z'; })) {
    return false;
  }
  // Every false return comes before this point, so a rejected line leaves `sample` untouched.
  sample->sentence = std::string(sentence.substr(0, open)) + std::string(character) +
                     std::string(sentence.substr(close + kMark.size()));
  sample->index = 0;
  // Counts the code points before the opening mark: two Han characters (six bytes) before it give
  // index 2.
  for (std::size_t pos = 0; pos < open;) {
    pos += text::ReadUtf8(sentence, pos).length;
    ++sample->index;
  }
  sample->character = std::string(character);
  sample->reading = std::move(reading);
  return true;
}

}  // namespace msc::chinese
