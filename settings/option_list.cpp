#include "settings/option_list.h"

#include <cstdint>

namespace sorvelin {
namespace {

// Reads one code point from UTF-8 and advances; an invalid byte is returned as itself so that
// comparison still works byte for byte on malformed text.
char32_t NextCodePoint(std::string_view text, std::size_t& pos) {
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
    ++pos;
    return lead;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(pos + i) & 0xC0) != 0x80) {
      ++pos;
      return lead;
    }
    value = (value << 6) | (byte(pos + i) & 0x3F);
  }
  pos += length;
  return value;
}

// Simple case folding for the scripts that have case and may appear in list texts: Latin (basic,
// Latin-1 and full-width forms), Greek and Cyrillic.
char32_t FoldCase(char32_t c) {
  if (c >= U'A' && c <= U'Z')
    return c + 0x20;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
    return c + 0x20;
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2)
    return c + 0x20;
  if (c >= 0x410 && c <= 0x42F)
    return c + 0x20;
  if (c >= 0x400 && c <= 0x40F)
    return c + 0x50;
  if (c >= 0xFF21 && c <= 0xFF3A)
    return c + 0x20;
  return c;
}

}  // namespace

bool BeginsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  std::size_t text_pos = 0;
  std::size_t prefix_pos = 0;
  while (prefix_pos < prefix.size()) {
    if (text_pos >= text.size()) {
      return false;
    }
    if (FoldCase(NextCodePoint(text, text_pos)) != FoldCase(NextCodePoint(prefix, prefix_pos))) {
      return false;
    }
  }
  return true;
}

}  // namespace sorvelin
