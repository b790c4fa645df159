/*
 * Checks DecodeText and TextEncodingForName against tables of cases. Each parameterized suite
 * feeds a byte string and a TextEncoding to DecodeText and compares the UTF-8 result byte for
 * byte. The suites cover the same texts in every encoding a session can name, invalid and
 * truncated sequences, and views cut short inside a larger buffer. One test pushes a long GB18030
 * input through the iconv-based path, and the last suite checks which names map to an encoding.
 */
#include "text/text_decoder.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace msc {
namespace {

using std::string_literals::operator""s;

// PrintTo makes gtest print only the name when a case fails, not the raw bytes. The name is also
// streamed into the failure message, because the generated test names are just indices.
struct DecodeCase {
  const char* name;
  std::string bytes;
  TextEncoding encoding;
  std::string expected;
  friend void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }
};

class DecodeTextTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTextTest, Decodes) {
  const DecodeCase& c = GetParam();
  // c.bytes is passed as a string_view over the whole std::string, so embedded NUL bytes reach the
  // decoder instead of ending the input.
  EXPECT_EQ(DecodeText(c.bytes, c.encoding), c.expected) << c.name;
}

// The same two texts in every encoding a session can name.
const std::string kWeather = "今天天气很好，我们一起去公园散步吧。";
// Expected output of the Big5 cases, which decode to these traditional forms rather than to
// kWeather.
const std::string kWeatherTraditional = "今天天氣很好，我們一起去公園散步吧。";
const std::string kPython = "我喜欢Python编程";
const std::string kPythonTraditional = "我喜歡Python編程";

// One byte table serves GB2312, GBK, GB18030 and the AUTO fallback. DecodeText reads all three GB
// names as GB18030, and AUTO falls back to GB18030 when the bytes are not valid UTF-8.
const std::string kWeatherGb =
    "\xbd\xf1\xcc\xec\xcc\xec\xc6\xf8\xba\xdc\xba\xc3\xa3\xac\xce\xd2\xc3\xc7\xd2\xbb\xc6\xf0"
    "\xc8\xa5\xb9\xab\xd4\xb0\xc9\xa2\xb2\xbd\xb0\xc9\xa1\xa3";
// The s suffix builds a std::string from the full literal. These UTF-16 tables contain zero bytes,
// and building from a plain const char* would stop at the first one.
const std::string kWeatherUtf16Le =
    "\xca\x4e\x29\x59\x29\x59\x14\x6c\x88\x5f\x7d\x59\x0c\xff\x11\x62\xec\x4e\x00\x4e\x77\x8d"
    "\xbb\x53\x6c\x51\xed\x56\x63\x65\x65\x6b\x27\x54\x02\x30"s;
// Read as big-endian only after kBeBom, because UNICODE without a mark is decoded as
// little-endian.
const std::string kWeatherUtf16Be =
    "\x4e\xca\x59\x29\x59\x29\x6c\x14\x5f\x88\x59\x7d\xff\x0c\x62\x11\x4e\xec\x4e\x00\x8d\x77"
    "\x53\xbb\x51\x6c\x56\xed\x65\x63\x6b\x65\x54\x27\x30\x02"s;
const std::string kWeatherBig5 =
    "\xa4\xb5\xa4\xd1\xa4\xd1\xae\xf0\xab\xdc\xa6\x6e\xa1\x41\xa7\xda\xad\xcc\xa4\x40\xb0\x5f"
    "\xa5\x68\xa4\xbd\xb6\xe9\xb4\xb2\xa8\x42\xa7\x61\xa1\x43";
// Single bytes below 0x80 sit between two-byte characters, so the GB18030 decode must pass them
// through unchanged between pairs.
const std::string kPythonGb = "\xce\xd2\xcf\xb2\xbb\xb6Python\xb1\xe0\xb3\xcc";
const std::string kPythonUtf16Le =
    "\x11\x62\x9c\x55\x22\x6b\x50\x00\x79\x00\x74\x00\x68\x00\x6f\x00\x6e\x00\x16\x7f\x0b\x7a"s;
const std::string kPythonUtf16Be =
    "\x62\x11\x55\x9c\x6b\x22\x00\x50\x00\x79\x00\x74\x00\x68\x00\x6f\x00\x6e\x7f\x16\x7a\x0b"s;
const std::string kPythonBig5 = "\xa7\xda\xb3\xdf\xc5\x77Python\xbd\x73\xb5\x7b";

// These marks are prepended to inputs to check that DecodeText drops one leading mark. For AUTO,
// the mark also chooses the decoder.
const std::string kUtf8Bom = "\xEF\xBB\xBF";
const std::string kLeBom = "\xFF\xFE";
const std::string kBeBom = "\xFE\xFF";

// The AUTO cases follow DecodeText's order of checks: a UTF-8 mark, then a UTF-16 mark, then valid
// UTF-8 copied as is, and only then GB18030. The generator names parameters by index because gtest
// allows only letters, digits and underscores there, and the case names contain spaces.
INSTANTIATE_TEST_SUITE_P(
    SameTextInEveryEncoding, DecodeTextTest,
    ::testing::Values(
        DecodeCase{"GB2312", kWeatherGb, TextEncoding::kGb2312, kWeather},
        DecodeCase{"GBK", kWeatherGb, TextEncoding::kGbk, kWeather},
        DecodeCase{"GB18030", kWeatherGb, TextEncoding::kGb18030, kWeather},
        DecodeCase{"GB18030 mixed", kPythonGb, TextEncoding::kGb18030, kPython},
        DecodeCase{"BIG5", kWeatherBig5, TextEncoding::kBig5, kWeatherTraditional},
        DecodeCase{"BIG5 mixed", kPythonBig5, TextEncoding::kBig5, kPythonTraditional},
        DecodeCase{"UNICODE without mark", kWeatherUtf16Le, TextEncoding::kUnicode, kWeather},
        DecodeCase{"UNICODE little-endian mark", kLeBom + kWeatherUtf16Le, TextEncoding::kUnicode,
                   kWeather},
        DecodeCase{"UNICODE big-endian mark", kBeBom + kWeatherUtf16Be, TextEncoding::kUnicode,
                   kWeather},
        DecodeCase{"UNICODE mixed", kPythonUtf16Le, TextEncoding::kUnicode, kPython},
        DecodeCase{"UNICODE mixed big-endian", kBeBom + kPythonUtf16Be, TextEncoding::kUnicode,
                   kPython},
        DecodeCase{"UTF8", kWeather, TextEncoding::kUtf8, kWeather},
        DecodeCase{"UTF8 with mark", kUtf8Bom + kPython, TextEncoding::kUtf8, kPython},
        DecodeCase{"AUTO valid UTF-8", kWeather, TextEncoding::kAuto, kWeather},
        DecodeCase{"AUTO UTF-8 mark", kUtf8Bom + kPython, TextEncoding::kAuto, kPython},
        DecodeCase{"AUTO little-endian mark", kLeBom + kWeatherUtf16Le, TextEncoding::kAuto,
                   kWeather},
        DecodeCase{"AUTO big-endian mark", kBeBom + kPythonUtf16Be, TextEncoding::kAuto, kPython},
        DecodeCase{"AUTO falls back to GB18030", kWeatherGb, TextEncoding::kAuto, kWeather},
        DecodeCase{"AUTO mixed GB18030", kPythonGb, TextEncoding::kAuto, kPython}),
    [](const auto& info) { return std::to_string(info.index); });

// Each invalid or truncated sequence becomes U+FFFD and decoding resumes one byte (one UTF-16
// code unit) later, so that what follows is not lost.
INSTANTIATE_TEST_SUITE_P(
    InvalidSequences, DecodeTextTest,
    ::testing::Values(
        DecodeCase{"UTF8 overlong two bytes",
                   "a\xC0\x80"
                   "b",
                   TextEncoding::kUtf8,
                   "a\uFFFD\uFFFD"
                   "b"},
        DecodeCase{"UTF8 overlong three bytes", "\xE0\x80\xAF", TextEncoding::kUtf8,
                   "\uFFFD\uFFFD\uFFFD"},
        DecodeCase{"UTF8 overlong four bytes", "\xF0\x8F\xBF\xBF", TextEncoding::kUtf8,
                   "\uFFFD\uFFFD\uFFFD\uFFFD"},
        DecodeCase{"UTF8 surrogate", "\xED\xA0\x80", TextEncoding::kUtf8, "\uFFFD\uFFFD\uFFFD"},
        DecodeCase{"UTF8 above U+10FFFF", "\xF4\x90\x80\x80", TextEncoding::kUtf8,
                   "\uFFFD\uFFFD\uFFFD\uFFFD"},
        DecodeCase{"UTF8 highest scalar", "\xF4\x8F\xBF\xBF", TextEncoding::kUtf8, "\U0010FFFF"},
        DecodeCase{"UTF8 bytes that start nothing", "\xF5\xFF\x80", TextEncoding::kUtf8,
                   "\uFFFD\uFFFD\uFFFD"},
        DecodeCase{"UTF8 truncated at the end", "a\xE4\xB8", TextEncoding::kUtf8, "a\uFFFD\uFFFD"},
        DecodeCase{"UTF8 truncated before ASCII",
                   "\xE4\xB8"
                   "a",
                   TextEncoding::kUtf8,
                   "\uFFFD\uFFFD"
                   "a"},
        DecodeCase{"UTF8 embedded NUL is a character", "a\0b"s, TextEncoding::kUtf8, "a\0b"s},
        DecodeCase{"UTF8 only the leading mark is dropped", kUtf8Bom + kUtf8Bom + "a",
                   TextEncoding::kUtf8,
                   "\uFEFF"
                   "a"},
        DecodeCase{"UNICODE odd trailing byte", "A\0B"s, TextEncoding::kUnicode, "A\uFFFD"},
        DecodeCase{"UNICODE surrogate pair", "\x3D\xD8\x00\xDE"s, TextEncoding::kUnicode,
                   "\U0001F600"},
        DecodeCase{"UNICODE high surrogate at the end", "A\0\x3D\xD8"s, TextEncoding::kUnicode,
                   "A\uFFFD"},
        DecodeCase{"UNICODE high surrogate before a letter",
                   "\x3D\xD8"
                   "A\0"s,
                   TextEncoding::kUnicode,
                   "\uFFFD"
                   "A"},
        DecodeCase{"UNICODE lone low surrogate",
                   "\x00\xDC"
                   "A\0"s,
                   TextEncoding::kUnicode,
                   "\uFFFD"
                   "A"},
        DecodeCase{"UNICODE surrogates in the wrong order", "\x00\xDC\x3D\xD8"s,
                   TextEncoding::kUnicode, "\uFFFD\uFFFD"},
        DecodeCase{"UNICODE big-endian pair", kBeBom + "\xD8\x3D\xDE\x00"s, TextEncoding::kUnicode,
                   "\U0001F600"},
        DecodeCase{"UNICODE big-endian odd byte",
                   kBeBom + "\x00"
                            "A\x00"s,
                   TextEncoding::kUnicode, "A\uFFFD"},
        DecodeCase{"UNICODE mark alone", kLeBom, TextEncoding::kUnicode, ""},
        DecodeCase{"UNICODE NUL is a character", "\0\0"s, TextEncoding::kUnicode, "\0"s},
        DecodeCase{"GB18030 lead byte at the end", "A\xC4", TextEncoding::kGb18030, "A\uFFFD"},
        DecodeCase{"GB18030 bad trail byte keeps the ASCII", "\x81 x", TextEncoding::kGb18030,
                   "\uFFFD x"},
        DecodeCase{"GB18030 bytes 80 and FF", "\x80\xFF", TextEncoding::kGb18030, "\uFFFD\uFFFD"},
        DecodeCase{"GB18030 four bytes", "\x81\x30\x81\x30", TextEncoding::kGb18030, "\u0080"},
        DecodeCase{"GB18030 four bytes cut short", "\x81\x30\x81", TextEncoding::kGb18030,
                   "\uFFFD"
                   "0\uFFFD"},
        DecodeCase{"GB18030 beyond the BMP", "\x94\x39\xFC\x36", TextEncoding::kGb18030,
                   "\U0001F600"},
        DecodeCase{"GB2312 is read as GB18030", "\x94\x39\xFC\x36", TextEncoding::kGb2312,
                   "\U0001F600"},
        DecodeCase{"GB18030 mark is dropped",
                   "\x84\x31\x95\x33"
                   "A",
                   TextEncoding::kGb18030, "A"},
        DecodeCase{"GB18030 NUL is a character", "\xC4\xE3\0"s, TextEncoding::kGbk, "你\0"s},
        DecodeCase{"BIG5 lead byte at the end", "A\xA4", TextEncoding::kBig5, "A\uFFFD"},
        DecodeCase{"BIG5 bad trail byte keeps the ASCII", "\xA4 x", TextEncoding::kBig5,
                   "\uFFFD x"},
        DecodeCase{"BIG5 bytes 80 and FF", "\x80\xFF", TextEncoding::kBig5, "\uFFFD\uFFFD"},
        DecodeCase{"BIG5 byte 80 after a lead byte",
                   "\xA4\x80"
                   "a",
                   TextEncoding::kBig5,
                   "\uFFFD\uFFFD"
                   "a"},
        DecodeCase{"BIG5 Hong Kong character", "\x9D\xEF", TextEncoding::kBig5, "嘅"},
        DecodeCase{"BIG5 euro sign", "\xA3\xE1", TextEncoding::kBig5, "€"},
        DecodeCase{"AUTO invalid in both",
                   "\x80"
                   "a",
                   TextEncoding::kAuto,
                   "\uFFFD"
                   "a"},
        DecodeCase{"AUTO one bad byte sends all to GB18030",
                   "\xC4\xE3"
                   "\xE4\xB8\xAD",
                   TextEncoding::kAuto, "你涓\uFFFD"},
        DecodeCase{"AUTO empty", "", TextEncoding::kAuto, ""}),
    [](const auto& info) { return std::to_string(info.index); });

// A character cut by the end of the bytes is not completed from whatever lies behind them.
struct BoundaryCase {
  const char* name;
  std::string buffer;
  // This is how many leading bytes of buffer are decoded. The bytes past it would complete the cut
  // character, so a decoder that read beyond the view would yield a whole character instead of
  // U+FFFD.
  std::size_t length;
  TextEncoding encoding;
  std::string expected;
  friend void PrintTo(const BoundaryCase& c, std::ostream* os) { *os << c.name; }
};

class DecodeBoundaryTest : public ::testing::TestWithParam<BoundaryCase> {};

TEST_P(DecodeBoundaryTest, StopsAtTheEnd) {
  const BoundaryCase& c = GetParam();
  // In the UTF8 case, length 2 keeps two of the three bytes. DecodeUtf8 finds no valid sequence
  // starting at either byte and replaces each, giving two U+FFFD. In the UNICODE case, length 1
  // leaves one odd byte, which DecodeUtf16 turns into a single U+FFFD.
  EXPECT_EQ(DecodeText(std::string_view(c.buffer).substr(0, c.length), c.encoding), c.expected)
      << c.name;
}

// The AUTO case keeps 6 of its 7 bytes. The UTF-8 mark sends the rest to DecodeUtf8 with the mark
// dropped, leaving "a" and two bytes that start no complete sequence.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeBoundaryTest,
    ::testing::Values(BoundaryCase{"UTF8", "\xE4\xB8\xAD", 2, TextEncoding::kUtf8, "\uFFFD\uFFFD"},
                      BoundaryCase{"AUTO",
                                   "\xEF\xBB\xBF"
                                   "a\xE4\xB8\xAD",
                                   6, TextEncoding::kAuto, "a\uFFFD\uFFFD"},
                      BoundaryCase{"GB18030", "\xD6\xD0", 1, TextEncoding::kGb18030, "\uFFFD"},
                      BoundaryCase{"BIG5", "\xA4\xA4", 1, TextEncoding::kBig5, "\uFFFD"},
                      BoundaryCase{"UNICODE", "A\0"s, 1, TextEncoding::kUnicode, "\uFFFD"}),
    [](const auto& info) { return std::to_string(info.index); });

// The decoded output is many times larger than LegacyDecoder's 4096-byte buffer, so iconv keeps
// stopping with E2BIG and the loop must resume where it left off. The 0x80 bytes also force the
// invalid-sequence path, its U+FFFD and the iconv state reset, in the middle of a long run.
TEST(DecodeText, LongGb18030TextCrossesTheConversionBuffer) {
  std::string bytes;
  std::string expected;
  for (int i = 0; i < 5000; ++i) {
    bytes += kWeatherGb;
    expected += kWeather;
    // i runs from 0 to 4999, so i = 0, 997, 1994, 2991, 3988 and 4985 each add an invalid byte:
    // six in all, the first right after the first copy.
    if (i % 997 == 0) {
      bytes += "\x80";  // an invalid byte now and then
      expected += "\uFFFD";
    }
  }
  // Compared as a whole, so that a failure does not print megabytes.
  EXPECT_TRUE(DecodeText(bytes, TextEncoding::kGb18030) == expected);
}

// expected is nullopt where TextEncodingForName must reject the name.
struct NameCase {
  const char* name;
  std::optional<TextEncoding> expected;
};

class TextEncodingForNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(TextEncodingForNameTest, Maps) {
  EXPECT_EQ(TextEncodingForName(GetParam().name), GetParam().expected) << GetParam().name;
}

// Matching ignores ASCII case only, so "utf8" and "Big5" pass. Otherwise it is exact: a hyphen, an
// inner or trailing space or an extra suffix is rejected, and so is the empty string.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextEncodingForNameTest,
    ::testing::Values(NameCase{"AUTO", TextEncoding::kAuto},
                      NameCase{"GB2312", TextEncoding::kGb2312},
                      NameCase{"GBK", TextEncoding::kGbk}, NameCase{"BIG5", TextEncoding::kBig5},
                      NameCase{"UNICODE", TextEncoding::kUnicode},
                      NameCase{"GB18030", TextEncoding::kGb18030},
                      NameCase{"UTF8", TextEncoding::kUtf8}, NameCase{"utf8", TextEncoding::kUtf8},
                      NameCase{"Big5", TextEncoding::kBig5}, NameCase{"", std::nullopt},
                      NameCase{"UTF-8", std::nullopt}, NameCase{"GB 2312", std::nullopt},
                      NameCase{"AUTO ", std::nullopt}, NameCase{"UNICODE16", std::nullopt}),
    [](const auto& info) { return std::to_string(info.index); });

}  // namespace
}  // namespace msc
