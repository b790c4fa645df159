/*
 * Tests the English normaliser from input text to spoken words, and the number-word functions on
 * their own. Each parameterised case passes a line to NormaliseEnglish, joins the text of the
 * English spans with Said and compares the result with the expected reading. It also checks that
 * the spans run from position 0 in order, each one starting where the previous one ended and none
 * of them empty. The last tests check where span edges fall around a full stop, and the cardinal,
 * ordinal and year readings against tables of digits.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "english/english_normaliser.h"
#include "english/number_words.h"

namespace msc::chinese {

// Defined in msc::chinese so that gtest's argument-dependent lookup finds it; a failing comparison
// of spans then prints the half-open range, the kind as a number, the text and the digit-by-digit
// flag.
void PrintTo(const NormalisedSpan& span, std::ostream* os) {
  *os << "[" << span.start << ", " << span.end << ") kind " << static_cast<int>(span.kind) << " \""
      << span.text << "\"" << (span.digit_by_digit ? " digit by digit" : "");
}

}  // namespace msc::chinese

namespace msc::english {
namespace {

// What the English voice is given: the English spans' words, joined by spaces.
std::string Said(const std::vector<NormalisedSpan>& spans) {
  // Only kEnglish spans count. Text kept as spans of other kinds does not appear in the expected
  // strings, while commas inside an English span's own text do, as in the phone cases.
  std::string out;
  for (const NormalisedSpan& span : spans) {
    if (span.kind != SpanKind::kEnglish) {
      continue;
    }
    if (!out.empty()) {
      out += ' ';
    }
    out += span.text;
  }
  return out;
}

struct SaidCase {
  const char* text;
  const char* said;
  // Prints a case as its input text in failure messages.
  friend void PrintTo(const SaidCase& c, std::ostream* os) { *os << c.text; }
};

class EnglishText : public ::testing::TestWithParam<SaidCase> {};

// Checks the reading of one case and that its spans tile the text.
TEST_P(EnglishText, ReadAsSaid) {
  const SaidCase& c = GetParam();
  const std::vector<NormalisedSpan> spans = NormaliseEnglish(c.text);
  EXPECT_EQ(Said(spans), c.said) << c.text;
  // The spans cover the text in order, without gaps.
  std::size_t at = 0;
  for (const NormalisedSpan& span : spans) {
    EXPECT_EQ(span.start, at) << c.text;
    EXPECT_LT(span.start, span.end) << c.text;
    at = span.end;
  }
}

// Cases are named by index, since gtest test names allow only letters, digits and underscores.
// "$20.5" reads a single fraction digit as fifty cents, "$0.99" leaves out the zero dollars, and
// "$20-30" says the currency once, after the range.
INSTANTIATE_TEST_SUITE_P(
    Money, EnglishText,
    ::testing::Values(
        SaidCase{"$20.50", "twenty dollars and fifty cents"}, SaidCase{"$1", "one dollar"},
        SaidCase{"$0.99", "ninety-nine cents"}, SaidCase{"$1.01", "one dollar and one cent"},
        SaidCase{"$20.5", "twenty dollars and fifty cents"}, SaidCase{"£5", "five pounds"},
        SaidCase{"£3.50", "three pounds and fifty pence"},
        SaidCase{"€3.20", "three euros and twenty cents"}, SaidCase{"¥100", "one hundred yen"},
        SaidCase{"$1,000,000", "one million dollars"},
        SaidCase{"$1.5 million", "one point five million dollars"},
        SaidCase{"$5bn", "five billion dollars"}, SaidCase{"$20-30", "twenty to thirty dollars"},
        SaidCase{"20 USD", "twenty US dollars"}, SaidCase{"-$5", "minus five dollars"}),
    [](const auto& info) { return std::to_string(info.index); });

// "05/06/2026" is read day first, while "12/25/2026" is read month first because 25 cannot be a
// month. A whole hour reads as "o'clock" after one-digit hours and as "hundred" after two-digit
// ones.
INSTANTIATE_TEST_SUITE_P(
    DatesAndTimes, EnglishText,
    ::testing::Values(
        SaidCase{"12/12/2026", "the twelfth of December twenty twenty-six"},
        SaidCase{"05/06/2026", "the fifth of June twenty twenty-six"},
        SaidCase{"12/25/2026", "the twenty-fifth of December twenty twenty-six"},
        SaidCase{"2026-12-12", "the twelfth of December twenty twenty-six"},
        SaidCase{"12 Dec 2026", "the twelfth of December twenty twenty-six"},
        SaidCase{"3 May", "the third of May"},
        SaidCase{"December 12, 2026", "December twelfth, twenty twenty-six"},
        SaidCase{"Dec. 12", "December twelfth"},
        SaidCase{"December 2026", "December twenty twenty-six"}, SaidCase{"May 5th", "May fifth"},
        SaidCase{"14:30", "fourteen thirty"},
        SaidCase{"14:30:05", "fourteen thirty and five seconds"}, SaidCase{"8:05", "eight oh five"},
        SaidCase{"8:00", "eight o'clock"}, SaidCase{"14:00", "fourteen hundred"},
        SaidCase{"2:30 pm", "two thirty P.M"}, SaidCase{"2:30 p.m.", "two thirty P.M"},
        SaidCase{"10am", "ten A.M"}, SaidCase{"8:00-9:30", "eight o'clock to nine thirty"},
        SaidCase{"1999", "nineteen ninety-nine"}, SaidCase{"2026", "twenty twenty-six"},
        SaidCase{"2005", "two thousand five"}, SaidCase{"1905", "nineteen oh five"},
        SaidCase{"the 1990s", "the nineteen nineties"}, SaidCase{"the 80s", "the eighties"},
        SaidCase{"1990-2000", "nineteen ninety to two thousand"}),
    [](const auto& info) { return std::to_string(info.index); });

// "St." reads as "Street" after a name and as "Saint" before one; "No." reads as "number" only
// before a digit. Capitals that can be said as a word ("NASA") are kept, and other runs of
// capitals are spelled out with dots.
INSTANTIATE_TEST_SUITE_P(
    Abbreviations, EnglishText,
    ::testing::Values(
        SaidCase{"Baker St.", "Baker Street"},
        SaidCase{"221B Baker St. is famous", "221B Baker Street is famous"},
        SaidCase{"St. Paul", "Saint Paul"}, SaidCase{"Visit St. Paul's", "Visit Saint Paul's"},
        SaidCase{"on St. Patrick's Day", "on Saint Patrick's Day"},
        SaidCase{"Dr. Smith", "Doctor Smith"}, SaidCase{"Mulholland Dr.", "Mulholland Drive"},
        SaidCase{"Mr. and Mrs. Jones", "Mister and Missus Jones"},
        SaidCase{"Ms Brown", "Miz Brown"}, SaidCase{"Prof. Li", "Professor Li"},
        SaidCase{"Mt. Everest", "Mount Everest"}, SaidCase{"No. 5", "number five"},
        SaidCase{"No. I refuse", "No I refuse"}, SaidCase{"pp. 3-5", "pages three to five"},
        SaidCase{"#1", "number one"}, SaidCase{"England vs. France", "England versus France"},
        SaidCase{"fruit, e.g. apples", "fruit for example apples"},
        SaidCase{"i.e. this", "that is this"},
        SaidCase{"apples, pears etc.", "apples pears et cetera"},
        SaidCase{"approx. 5", "approximately five"}, SaidCase{"The GDP grew", "The G.D.P grew"},
        SaidCase{"the USA and the UK", "the U.S.A and the U.K"}, SaidCase{"U.S.A.", "U.S.A"},
        SaidCase{"CEOs", "C.E.O's"}, SaidCase{"NASA and NATO", "NASA and NATO"},
        SaidCase{"I LOVE YOU", "I LOVE YOU"}, SaidCase{"THE GDP OF CHINA", "THE G.D.P OF CHINA"},
        SaidCase{"flight CA1234", "flight C.A one two three four"},
        SaidCase{"MP3 and COVID-19 and 5G", "MP3 and COVID-19 and 5G"},
        SaidCase{"www.google.com", "www dot google dot com"},
        SaidCase{"me@example.com", "me at example dot com"},
        SaidCase{"salt & pepper", "salt and pepper"}),
    [](const auto& info) { return std::to_string(info.index); });

// A lone "I" stays a word unless it follows a name; "IIII" and "MIX" are not read as numerals, so
// they are spelled out letter by letter.
INSTANTIATE_TEST_SUITE_P(RomanNumerals, EnglishText,
                         ::testing::Values(SaidCase{"Chapter IV", "Chapter four"},
                                           SaidCase{"Part I", "Part one"},
                                           SaidCase{"World War II", "World War two"},
                                           SaidCase{"Henry VIII", "Henry the Eighth"},
                                           SaidCase{"Elizabeth I", "Elizabeth the First"},
                                           SaidCase{"Louis XIV", "Louis the Fourteenth"},
                                           SaidCase{"Then I went home", "Then I went home"},
                                           SaidCase{"I think so", "I think so"},
                                           SaidCase{"Chapter IIII", "Chapter I.I.I.I"},
                                           SaidCase{"a big MIX", "a big M.I.X"}),
                         [](const auto& info) { return std::to_string(info.index); });

// "24/7" and "1/0" are not read as fractions, "007" is read digit by digit because of its leading
// zero, and "iPhone 5s" is left as it is.
INSTANTIATE_TEST_SUITE_P(
    Numbers, EnglishText,
    ::testing::Values(
        SaidCase{"1st 2nd 3rd 4th", "first second third fourth"}, SaidCase{"21st", "twenty-first"},
        SaidCase{"103rd", "one hundred third"}, SaidCase{"11th 12th", "eleventh twelfth"},
        SaidCase{"+1 555-123-4567", "plus one, five five five, one two three, four five six seven"},
        SaidCase{"(555) 123-4567", "five five five, one two three, four five six seven"},
        SaidCase{"555-123-4567", "five five five, one two three, four five six seven"},
        SaidCase{"Tel: 010-12345678", "Tel oh one oh, one two three four five six seven eight"},
        SaidCase{"45%", "forty-five percent"}, SaidCase{"3.5%", "three point five percent"},
        SaidCase{"3.14", "three point one four"}, SaidCase{"-5", "minus five"},
        SaidCase{"3-5", "three to five"}, SaidCase{"10%-20%", "ten percent to twenty percent"},
        SaidCase{"5 kg", "five kilograms"}, SaidCase{"1 kg", "one kilogram"},
        SaidCase{"5km", "five kilometres"}, SaidCase{"25°C", "twenty-five degrees Celsius"},
        SaidCase{"-5°C", "minus five degrees Celsius"},
        SaidCase{"98.6°F", "ninety-eight point six degrees Fahrenheit"},
        SaidCase{"60 km/h", "sixty kilometres per hour"},
        SaidCase{"3-5 kg", "three to five kilograms"}, SaidCase{"16 GB", "sixteen gigabytes"},
        SaidCase{"1,234,567",
                 "one million two hundred thirty-four thousand five hundred sixty-seven"},
        SaidCase{"1+1=2", "one plus one equals two"},
        SaidCase{"5-3=2", "five minus three equals two"}, SaidCase{"3×4", "three times four"},
        SaidCase{"3/4", "three quarters"}, SaidCase{"1/2", "one half"},
        SaidCase{"2/3", "two thirds"}, SaidCase{"24/7", "twenty-four seven"},
        SaidCase{"1/0", "one over zero"},
        SaidCase{"version 1.2.3", "version one point two point three"},
        SaidCase{"007", "zero zero seven"}, SaidCase{"iPhone 5s", "iPhone 5s"},
        SaidCase{"1990s", "nineteen nineties"}),
    [](const auto& info) { return std::to_string(info.index); });

// A full stop that ends a sentence after an abbreviation stays a silent span, so that the
// sentence still ends there; one after a title does not.
TEST(NormaliseEnglish, FullStopAfterAbbreviation) {
  // In "On Baker St. Then home." the "St" occupies positions 9 to 11. The full stop is left out of
  // the abbreviation's span and stays in the silent span ". ", so the sentence still ends there.
  const std::vector<NormalisedSpan> street = NormaliseEnglish("On Baker St. Then home.");
  ASSERT_GE(street.size(), 6u);
  EXPECT_EQ(street[4], (NormalisedSpan{9, 11, SpanKind::kEnglish, "Street", false}));
  EXPECT_EQ(street[5].kind, SpanKind::kSilent);
  EXPECT_EQ(street[5].text, ". ");

  // Here the first span covers "Dr." from 0 to 3, dot included, and the whole line makes only
  // three spans.
  const std::vector<NormalisedSpan> doctor = NormaliseEnglish("Dr. Who");
  ASSERT_EQ(doctor.size(), 3u);
  EXPECT_EQ(doctor[0], (NormalisedSpan{0, 3, SpanKind::kEnglish, "Doctor", false}));
}

struct WordsCase {
  const char* digits;
  const char* words;
};

TEST(NumberWords, Cardinals) {
  // The last two rows sit on either side of kMaxCardinalDigits: 21 nines are still read as a
  // quantity, while 22 digits are read one at a time.
  const WordsCase cases[] = {
      {"0", "zero"},
      {"13", "thirteen"},
      {"40", "forty"},
      {"99", "ninety-nine"},
      {"100", "one hundred"},
      {"1001", "one thousand one"},
      {"1000000", "one million"},
      {"1000001000", "one billion one thousand"},
      {"999999999999999999999",
       "nine hundred ninety-nine quintillion nine hundred ninety-nine "
       "quadrillion nine hundred ninety-nine trillion nine hundred "
       "ninety-nine billion nine hundred ninety-nine million nine "
       "hundred ninety-nine thousand nine hundred ninety-nine"},
      {"1000000000000000000000",
       "one zero zero zero zero zero zero zero zero zero zero zero "
       "zero zero zero zero zero zero zero zero zero zero"},
  };
  for (const WordsCase& c : cases) {
    EXPECT_EQ(CardinalWords(c.digits), c.words) << c.digits;
  }
}

TEST(NumberWords, OrdinalsAndYears) {
  const WordsCase ordinals[] = {{"1", "first"},           {"2", "second"},
                                {"5", "fifth"},           {"12", "twelfth"},
                                {"20", "twentieth"},      {"42", "forty-second"},
                                {"100", "one hundredth"}, {"1000000", "one millionth"}};
  for (const WordsCase& c : ordinals) {
    EXPECT_EQ(OrdinalWords(c.digits), c.words) << c.digits;
  }
  // "1066" and "2010" take the paired reading although their first pair is round, because their
  // second pair is 10 or more.
  const WordsCase years[] = {{"1066", "ten sixty-six"}, {"1900", "nineteen hundred"},
                             {"2000", "two thousand"},  {"2010", "twenty ten"},
                             {"1000", "one thousand"},  {"1805", "eighteen oh five"}};
  for (const WordsCase& c : years) {
    EXPECT_EQ(YearWords(c.digits), c.words) << c.digits;
  }
}

}  // namespace
}  // namespace msc::english
