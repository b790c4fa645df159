// Reading UTF-8 one character at a time, tolerant of malformed text.
#pragma once

#include <cstddef>
#include <string_view>

namespace sorvelin {

struct CodePoint {
  char32_t value;
  std::size_t length;  // its bytes in UTF-8; an invalid byte is a character of its own
};

// The character that starts at `pos` (which must be inside the text). A byte that starts no valid
// sequence is returned as itself with length 1, so that callers still make progress and compare
// malformed text byte for byte.
constexpr CodePoint DecodeCodePoint(std::string_view text, std::size_t pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  std::size_t length = 1;
  char32_t value = lead;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
  }
  if (length == 1 || pos + length > text.size()) {
    return {lead, 1};
  }
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(pos + i) & 0xC0) != 0x80) {
      return {lead, 1};
    }
    value = (value << 6) | (byte(pos + i) & 0x3F);
  }
  return {value, length};
}

}  // namespace sorvelin
