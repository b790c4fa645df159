/*
 * Decodes and encodes UTF-8 one character at a time and sorts code points into classes by fixed
 * ranges and lists. ReadUtf8 is the only decoder. IsValidUtf8 and Shortened walk text by adding
 * each returned length, which is at least one, so they always move forward. AppendUtf8 picks its
 * byte count from the value's size. The class tests keep no state and do not depend on each other.
 */
#include "text/unicode.h"

namespace msc::text {
namespace {

// Both bounds are inclusive.
constexpr bool InRange(char32_t c, char32_t first, char32_t last) {
  return c >= first && c <= last;
}

// Continuation bytes have 10 in their top two bits, so they run from 0x80 to 0xBF.
constexpr bool IsContinuation(unsigned char b) {
  return (b & 0xC0) == 0x80;
}

}  // namespace

CodePoint ReadUtf8(std::string_view text, std::size_t pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  if (lead < 0x80) {
    return {lead, 1, true};
  }
  std::size_t length = 0;
  char32_t value = 0;
  // The range of the second byte rules out overlong forms (E0, F0), surrogates (ED) and values
  // above U+10FFFF (F4); C0, C1 and F5..FF never start a sequence.
  unsigned char second_min = 0x80;
  unsigned char second_max = 0xBF;
  // C2 is the lowest two-byte lead because C0 and C1 could only encode values below 0x80.
  if (InRange(lead, 0xC2, 0xDF)) {
    length = 2;
    value = lead & 0x1F;
  } else if (InRange(lead, 0xE0, 0xEF)) {
    length = 3;
    value = lead & 0x0F;
    if (lead == 0xE0) {
      second_min = 0xA0;
    } else if (lead == 0xED) {
      second_max = 0x9F;
    }
  } else if (InRange(lead, 0xF0, 0xF4)) {
    length = 4;
    value = lead & 0x07;
    if (lead == 0xF0) {
      second_min = 0x90;
    } else if (lead == 0xF4) {
      second_max = 0x8F;
    }
  } else {
    return {lead, 1, false};
  }
  // pos < text.size() is a precondition, so the subtraction cannot wrap. A four-byte lead that
  // sits three bytes before the end is rejected here.
  if (text.size() - pos < length) {
    return {lead, 1, false};
  }
  const unsigned char second = byte(pos + 1);
  // Only the second byte has a narrowed range; the later bytes only need to be continuations.
  if (second < second_min || second > second_max) {
    return {lead, 1, false};
  }
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char b = byte(pos + i);
    if (!IsContinuation(b)) {
      return {lead, 1, false};
    }
    // Each continuation adds six bits. For C3 A9, value starts at 0x03, then becomes (0x03 << 6) |
    // 0x29 = 0xE9.
    value = (value << 6) | (b & 0x3F);
  }
  return {value, length, true};
}

bool IsValidUtf8(std::string_view text) {
  // An empty text is valid; the first invalid byte ends the scan.
  for (std::size_t pos = 0; pos < text.size();) {
    const CodePoint cp = ReadUtf8(text, pos);
    if (!cp.valid) {
      return false;
    }
    pos += cp.length;
  }
  return true;
}

void AppendUtf8(std::string& out, char32_t value) {
  const auto put = [&](unsigned v) { out.push_back(static_cast<char>(v)); };
  // The byte count follows the value's size: U+20AC needs three bytes, which gives E2 82 AC.
  if (value < 0x80) {
    put(value);
  } else if (value < 0x800) {
    put(0xC0 | (value >> 6));
    put(0x80 | (value & 0x3F));
  } else if (value < 0x10000) {
    put(0xE0 | (value >> 12));
    put(0x80 | ((value >> 6) & 0x3F));
    put(0x80 | (value & 0x3F));
  } else {
    put(0xF0 | (value >> 18));
    put(0x80 | ((value >> 12) & 0x3F));
    put(0x80 | ((value >> 6) & 0x3F));
    put(0x80 | (value & 0x3F));
  }
}

bool IsAsciiDigit(char32_t c) {
  return InRange(c, U'0', U'9');
}

bool IsLatinLetter(char32_t c) {
  if (c < 0x80) {
    return InRange(c, U'A', U'Z') || InRange(c, U'a', U'z');
  }
  // Above ASCII, 0xD7 and 0xF7 lie inside the first range but are the multiplication and division
  // signs, not letters.
  return (InRange(c, 0xC0, 0x24F) && c != 0xD7 && c != 0xF7) || InRange(c, 0x1E00, 0x1EFF) ||
         InRange(c, 0x2C60, 0x2C7F) || InRange(c, 0xA720, 0xA7FF);
}

bool IsCombiningMark(char32_t c) {
  return InRange(c, 0x300, 0x36F) || InRange(c, 0x1AB0, 0x1AFF) || InRange(c, 0x1DC0, 0x1DFF) ||
         InRange(c, 0x20D0, 0x20FF) || InRange(c, 0xFE20, 0xFE2F);
}

bool IsHan(char32_t c) {
  return c == 0x3007 || InRange(c, 0x3400, 0x4DBF) || InRange(c, 0x4E00, 0x9FFF) ||
         InRange(c, 0xF900, 0xFAFF) || InRange(c, 0x20000, 0x2EE5F) ||
         InRange(c, 0x2F800, 0x2FA1F) || InRange(c, 0x30000, 0x323AF);
}

bool IsCjkPunctuation(char32_t c) {
  // Shared with Western text; Chinese text uses them too.
  constexpr std::u32string_view kShared = U"·—―‘’“”‥…‧";
  // The ideographic zero 0x3007 is taken out of the block because IsHan counts it as a character.
  return kShared.find(c) != std::u32string_view::npos ||
         (InRange(c, 0x3000, 0x303F) && c != 0x3007) || InRange(c, 0xFE10, 0xFE1F) ||
         InRange(c, 0xFE30, 0xFE4F) || InRange(c, 0xFF01, 0xFF0F) || InRange(c, 0xFF1A, 0xFF20) ||
         InRange(c, 0xFF3B, 0xFF40) || InRange(c, 0xFF5B, 0xFF65);
}

bool IsDigitOfAnyWidth(char32_t c) {
  return IsAsciiDigit(c) || InRange(c, 0xFF10, 0xFF19);
}

bool IsPunctuation(char32_t c) {
  constexpr std::u32string_view kAscii = U"!\"#%&'()*,-./:;?@[\\]_{}";
  constexpr std::u32string_view kSingles =
      U"\u00A1\u00A7\u00AB\u00B6\u00B7\u00BB\u00BF\u3030\u303D\u30A0\u30FB\uFE63\uFE68"
      U"\uFE6A\uFE6B\uFF3F\uFF5B\uFF5D";
  // ASCII symbols such as $, +, < and ~ are not in the list, so they do not count as punctuation.
  if (kAscii.find(c) != std::u32string_view::npos ||
      kSingles.find(c) != std::u32string_view::npos) {
    return true;
  }
  return InRange(c, 0x2010, 0x2027) || InRange(c, 0x2030, 0x2043) || InRange(c, 0x2045, 0x2051) ||
         InRange(c, 0x2053, 0x205E) || InRange(c, 0x2E00, 0x2E4F) || InRange(c, 0x3001, 0x3003) ||
         InRange(c, 0x3008, 0x3011) || InRange(c, 0x3014, 0x301F) || InRange(c, 0xFE10, 0xFE19) ||
         InRange(c, 0xFE30, 0xFE52) || InRange(c, 0xFE54, 0xFE61) || InRange(c, 0xFF01, 0xFF03) ||
         InRange(c, 0xFF05, 0xFF0A) || InRange(c, 0xFF0C, 0xFF0F) || InRange(c, 0xFF1A, 0xFF1B) ||
         InRange(c, 0xFF1F, 0xFF20) || InRange(c, 0xFF3B, 0xFF3D) || InRange(c, 0xFF5F, 0xFF65);
}

bool IsSentenceOrClausePunctuation(char32_t c) {
  constexpr std::u32string_view kMarks =
      U".!?,;:…‼⁇⁈⁉、。︐︑︒︓︔︕︖﹐﹑﹒﹔﹕﹖﹗！，．：；？｡､";
  // Membership in the list is the whole test; quotation marks, brackets and dashes are not in it.
  return kMarks.find(c) != std::u32string_view::npos;
}

bool IsSpaceLike(char32_t c) {
  // Line breaks are not space-like; IsLineBreak covers them.
  return c == ' ' || c == '\t' || c == 0xA0 || c == 0x1680 || InRange(c, 0x2000, 0x200A) ||
         c == 0x202F || c == 0x205F || c == 0x3000;
}

bool IsLineBreak(char32_t c) {
  return InRange(c, 0x0A, 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool IsInvisible(char32_t c) {
  // Soft hyphen, combining grapheme joiner, Arabic letter mark, Hangul fillers, Khmer inherent
  // vowels, zero width no-break space (the byte-order mark), half-width Hangul filler.
  constexpr std::u32string_view kSingles =
      U"\u00AD\u034F\u061C\u115F\u1160\u17B4\u17B5\u3164\uFEFF\uFFA0";
  // (c & 0xFFFE) == 0xFFFE matches the last two code points of every plane, such as U+1FFFE and
  // U+1FFFF.
  return c < 0x20 || InRange(c, 0x7F, 0x9F) || kSingles.find(c) != std::u32string_view::npos ||
         InRange(c, 0x180B, 0x180F) || InRange(c, 0x200B, 0x200F) || InRange(c, 0x202A, 0x202E) ||
         InRange(c, 0x2060, 0x206F) || InRange(c, 0xFE00, 0xFE0F) || InRange(c, 0xFDD0, 0xFDEF) ||
         InRange(c, 0xFFF0, 0xFFFD) || (c & 0xFFFE) == 0xFFFE || InRange(c, 0x1BCA0, 0x1BCA3) ||
         InRange(c, 0x1D173, 0x1D17A) || InRange(c, 0xE0000, 0xE0FFF);
}

std::string Shortened(std::string_view text, std::size_t max_bytes) {
  // Text that fits is returned whole, without the mark.
  if (text.size() <= max_bytes) {
    return std::string(text);
  }
  std::size_t cut = 0;
  // The loop walks whole characters and stops before the first one that would go past max_bytes.
  // With max_bytes 4 and a, é, é (1, 2 and 2 bytes), cut goes to 1, then 3, then stops, which
  // gives a, é and the mark.
  while (cut < text.size()) {
    const std::size_t next = cut + ReadUtf8(text, cut).length;
    if (next > max_bytes) {
      break;
    }
    cut = next;
  }
  // The mark is added after the cut, so the result is longer than max_bytes by the mark's own
  // bytes.
  return std::string(text.substr(0, cut)) + "…";
}

std::string Quoted(std::string_view text, std::size_t max_bytes) {
  // The quotes go around the shortened text, so they are never cut off.
  return "\"" + Shortened(text, max_bytes) + "\"";
}

}  // namespace msc::text
