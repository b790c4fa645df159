// The skin image format read by the skin library, and its parser. The parser knows nothing of
// the window toolkit, so that it can be tested and fuzzed on its own.
//
// An image is a small header followed by a theme description in UTF-8 text:
//
//   bytes 0-3  ".SHE"                 the format's mark
//   byte  4    0x01                   the format version
//   byte  5    0x0A                   a line feed, so that the description starts on its own line
//   then       the description         lines of "key = value", blank lines and "#" comments,
//                                      ending with a line that holds only "end"
//
// The closing "end" line tells a complete image from a truncated one; nothing may follow it but
// its own line feed. Every key but "tint" appears exactly once; see kSkinColourKeys and
// ParseSkinImage for the keys and their values.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sorvelin::skin {

inline constexpr std::array<unsigned char, 4> kSkinMagic = {'.', 'S', 'H', 'E'};
inline constexpr unsigned char kSkinFormatVersion = 1;
inline constexpr std::size_t kSkinHeaderSize = 6;
// Limits that keep a hostile image from costing more than a real one ever needs.
inline constexpr std::size_t kMaxSkinImageSize = 64 * 1024;
inline constexpr std::size_t kMaxSkinLineLength = 200;
inline constexpr std::size_t kMaxSkinNameLength = 64;
inline constexpr std::size_t kMaxSkinTints = 16;
inline constexpr int kMaxSkinRadius = 12;
inline constexpr int kMaxSkinRelief = 30;

// The outcome of reading or applying a skin. The numbers are the skin library's return codes and
// never change meaning.
enum class SkinStatus : int {
  kApplied = 0,
  kNoImage = 1,             // null address or a length of zero
  kBadLength = 2,           // negative length
  kImageTooLarge = 3,       // longer than kMaxSkinImageSize
  kBadMagic = 4,            // does not begin with ".SHE"
  kUnsupportedVersion = 5,  // a format version this library does not read
  kTruncated = 6,           // ends before its header or its "end" line
  kBadText = 7,             // a byte that is not printable UTF-8 text, or an overlong line
  kSyntaxError = 8,         // a line that is not "key = value", a comment or "end"
  kUnknownKey = 9,
  kDuplicateKey = 10,
  kBadValue = 11,  // a value of the wrong form or out of range
  kMissingKey = 12,
  kTrailingData = 13,   // bytes after the "end" line
  kNoApplication = 14,  // the process has no running window application to skin
  kWrongThread = 15,    // called from a thread other than the application's
  kInternalError = 16,  // out of memory or another failure inside the library
};

// A short English description of the status, for logs and test messages.
std::string_view SkinStatusMessage(SkinStatus status);

struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The colours of a theme, in the order of kSkinColourKeys.
enum class SkinColour : std::size_t {
  kWindow,           // the window's and group box's background
  kWindowText,       // labels, captions, check box text, status bar text
  kHeading,          // group box titles
  kBase,             // text box and open drop-down list background
  kAlternateBase,    // alternate rows of lists
  kText,             // text box and list text
  kPlaceholderText,  // hint text in an empty text box
  kButton,           // push button and closed drop-down list face
  kButtonText,       // push button and closed drop-down list text
  kHighlight,        // selection and focus
  kHighlightedText,  // selected text
  kDisabledText,     // text of a disabled control
  kLink,
  kToolTipBase,
  kToolTipText,
  kBorder,     // frames of buttons, lists, the text box and the group box
  kStatusBar,  // the status bar's background
};
inline constexpr std::size_t kSkinColourCount = 17;
inline constexpr std::array<std::string_view, kSkinColourCount> kSkinColourKeys = {
    "window",         "window-text",  "heading",          "base",
    "alternate-base", "text",         "placeholder-text", "button",
    "button-text",    "highlight",    "highlighted-text", "disabled-text",
    "link",           "tooltip-base", "tooltip-text",     "border",
    "status-bar",
};

enum class SkinTone { kLight, kDark };

// A colour that the window fixes for some of its texts (such as a red caption), and the colour
// this skin shows in its place.
struct SkinTint {
  Rgb from;
  Rgb to;
};

struct SkinTheme {
  std::string name;
  SkinTone tone = SkinTone::kLight;
  std::array<Rgb, kSkinColourCount> colours{};
  std::vector<SkinTint> tints;
  int radius = 0;  // corner radius of buttons, lists and frames, in pixels
  int relief = 0;  // how far a button's face shades from top to bottom, in percent

  Rgb Colour(SkinColour colour) const { return colours[static_cast<std::size_t>(colour)]; }
  // The colour this skin shows for a fixed colour, or null when it keeps it.
  const Rgb* TintFor(Rgb from) const;
};

struct SkinParseResult {
  SkinStatus status = SkinStatus::kApplied;
  int line = 0;        // the description's line (1 = the line after the header), 0 for the header
  std::string detail;  // what was wrong, for logs
  SkinTheme theme;     // complete only when status is kApplied
};

// Reads an image of `length` bytes at `image`. Never reads outside that range, whatever the
// bytes hold, and refuses any image that is not complete and valid.
SkinParseResult ParseSkinImage(const unsigned char* image, long long length);

}  // namespace sorvelin::skin
