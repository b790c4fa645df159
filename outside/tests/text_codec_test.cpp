/*
 * Checks EncodeText against the expected bytes for each encoding, including how invalid or
 * cut-short UTF-8 becomes question marks. Also checks that each encoding name maps to its
 * encoding. Cases print by name on failure, and instances are named by index.
 */
#include "outside/text_codec.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace sorvelin {
namespace {

struct EncodeCase {
  const char* name;
  std::string utf8;
  TextEncoding encoding;
  std::string expected;
  friend void PrintTo(const EncodeCase& c, std::ostream* os) { *os << c.name; }
};

class EncodeTextTest : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeTextTest, Encodes) {
  const EncodeCase& c = GetParam();
  EXPECT_EQ(EncodeText(c.utf8, c.encoding), c.expected) << c.name;
}

using std::string_literals::operator""s;

// The s suffix keeps the null bytes in the UTF-16LE expectations; a plain literal would end at the
// first one. Question marks follow ReplacedLength. In the truncated case, E4 promises three bytes
// but only B8 follows, so the two become one question mark, written with a null byte in UTF-16LE.
// In the three-question-mark case, C0 is no lead and AF no start, one mark each, and ED takes its
// two continuation bytes into the third.
INSTANTIATE_TEST_SUITE_P(
    Cases, EncodeTextTest,
    ::testing::Values(
        // The text box's first content: twelve characters of two bytes and a line break.
        EncodeCase{
            "initial text is 26 bytes", "请在这里输入要生成的文字\r\n", TextEncoding::kAnsiCodePage,
            "\xC7\xEB\xD4\xDA\xD5\xE2\xC0\xEF\xCA\xE4\xC8\xEB\xD2\xAA\xC9\xFA\xB3\xC9\xB5\xC4"
            "\xCE\xC4\xD7\xD6\r\n"},
        EncodeCase{"full-width space", "\u3000", TextEncoding::kAnsiCodePage, "\xA1\xA1"},
        EncodeCase{"beyond GBK stays lossless", "\U0001F600", TextEncoding::kAnsiCodePage,
                   "\x94\x39\xFC\x36"},
        EncodeCase{"big5", "中文", TextEncoding::kBig5, "\xA4\xA4\xA4\xE5"},
        EncodeCase{"big5 cannot write simplified forms", "这a", TextEncoding::kBig5, "?a"},
        EncodeCase{"utf-16le without byte-order mark", "A中", TextEncoding::kUtf16Le,
                   "A\0\x2D\x4E"s},
        EncodeCase{"utf-8 unchanged", "语音", TextEncoding::kUtf8, "语音"},
        EncodeCase{"invalid utf-8 becomes a question mark",
                   "a\xFF"
                   "b",
                   TextEncoding::kAnsiCodePage, "a?b"},
        EncodeCase{"truncated sequence at the end", "a\xE4\xB8", TextEncoding::kUtf16Le, "a\0?\0"s},
        // A sequence broken off by another character: the question mark stands for the broken
        // start alone, and what breaks it off is kept.
        EncodeCase{"broken sequence keeps the space after it", "\xE3 \xE9\xA2\x98",
                   TextEncoding::kUtf8, "? \xE9\xA2\x98"},
        EncodeCase{"broken sequence keeps the character after it", "\xF0\x9F\xE4\xB8\xAD",
                   TextEncoding::kAnsiCodePage, "?\xD6\xD0"},
        EncodeCase{"a byte that starts nothing is one question mark, a surrogate another",
                   "\xC0\xAF\xED\xA0\x80", TextEncoding::kUtf8, "???"},
        EncodeCase{"empty", "", TextEncoding::kUtf8, ""}),
    [](const auto& info) { return std::to_string(info.index); });

// AUTO and all the GB names map to the code page encoding, which the codec converts as GB18030.
TEST(TextEncodingForName, MapsEveryChoice) {
  EXPECT_EQ(TextEncodingForName("AUTO"), TextEncoding::kAnsiCodePage);
  EXPECT_EQ(TextEncodingForName("GB2312"), TextEncoding::kAnsiCodePage);
  EXPECT_EQ(TextEncodingForName("GBK"), TextEncoding::kAnsiCodePage);
  EXPECT_EQ(TextEncodingForName("GB18030"), TextEncoding::kAnsiCodePage);
  EXPECT_EQ(TextEncodingForName("BIG5"), TextEncoding::kBig5);
  EXPECT_EQ(TextEncodingForName("UNICODE"), TextEncoding::kUtf16Le);
  EXPECT_EQ(TextEncodingForName("UTF8"), TextEncoding::kUtf8);
}

}  // namespace
}  // namespace sorvelin
