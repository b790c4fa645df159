/*
 * Turns English text into what is said for it: a reader walks one decoded line over a range of
 * positions and appends to a SpanList English spans, which carry the words to say, and silent
 * spans, which say nothing, one step after another. A digit, sign or currency starts a number
 * chain that the helpers below say as a quantity, money, date, time, phone number or fraction. A
 * letter starts a word that is tried as a dotted abbreviation, a known abbreviation, a month date,
 * a code, a Roman numeral and a spelled abbreviation, in that order, before it is passed on as
 * written. All lookahead goes through At, which returns 0 outside the range, so the range's edges
 * behave like the ends of the text.
 */
#include "english/english_normaliser.h"

#include <algorithm>
#include <array>
#include <optional>

#include "english/number_words.h"
#include "text/unicode.h"

namespace msc::english {
namespace {

// Indexed from 0 for January: MonthOfName returns index plus one, and MonthWord subtracts one
// again.
constexpr std::array<std::string_view, 12> kMonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

// One row of kAbbreviations, matched case-sensitively against the word as read without its full
// stop.
struct Abbreviation {
  std::u32string_view written;  // without its full stop
  std::string_view said;
  // May end a sentence ("… on Baker St."), so a full stop after it before a capital or the end
  // of the text is also the end of the sentence.
  bool may_end_sentence;
  // When false, the word is an abbreviation without a full stop too, but only if another word
  // follows it ("Mr Smith"); when true, the full stop is required.
  bool needs_full_stop;  // "Mr" and "Dr" are written without one too; "Co" or "No" are not
};

// Scanned in full for each word, and the entries are distinct, so a word matches at most one row;
// "St" and "Dr" are not here because ReadAbbreviation decides them from their neighbours.
constexpr Abbreviation kAbbreviations[] = {
    {U"Mr", "Mister", false, false},     {U"Mrs", "Missus", false, false},
    {U"Ms", "Miz", false, false},        {U"Prof", "Professor", false, true},
    {U"Mt", "Mount", false, true},       {U"Jr", "Junior", true, true},
    {U"Sr", "Senior", true, true},       {U"vs", "versus", false, false},
    {U"etc", "et cetera", true, true},   {U"approx", "approximately", true, true},
    {U"Ave", "Avenue", true, true},      {U"Rd", "Road", true, true},
    {U"Ltd", "Limited", true, true},     {U"Inc", "Incorporated", true, true},
    {U"Co", "Company", true, true},      {U"Corp", "Corporation", true, true},
    {U"Dept", "Department", true, true}, {U"Fig", "Figure", false, true},
    {U"Vol", "Volume", false, true},     {U"Chap", "Chapter", false, true},
    {U"Gen", "General", false, true},    {U"Capt", "Captain", false, true},
    {U"Lt", "Lieutenant", false, true},  {U"Col", "Colonel", false, true},
    {U"Sgt", "Sergeant", false, true},   {U"Gov", "Governor", false, true},
    {U"Sen", "Senator", false, true},    {U"Rev", "Reverend", false, true},
    {U"Hon", "Honourable", false, true}, {U"Bros", "Brothers", true, true},
};

// Abbreviations that stand for a word only before a number: "No. 5", "pp. 3-5".
std::string_view NumberAbbreviation(std::u32string_view word) {
  // Taken only when a full stop and then a digit follow, as ReadAbbreviation checks, so "No" on
  // its own stays a word. An empty result means none of these.
  if (word == U"No" || word == U"no") {
    return "number";
  }
  if (word == U"Nos" || word == U"nos") {
    return "numbers";
  }
  if (word == U"p") {
    return "page";
  }
  if (word == U"pp") {
    return "pages";
  }
  return {};
}

// Spelled with full stops between letters.
struct DottedAbbreviation {
  // Compared with the letters of a dotted spelling after they are lower-cased and the full stops
  // dropped.
  std::u32string_view letters;  // lower case
  std::string_view said;
};
constexpr DottedAbbreviation kDottedAbbreviations[] = {
    {U"eg", "for example"}, {U"ie", "that is"}, {U"am", "A.M"}, {U"pm", "P.M"}};

// Words after which a Roman numeral is a number: "Chapter IV", "World War II".
constexpr std::u32string_view kTitleWords[] = {
    U"chapter", U"part",   U"volume",  U"vol",      U"book",     U"act",    U"scene", U"section",
    U"episode", U"season", U"article", U"appendix", U"phase",    U"stage",  U"level", U"class",
    U"type",    U"war",    U"round",   U"unit",     U"lesson",   U"grade",  U"tier",  U"schedule",
    U"annex",   U"psalm",  U"canto",   U"title",    U"division", U"league", U"bowl",  U"step",
    U"figure",  U"fig",    U"table",   U"version",  U"mark",     U"chap"};

// Names of monarchs and popes, after which even I, V and X are numerals ("Elizabeth I").
constexpr std::u32string_view kRegnalNames[] = {
    U"Henry",    U"Edward",    U"George",  U"William", U"Charles",   U"Louis",     U"Richard",
    U"James",    U"Pius",      U"Leo",     U"John",    U"Elizabeth", U"Mary",      U"Victoria",
    U"Philip",   U"Frederick", U"Peter",   U"Paul",    U"Gregory",   U"Benedict",  U"Alexander",
    U"Napoleon", U"Catherine", U"Anne",    U"Ivan",    U"Nicholas",  U"Clement",   U"Innocent",
    U"Urban",    U"Boniface",  U"Alfonso", U"Carlos",  U"Felipe",    U"Juan",      U"Ludwig",
    U"Wilhelm",  U"Friedrich", U"Otto",    U"Rudolf",  U"Gustav",    U"Christian", U"Olaf",
    U"Haakon",   U"Harald",    U"Malcolm", U"David",   U"Robert",    U"Stephen",   U"Matilda"};

// Abbreviations in capitals that are said as words.
constexpr std::u32string_view kSaidAsWords[] = {
    U"NASA",  U"NATO",   U"UNESCO",  U"UNICEF", U"FIFA",     U"OPEC", U"COVID", U"AIDS",
    U"ASEAN", U"NASDAQ", U"LASER",   U"RADAR",  U"SCUBA",    U"IKEA", U"LEGO",  U"SARS",
    U"MERS",  U"APEC",   U"BRICS",   U"GIF",    U"JPEG",     U"PIN",  U"RAM",   U"ROM",
    U"SIM",   U"SWAT",   U"TOEFL",   U"NAFTA",  U"INTERPOL", U"UNIX", U"YOLO",  U"OLED",
    U"ASAP",  U"PIN",    U"CAPTCHA", U"EFTA",   U"ISO",      U"MIDI", U"WIFI",  U"QANTAS"};

// Abbreviations with vowels that are spelled even among words in capitals.
constexpr std::u32string_view kAlwaysSpelled[] = {
    U"US",  U"UK",  U"EU",  U"UN",  U"AI",  U"IT",  U"IQ",  U"ID",  U"IP", U"UI", U"UX",
    U"IOU", U"USA", U"UAE", U"CEO", U"CFO", U"CIO", U"COO", U"CTO", U"OK", U"TV", U"PC"};

// 0 is ruled out so that positions outside the reader's range, where At gives 0, never count as
// spaces.
bool IsSpace(char32_t c) {
  return c != 0 && text::IsSpaceLike(c);
}

// ASCII only: accented capitals are not capitals to the abbreviation, date and Roman numeral
// rules.
bool IsUpper(char32_t c) {
  return c >= 'A' && c <= 'Z';
}

bool IsLower(char32_t c) {
  return c >= 'a' && c <= 'z';
}

// ASCII only; every other character comes back unchanged.
char32_t Lower(char32_t c) {
  return IsUpper(c) ? c + 32 : c;
}

bool EqualsIgnoringCase(std::u32string_view a, std::u32string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](char32_t x, char32_t y) { return Lower(x) == Lower(y); });
}

// Writes the characters as UTF-8; callers pass slices they have already checked to be ASCII digits
// or lower-case letters.
std::string Ascii(std::u32string_view text) {
  std::string out;
  AppendUtf8(out, text);
  return out;
}

bool IsVowel(char32_t c) {
  const char32_t l = Lower(c);
  return l == 'a' || l == 'e' || l == 'i' || l == 'o' || l == 'u';
}

// The value of a Roman numeral written the usual way (IV, not IIII), or 0.
int RomanValue(std::u32string_view word) {
  // Fifteen characters is the longest usual numeral below 4000 (MMMDCCCLXXXVIII), so a longer word
  // could never pass the check below.
  if (word.empty() || word.size() > 15) {
    return 0;
  }
  const auto digit = [](char32_t c) {
    switch (c) {
      case 'I':
        return 1;
      case 'V':
        return 5;
      case 'X':
        return 10;
      case 'L':
        return 50;
      case 'C':
        return 100;
      case 'D':
        return 500;
      case 'M':
        return 1000;
      default:
        return 0;
    }
  };
  int value = 0;
  for (std::size_t i = 0; i < word.size(); ++i) {
    const int d = digit(word[i]);
    if (d == 0) {
      return 0;
    }
    const int next = i + 1 < word.size() ? digit(word[i + 1]) : 0;
    // A digit smaller than the one after it is subtracted: "XIV" gives 10, then -1 because V
    // follows I, then 5, for 14.
    value += d < next ? -d : d;
  }
  // Zero or less, or 4000 and above, is no numeral: "MMMM" sums to 4000 and is refused here.
  if (value <= 0 || value >= 4000) {
    return 0;
  }
  // Written back, it must be the same numeral.
  constexpr std::pair<int, std::u32string_view> kParts[] = {
      {1000, U"M"}, {900, U"CM"}, {500, U"D"}, {400, U"CD"}, {100, U"C"}, {90, U"XC"}, {50, U"L"},
      {40, U"XL"},  {10, U"X"},   {9, U"IX"},  {5, U"V"},    {4, U"IV"},  {1, U"I"}};
  // The value is written back greedily from kParts and must equal the word: 14 writes "XIV" and
  // matches, but "IIII" sums to 4 and writes "IV", and "IC" sums to 99 and writes "XCIX", so both
  // give 0.
  std::u32string canonical;
  int rest = value;
  for (const auto& [part_value, letters] : kParts) {
    while (rest >= part_value) {
      canonical += letters;
      rest -= part_value;
    }
  }
  return canonical == word ? value : 0;
}

// Names match case-sensitively, in full or as their first three letters or "Sept"; those short
// forms set *abbreviated so that callers may take a full stop after them. "Dec" gives 12 and
// "Sept" 9; "Decem" and "dec" give 0.
int MonthOfName(std::u32string_view word, bool* abbreviated) {
  *abbreviated = false;
  for (std::size_t i = 0; i < kMonthNames.size(); ++i) {
    std::u32string name;
    // Widens each ASCII name so that it can be compared with the UTF-32 word.
    for (const char c : kMonthNames[i]) {
      name.push_back(static_cast<unsigned char>(c));
    }
    if (word == name) {
      return static_cast<int>(i) + 1;
    }
    if ((word.size() == 3 || (word == U"Sept" && i == 8)) && name.starts_with(word) && i != 4) {
      *abbreviated = true;
      return static_cast<int>(i) + 1;
    }
  }
  return 0;
}

std::string MonthWord(std::string_view digits) {
  // A value outside 1..12, such as "13", is said as a cardinal instead of a month name.
  const int month = SmallValue(digits);
  return month >= 1 && month <= 12 ? std::string(kMonthNames[month - 1]) : CardinalWords(digits);
}

// `leading` is true for a joiner before the first number of a chain, with nothing on its left:
// "<5" says "less than five", while "3 < 5" says "three is less than five".
std::string_view JoinerWords(JoinerKind kind, bool leading) {
  switch (kind) {
    case JoinerKind::kRange:
    case JoinerKind::kRatio:
      return "to";
    case JoinerKind::kMinus:
      return "minus";
    case JoinerKind::kPlus:
      return "plus";
    case JoinerKind::kTimes:
      return "times";
    case JoinerKind::kDivide:
      return "divided by";
    case JoinerKind::kEquals:
      return "equals";
    case JoinerKind::kApprox:
      return leading ? "approximately" : "is approximately";
    case JoinerKind::kNotEqual:
      return leading ? "not" : "is not equal to";
    case JoinerKind::kLess:
      return leading ? "less than" : "is less than";
    case JoinerKind::kGreater:
      return leading ? "more than" : "is greater than";
    case JoinerKind::kLessEqual:
      return leading ? "at most" : "is less than or equal to";
    case JoinerKind::kGreaterEqual:
      return leading ? "at least" : "is greater than or equal to";
    case JoinerKind::kPower:
      return "to the power of";
    case JoinerKind::kPlusMinus:
      return "plus or minus";
  }
  return "";
}

// The number of a quantity, in words, without sign, currency or unit.
std::string NumberWords(const Quantity& q) {
  const NumberText& n = q.number;
  // Ordinals are said from the integer digits alone; the callers around this say signs, currency
  // and units.
  if (q.ordinal) {
    return OrdinalWords(n.integer);
  }
  const bool plain = !n.has_point && !n.grouped;
  // A decade is the plural of its year or number; four digits are read as a year before
  // PluralWords is applied.
  if (q.decade) {
    return PluralWords(n.integer.size() == 4 ? YearWords(n.integer) : CardinalWords(n.integer));
  }
  // A bare four-digit number from 1100 to 2099, with no sign, currency, percent, unit, point or
  // grouping, is taken for a year: "1984" is read as a year, but "1984 kg", "1,984" and "2100" are
  // not.
  if (plain && n.integer.size() == 4 && q.sign == 0 && q.currency == nullptr && q.percent == 0 &&
      q.unit == nullptr) {
    const int value = SmallValue(n.integer);
    if (value >= 1100 && value <= 2099) {
      return YearWords(n.integer);
    }
  }
  // Leading zeros mark an identifier, so "007" is read digit by digit; "0" alone and "0.5" are not
  // caught here.
  if (plain && n.integer.size() > 1 && n.integer.front() == '0') {
    return DigitWords(n.integer);
  }
  // Integers longer than kMaxCardinalDigits are also read digit by digit, with any fraction digits
  // after "point".
  if (n.integer.size() > kMaxCardinalDigits) {
    std::string out = DigitWords(n.integer);
    if (n.has_point) {
      out += " point " + DigitWords(n.fraction);
    }
    return out;
  }
  return DecimalWords(n.integer, n.fraction);
}

std::string MoneyWords(const Quantity& q) {
  const Currency& c = *q.currency;
  const NumberText& n = q.number;
  // The major-and-minor form needs a currency with minor unit names, a point, at most two fraction
  // digits and an integer short enough for cardinal words; anything else falls to the plain number
  // followed by the currency name.
  if (!c.minor_one.empty() && n.has_point && n.fraction.size() <= 2 &&
      n.integer.size() <= kMaxCardinalDigits) {
    std::string minor = n.fraction;
    // One fraction digit is tenths of the major unit, so "3.5" gives the minor amount "50".
    if (minor.size() == 1) {
      minor.push_back('0');
    }
    const bool has_major = SmallValue(n.integer) != 0;
    const bool has_minor = SmallValue(minor) != 0;
    std::string out;
    // The major amount is said when it is non-zero, or when the minor amount is zero too, so
    // "0.00" still says one; "3.50" says both, joined by "and", and "0.05" says only the minor
    // amount.
    if (has_major || !has_minor) {
      out = CardinalWords(n.integer) + ' ' +
            std::string(IsOne(n.integer) ? c.english_one : c.english_many);
    }
    if (has_minor) {
      if (!out.empty()) {
        out += " and ";
      }
      out += CardinalWords(minor) + ' ' + std::string(IsOne(minor) ? c.minor_one : c.minor_many);
    }
    return out;
  }
  // Singular only for a whole one with no point; "1.5" in a currency without minor names takes
  // english_many.
  const bool one = !n.has_point && IsOne(n.integer);
  return NumberWords(q) + ' ' + std::string(one ? c.english_one : c.english_many);
}

}  // namespace

// Upper-cases lower-case ASCII letters and joins the letters with full stops, skipping anything
// that is not a Latin letter: "usa" and "U-S-A" both give "U.S.A".
std::string SpelledLetters(std::u32string_view letters) {
  std::string out;
  for (const char32_t c : letters) {
    if (!text::IsLatinLetter(c)) {
      continue;
    }
    if (!out.empty()) {
      out += '.';
    }
    text::AppendUtf8(out, IsLower(c) ? c - 32 : c);
  }
  return out;
}

std::string EnglishQuantityWords(const Quantity& q) {
  std::string out;
  // 0xB1 is the plus-minus sign; any other sign value adds no sign word.
  if (q.sign == '-') {
    out = "minus ";
  } else if (q.sign == '+') {
    out = "plus ";
  } else if (q.sign == 0xB1) {
    out = "plus or minus ";
  }
  // Money is said whole by MoneyWords, so a percent or unit on a money quantity is not said.
  if (q.currency != nullptr) {
    return out + MoneyWords(q);
  }
  out += NumberWords(q);
  // 0x2030 and 0x2031 are the per mille and per ten thousand signs.
  if (q.percent == '%') {
    out += " percent";
  } else if (q.percent == 0x2030) {
    out += " per mille";
  } else if (q.percent == 0x2031) {
    out += " per ten thousand";
  }
  if (q.unit != nullptr) {
    // Same singular rule as money: "1 kg" takes english_one, while "1.0 kg" and "2 kg" take
    // english_many.
    const bool one = !q.number.has_point && IsOne(q.number.integer);
    out += ' ';
    out += one ? q.unit->english_one : q.unit->english_many;
  }
  return out;
}

// Each part may be empty and is then left out: a day and month give "the <ordinal> of <month>",
// and a year is added after a space.
std::string EnglishDateWords(std::string_view year, std::string_view month, std::string_view day) {
  std::string out;
  if (!day.empty()) {
    out = "the " + OrdinalWords(day) + " of ";
  }
  if (!month.empty()) {
    out += MonthWord(month);
  }
  if (!year.empty()) {
    if (!out.empty()) {
      out += ' ';
    }
    out += YearWords(year);
  }
  return out;
}

std::string EnglishTimeWords(std::string_view hour, std::string_view minute,
                             std::string_view second, char meridiem) {
  const int h = SmallValue(hour);
  // A missing minute counts as zero.
  const int m = minute.empty() ? 0 : SmallValue(minute);
  std::string out = CardinalWords(hour);
  // On the hour without a meridiem, hours above 12 take "hundred" ("14:00" is "fourteen hundred")
  // and the others "o'clock"; with a meridiem the hour is said alone before it. Minutes 1 to 9
  // take "oh" before them ("9:05" is "nine oh five").
  if (m == 0) {
    if (meridiem == 0) {
      out += h > 12 ? " hundred" : " o'clock";
    }
  } else if (m < 10) {
    out += " oh " + CardinalWords(minute);
  } else {
    out += ' ' + CardinalWords(minute);
  }
  if (meridiem != 0) {
    out += meridiem == 'a' ? " A.M" : " P.M";
  }
  // Seconds are added only when non-zero, with "second" for exactly one.
  if (!second.empty() && SmallValue(second) != 0) {
    out += " and " + CardinalWords(second) + (SmallValue(second) == 1 ? " second" : " seconds");
  }
  return out;
}

std::string EnglishPhoneWords(const NumberItem& phone) {
  // An international number starts with "plus"; then each digit group is read digit by digit, zero
  // as "oh", with commas between the groups.
  std::string out = phone.international ? "plus " : "";
  for (std::size_t i = 0; i < phone.parts.size(); ++i) {
    if (i > 0) {
      out += ", ";
    }
    out += DigitWords(phone.parts[i].digits, /*zero_as_oh=*/true);
  }
  return out;
}

std::string EnglishFractionWords(const NumberText& numerator, const NumberText& denominator) {
  const int d = SmallValue(denominator.integer);
  const std::string top = CardinalWords(numerator.integer);
  // "24/7" is an idiom, not a fraction.
  if (numerator.integer == "24" && denominator.integer == "7") {
    return "twenty-four seven";
  }
  // Denominators that have ordinal names. Any other, or one written with more than four characters
  // such as zero-padded "00002", is read with "over": "3/13" is "three over thirteen".
  const bool named =
      (d >= 2 && d <= 10) || d == 12 || d == 16 || d == 32 || d == 64 || d == 100 || d == 1000;
  if (!named || denominator.integer.size() > 4) {
    return top + " over " + CardinalWords(denominator.integer);
  }
  // The numerator decides the number of the noun: "1/2" gives "half", "3/4" "quarters", and "5/8"
  // the ordinal of 8 with an "s".
  const bool one = IsOne(numerator.integer);
  std::string bottom;
  if (d == 2) {
    bottom = one ? "half" : "halves";
  } else if (d == 4) {
    bottom = one ? "quarter" : "quarters";
  } else {
    bottom = OrdinalWords(denominator.integer);
    if (!one) {
      bottom += 's';
    }
  }
  return top + ' ' + bottom;
}

namespace {

// Holds references to the line and to the output, so both must outlive it; every position is an
// index into line.folded within [begin_, end_).
class EnglishReader {
 public:
  // The end is clamped to the line's size, so At never reads past the folded text.
  EnglishReader(const LineText& line, std::size_t begin, std::size_t end, SpanList& out)
      : line_(line), begin_(begin), end_(std::min(end, line.size())), out_(out) {}

  // Each ReadOne step consumes at least one position and emits spans for what it consumed, so the
  // loop ends and the spans come in position order.
  void Read() {
    std::size_t pos = begin_;
    while (pos < end_) {
      pos = ReadOne(pos);
    }
  }

 private:
  // Positions outside the range give 0, which no test here takes for a letter, digit or space, so
  // lookahead at the edges finds nothing.
  char32_t At(std::size_t pos) const { return pos >= begin_ && pos < end_ ? line_.folded[pos] : 0; }
  bool IsLetter(std::size_t pos) const {
    const char32_t c = At(pos);
    return c != 0 && text::IsLatinLetter(c);
  }
  bool IsDigit(std::size_t pos) const { return IsAsciiDigit32(At(pos)); }
  // Unchecked: callers pass begin no greater than end, within the folded text.
  std::u32string_view Folded(std::size_t begin, std::size_t end) const {
    return std::u32string_view(line_.folded).substr(begin, end - begin);
  }

  std::size_t ReadOne(std::size_t pos) {
    const char32_t c = At(pos);
    // Each space is its own silent span.
    if (IsSpace(c)) {
      out_.AddSilent(pos, pos + 1);
      return pos + 1;
    }
    // "#5" says "number five": only the sign is consumed here, and the next step reads the digits.
    if (c == '#' && IsDigit(pos + 1)) {
      out_.AddEnglish(pos, pos + 1, "number");
      return pos + 1;
    }
    // Numbers start with a digit, a sign or a currency symbol, and "US$" or "HK$" with letters.
    if (const std::size_t end = ReadNumbers(pos); end > pos) {
      return end;
    }
    return IsLetter(pos) ? ReadWord(pos) : ReadSymbol(pos);
  }

  std::size_t ReadSymbol(std::size_t pos) {
    const char32_t c = At(pos);
    // A symbol counts as spaced when spaces or the range's edges stand on both sides of it, so "1
    // + 2" says "plus" but the pluses in "C++" are silent.
    const bool spaced =
        (IsSpace(At(pos + 1)) || At(pos + 1) == 0) && (pos == begin_ || IsSpace(At(pos - 1)));
    std::string_view said;
    if (c == '&') {
      said = "and";
    } else if (c == '@') {
      said = "at";
    } else if (c == '+' && spaced) {
      said = "plus";
    } else if (c == '=' && spaced) {
      said = "equals";
    } else if (c == '.' && pos > begin_ && (IsLetter(pos - 1) || IsDigit(pos - 1)) &&
               IsLetter(pos + 1)) {
      said = "dot";  // web addresses and names such as "Node.js"
    }
    // A symbol with no word is silent but still covered by a span.
    if (said.empty()) {
      out_.AddSilent(pos, pos + 1);
    } else {
      out_.AddEnglish(pos, pos + 1, std::string(said));
    }
    return pos + 1;
  }

  // --- Numbers ---

  std::size_t ReadNumbers(std::size_t pos) {
    // ReadNumberChain reads numbers linked by joiners, with an optional joiner before the first
    // ("<5") and after the last; no chain means this position does not start a number.
    const std::optional<NumberChain> chain =
        ReadNumberChain(line_, pos, ParseOptions{.chinese = false, .limit = end_});
    if (!chain) {
      return pos;
    }
    // A lone bare number may be the day of "12 December", so that is tried before it is read as a
    // plain number.
    if (chain->items.size() == 1 && !chain->leading && !chain->trailing) {
      if (const std::size_t end = ReadDayMonth(chain->items[0]); end > pos) {
        return end;
      }
    }
    std::size_t end = chain->end;
    // A leading joiner is said in its leading form, and the gap between it and the first number is
    // silent.
    if (chain->leading) {
      out_.AddEnglish(chain->leading->start, chain->leading->end,
                      std::string(JoinerWords(chain->leading->kind, true)));
      out_.AddSilent(chain->leading->end, chain->items[0].start);
    }
    // A currency written on the first number of a range belongs to the last: "$20-30" is twenty
    // to thirty dollars.
    std::vector<Quantity> quantities;
    // Copied so that a currency can move between quantities without touching the chain.
    for (const NumberItem& item : chain->items) {
      quantities.push_back(item.quantity);
    }
    for (std::size_t i = 0; i + 1 < quantities.size(); ++i) {
      // Moves the currency only across a range and only onto a plain quantity with neither
      // currency nor unit: "$20-30" says twenty to thirty dollars, but "$20-€30" keeps each
      // currency where it is.
      if (chain->joiners[i].kind == JoinerKind::kRange && quantities[i].currency != nullptr &&
          quantities[i + 1].currency == nullptr && quantities[i + 1].unit == nullptr &&
          chain->items[i + 1].kind == ItemKind::kQuantity) {
        quantities[i + 1].currency = quantities[i].currency;
        quantities[i].currency = nullptr;
      }
    }
    // Between items, the gaps on both sides of the joiner are silent, and the joiner says its
    // between-number form.
    for (std::size_t i = 0; i < chain->items.size(); ++i) {
      if (i > 0) {
        const Joiner& joiner = chain->joiners[i - 1];
        out_.AddSilent(chain->items[i - 1].end, joiner.start);
        out_.AddEnglish(joiner.start, joiner.end, std::string(JoinerWords(joiner.kind, false)));
        out_.AddSilent(joiner.end, chain->items[i].start);
      }
      const NumberItem& item = chain->items[i];
      std::size_t item_end = item.end;
      std::string words = ItemWords(item, quantities[i]);
      // Only the chain's last item, and only when it is money, may take a scale word after it,
      // which can move the end past chain->end.
      if (i + 1 == chain->items.size() && item.kind == ItemKind::kQuantity &&
          quantities[i].currency != nullptr) {
        item_end = ReadScaleWord(item_end, quantities[i], &words);
        end = std::max(end, item_end);
      }
      out_.AddEnglish(item.start, item_end, std::move(words));
    }
    // A trailing joiner is said after the last number, in its between-number form.
    if (chain->trailing) {
      out_.AddSilent(chain->items.back().end, chain->trailing->start);
      out_.AddEnglish(chain->trailing->start, chain->trailing->end,
                      std::string(JoinerWords(chain->trailing->kind, false)));
    }
    return end;
  }

  // Fractions say the sign themselves because EnglishFractionWords takes only the two numbers;
  // dates, times and phone numbers are said from their parts' digits.
  std::string ItemWords(const NumberItem& item, const Quantity& quantity) const {
    switch (item.kind) {
      case ItemKind::kQuantity:
        return EnglishQuantityWords(quantity);
      case ItemKind::kFraction: {
        std::string sign = quantity.sign == '-' ? "minus " : quantity.sign == '+' ? "plus " : "";
        return sign + EnglishFractionWords(quantity.number, item.denominator);
      }
      case ItemKind::kDate:
        // The parts are passed as year, month and day, in that order.
        return EnglishDateWords(item.parts[0].digits, item.parts[1].digits, item.parts[2].digits);
      case ItemKind::kTime:
        return EnglishTimeWords(item.parts[0].digits, item.parts[1].digits,
                                item.parts.size() > 2 ? item.parts[2].digits : "", item.meridiem);
      case ItemKind::kPhone:
        return EnglishPhoneWords(item);
      // Dotted numbers say each part as a cardinal, joined by "point": "1.2.3" is "one point two
      // point three".
      case ItemKind::kDotted: {
        std::string out;
        for (const NumberPart& part : item.parts) {
          if (!out.empty()) {
            out += " point ";
          }
          out += CardinalWords(part.digits);
        }
        return out;
      }
      case ItemKind::kGlued:
        return GluedWords(item);
    }
    return {};
  }

  // "5G", "3D": as written, which eSpeak NG reads well; money with a scale ("$5bn", "$3m") in
  // words.
  std::string GluedWords(const NumberItem& item) const {
    const Quantity& q = item.quantity;
    // The letters glued after the number's digits, such as "bn" in "$5bn".
    const std::u32string_view letters = Folded(q.number.end, item.end);
    if (q.currency != nullptr) {
      std::string_view scale;
      // A scale letter on money becomes a scale word with the currency after it: "$5bn" is "five
      // billion" followed by the currency's english_many. Without a currency, or with other
      // letters, the item is passed on as written.
      if (letters == U"k" || letters == U"K") {
        scale = "thousand";
      } else if (letters == U"bn" || letters == U"b") {
        scale = "billion";
      } else if (letters == U"tn") {
        scale = "trillion";
      }
      if (!scale.empty()) {
        Quantity plain = q;
        plain.currency = nullptr;
        return NumberWords(plain) + ' ' + std::string(scale) + ' ' +
               std::string(q.currency->english_many);
      }
    }
    std::string out;
    AppendUtf8(out, Folded(item.start, item.end));
    return out;
  }

  // "$1.5 million": the currency is said after the scale word. A metre sign after money is a
  // million ("$5m").
  std::size_t ReadScaleWord(std::size_t end, const Quantity& q, std::string* words) const {
    // The number alone, since the currency and any unit are said after the scale.
    Quantity plain = q;
    plain.currency = nullptr;
    plain.unit = nullptr;
    // A unit "m" after money is a million, not metres: "$5m" says "five million" and then the
    // currency name.
    if (q.unit != nullptr && q.unit->symbol == U"m") {
      *words = NumberWords(plain) + " million " + std::string(q.currency->english_many);
      return end;
    }
    // Otherwise one space and a lower-case scale word must follow: "$1.5 million" says the number,
    // "million", then the currency. The returned end covers the scale word, so it is not read
    // again.
    if (!IsSpace(At(end))) {
      return end;
    }
    std::size_t word_end = end + 1;
    while (IsLower(At(word_end))) {
      ++word_end;
    }
    const std::u32string_view word = Folded(end + 1, word_end);
    // A word that runs on into more letters, as in "millions", or starts with a capital, as in
    // "Million", is no scale word, and the money stands alone.
    if (IsLetter(word_end) ||
        (word != U"thousand" && word != U"million" && word != U"billion" && word != U"trillion")) {
      return end;
    }
    *words = NumberWords(plain) + ' ' + Ascii(word) + ' ' + std::string(q.currency->english_many);
    return word_end;
  }

  // "12 December 2026", "3 Jan": a day before a month name, with or without a year.
  std::size_t ReadDayMonth(const NumberItem& item) {
    // Needs a bare number of one or two digits, then one space and a capital; anything else
    // returns item.start, meaning no date.
    const Quantity& q = item.quantity;
    if (item.kind != ItemKind::kQuantity || q.sign != 0 || q.currency != nullptr ||
        q.percent != 0 || q.unit != nullptr || q.number.has_point || q.number.grouped ||
        q.number.integer.size() > 2 || !IsSpace(At(item.end)) || !IsUpper(At(item.end + 1))) {
      return item.start;
    }
    // The word runs over all its letters, so "Decembers" names no month and the number stays a
    // number.
    std::size_t word_end = item.end + 1;
    while (IsLetter(word_end)) {
      ++word_end;
    }
    bool abbreviated = false;
    const int month = MonthOfName(Folded(item.end + 1, word_end), &abbreviated);
    // IsMonthDay decides whether the day fits the month.
    if (month == 0 || !IsMonthDay(month, SmallValue(q.number.integer))) {
      return item.start;
    }
    std::size_t end = word_end;
    // The full stop after a short month belongs to the date: "3 Jan." is said as "the <ordinal> of
    // January", with the stop consumed.
    if (abbreviated && At(end) == '.') {
      ++end;
    }
    // The month is passed as digits so that MonthWord turns it back into its name.
    std::string words = EnglishDateWords("", std::to_string(month), q.number.integer);
    // "12 December 2026": a year that follows is said and consumed with the date.
    if (const std::size_t year_end = YearAfter(end); year_end > end) {
      words += ' ' + YearWords(Ascii(Folded(year_end - 4, year_end)));
      end = year_end;
    }
    out_.AddEnglish(item.start, end, std::move(words));
    return end;
  }

  // A year of four digits after one space (and an optional comma) at `pos`: where it ends.
  std::size_t YearAfter(std::size_t pos) const {
    // At most one comma is skipped, then exactly one space and four digits must follow.
    std::size_t at = pos;
    if (At(at) == ',') {
      ++at;
    }
    if (!IsSpace(At(at))) {
      return pos;
    }
    ++at;
    for (int i = 0; i < 4; ++i) {
      if (!IsDigit(at + i)) {
        return pos;
      }
    }
    // A fifth digit, a letter, a colon or a decimal point after the four digits means a longer
    // number, a word, a time or a decimal, not a year: "Dec 3 20261" and "Dec 3 1030.5" take no
    // year.
    if (IsDigit(at + 4) || IsLetter(at + 4) || At(at + 4) == ':' ||
        (At(at + 4) == '.' && IsDigit(at + 5))) {
      return pos;
    }
    return at + 4;
  }

  // --- Words ---

  // The end of the word at `pos`: letters, combining marks, digits after letters, and apostrophes
  // and hyphens between them ("don't", "e-mail", "COVID-19").
  std::size_t WordEnd(std::size_t pos) const {
    // The first character is taken as given: callers come here on a letter.
    ++pos;
    while (pos < end_) {
      const char32_t c = At(pos);
      if (text::IsLatinLetter(c) || text::IsCombiningMark(c) || IsAsciiDigit32(c)) {
        ++pos;
        continue;
      }
      // 0x2019 is the right single quotation mark, used as an apostrophe. A mark is kept only when
      // a letter or digit follows, so a trailing "'" or "-" ends the word.
      if ((c == '\'' || c == 0x2019 || c == '-') && (IsLetter(pos + 1) || IsDigit(pos + 1))) {
        ++pos;
        continue;
      }
      break;
    }
    return pos;
  }

  // "e.g.", "U.S.A.", "a.m.": single letters joined by full stops. Returns where the letters end
  // (after the last letter), or `pos` when there are not at least two.
  std::size_t DottedEnd(std::size_t pos) const {
    std::size_t at = pos;
    int letters = 0;
    // Each letter must stand alone, with no letter or digit after it, and the scan goes on only
    // while a full stop and another letter follow: "e.g." stops after "g" with two letters, "A."
    // alone counts one and returns pos, and "ab.c" fails at once.
    while (IsLetter(at) && !IsLetter(at + 1) && !IsDigit(at + 1)) {
      ++letters;
      if (At(at + 1) != '.' || !IsLetter(at + 2)) {
        ++at;
        break;
      }
      at += 2;
    }
    // The returned end leaves out the final full stop, which ReadDotted decides on.
    return letters >= 2 ? at : pos;
  }

  // A full stop at `pos` ends the sentence too: the end of the text, or a capital after spaces.
  bool FullStopEndsSentence(std::size_t pos) const {
    // A full stop at the range's end ends the sentence; otherwise spaces must follow, then the end
    // or an ASCII capital: "etc. The" ends one, while "etc. and" and "etc.," do not.
    std::size_t at = pos + 1;
    if (At(at) == 0) {
      return true;
    }
    if (!IsSpace(At(at))) {
      return false;
    }
    while (IsSpace(At(at))) {
      ++at;
    }
    return At(at) == 0 || IsUpper(At(at));
  }

  // start and end bound a word's letters and digits; found is false when they are equal.
  struct Neighbour {
    std::size_t start = 0;
    std::size_t end = 0;
    bool found = false;
  };

  // The word just before `pos`, across spaces only.
  Neighbour WordBefore(std::size_t pos) const {
    // Skips spaces back, then takes letters and digits, so punctuation in between means no word is
    // found: in "Paris, St." nothing is found before "St".
    std::size_t at = pos;
    while (at > begin_ && IsSpace(At(at - 1))) {
      --at;
    }
    const std::size_t end = at;
    while (at > begin_ && (IsLetter(at - 1) || IsDigit(at - 1))) {
      --at;
    }
    return {at, end, at < end};
  }

  // The word just after `pos`, across spaces only.
  Neighbour WordAfter(std::size_t pos) const {
    // Likewise forward: found is false when punctuation or the range's end comes first.
    std::size_t at = pos;
    while (IsSpace(At(at))) {
      ++at;
    }
    const std::size_t start = at;
    while (IsLetter(at) || IsDigit(at)) {
      ++at;
    }
    return {start, at, start < at};
  }

  // The word starting at `start` is the first of its sentence.
  bool StartsSentence(std::size_t start) const {
    // A word starts a sentence at the range's start, or after ".", "!", "?", a straight double
    // quotation mark or a left one (0x201C), with spaces skipped.
    std::size_t at = start;
    while (at > begin_ && IsSpace(At(at - 1))) {
      --at;
    }
    if (at == begin_) {
      return true;
    }
    const char32_t c = At(at - 1);
    return c == '.' || c == '!' || c == '?' || c == '"' || c == 0x201C;
  }

  bool IsCapitalisedWord(const Neighbour& word) const {
    return word.found && IsUpper(At(word.start));
  }

  // At least two letters are needed, so the single word "I" does not count as a word in capitals.
  bool IsAllCapitals(const Neighbour& word) const {
    if (!word.found || word.end - word.start < 2) {
      return false;
    }
    for (std::size_t i = word.start; i < word.end; ++i) {
      if (!IsUpper(At(i))) {
        return false;
      }
    }
    return true;
  }

  // The order matters: dotted spellings come first, since their letters are single-letter words;
  // then known abbreviations, month dates and codes, which can take more than the word; Roman
  // numerals and spelled capitals only change how the word itself is said. Each helper returns pos
  // when it does not apply.
  std::size_t ReadWord(std::size_t pos) {
    if (const std::size_t dotted = DottedEnd(pos); dotted > pos) {
      return ReadDotted(pos, dotted);
    }
    const std::size_t end = WordEnd(pos);
    const std::u32string_view word = Folded(pos, end);
    if (const std::size_t done = ReadAbbreviation(pos, end); done > pos) {
      return done;
    }
    if (const std::size_t done = ReadMonthDate(pos, end); done > pos) {
      return done;
    }
    if (const std::size_t done = ReadCode(pos, end); done > pos) {
      return done;
    }
    if (const int value = RomanValue(word); value > 0) {
      if (std::optional<std::string> words = RomanWords(pos, end, value)) {
        out_.AddEnglish(pos, end, std::move(*words));
        return end;
      }
    }
    if (std::optional<std::string> spelled = SpelledAbbreviation(pos, end)) {
      out_.AddEnglish(pos, end, std::move(*spelled));
      return end;
    }
    // Any other word is passed on as it stands in the line.
    out_.AddEnglish(pos, end, line_.Utf8(pos, end));
    return end;
  }

  std::size_t ReadDotted(std::size_t pos, std::size_t end) {
    // The letters sit at every second position from pos, with full stops between them.
    std::u32string letters;
    for (std::size_t i = pos; i < end; i += 2) {
      letters.push_back(Lower(At(i)));
    }
    std::string said;
    // Any spelling not in kDottedAbbreviations is said letter by letter, so "U.S.A." gives
    // "U.S.A".
    for (const DottedAbbreviation& abbreviation : kDottedAbbreviations) {
      if (letters == abbreviation.letters) {
        said = std::string(abbreviation.said);
      }
    }
    if (said.empty()) {
      said = SpelledLetters(Folded(pos, end));
    }
    std::size_t span_end = end;
    // The stop after "e.g." or "i.e." always belongs to it; after the others it stays as
    // punctuation when it ends the sentence, so in "in the U.S. Then" the last stop still ends the
    // sentence.
    const bool never_ends_sentence = letters == U"eg" || letters == U"ie";
    if (At(end) == '.' && (never_ends_sentence || !FullStopEndsSentence(end))) {
      ++span_end;
    }
    out_.AddEnglish(pos, span_end, std::move(said));
    return span_end;
  }

  std::size_t ReadAbbreviation(std::size_t pos, std::size_t end) {
    const std::u32string_view word = Folded(pos, end);
    // A full stop directly after the word, which may or may not become part of the abbreviation.
    const bool full_stop = At(end) == '.';
    std::string said;
    bool may_end_sentence = false;
    if (word == U"St" || word == U"Dr") {
      const Neighbour before = WordBefore(pos);
      const Neighbour after = WordAfter(full_stop ? end + 1 : end);
      // A street name or a house number before it: "Baker St.", "221B Baker St."; but a
      // capital that only starts the sentence is no name ("Visit St. Paul's").
      const bool name_before =
          before.found && (IsUpper(At(before.start)) || IsAsciiDigit32(At(before.start)));
      // A capital or a digit at the start of the word before marks a street name or a house
      // number; name_after looks for a capitalised word after it, past the stop.
      const bool name_after = IsCapitalisedWord(after);
      // "Baker St." has a name before and none after, so it is a place; "St. Paul" at the start
      // has no word before, so it is Saint. With names on both sides only St is a place, and not
      // when the word before just starts the sentence, so "Visit St. Paul's" says Saint.
      const bool place =
          (name_before && !name_after) ||
          (word == U"St" && name_before && name_after && !StartsSentence(before.start));
      if (word == U"St") {
        said = place ? "Street" : "Saint";
      } else {
        said = place ? "Drive" : "Doctor";
      }
      // Only the place readings may end a sentence, so the stop after "Baker St." stays
      // punctuation when a capital or the end follows.
      may_end_sentence = place;
    } else if (const std::string_view before_number = NumberAbbreviation(word);
               !before_number.empty() && full_stop &&
               (IsDigit(end + 1) || (IsSpace(At(end + 1)) && IsDigit(end + 2)))) {
      // Reached only with a full stop and a digit right after it or after one space: "No. 5" says
      // "number" and "pp. 3-5" "pages".
      said = before_number;
    } else {
      // Case-sensitive, so "MR" and "mr" are no abbreviations here; the full stop may be missing
      // only where needs_full_stop is false.
      for (const Abbreviation& abbreviation : kAbbreviations) {
        if (word == abbreviation.written && (full_stop || !abbreviation.needs_full_stop)) {
          said = std::string(abbreviation.said);
          may_end_sentence = abbreviation.may_end_sentence;
        }
      }
      if (said.empty()) {
        return pos;
      }
      // Without a full stop, a title stands before a name: "Mr Smith", "vs Brazil".
      if (!full_stop && !WordAfter(end).found) {
        // A title without a stop and with no word after it, at the range's end or before
        // punctuation, is left to be read as a plain word.
        return pos;
      }
    }
    std::size_t span_end = end;
    // The stop becomes part of the abbreviation unless it may end the sentence and does here:
    // "Smith Jr. Then" leaves it as punctuation, while "Mr. Smith" consumes it.
    if (full_stop && !(may_end_sentence && FullStopEndsSentence(end))) {
      ++span_end;
    }
    out_.AddEnglish(pos, span_end, std::move(said));
    return span_end;
  }

  // "December 12", "Dec. 12, 2026", "December 2026": a month name before a day or a year.
  std::size_t ReadMonthDate(std::size_t pos, std::size_t end) {
    bool abbreviated = false;
    // Only whole words match, case-sensitively, as MonthOfName compares them.
    const int month = MonthOfName(Folded(pos, end), &abbreviated);
    if (month == 0) {
      return pos;
    }
    std::size_t at = end;
    if (abbreviated && At(at) == '.') {
      ++at;
    }
    const std::string month_name(kMonthNames[month - 1]);
    // "December 2026": a year right after the month, with no comma between, is said as month and
    // year; "December, 2026" is not taken this way.
    if (const std::size_t year_end = YearAfter(at); year_end > at && At(at) != ',') {
      out_.AddEnglish(pos, year_end,
                      month_name + ' ' + YearWords(Ascii(Folded(year_end - 4, year_end))));
      return year_end;
    }
    // Otherwise one space and a day of digits must follow.
    if (!IsSpace(At(at)) || !IsDigit(at + 1)) {
      return pos;
    }
    std::size_t day_end = at + 1;
    while (IsDigit(day_end)) {
      ++day_end;
    }
    const std::string day = Ascii(Folded(at + 1, day_end));
    // The day may have at most two digits and must fit the month by IsMonthDay; otherwise the
    // month name is read as a plain word.
    if (day.size() > 2 || !IsMonthDay(month, SmallValue(day))) {
      return pos;
    }
    std::size_t date_end = day_end;
    const char32_t a = Lower(At(day_end));
    const char32_t b = Lower(At(day_end + 1));
    // An ordinal suffix on the day, in either case, is consumed when no further letter follows it,
    // so "Dec 12th" is read like "Dec 12".
    if (((a == 's' && b == 't') || (a == 'n' && b == 'd') || (a == 'r' && b == 'd') ||
         (a == 't' && b == 'h')) &&
        !IsLetter(day_end + 2)) {
      date_end += 2;
    }
    // A letter, digit, colon or decimal point after the day means a time or another number, as in
    // "May 5pm" or "May 5:30", so no date is read.
    if (IsLetter(date_end) || IsDigit(date_end) || At(date_end) == ':' ||
        (At(date_end) == '.' && IsDigit(date_end + 1))) {
      return pos;
    }
    // The day is said as an ordinal after the month, and a following year is joined to it with a
    // comma.
    std::string words = month_name + ' ' + OrdinalWords(day);
    if (const std::size_t year_end = YearAfter(date_end); year_end > date_end) {
      words += ", " + YearWords(Ascii(Folded(year_end - 4, year_end)));
      date_end = year_end;
    }
    out_.AddEnglish(pos, date_end, std::move(words));
    return date_end;
  }

  // "CA1234", "A380": up to three capitals and at least three digits, said letter by letter and
  // digit by digit, as flight and model numbers are.
  std::size_t ReadCode(std::size_t pos, std::size_t end) {
    // "A380" has one capital and three digits and is read as a code, but "MP3" has too few digits,
    // "ABCD123" too many capitals, and "A380s" fails because the digits must run to the word's
    // end.
    std::size_t letters_end = pos;
    while (letters_end < end && IsUpper(At(letters_end))) {
      ++letters_end;
    }
    std::size_t digits_end = letters_end;
    while (digits_end < end && IsDigit(digits_end)) {
      ++digits_end;
    }
    if (letters_end == pos || letters_end - pos > 3 || digits_end - letters_end < 3 ||
        digits_end != end) {
      return pos;
    }
    // The letters are spelled with full stops, then the digits are said one by one.
    out_.AddEnglish(pos, end,
                    SpelledLetters(Folded(pos, letters_end)) + ' ' +
                        DigitWords(Ascii(Folded(letters_end, end))));
    return end;
  }

  std::optional<std::string> RomanWords(std::size_t pos, std::size_t end, int value) const {
    const Neighbour before = WordBefore(pos);
    // The word before must be exactly one space away; across more spaces or punctuation, no
    // numeral is read.
    if (!before.found || before.end != pos - 1 || !IsSpace(At(pos - 1))) {
      return std::nullopt;
    }
    const std::u32string_view previous = Folded(before.start, before.end);
    const std::string number = std::to_string(value);
    // After a title word, compared ignoring case, the numeral is a cardinal: "Chapter IV" says
    // "four".
    if (std::ranges::any_of(kTitleWords, [&](std::u32string_view title) {
          return EqualsIgnoringCase(previous, title);
        })) {
      return CardinalWords(number);
    }
    const std::u32string_view word = Folded(pos, end);
    // After an ordinary capitalised name, only numerals made of I, V and X alone, of at least two
    // letters, count, so "Then I" keeps "I" as a word while "Fred II" is read with "the" and a
    // capitalised ordinal.
    const bool small_letters_only = word.find_first_not_of(U"IVX") == std::u32string_view::npos;
    // Regnal names are compared case-sensitively and allow any numeral, even a single I, V or X,
    // as in "Elizabeth I".
    const bool regnal = std::ranges::any_of(
        kRegnalNames, [&](std::u32string_view name) { return previous == name; });
    const bool name = IsUpper(previous.front()) && previous.size() >= 2 &&
                      std::all_of(previous.begin() + 1, previous.end(), IsLower);
    if (regnal || (name && small_letters_only && word.size() >= 2)) {
      std::string ordinal = OrdinalWords(number);
      // Capitalises the first letter of the ordinal, which OrdinalWords gives in lower case.
      ordinal[0] = static_cast<char>(ordinal[0] - 'a' + 'A');  // "Henry the Eighth"
      return "the " + ordinal;
    }
    return std::nullopt;
  }

  std::optional<std::string> SpelledAbbreviation(std::size_t pos, std::size_t end) const {
    // Counts the leading ASCII capitals; the rest of the word may only be a plural or possessive
    // "s".
    std::size_t capitals_end = pos;
    while (capitals_end < end && IsUpper(At(capitals_end))) {
      ++capitals_end;
    }
    const std::u32string_view capitals = Folded(pos, capitals_end);
    const std::u32string_view rest = Folded(capitals_end, end);
    // Two to eight capitals are needed, so a lone capital or "Ab" is never spelled here.
    if (capitals.size() < 2 || capitals.size() > 8 ||
        !(rest.empty() || rest == U"s" || rest == U"'s" || rest == U"\u2019s")) {
      return std::nullopt;
    }
    // Known acronyms that are said as words are left whole.
    if (std::ranges::find(kSaidAsWords, capitals) != std::end(kSaidAsWords)) {
      return std::nullopt;
    }
    // Listed ones are always spelled, and so are others without vowels ("BBC"); those with vowels
    // only when they have at most four capitals and no word in capitals stands beside them, so
    // "FBI" is spelled but "LOVE" in "I LOVE YOU" stays a word because "YOU" is in capitals.
    const bool always = std::ranges::find(kAlwaysSpelled, capitals) != std::end(kAlwaysSpelled);
    const bool has_vowel = std::ranges::any_of(capitals, IsVowel);
    if (!always && has_vowel) {
      // Among words in capitals ("I LOVE YOU"), a word with vowels is a word.
      if (IsAllCapitals(WordBefore(pos)) || IsAllCapitals(WordAfter(end)) || capitals.size() > 4) {
        return std::nullopt;
      }
    }
    std::string out = SpelledLetters(capitals);
    // A plain "s" and a possessive are both said as "'s" after the letters: "CDs" gives "C.D's".
    if (rest == U"s") {
      out += "'s";
    } else if (!rest.empty()) {
      out += "'s";
    }
    return out;
  }

  // Borrowed: the reader keeps no copy of the line.
  const LineText& line_;
  std::size_t begin_;
  std::size_t end_;
  // Receives every span, in position order.
  SpanList& out_;
};

}  // namespace

// Reads [begin, end) of the line into out; an end past the line is clamped to its size.
void AppendEnglishSpans(const LineText& line, std::size_t begin, std::size_t end, SpanList& out) {
  EnglishReader reader(line, begin, end, out);
  reader.Read();
}

// Decodes the UTF-8, reads the whole line and hands back the spans in position order.
std::vector<NormalisedSpan> NormaliseEnglish(std::string_view utf8) {
  const LineText line = DecodeLine(utf8);
  SpanList spans(line);
  AppendEnglishSpans(line, 0, line.size(), spans);
  return std::move(spans).Take();
}

}  // namespace msc::english
