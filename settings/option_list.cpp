#include "settings/option_list.h"

#include "settings/utf8.h"

namespace sorvelin {
namespace {

char32_t NextCodePoint(std::string_view text, std::size_t& pos) {
  const CodePoint c = DecodeCodePoint(text, pos);
  pos += c.length;
  return c.value;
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
