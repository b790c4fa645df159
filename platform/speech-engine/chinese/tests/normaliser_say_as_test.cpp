/*
 * Checks NormaliseSayAs, which reads a piece of text as a given interpret-as kind, format and
 * language. It returns whether the text fit, the problem when it did not, and the spans to say.
 * Fitting inputs must come back with fits set, an empty problem and the expected spans. Misfits
 * must come back unfit, with the expected words inside the problem and the text read as a plain
 * line instead. Spans are compared through Describe, so silent spans never show, and every result
 * also goes through KeepsPromises, which needs the spans to tile the whole input.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "chinese/say_as.h"
#include "chinese/tests/normaliser_test_support.h"

namespace msc::chinese {
namespace {

using testing::Describe;
using testing::KeepsPromises;

// Short names keep each case on one line; numbers, dates and money come back as R spans for the
// two Chinese voices and as E spans for the English voice.
constexpr Language kM = Language::kMandarin;
constexpr Language kC = Language::kCantonese;
constexpr Language kE = Language::kEnglish;

// One input expected to fit; an empty format leaves the choice to NormaliseSayAs, as the date
// cases show by reading "2026-12-12" the same with "" as with "ymd".
struct SayAsCase {
  const char* text;
  const char* interpret_as;
  const char* format;
  Language language;
  const char* said;  // Describe() of the spans
  // Found by argument-dependent lookup, this lets gtest name a failing parameter by kind, format
  // and quoted text; the quotes keep padded text such as "  42  " visible.
  friend void PrintTo(const SayAsCase& c, std::ostream* os) {
    *os << c.interpret_as << " " << c.format << " \"" << c.text << "\"";
  }
};

class SayAsFits : public ::testing::TestWithParam<SayAsCase> {};

TEST_P(SayAsFits, ReadAsInterpreted) {
  const SayAsCase& c = GetParam();
  const SayAsResult result = NormaliseSayAs(c.text, c.interpret_as, c.format, c.language);
  // The problem is streamed so that an unexpected misfit shows its reason; the next line then
  // requires that a fit leaves no problem text at all.
  EXPECT_TRUE(result.fits) << result.problem;
  EXPECT_TRUE(result.problem.empty());
  EXPECT_EQ(Describe(result.spans), c.said);
  EXPECT_TRUE(KeepsPromises(c.text, result.spans));
}

// Each case is named by its index, so the padded "  42  " case with the capitalised "Cardinal" is
// Numbers/SayAsFits.ReadAsInterpreted/3.
INSTANTIATE_TEST_SUITE_P(
    Numbers, SayAsFits,
    ::testing::Values(SayAsCase{"12345", "cardinal", "", kM, "R:一万两千三百四十五"},
                      SayAsCase{"2", "number", "", kM, "R:二"},
                      SayAsCase{"-3.5", "cardinal", "", kE, "E:minus three point five"},
                      SayAsCase{"  42  ", "Cardinal", "", kM, "R:四十二"},
                      SayAsCase{"3", "ordinal", "", kM, "R:第三"},
                      SayAsCase{"2000", "ordinal", "", kC, "R:第二千"},
                      SayAsCase{"3rd", "ordinal", "", kE, "E:third"},
                      SayAsCase{"21", "ordinal", "", kE, "E:twenty-first"},
                      SayAsCase{"10086", "digits", "", kM, "R:一零零八六#"},
                      SayAsCase{"3/4", "fraction", "", kM, "R:四分之三"},
                      SayAsCase{"3/4", "fraction", "", kE, "E:three quarters"},
                      SayAsCase{"5kg", "unit", "", kM, "R:五公斤"},
                      SayAsCase{"5 kg", "unit", "", kE, "E:five kilograms"}),
    [](const auto& info) { return std::to_string(info.index); });

// Mandarin telephone numbers read 1 as 幺 and split at spaces and hyphens, with + as its own 加
// span, while plain digits and Cantonese numbers keep 一. Spell-out reads each code point alone, so
// "a1中" gives an English letter, a digit marked #, and the character untouched.
INSTANTIATE_TEST_SUITE_P(
    Characters, SayAsFits,
    ::testing::Values(
        SayAsCase{"ABC", "characters", "", kM, "E:A | E:B | E:C"},
        SayAsCase{"a1中", "spell-out", "", kM, "E:A | R:一# | H:中"},
        SayAsCase{"OK", "letters", "", kE, "E:O | E:K"},
        SayAsCase{"+86 138-0013-8000", "telephone", "", kM,
                  "R:加 | R:八六# | R:幺三八# | R:零零幺三# | R:八零零零#"},
        SayAsCase{"13800138000", "telephone", "", kC, "R:一三八零零一三八零零零#"},
        SayAsCase{"+1 (555) 123-4567", "telephone", "", kE,
                  "E:plus | E:one | E:five five five | E:one two three | E:four five six seven"}),
    [](const auto& info) { return std::to_string(info.index); });

// Numeric dates become one rewritten span, but "2026年12月12日" keeps its Han characters as H spans
// between rewritten numbers. An am or pm suffix puts 下午, or Cantonese 上晝, before the hour, with or
// without hms12.
INSTANTIATE_TEST_SUITE_P(
    DatesTimesMoney, SayAsFits,
    ::testing::Values(SayAsCase{"2026-12-12", "date", "ymd", kM, "R:二零二六年十二月十二日"},
                      SayAsCase{"2026-12-12", "date", "", kM, "R:二零二六年十二月十二日"},
                      SayAsCase{"20261212", "date", "ymd", kM, "R:二零二六年十二月十二日"},
                      SayAsCase{"12/25/2026", "date", "mdy", kM, "R:二零二六年十二月二十五日"},
                      SayAsCase{"25.12.2026", "date", "dmy", kE,
                                "E:the twenty-fifth of December twenty twenty-six"},
                      SayAsCase{"2026-12", "date", "ym", kC, "R:二零二六年十二月"},
                      SayAsCase{"12-12", "date", "md", kM, "R:十二月十二日"},
                      SayAsCase{"2026", "date", "y", kE, "E:twenty twenty-six"},
                      SayAsCase{"2026年12月12日", "date", "ymd", kM,
                                "R:二零二六# | H:年 | R:十二 | H:月 | R:十二 | H:日"},
                      SayAsCase{"14:30", "time", "hms24", kM, "R:十四点三十分"},
                      SayAsCase{"14:30:05", "time", "", kC, "R:十四點三十分零五秒"},
                      SayAsCase{"2:30pm", "time", "hms12", kM, "R:下午两点三十分"},
                      SayAsCase{"9:15 am", "time", "", kC, "R:上晝九點十五分"},
                      SayAsCase{"2:30 PM", "time", "", kE, "E:two thirty P.M"},
                      SayAsCase{"¥128.50", "currency", "", kM, "R:一百二十八元五角"},
                      SayAsCase{"128.50", "currency", "", kM, "R:一百二十八元五角"},
                      SayAsCase{"20", "currency", "USD", kM, "R:二十美元"},
                      SayAsCase{"20.5", "currency", "usd", kE,
                                "E:twenty US dollars and fifty cents"},
                      SayAsCase{"$3.05", "currency", "", kE, "E:three dollars and five cents"}),
    [](const auto& info) { return std::to_string(info.index); });

// One input that must not fit; problem need only occur somewhere in the reported text, and said is
// the plain-line reading returned in its place.
struct MisfitCase {
  const char* text;
  const char* interpret_as;
  const char* format;
  Language language;
  const char* problem;  // a part of the problem reported
  const char* said;     // the plain reading given instead
  friend void PrintTo(const MisfitCase& c, std::ostream* os) {
    *os << c.interpret_as << " " << c.format << " \"" << c.text << "\"";
  }
};

class SayAsMisfits : public ::testing::TestWithParam<MisfitCase> {};

// Content that does not fit is read as plain text, and the result says what did not fit.
TEST_P(SayAsMisfits, ReadAsPlainTextWithTheReason) {
  const MisfitCase& c = GetParam();
  const SayAsResult result = NormaliseSayAs(c.text, c.interpret_as, c.format, c.language);
  EXPECT_FALSE(result.fits);
  EXPECT_NE(result.problem.find(c.problem), std::string::npos) << result.problem;
  EXPECT_EQ(Describe(result.spans), c.said);
  EXPECT_TRUE(KeepsPromises(c.text, result.spans));
}

// The plain readings are what a line would get: "2026-13-01" reads its hyphens as 到 and "25:00"
// its colon as 比. An unknown format, currency or interpret-as is still named in quotes.
INSTANTIATE_TEST_SUITE_P(
    Misfits, SayAsMisfits,
    ::testing::Values(
        MisfitCase{"abc", "cardinal", "", kM, "\"abc\" is not a number", "E:abc"},
        MisfitCase{"2.5", "ordinal", "", kM, "not a whole number", "R:二点五"},
        MisfitCase{"1a", "digits", "", kM, "not a string of digits", "R:一 | E:a"},
        MisfitCase{"call me", "telephone", "", kE, "not a phone number", "E:call | E:me"},
        MisfitCase{"2026-13-01", "date", "ymd", kM, "not a date in the format ymd",
                   "R:两千零二十六 | R:到 | R:十三 | R:到 | R:零幺#"},
        MisfitCase{"2026-02-30", "date", "", kE, "not a date",
                   "E:twenty twenty-six | E:to | E:zero two | E:to | E:thirty"},
        MisfitCase{"12/12", "date", "xyz", kM, "format \"xyz\"", "R:十二月 | R:十二日"},
        MisfitCase{"25:00", "time", "", kM, "not a time", "R:二十五 | R:比 | R:零零#"},
        MisfitCase{"13:00pm", "time", "", kE, "not a time", "E:thirteen hundred | E:pm"},
        MisfitCase{"20", "currency", "XYZ", kE, "currency \"XYZ\"", "E:twenty"},
        MisfitCase{"5", "unit", "", kM, "not a number with a unit", "R:五"},
        MisfitCase{"Smith", "name", "", kE, "interpret-as \"name\"", "E:Smith"}),
    [](const auto& info) { return std::to_string(info.index); });

// Blank content fits yet says nothing: KeepsPromises still needs all three spaces covered, and
// Describe drops silent spans, so only silent spans can satisfy both.
TEST(NormaliseSayAs, EmptyContentSaysNothing) {
  const SayAsResult result = NormaliseSayAs("   ", "cardinal", "", kM);
  EXPECT_TRUE(result.fits);
  EXPECT_EQ(Describe(result.spans), "");
  EXPECT_TRUE(KeepsPromises("   ", result.spans));
}

}  // namespace
}  // namespace msc::chinese
