// Lines no one writes on purpose: very long numbers, thousands of signs, lone symbols, emoji and
// scripts the engine does not read. Each gets spans that keep every promise, for every voice
// language, in time linear in its length (a quadratic scan of the longest lines here would run
// for minutes and hit the test's time limit).
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "chinese/normaliser.h"
#include "chinese/say_as.h"
#include "chinese/tests/normaliser_test_support.h"

namespace msc::chinese {
namespace {

using testing::KeepsPromises;

std::string Repeated(std::string_view piece, std::size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) {
    out += piece;
  }
  return out;
}

struct HostileCase {
  std::string name;
  std::string line;
  friend void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }
};

std::vector<HostileCase> HostileLines() {
  return {
      {"forty digits", Repeated("1234567890", 4)},
      {"a hundred thousand digits", Repeated("9", 100'000)},
      {"signs before a digit", "--------5"},
      {"ten thousand signs", Repeated("+-", 5'000)},
      {"division by zero", "1/0"},
      {"colons", ":::::"},
      {"lone percent", "%"},
      {"lone yen", "¥"},
      {"lone full-width yen", "￥"},
      {"lone dollar before Chinese", "$元"},
      {"emoji", "😀👍🏽🇨🇳"},
      {"emoji between digits", "3😀4"},
      {"mixed scripts", "日本語のテキスト와 한국어 Ελληνικά русский 中文123"},
      {"ranges chained", Repeated("1-", 20'000) + "1"},
      {"ratios chained", Repeated("1:", 20'000)},
      {"times chained", Repeated("12:", 20'000)},
      {"dots chained", Repeated("1.", 20'000)},
      {"slashes chained", Repeated("1/", 20'000)},
      {"thousands groups", "1" + Repeated(",234", 20'000)},
      {"long decimal", "3." + Repeated("1", 50'000)},
      {"spaced digits", Repeated("1 ", 20'000)},
      {"phone numbers", Repeated("010-12345678 ", 5'000)},
      {"international signs", Repeated("+86 ", 10'000)},
      {"brackets", Repeated("(", 20'000) + "555) 123-4567"},
      {"currency symbols", Repeated("$€£¥", 10'000) + "5"},
      {"percent signs", Repeated("5%", 20'000)},
      {"units", Repeated("5kg", 20'000)},
      {"long Latin word", Repeated("a", 100'000)},
      {"long capitals", Repeated("GDP", 30'000)},
      {"code with many digits", "CA" + Repeated("1", 50'000)},
      {"Roman numerals", Repeated("Chapter IV ", 10'000)},
      {"abbreviations", Repeated("St. ", 20'000)},
      {"dotted letters", Repeated("a.", 50'000)},
      {"months", Repeated("December 12, ", 10'000)},
      {"ordinal endings", Repeated("1st", 20'000)},
      {"Chinese and digits", Repeated("第1名2026年", 10'000)},
      {"leading zeros", Repeated("0", 50'000) + "1"},
      {"comparison signs", Repeated("≤≥≈=<>", 10'000)},
      {"full-width forms", "１２３．４５％＋－×÷＝（）ＡＢＣ"},
      {"combining marks", "Cafe\u0301 e\u0301\u0301\u0301 3\u0301"},
      {"ideographic zero", "〇一二三"},
      {"private use and specials", "\uE000\uFFFC\U0001F600\U0010FFFD"},
  };
}

class HostileLine : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileLine, KeepsEveryPromise) {
  const HostileCase& c = GetParam();
  for (const Language language : {Language::kMandarin, Language::kCantonese, Language::kEnglish}) {
    const std::vector<NormalisedSpan> spans = NormaliseLine(c.line, language);
    EXPECT_TRUE(KeepsPromises(c.line, spans))
        << c.name << ", language " << static_cast<int>(language);
  }
}

INSTANTIATE_TEST_SUITE_P(Lines, HostileLine, ::testing::ValuesIn(HostileLines()),
                         [](const auto& info) { return std::to_string(info.index); });

// Past twenty digits a number is no quantity: it is read digit by digit, in one span.
TEST(HostileLine, OverlongNumberIsReadDigitByDigit) {
  const std::string line = Repeated("1234567890", 4);
  const std::vector<NormalisedSpan> spans = NormaliseLine(line, Language::kMandarin);
  ASSERT_EQ(spans.size(), 1u);
  EXPECT_TRUE(spans[0].digit_by_digit);
  EXPECT_EQ(spans[0].text, Repeated("幺二三四五六七八九零", 4));
}

// A byte that starts no character counts as one silent code point; nothing around it is lost.
TEST(HostileLine, InvalidBytesAreSilent) {
  const std::string line = "3\xFF个\xE4\xB8";
  const std::vector<NormalisedSpan> spans = NormaliseLine(line, Language::kMandarin);
  ASSERT_EQ(spans.size(), 4u);
  EXPECT_EQ(spans[0].text, "三");
  EXPECT_EQ(spans[1], (NormalisedSpan{1, 2, SpanKind::kSilent, "\uFFFD", false}));
  EXPECT_EQ(spans[2], (NormalisedSpan{2, 3, SpanKind::kHan, "个", false}));
  EXPECT_EQ(spans[3].start, 3u);
  EXPECT_EQ(spans[3].end, 5u);
  EXPECT_EQ(spans[3].kind, SpanKind::kSilent);
}

TEST(HostileLine, SayAsKeepsEveryPromise) {
  const char* const kInterpretations[] = {"cardinal",  "ordinal", "digits", "characters",
                                          "telephone", "date",    "time",   "currency",
                                          "fraction",  "unit",    "",       "nonsense"};
  for (const HostileCase& c : HostileLines()) {
    if (c.line.size() > 4'000) {
      continue;  // the long lines are the normaliser's, checked above
    }
    for (const char* how : kInterpretations) {
      for (const Language language :
           {Language::kMandarin, Language::kCantonese, Language::kEnglish}) {
        const SayAsResult result = NormaliseSayAs(c.line, how, "ymd", language);
        EXPECT_TRUE(KeepsPromises(c.line, result.spans)) << c.name << ", " << how;
        EXPECT_EQ(result.fits, result.problem.empty()) << c.name << ", " << how;
      }
    }
  }
}

}  // namespace
}  // namespace msc::chinese
