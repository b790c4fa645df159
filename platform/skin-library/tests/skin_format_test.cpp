/*
 * Tests ParseSkinImage against one valid skin image and many damaged ones, and tests the colour
 * helpers ContrastRatio, HueDegrees, HueDistance and IsGrey. Images are built from
 * ValidDescription through MakeImage, or through Replaced for a single changed line. Parse copies
 * each image into a block of exact size first. Parameterised suites list accepted variations, and
 * refused images grouped by header, truncation, text, entries and values, each with the status it
 * must give. Single tests then cover the limits: tint count, image size, every required key, the
 * reported line, bad lengths and the uniqueness of status messages.
 */
#include "platform/skin-library/skin_format.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/skin-library/colour_math.h"
#include "platform/skin-library/tests/skin_test_images.h"

namespace sorvelin::skin {
namespace {

using testing::MakeImage;
using testing::ValidDescription;
using testing::ValidImage;

// Parses a copy of the bytes in a block of exactly their size, so that a sanitizer build catches
// any read past the end.
SkinParseResult Parse(const std::string& bytes) {
  std::vector<unsigned char> block(bytes.begin(), bytes.end());
  // The length is passed as a signed long long because ParseSkinImage takes one; the tests further
  // down pass negative lengths on purpose.
  return ParseSkinImage(block.data(), static_cast<long long>(block.size()));
}

// The valid description with the line that starts with `line_start` replaced (or removed, for an
// empty replacement).
std::string Replaced(const std::string& line_start, const std::string& replacement) {
  std::string description = ValidDescription();
  // Searching for "\n" + line_start matches only at the start of a line, and prefixing the copy
  // with "\n" lets the first line match too. Because the prefix shifts everything by one, the
  // index found is exactly where the line starts in `description`. For example, "tone" in "name =
  // Test\ntone = light" gives 12 in both strings.
  const std::size_t at = ("\n" + description).find("\n" + line_start);
  // `end` is the line feed that closes the matched line. Replacing end - at + 1 bytes removes that
  // line feed too, so a non-empty replacement gets a line feed of its own.
  const std::size_t end = description.find('\n', at);
  description.replace(at, end - at + 1, replacement.empty() ? "" : replacement + "\n");
  return MakeImage(description);
}

TEST(SkinFormatTest, ReadsEveryKeyOfAValidImage) {
  const SkinParseResult result = Parse(ValidImage());
  ASSERT_EQ(result.status, SkinStatus::kApplied) << result.detail;
  const SkinTheme& theme = result.theme;
  EXPECT_EQ(theme.name, "Test");
  EXPECT_EQ(theme.tone, SkinTone::kLight);
  EXPECT_EQ(theme.Colour(SkinColour::kWindow), (Rgb{0xEE, 0xEE, 0xEE}));
  EXPECT_EQ(theme.Colour(SkinColour::kText), (Rgb{0x10, 0x10, 0x10}));
  EXPECT_EQ(theme.Colour(SkinColour::kHighlightedText), (Rgb{0xFF, 0xFF, 0xFE}));
  EXPECT_EQ(theme.Colour(SkinColour::kStatusBar), (Rgb{0xE0, 0xE0, 0xE0}));
  EXPECT_EQ(theme.radius, 4);
  EXPECT_EQ(theme.relief, 5);
  ASSERT_EQ(theme.tints.size(), 2u);
  // TintFor looks up a tint by its source colour and gives nullptr when no tint has that source,
  // as for (128, 0, 0) below.
  ASSERT_NE(theme.TintFor({255, 0, 255}), nullptr);
  EXPECT_EQ(*theme.TintFor({255, 0, 255}), (Rgb{0xA0, 0x20, 0x90}));
  EXPECT_EQ(theme.TintFor({128, 0, 0}), nullptr);
}

struct AcceptedCase {
  const char* name;
  std::string image;
};

class AcceptedImageTest : public ::testing::TestWithParam<AcceptedCase> {};

TEST_P(AcceptedImageTest, IsRead) {
  const SkinParseResult result = Parse(GetParam().image);
  EXPECT_EQ(result.status, SkinStatus::kApplied)
      << SkinStatusMessage(result.status) << " at line " << result.line << ": " << result.detail;
}

// Puts '\r' before each '\n', so "a\nb" becomes "a\r\nb".
std::string WithCrLf(std::string text) {
  std::string out;
  for (char c : text) {
    if (c == '\n')
      out += '\r';
    out += c;
  }
  return out;
}

// The lambda turns each case's `name` into the test's name suffix, and gtest requires these to be
// unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Variations, AcceptedImageTest,
    ::testing::Values(
        AcceptedCase{"end_without_line_feed", MakeImage(ValidDescription(), "end")},
        AcceptedCase{"windows_line_ends", MakeImage(WithCrLf(ValidDescription()), "end\r\n")},
        AcceptedCase{"blank_lines_and_comments",
                     MakeImage("\n\n   # indented comment\n" + ValidDescription() + "\t\n")},
        AcceptedCase{"spaces_and_tabs_around_keys", Replaced("radius", " \tradius\t=\t12 \t")},
        AcceptedCase{"lower_case_hex", Replaced("window =", "window = #abcdef")},
        AcceptedCase{"chinese_name", Replaced("name", "name = 青瓷")},
        AcceptedCase{"zero_radius_and_relief", Replaced("relief", "relief = 0")},
        AcceptedCase{"no_tints", Replaced("tint #FF00FF", "")},
        AcceptedCase{"dark_tone", Replaced("tone", "tone = dark")}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusedCase {
  const char* name;
  std::string image;
  SkinStatus expected;
};

class RefusedImageTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedImageTest, IsRefusedWithItsReason) {
  const SkinParseResult result = Parse(GetParam().image);
  EXPECT_EQ(result.status, GetParam().expected)
      << "got: " << SkinStatusMessage(result.status) << " at line " << result.line << ": "
      << result.detail;
  // A refused image must always explain itself, whatever the status.
  EXPECT_FALSE(result.detail.empty());
}

std::string ValidPrefix(std::size_t bytes) {
  return ValidImage().substr(0, bytes);
}

// Appends `count` tints whose sources differ in the last byte, so none is a duplicate; for
// example, i = 10 gives "tint #00000A = #111111".
std::string WithTints(int count) {
  std::string description = ValidDescription();
  for (int i = 0; i < count; ++i) {
    char line[40];
    std::snprintf(line, sizeof line, "tint #0000%02X = #111111\n", i);
    description += line;
  }
  return MakeImage(description);
}

INSTANTIATE_TEST_SUITE_P(
    Header, RefusedImageTest,
    ::testing::Values(
        RefusedCase{"other_magic", MakeImage(ValidDescription()).replace(1, 3, "PNG"),
                    SkinStatus::kBadMagic},
        RefusedCase{"lower_case_magic", MakeImage(ValidDescription()).replace(1, 3, "she"),
                    SkinStatus::kBadMagic},
        RefusedCase{"one_byte", ".", SkinStatus::kTruncated},
        RefusedCase{"magic_only", ".SHE", SkinStatus::kTruncated},
        RefusedCase{"magic_and_version", std::string(".SHE\x01", 5), SkinStatus::kTruncated},
        RefusedCase{"header_only", std::string(".SHE\x01\n", 6), SkinStatus::kTruncated},
        RefusedCase{"version_0", MakeImage(ValidDescription()).replace(4, 1, 1, '\0'),
                    SkinStatus::kUnsupportedVersion},
        RefusedCase{"version_2", MakeImage(ValidDescription()).replace(4, 1, 1, '\x02'),
                    SkinStatus::kUnsupportedVersion},
        RefusedCase{"version_255", MakeImage(ValidDescription()).replace(4, 1, 1, '\xff'),
                    SkinStatus::kUnsupportedVersion},
        RefusedCase{"header_without_line_feed", MakeImage(ValidDescription()).replace(5, 1, 1, ' '),
                    SkinStatus::kBadMagic}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Truncation, RefusedImageTest,
    ::testing::Values(
        RefusedCase{"no_end_line", MakeImage(ValidDescription(), ""), SkinStatus::kTruncated},
        RefusedCase{"cut_inside_the_end_line", MakeImage(ValidDescription(), "en"),
                    SkinStatus::kTruncated},
        RefusedCase{"cut_in_a_line", ValidPrefix(60), SkinStatus::kTruncated},
        RefusedCase{"cut_in_a_tint", ValidPrefix(ValidImage().size() - 12), SkinStatus::kTruncated},
        RefusedCase{"cut_after_a_line", ValidPrefix(ValidImage().find("tone")),
                    SkinStatus::kTruncated},
        RefusedCase{"end_before_every_key", MakeImage("name = x\n"), SkinStatus::kMissingKey},
        RefusedCase{"data_after_end", ValidImage() + "x", SkinStatus::kTrailingData},
        RefusedCase{"second_end", ValidImage() + "end\n", SkinStatus::kTrailingData},
        RefusedCase{"blank_line_after_end", ValidImage() + "\n", SkinStatus::kTrailingData}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Text, RefusedImageTest,
    ::testing::Values(
        RefusedCase{"nul_byte", Replaced("name", std::string("name = a\0b", 10)),
                    SkinStatus::kBadText},
        RefusedCase{"escape_byte", Replaced("name", "name = a\x1b[2Jb"), SkinStatus::kBadText},
        RefusedCase{"delete_byte", Replaced("name", "name = a\x7f"), SkinStatus::kBadText},
        RefusedCase{"lone_carriage_return", Replaced("name", "name = a\rb"), SkinStatus::kBadText},
        RefusedCase{"continuation_byte_alone", Replaced("name", "name = \x80"),
                    SkinStatus::kBadText},
        RefusedCase{"overlong_slash", Replaced("name", "name = \xc0\xaf"), SkinStatus::kBadText},
        RefusedCase{"overlong_three_bytes", Replaced("name", "name = \xe0\x80\xaf"),
                    SkinStatus::kBadText},
        RefusedCase{"surrogate", Replaced("name", "name = \xed\xa0\x80"), SkinStatus::kBadText},
        RefusedCase{"beyond_unicode", Replaced("name", "name = \xf4\x90\x80\x80"),
                    SkinStatus::kBadText},
        RefusedCase{"sequence_cut_by_line_end", Replaced("name", "name = \xe4\xb8"),
                    SkinStatus::kBadText},
        RefusedCase{"overlong_line", Replaced("name", "# " + std::string(kMaxSkinLineLength, 'x')),
                    SkinStatus::kBadText}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Entries, RefusedImageTest,
    ::testing::Values(
        RefusedCase{"line_without_equals", Replaced("name", "name Test"), SkinStatus::kSyntaxError},
        RefusedCase{"empty_key", Replaced("name", " = Test"), SkinStatus::kSyntaxError},
        RefusedCase{"unknown_key", Replaced("name", "nmae = Test"), SkinStatus::kUnknownKey},
        RefusedCase{"key_in_upper_case", Replaced("window =", "WINDOW = #EEEEEE"),
                    SkinStatus::kUnknownKey},
        RefusedCase{"tint_without_source", Replaced("tint #FF00FF", "tint = #A02090"),
                    SkinStatus::kUnknownKey},
        RefusedCase{"colour_given_twice", MakeImage(ValidDescription() + "base = #FFFFFF\n"),
                    SkinStatus::kDuplicateKey},
        RefusedCase{"name_given_twice", MakeImage(ValidDescription() + "name = Again\n"),
                    SkinStatus::kDuplicateKey},
        RefusedCase{"tint_given_twice", MakeImage(ValidDescription() + "tint #ff00ff = #111111\n"),
                    SkinStatus::kDuplicateKey}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Values, RefusedImageTest,
    ::testing::Values(
        RefusedCase{"colour_without_hash", Replaced("base", "base = FFFFFF"),
                    SkinStatus::kBadValue},
        RefusedCase{"colour_too_short", Replaced("base", "base = #FFF"), SkinStatus::kBadValue},
        RefusedCase{"colour_too_long", Replaced("base", "base = #FFFFFFF"), SkinStatus::kBadValue},
        RefusedCase{"colour_with_alpha", Replaced("base", "base = #FFFFFF80"),
                    SkinStatus::kBadValue},
        RefusedCase{"colour_not_hex", Replaced("base", "base = #GGHHII"), SkinStatus::kBadValue},
        RefusedCase{"colour_by_name", Replaced("base", "base = white"), SkinStatus::kBadValue},
        RefusedCase{"empty_colour", Replaced("base", "base ="), SkinStatus::kBadValue},
        RefusedCase{"bad_tint_target", Replaced("tint #FF00FF", "tint #FF00FF = magenta"),
                    SkinStatus::kBadValue},
        RefusedCase{"bad_tint_source", Replaced("tint #FF00FF", "tint #FF00F = #A02090"),
                    SkinStatus::kBadValue},
        RefusedCase{"too_many_tints", WithTints(static_cast<int>(kMaxSkinTints) - 1),
                    SkinStatus::kBadValue},
        RefusedCase{"radius_too_large", Replaced("radius", "radius = 13"), SkinStatus::kBadValue},
        RefusedCase{"radius_negative", Replaced("radius", "radius = -1"), SkinStatus::kBadValue},
        RefusedCase{"radius_with_sign", Replaced("radius", "radius = +4"), SkinStatus::kBadValue},
        RefusedCase{"radius_huge", Replaced("radius", "radius = 99999999999999999999999"),
                    SkinStatus::kBadValue},
        RefusedCase{"radius_four_digits", Replaced("radius", "radius = 0004"),
                    SkinStatus::kBadValue},
        RefusedCase{"radius_fraction", Replaced("radius", "radius = 4.5"), SkinStatus::kBadValue},
        RefusedCase{"relief_too_large", Replaced("relief", "relief = 31"), SkinStatus::kBadValue},
        RefusedCase{"tone_unknown", Replaced("tone", "tone = grey"), SkinStatus::kBadValue},
        RefusedCase{"empty_name", Replaced("name", "name ="), SkinStatus::kBadValue},
        RefusedCase{"name_too_long",
                    Replaced("name", "name = " + std::string(kMaxSkinNameLength + 1, 'n')),
                    SkinStatus::kBadValue}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SkinFormatTest, SixteenTintsAreTheMost) {
  // ValidDescription has two tints of its own.
  EXPECT_EQ(Parse(WithTints(static_cast<int>(kMaxSkinTints) - 2)).status, SkinStatus::kApplied);
}

TEST(SkinFormatTest, EveryRequiredKeyIsMissedWhenLeftOut) {
  // Each key is searched as key + " =", so removing "window" leaves the window-text line in place.
  // Each refusal must also name the missing key in its detail.
  std::vector<std::string> keys = {"name", "tone", "radius", "relief"};
  keys.insert(keys.end(), kSkinColourKeys.begin(), kSkinColourKeys.end());
  for (const std::string& key : keys) {
    SCOPED_TRACE(key);
    const SkinParseResult result = Parse(Replaced(key + " =", ""));
    EXPECT_EQ(result.status, SkinStatus::kMissingKey);
    EXPECT_NE(result.detail.find(key), std::string::npos) << result.detail;
  }
}

TEST(SkinFormatTest, ReportsTheLineOfTheFault) {
  const SkinParseResult result = Parse(Replaced("base", "base = #12"));
  EXPECT_EQ(result.status, SkinStatus::kBadValue);
  EXPECT_EQ(result.line, 7);  // comment, name, tone, window, window-text, heading, base
  EXPECT_NE(result.detail.find("base"), std::string::npos);
}

TEST(SkinFormatTest, RefusesMissingOrImpossibleBlocksBeforeReadingThem) {
  const unsigned char byte = '.';
  // A null address or a zero length gives kNoImage. A negative length gives kBadLength even with a
  // null address, so the sign of the length is checked first.
  EXPECT_EQ(ParseSkinImage(nullptr, 0).status, SkinStatus::kNoImage);
  EXPECT_EQ(ParseSkinImage(nullptr, 100).status, SkinStatus::kNoImage);
  EXPECT_EQ(ParseSkinImage(&byte, 0).status, SkinStatus::kNoImage);
  EXPECT_EQ(ParseSkinImage(&byte, -1).status, SkinStatus::kBadLength);
  EXPECT_EQ(ParseSkinImage(nullptr, -5).status, SkinStatus::kBadLength);
  // Only the length says these are too large; the address is never read.
  EXPECT_EQ(ParseSkinImage(&byte, kMaxSkinImageSize + 1).status, SkinStatus::kImageTooLarge);
  EXPECT_EQ(ParseSkinImage(&byte, 1LL << 40).status, SkinStatus::kImageTooLarge);
}

TEST(SkinFormatTest, AcceptsAnImageOfTheLargestSize) {
  // Comment lines pad a valid image to exactly the largest size.
  std::string description = ValidDescription();
  // `room` is the number of bytes still missing. Each padding line is "#" plus line - 2 'p's plus
  // "\n", exactly `line` bytes, and a one-byte remainder becomes a blank line. For example, a room
  // of 250 is padded as 100, 100 and 50.
  std::size_t room = kMaxSkinImageSize - MakeImage(description).size();
  while (room > 0) {
    const std::size_t line = std::min<std::size_t>(room, 100);
    description += line == 1 ? std::string("\n") : "#" + std::string(line - 2, 'p') + "\n";
    room -= line;
  }
  std::string image = MakeImage(description);
  ASSERT_EQ(image.size(), kMaxSkinImageSize);
  EXPECT_EQ(Parse(image).status, SkinStatus::kApplied);
  // Inserting a line feed after the 6-byte header adds a blank line and makes the image one byte
  // too large.
  EXPECT_EQ(Parse(image.insert(6, "\n")).status, SkinStatus::kImageTooLarge);
}

TEST(SkinFormatTest, EveryStatusHasItsOwnMessage) {
  std::set<std::string_view> messages;
  // The loop assumes status codes run contiguously from 0 to kInternalError. The set then holds
  // one entry per distinct message, so a shared message shrinks its size.
  for (int code = 0; code <= static_cast<int>(SkinStatus::kInternalError); ++code) {
    const std::string_view message = SkinStatusMessage(static_cast<SkinStatus>(code));
    EXPECT_FALSE(message.empty());
    messages.insert(message);
  }
  EXPECT_EQ(messages.size(), static_cast<std::size_t>(SkinStatus::kInternalError) + 1);
}

struct ContrastCase {
  Rgb a;
  Rgb b;
  double ratio;
};

class ContrastRatioTest : public ::testing::TestWithParam<ContrastCase> {};

TEST_P(ContrastRatioTest, MatchesTheGuidelinesFigures) {
  // The ratio must come out the same in both argument orders, within 0.01.
  EXPECT_NEAR(ContrastRatio(GetParam().a, GetParam().b), GetParam().ratio, 0.01);
  EXPECT_NEAR(ContrastRatio(GetParam().b, GetParam().a), GetParam().ratio, 0.01);
}

// The ratios run from 1 for two identical colours to 21 for black on white.
INSTANTIATE_TEST_SUITE_P(KnownPairs, ContrastRatioTest,
                         ::testing::Values(ContrastCase{{0, 0, 0}, {255, 255, 255}, 21.0},
                                           ContrastCase{{119, 119, 119}, {255, 255, 255}, 4.48},
                                           ContrastCase{{255, 0, 0}, {255, 255, 255}, 4.00},
                                           ContrastCase{{0, 0, 255}, {255, 255, 255}, 8.59},
                                           ContrastCase{{255, 0, 255}, {255, 255, 255}, 3.14},
                                           ContrastCase{{12, 34, 56}, {12, 34, 56}, 1.0}));

TEST(ColourMathTest, HuesOfThePrimariesAndGreys) {
  EXPECT_DOUBLE_EQ(HueDegrees({255, 0, 0}), 0.0);
  EXPECT_DOUBLE_EQ(HueDegrees({0, 255, 0}), 120.0);
  EXPECT_DOUBLE_EQ(HueDegrees({0, 0, 255}), 240.0);
  EXPECT_DOUBLE_EQ(HueDegrees({255, 0, 255}), 300.0);
  EXPECT_NEAR(HueDegrees({255, 0, 128}), 329.88, 0.01);
  // A grey has no hue and gives 0. HueDistance wraps around 360, so 350 and 10 are 20 degrees
  // apart in either order, and IsGrey accepts small differences between channels, such as 200, 204
  // and 198.
  EXPECT_DOUBLE_EQ(HueDegrees({90, 90, 90}), 0.0);
  EXPECT_DOUBLE_EQ(HueDistance(350.0, 10.0), 20.0);
  EXPECT_DOUBLE_EQ(HueDistance(10.0, 350.0), 20.0);
  EXPECT_TRUE(IsGrey({0, 0, 0}));
  EXPECT_TRUE(IsGrey({200, 204, 198}));
  EXPECT_FALSE(IsGrey({128, 0, 0}));
}

}  // namespace
}  // namespace sorvelin::skin
