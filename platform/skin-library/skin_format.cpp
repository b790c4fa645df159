/*
 * Validates and parses a skin image: ParseSkinImage checks length, magic bytes, header size,
 * format version and the header's line feed, then hands the rest to DescriptionReader as text. The
 * reader walks it line by line, refuses non-text, skips blank and # lines, passes key = value
 * lines to ReadEntry and stops at the end line, where Finish demands every required key. Each
 * refusal goes through Refuse with a status, a line number (0 for the header) and a detail, and
 * the first problem found is the one reported.
 */
#include "platform/skin-library/skin_format.h"

#include <algorithm>
#include <optional>

namespace sorvelin::skin {
namespace {

constexpr std::string_view kEndLine = "end";
constexpr std::string_view kTintKey = "tint";

// line is 0 for header refusals, otherwise the 1-based line of the description.
SkinParseResult Refuse(SkinStatus status, int line, std::string detail) {
  SkinParseResult result;
  result.status = status;
  result.line = line;
  result.detail = std::move(detail);
  return result;
}

// Length of the valid UTF-8 sequence at text[0], or 0 when the bytes there are not one. Overlong
// forms, surrogates and code points above U+10FFFF are refused.
std::size_t Utf8SequenceLength(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  // Only C2..DF, E0..EF and F0..F4 lead a sequence; C0, C1 and F5 up could only give overlong or
  // out-of-range forms, and a lone continuation byte gets 0.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // E0 raises the second byte's floor to A0 against overlong forms, ED lowers its ceiling to 9F
    // against surrogates, and F0 and F4 do the same for four bytes; ED A0 80 returns 0 since A0
    // exceeds 9F.
    if (lead == 0xE0)
      low = 0xA0;
    if (lead == 0xED)
      high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0)
      low = 0x90;
    if (lead == 0xF4)
      high = 0x8F;
  } else {
    return 0;
  }
  // A sequence cut off by the line's end gives 0.
  if (text.size() < length) {
    return 0;
  }
  for (std::size_t i = 1; i < length; ++i) {
    // Only the second byte has the narrowed range; later ones are plain continuation bytes 80..BF.
    const unsigned char limit_low = i == 1 ? low : 0x80;
    const unsigned char limit_high = i == 1 ? high : 0xBF;
    if (byte(i) < limit_low || byte(i) > limit_high) {
      return 0;
    }
  }
  return length;
}

// True when the line holds only tabs, printable ASCII and valid UTF-8 sequences.
bool IsPrintableText(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size()) {
    const auto c = static_cast<unsigned char>(line[i]);
    // Bytes below 0x20 other than tab, and 0x7F, fail; a carriage return fails too, except the one
    // Read strips from the end.
    if (c == '\t' || (c >= 0x20 && c < 0x7F)) {
      ++i;
      continue;
    }
    const std::size_t length = c >= 0x80 ? Utf8SequenceLength(line.substr(i)) : 0;
    if (length == 0) {
      return false;
    }
    i += length;
  }
  return true;
}

std::string_view Trim(std::string_view text) {
  // Only space and tab count; an ideographic space in UTF-8 is kept as content.
  const auto is_space = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && is_space(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && is_space(text.back()))
    text.remove_suffix(1);
  return text;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

// "#RRGGBB" in either letter case.
std::optional<Rgb> ParseColour(std::string_view text) {
  // "#1a2B3c" gives {0x1A, 0x2B, 0x3C}; "#abc" and "1a2b3c4" fail on size or the missing '#'.
  if (text.size() != 7 || text[0] != '#') {
    return std::nullopt;
  }
  std::array<std::uint8_t, 3> channels{};
  for (std::size_t i = 0; i < 3; ++i) {
    const int high = HexDigit(text[1 + 2 * i]);
    const int low = HexDigit(text[2 + 2 * i]);
    if (high < 0 || low < 0) {
      return std::nullopt;
    }
    channels[i] = static_cast<std::uint8_t>(high * 16 + low);
  }
  return Rgb{channels[0], channels[1], channels[2]};
}

// A decimal number of at most three digits within [low, high]; no sign, no spaces inside.
std::optional<int> ParseSmallNumber(std::string_view text, int low, int high) {
  // At most three digits keep the value below 1000, so it cannot overflow; "007" gives 7, while
  // "-1", "+1" and "1 2" fail.
  if (text.empty() || text.size() > 3) {
    return std::nullopt;
  }
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    value = value * 10 + (c - '0');
  }
  if (value < low || value > high) {
    return std::nullopt;
  }
  return value;
}

// The position in kSkinColourKeys indexes both theme colours and seen flags.
std::optional<std::size_t> ColourIndex(std::string_view key) {
  const auto found = std::find(kSkinColourKeys.begin(), kSkinColourKeys.end(), key);
  if (found == kSkinColourKeys.end()) {
    return std::nullopt;
  }
  return static_cast<std::size_t>(found - kSkinColourKeys.begin());
}

// Reads the description's lines into a theme, remembering which keys were seen.
class DescriptionReader {
 public:
  // Line numbers count every line, blank and comment included, so they match an editor's.
  SkinParseResult Read(std::string_view text) {
    int line_number = 0;
    std::size_t position = 0;
    while (position < text.size()) {
      ++line_number;
      const std::size_t newline = text.find('\n', position);
      const std::size_t line_end = newline == std::string_view::npos ? text.size() : newline;
      std::string_view line = text.substr(position, line_end - position);
      position = newline == std::string_view::npos ? text.size() : newline + 1;
      // One carriage return before the line feed is dropped, so CRLF and LF texts read alike.
      if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
      }
      if (line.size() > kMaxSkinLineLength) {
        return Refuse(SkinStatus::kBadText, line_number,
                      "line longer than " + std::to_string(kMaxSkinLineLength) + " bytes");
      }
      if (!IsPrintableText(line)) {
        return Refuse(SkinStatus::kBadText, line_number,
                      "control character or invalid UTF-8 sequence");
      }
      const std::string_view content = Trim(line);
      // A comment must start the trimmed line; a later '#', as in a colour value, is content.
      if (content.empty() || content.front() == '#') {
        continue;
      }
      if (newline == std::string_view::npos && content != kEndLine) {
        // A last line without its line feed is only complete when it is the end line.
        return Refuse(SkinStatus::kTruncated, line_number, "the image ends inside a line");
      }
      if (content == kEndLine) {
        // Everything after the end line's line feed counts, even blank lines: "end\n\n" leaves 1
        // byte and is refused.
        if (position < text.size()) {
          return Refuse(SkinStatus::kTrailingData, line_number,
                        std::to_string(text.size() - position) + " bytes after the end line");
        }
        return Finish(line_number);
      }
      // ReadEntry's {} on success passes this check; any other status stops reading at that line.
      if (SkinParseResult refused = ReadEntry(content, line_number);
          refused.status != SkinStatus::kApplied) {
        return refused;
      }
    }
    // Also reached when the last line is a comment without line feed, since that line is skipped
    // above.
    return Refuse(SkinStatus::kTruncated, line_number, "the description has no end line");
  }

 private:
  SkinParseResult ReadEntry(std::string_view content, int line_number) {
    // The first '=' splits, so a value may hold '=': "name = a=b" gives value "a=b".
    const std::size_t equals = content.find('=');
    if (equals == std::string_view::npos) {
      return Refuse(SkinStatus::kSyntaxError, line_number, "expected key = value");
    }
    const std::string_view key = Trim(content.substr(0, equals));
    const std::string_view value = Trim(content.substr(equals + 1));
    if (key.empty()) {
      return Refuse(SkinStatus::kSyntaxError, line_number, "no key before '='");
    }
    const auto bad_value = [&](std::string_view expected) {
      return Refuse(SkinStatus::kBadValue, line_number,
                    std::string(key) + ": expected " + std::string(expected));
    };
    const auto duplicate = [&] {
      return Refuse(SkinStatus::kDuplicateKey, line_number, std::string(key) + " given twice");
    };

    // A tint key is "tint", whitespace, then the source colour: "tint #112233 = #445566" maps
    // #112233 to #445566; "tintx" or a bare "tint" falls through to the other keys.
    if (key.substr(0, kTintKey.size()) == kTintKey && key.size() > kTintKey.size() &&
        (key[kTintKey.size()] == ' ' || key[kTintKey.size()] == '\t')) {
      const std::optional<Rgb> from = ParseColour(Trim(key.substr(kTintKey.size())));
      const std::optional<Rgb> to = ParseColour(value);
      if (!from || !to) {
        return bad_value("tint #RRGGBB = #RRGGBB");
      }
      // A repeated source is a duplicate even with another target, and this is checked before the
      // count limit.
      if (theme_.TintFor(*from) != nullptr) {
        return duplicate();
      }
      if (theme_.tints.size() >= kMaxSkinTints) {
        return bad_value("at most " + std::to_string(kMaxSkinTints) + " tints");
      }
      theme_.tints.push_back({*from, *to});
      return {};
    }
    if (const std::optional<std::size_t> index = ColourIndex(key)) {
      // Duplicates are caught before the value is read, so a second line with a bad value still
      // reports the duplicate.
      if (colour_seen_[*index]) {
        return duplicate();
      }
      const std::optional<Rgb> colour = ParseColour(value);
      if (!colour) {
        return bad_value("a colour #RRGGBB");
      }
      colour_seen_[*index] = true;
      theme_.colours[*index] = *colour;
      return {};
    }
    if (key == "name") {
      if (name_seen_) {
        return duplicate();
      }
      // The trimmed value is measured in bytes, not characters.
      if (value.empty() || value.size() > kMaxSkinNameLength) {
        return bad_value("a name of 1 to " + std::to_string(kMaxSkinNameLength) + " bytes");
      }
      name_seen_ = true;
      theme_.name = std::string(value);
      return {};
    }
    if (key == "tone") {
      if (tone_seen_) {
        return duplicate();
      }
      if (value != "light" && value != "dark") {
        return bad_value("light or dark");
      }
      tone_seen_ = true;
      theme_.tone = value == "light" ? SkinTone::kLight : SkinTone::kDark;
      return {};
    }
    if (key == "radius" || key == "relief") {
      const bool is_radius = key == "radius";
      // seen refers to the given key's flag and the conditional assignment below picks the
      // matching member, so both keys share one path.
      bool& seen = is_radius ? radius_seen_ : relief_seen_;
      if (seen) {
        return duplicate();
      }
      const int high = is_radius ? kMaxSkinRadius : kMaxSkinRelief;
      const std::optional<int> number = ParseSmallNumber(value, 0, high);
      if (!number) {
        return bad_value("a whole number from 0 to " + std::to_string(high));
      }
      seen = true;
      (is_radius ? theme_.radius : theme_.relief) = *number;
      return {};
    }
    return Refuse(SkinStatus::kUnknownKey, line_number, "unknown key " + std::string(key));
  }

  // Missing keys are checked in a fixed order, name, tone, radius, relief, then colours in
  // kSkinColourKeys order, and only the first is reported.
  SkinParseResult Finish(int line_number) {
    const auto missing = [&](std::string_view key) {
      return Refuse(SkinStatus::kMissingKey, line_number, "missing key " + std::string(key));
    };
    if (!name_seen_)
      return missing("name");
    if (!tone_seen_)
      return missing("tone");
    if (!radius_seen_)
      return missing("radius");
    if (!relief_seen_)
      return missing("relief");
    for (std::size_t i = 0; i < kSkinColourCount; ++i) {
      if (!colour_seen_[i]) {
        return missing(kSkinColourKeys[i]);
      }
    }
    SkinParseResult result;
    // The theme is moved out, so a reader parses one text only; ParseSkinImage makes a fresh one
    // per call.
    result.theme = std::move(theme_);
    return result;
  }

  SkinTheme theme_;
  // Each flag records that its key was accepted, both to refuse a second line and for Finish.
  std::array<bool, kSkinColourCount> colour_seen_{};
  bool name_seen_ = false;
  bool tone_seen_ = false;
  bool radius_seen_ = false;
  bool relief_seen_ = false;
};

}  // namespace

// A value outside the listed enumerators, such as one cast from an integer, gets the fallback
// after the switch.
std::string_view SkinStatusMessage(SkinStatus status) {
  switch (status) {
    case SkinStatus::kApplied:
      return "the skin was applied";
    case SkinStatus::kNoImage:
      return "no skin image was given";
    case SkinStatus::kBadLength:
      return "the skin image's length is negative";
    case SkinStatus::kImageTooLarge:
      return "the skin image is larger than any skin can be";
    case SkinStatus::kBadMagic:
      return "the data is not a skin image";
    case SkinStatus::kUnsupportedVersion:
      return "the skin image has a format version this library cannot read";
    case SkinStatus::kTruncated:
      return "the skin image is incomplete";
    case SkinStatus::kBadText:
      return "the skin description holds bytes that are not text";
    case SkinStatus::kSyntaxError:
      return "the skin description has a malformed line";
    case SkinStatus::kUnknownKey:
      return "the skin description has an unknown key";
    case SkinStatus::kDuplicateKey:
      return "the skin description gives a key twice";
    case SkinStatus::kBadValue:
      return "the skin description has an invalid value";
    case SkinStatus::kMissingKey:
      return "the skin description lacks a key";
    case SkinStatus::kTrailingData:
      return "the skin image has data after its end";
    case SkinStatus::kNoApplication:
      return "there is no window application to apply the skin to";
    case SkinStatus::kWrongThread:
      return "a skin can only be applied from the application's thread";
    case SkinStatus::kInternalError:
      return "the skin library failed inside";
  }
  return "unknown skin status";
}

// Returns the first tint whose source equals from; the pointer points into tints and stays valid
// until tints changes. ReadEntry never stores two tints with one source.
const Rgb* SkinTheme::TintFor(Rgb from) const {
  for (const SkinTint& tint : tints) {
    if (tint.from == from) {
      return &tint.to;
    }
  }
  return nullptr;
}

SkinParseResult ParseSkinImage(const unsigned char* image, long long length) {
  // A negative length is reported before a null pointer, and both before size and header checks.
  if (length < 0) {
    return Refuse(SkinStatus::kBadLength, 0, "length " + std::to_string(length));
  }
  if (image == nullptr || length == 0) {
    return Refuse(SkinStatus::kNoImage, 0, image == nullptr ? "null address" : "zero length");
  }
  if (static_cast<unsigned long long>(length) > kMaxSkinImageSize) {
    return Refuse(SkinStatus::kImageTooLarge, 0,
                  std::to_string(length) + " bytes, at most " + std::to_string(kMaxSkinImageSize));
  }
  const auto size = static_cast<std::size_t>(length);
  // Only as many magic bytes as the image has are compared, so a short image that starts like a
  // skin is reported as truncated, not as foreign data.
  const std::size_t magic_bytes = std::min(size, kSkinMagic.size());
  if (!std::equal(image, image + magic_bytes, kSkinMagic.begin())) {
    return Refuse(SkinStatus::kBadMagic, 0, "the image does not begin with .SHE");
  }
  if (size < kSkinHeaderSize) {
    return Refuse(SkinStatus::kTruncated, 0, "the image ends inside its header");
  }
  // Bytes 4 and 5 lie inside the header, whose full length was checked just above.
  if (image[4] != kSkinFormatVersion) {
    return Refuse(SkinStatus::kUnsupportedVersion, 0,
                  "format version " + std::to_string(image[4]) + ", this library reads " +
                      std::to_string(kSkinFormatVersion));
  }
  if (image[5] != '\n') {
    return Refuse(SkinStatus::kBadMagic, 0, "the header does not end with a line feed");
  }
  // The view refers into the caller's image; the reader copies the name into the theme.
  const std::string_view text(reinterpret_cast<const char*>(image) + kSkinHeaderSize,
                              size - kSkinHeaderSize);
  return DescriptionReader().Read(text);
}

}  // namespace sorvelin::skin
