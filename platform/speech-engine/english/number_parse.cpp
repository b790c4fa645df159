/*
 * Reads a chain of numbers from a line position and classifies each one: dates, times, phone
 * numbers, dotted groups, fractions, and quantities with sign, currency, percent, unit, ordinal or
 * decade ending. ReadNumberChain builds a ChainParser whose Read takes an optional leading
 * comparison and then alternates items and joiners until a joiner has no item after it. ReadItem
 * tries the special forms in a fixed order before it falls back to a plain number and its
 * suffixes. Characters are matched in the folded text, context words in the original, and item
 * text is read only up to the options' limit, while some context checks look at the whole line.
 */
#include "english/number_parse.h"

#include <algorithm>
#include <array>

#include "text/unicode.h"

namespace msc::english {
namespace {

using UK = UnitKind;

// Units as written after a number. Letter case matters ("mm" is not "Mm"), so the usual
// spellings are listed one by one.
constexpr Unit kUnits[] = {
    {U"km/h", UK::kPlain, "", "公里每小时", "", "公里每小時", "kilometre per hour",
     "kilometres per hour", false},
    {U"KM/H", UK::kPlain, "", "公里每小时", "", "公里每小時", "kilometre per hour",
     "kilometres per hour", false},
    {U"m/s", UK::kPlain, "", "米每秒", "", "米每秒", "metre per second", "metres per second",
     false},
    {U"mph", UK::kPlain, "", "英里每小时", "", "英里每小時", "mile per hour", "miles per hour",
     false},
    {U"km²", UK::kPlain, "", "平方公里", "", "平方公里", "square kilometre", "square kilometres",
     false},
    {U"m²", UK::kPlain, "", "平方米", "", "平方米", "square metre", "square metres", true},
    {U"cm²", UK::kPlain, "", "平方厘米", "", "平方厘米", "square centimetre", "square centimetres",
     false},
    {U"m³", UK::kPlain, "", "立方米", "", "立方米", "cubic metre", "cubic metres", true},
    {U"cm³", UK::kPlain, "", "立方厘米", "", "立方厘米", "cubic centimetre", "cubic centimetres",
     false},
    {U"㎡", UK::kPlain, "", "平方米", "", "平方米", "square metre", "square metres", false},
    {U"㎥", UK::kPlain, "", "立方米", "", "立方米", "cubic metre", "cubic metres", false},
    {U"㎞", UK::kPlain, "", "公里", "", "公里", "kilometre", "kilometres", false},
    {U"㎏", UK::kPlain, "", "公斤", "", "公斤", "kilogram", "kilograms", false},
    {U"㎎", UK::kPlain, "", "毫克", "", "毫克", "milligram", "milligrams", false},
    {U"㎝", UK::kPlain, "", "厘米", "", "厘米", "centimetre", "centimetres", false},
    {U"㎜", UK::kPlain, "", "毫米", "", "毫米", "millimetre", "millimetres", false},
    {U"㎖", UK::kPlain, "", "毫升", "", "毫升", "millilitre", "millilitres", false},
    {U"㎐", UK::kPlain, "", "赫兹", "", "赫茲", "hertz", "hertz", false},
    {U"㎑", UK::kPlain, "", "千赫", "", "千赫", "kilohertz", "kilohertz", false},
    {U"㎒", UK::kPlain, "", "兆赫", "", "兆赫", "megahertz", "megahertz", false},
    {U"㎓", UK::kPlain, "", "吉赫", "", "吉赫", "gigahertz", "gigahertz", false},
    {U"㎾", UK::kPlain, "", "千瓦", "", "千瓦", "kilowatt", "kilowatts", false},
    {U"kg", UK::kPlain, "", "公斤", "", "公斤", "kilogram", "kilograms", false},
    {U"KG", UK::kPlain, "", "公斤", "", "公斤", "kilogram", "kilograms", false},
    {U"Kg", UK::kPlain, "", "公斤", "", "公斤", "kilogram", "kilograms", false},
    {U"mg", UK::kPlain, "", "毫克", "", "毫克", "milligram", "milligrams", false},
    {U"g", UK::kPlain, "", "克", "", "克", "gram", "grams", true},
    {U"t", UK::kPlain, "", "吨", "", "噸", "tonne", "tonnes", true},
    {U"km", UK::kPlain, "", "公里", "", "公里", "kilometre", "kilometres", false},
    {U"KM", UK::kPlain, "", "公里", "", "公里", "kilometre", "kilometres", false},
    {U"Km", UK::kPlain, "", "公里", "", "公里", "kilometre", "kilometres", false},
    {U"cm", UK::kPlain, "", "厘米", "", "厘米", "centimetre", "centimetres", false},
    {U"CM", UK::kPlain, "", "厘米", "", "厘米", "centimetre", "centimetres", false},
    {U"mm", UK::kPlain, "", "毫米", "", "毫米", "millimetre", "millimetres", false},
    {U"μm", UK::kPlain, "", "微米", "", "微米", "micrometre", "micrometres", false},
    {U"µm", UK::kPlain, "", "微米", "", "微米", "micrometre", "micrometres", false},
    {U"nm", UK::kPlain, "", "纳米", "", "納米", "nanometre", "nanometres", false},
    {U"m", UK::kPlain, "", "米", "", "米", "metre", "metres", true},
    {U"ml", UK::kPlain, "", "毫升", "", "毫升", "millilitre", "millilitres", false},
    {U"mL", UK::kPlain, "", "毫升", "", "毫升", "millilitre", "millilitres", false},
    {U"ML", UK::kPlain, "", "毫升", "", "毫升", "millilitre", "millilitres", false},
    {U"L", UK::kPlain, "", "升", "", "升", "litre", "litres", true},
    {U"ms", UK::kPlain, "", "毫秒", "", "毫秒", "millisecond", "milliseconds", false},
    {U"s", UK::kPlain, "", "秒", "", "秒", "second", "seconds", true},
    {U"min", UK::kPlain, "", "分钟", "", "分鐘", "minute", "minutes", false},
    {U"h", UK::kPlain, "", "小时", "", "小時", "hour", "hours", true},
    {U"hr", UK::kPlain, "", "小时", "", "小時", "hour", "hours", false},
    {U"hrs", UK::kPlain, "", "小时", "", "小時", "hour", "hours", false},
    {U"kHz", UK::kPlain, "", "千赫", "", "千赫", "kilohertz", "kilohertz", false},
    {U"MHz", UK::kPlain, "", "兆赫", "", "兆赫", "megahertz", "megahertz", false},
    {U"GHz", UK::kPlain, "", "吉赫", "", "吉赫", "gigahertz", "gigahertz", false},
    {U"Hz", UK::kPlain, "", "赫兹", "", "赫茲", "hertz", "hertz", false},
    {U"kWh", UK::kPlain, "", "千瓦时", "", "千瓦時", "kilowatt hour", "kilowatt hours", false},
    {U"kW", UK::kPlain, "", "千瓦", "", "千瓦", "kilowatt", "kilowatts", false},
    {U"KW", UK::kPlain, "", "千瓦", "", "千瓦", "kilowatt", "kilowatts", false},
    {U"W", UK::kPlain, "", "瓦", "", "瓦", "watt", "watts", true},
    {U"V", UK::kPlain, "", "伏", "", "伏", "volt", "volts", true},
    {U"mAh", UK::kPlain, "", "毫安时", "", "毫安時", "milliamp hour", "milliamp hours", false},
    {U"dB", UK::kPlain, "", "分贝", "", "分貝", "decibel", "decibels", false},
    {U"kcal", UK::kPlain, "", "千卡", "", "千卡", "kilocalorie", "kilocalories", false},
    {U"ft", UK::kPlain, "", "英尺", "", "英尺", "foot", "feet", false},
    {U"lb", UK::kPlain, "", "磅", "", "磅", "pound", "pounds", false},
    {U"lbs", UK::kPlain, "", "磅", "", "磅", "pound", "pounds", false},
    {U"oz", UK::kPlain, "", "盎司", "", "安士", "ounce", "ounces", false},
    {U"px", UK::kPlain, "", "像素", "", "像素", "pixel", "pixels", false},
    {U"°C", UK::kTemperature, "", "摄氏度", "", "度", "degree Celsius", "degrees Celsius", false},
    {U"℃", UK::kTemperature, "", "摄氏度", "", "度", "degree Celsius", "degrees Celsius", false},
    {U"°F", UK::kTemperature, "", "华氏度", "華氏", "度", "degree Fahrenheit", "degrees Fahrenheit",
     false},
    {U"℉", UK::kTemperature, "", "华氏度", "華氏", "度", "degree Fahrenheit", "degrees Fahrenheit",
     false},
    {U"°", UK::kDegree, "", "度", "", "度", "degree", "degrees", true},
    {U"KB", UK::kDataSize, "", "", "", "", "kilobyte", "kilobytes", false},
    {U"MB", UK::kDataSize, "", "", "", "", "megabyte", "megabytes", false},
    {U"GB", UK::kDataSize, "", "", "", "", "gigabyte", "gigabytes", false},
    {U"TB", UK::kDataSize, "", "", "", "", "terabyte", "terabytes", false},
};

// In Cantonese text "$" is the Hong Kong dollar, read as 元 like ¥.
constexpr Currency kCurrencies[] = {
    {U"¥", true, "元", "元", true, true, "yen", "yen", "", ""},
    {U"$", true, "美元", "元", false, true, "dollar", "dollars", "cent", "cents"},
    {U"US$", true, "美元", "美元", false, false, "US dollar", "US dollars", "cent", "cents"},
    {U"HK$", true, "港元", "港元", false, true, "Hong Kong dollar", "Hong Kong dollars", "cent",
     "cents"},
    {U"NT$", true, "新台币", "新台幣", false, false, "New Taiwan dollar", "New Taiwan dollars", "",
     ""},
    {U"A$", true, "澳元", "澳元", false, false, "Australian dollar", "Australian dollars", "cent",
     "cents"},
    {U"C$", true, "加元", "加元", false, false, "Canadian dollar", "Canadian dollars", "cent",
     "cents"},
    {U"S$", true, "新加坡元", "新加坡元", false, false, "Singapore dollar", "Singapore dollars",
     "cent", "cents"},
    {U"€", true, "欧元", "歐元", false, false, "euro", "euros", "cent", "cents"},
    {U"£", true, "英镑", "英鎊", false, false, "pound", "pounds", "penny", "pence"},
    {U"₩", true, "韩元", "韓元", false, false, "won", "won", "", ""},
    {U"₹", true, "卢比", "盧比", false, false, "rupee", "rupees", "", ""},
    {U"₽", true, "卢布", "盧布", false, false, "rouble", "roubles", "", ""},
    {U"USD", false, "美元", "美元", false, false, "US dollar", "US dollars", "cent", "cents"},
    {U"RMB", false, "元人民币", "元人民幣", false, false, "yuan", "yuan", "", ""},
    {U"CNY", false, "元人民币", "元人民幣", false, false, "yuan", "yuan", "", ""},
    {U"EUR", false, "欧元", "歐元", false, false, "euro", "euros", "cent", "cents"},
    {U"GBP", false, "英镑", "英鎊", false, false, "pound", "pounds", "penny", "pence"},
    {U"JPY", false, "日元", "日圓", false, false, "yen", "yen", "", ""},
    {U"HKD", false, "港元", "港元", false, false, "Hong Kong dollar", "Hong Kong dollars", "cent",
     "cents"},
};

// 0 is what At returns past the end, so excluding it makes every end-of-line space test false.
bool IsSpace(char32_t c) {
  return c != 0 && text::IsSpaceLike(c);
}

// ReadItem stores U+2212 as '-' and keeps the other sign characters as written.
bool IsSignCharacter(char32_t c) {
  return c == '+' || c == '-' || c == 0x2212 || c == 0xB1;
}

// Non-ASCII characters count when text::IsLatinLetter accepts them; callers use this to tell
// whether a number touches a word.
bool IsLetterOrDigit(char32_t c) {
  return IsAsciiLetter32(c) || IsAsciiDigit32(c) || (c >= 0x80 && text::IsLatinLetter(c));
}

// Words around a score in Chinese text: "比分3:21", "以3:21获胜".
constexpr std::u32string_view kScoreWordsBefore[] = {U"比分", U"比数", U"比數",
                                                     U"战成", U"戰成", U"打成"};
// Matched in the original text right after the item, past at most one space; any entry that
// matches is enough, so the order of the list does not matter.
constexpr std::u32string_view kScoreWordsAfter[] = {
    U"获胜", U"獲勝", U"取胜", U"取勝", U"战胜",   U"戰勝", U"击败", U"擊敗",
    U"打败", U"打敗", U"落败", U"落敗", U"胜",     U"勝",   U"负",   U"負",
    U"赢",   U"贏",   U"输",   U"輸",   U"的比分", U"结束", U"結束"};

// Context after a month and day that makes "12/12" a date: a weekday or a time of day.
constexpr std::u32string_view kDateWordsAfter[] = {
    U"周",   U"週",   U"星期", U"礼拜", U"禮拜", U"上午", U"下午", U"中午", U"晚上",
    U"早上", U"凌晨", U"傍晚", U"当天", U"當天", U"前",   U"后",   U"後",   U"起"};

// Holds the line, the options and a read limit of at most the line's length; At returns 0 at the
// limit, and 0 is never a digit, mark or unit letter, so every scan stops there.
class ChainParser {
 public:
  ChainParser(const LineText& line, const ParseOptions& options)
      : line_(line), options_(options), limit_(std::min(options.limit, line.size())) {}

  // Returns nothing when no item starts after the optional comparison. A joiner with nothing after
  // it ends the chain, and it is kept as `trailing` only for =, ≈ or + written without a space
  // before it, so "1+1=" takes the equals sign and "1+1 =" does not.
  std::optional<NumberChain> Read(std::size_t pos) {
    NumberChain chain;
    chain.start = pos;
    std::size_t item_pos = pos;
    // A range, ratio, plus, minus or times mark cannot lead; it is left to ReadItem, where '+' or
    // '-' may become a sign and '+' may start an international phone.
    if (const auto kind = OperatorAt(pos);
        kind && *kind != JoinerKind::kRange && *kind != JoinerKind::kRatio &&
        *kind != JoinerKind::kPlus && *kind != JoinerKind::kMinus && *kind != JoinerKind::kTimes) {
      // "≈100", "<5", "=2": a comparison before a number.
      item_pos = SkipSpaces(pos + 1);
      chain.leading = Joiner{*kind, pos, pos + 1};
    }
    std::optional<NumberItem> first = ReadItem(item_pos);
    if (!first) {
      return std::nullopt;
    }
    chain.items.push_back(std::move(*first));
    // One entry per joiner, telling whether it was an ASCII hyphen, because the hyphen's meaning
    // is known only once the whole chain has been read.
    std::vector<bool> hyphens;
    while (true) {
      const std::size_t after = chain.items.back().end;
      const std::optional<Found> joiner = ReadJoiner(after);
      if (!joiner) {
        break;
      }
      std::optional<NumberItem> next = ReadItem(joiner->next);
      if (!next) {
        if (joiner->spaces_before == 0 && (joiner->joiner.kind == JoinerKind::kEquals ||
                                           joiner->joiner.kind == JoinerKind::kApprox ||
                                           joiner->joiner.kind == JoinerKind::kPlus)) {
          chain.trailing = joiner->joiner;
        }
        break;
      }
      hyphens.push_back(joiner->hyphen);
      chain.joiners.push_back(joiner->joiner);
      chain.items.push_back(std::move(*next));
    }
    // A hyphen is a minus in arithmetic ("5-3=2") and a range otherwise ("3-5天").
    const bool arithmetic =
        chain.leading || chain.trailing || std::ranges::any_of(chain.joiners, [](const Joiner& j) {
          return j.kind != JoinerKind::kRange && j.kind != JoinerKind::kRatio;
        });
    if (arithmetic) {
      for (std::size_t i = 0; i < chain.joiners.size(); ++i) {
        if (hyphens[i]) {
          chain.joiners[i].kind = JoinerKind::kMinus;
        }
      }
    }
    chain.end = chain.trailing ? chain.trailing->end : chain.items.back().end;
    return chain;
  }

 private:
  // What ReadJoiner found: the mark, where the next item would begin and how it was spaced.
  struct Found {
    Joiner joiner;
    std::size_t next;  // where the next item would start
    // Zero to two spaces skipped before the mark; Read keeps a dangling mark only when this is 0.
    int spaces_before;
    bool hyphen;  // an ASCII hyphen, which becomes a minus in arithmetic
  };

  // Folded character bounded by `limit_`, unlike line_.At, which only stops at the line's end.
  char32_t At(std::size_t pos) const { return pos < limit_ ? line_.folded[pos] : 0; }
  // The character before `pos`, even before the part being read: context only.
  char32_t Before(std::size_t pos) const { return pos > 0 ? line_.At(pos - 1) : 0; }
  bool DigitAt(std::size_t pos) const { return IsAsciiDigit32(At(pos)); }

  std::size_t DigitsEnd(std::size_t pos) const {
    while (DigitAt(pos)) {
      ++pos;
    }
    return pos;
  }

  // Skips at most two spaces, so a mark three or more spaces from a number is not joined to it.
  std::size_t SkipSpaces(std::size_t pos) const {
    for (int i = 0; i < 2 && IsSpace(At(pos)); ++i) {
      ++pos;
    }
    return pos;
  }

  // Narrows each folded code point to a char; every caller passes a range that holds only ASCII
  // digits.
  std::string Digits(std::size_t begin, std::size_t end) const {
    std::string out;
    for (std::size_t i = begin; i < end; ++i) {
      out.push_back(static_cast<char>(line_.folded[i]));
    }
    return out;
  }

  // The part's span [begin, end) may take in a separator or bracket while `digits` holds only the
  // digits: in "2026-12-12" the month spans "12-" and its digits are "12".
  NumberPart Part(std::size_t begin, std::size_t digits_begin, std::size_t digits_end,
                  std::size_t end) const {
    return {begin, end, Digits(digits_begin, digits_end)};
  }

  // A word that would run past the limit fails, because At returns 0 there and no word contains 0.
  bool MatchesAt(std::size_t pos, std::u32string_view word) const {
    for (std::size_t i = 0; i < word.size(); ++i) {
      if (At(pos + i) != word[i]) {
        return false;
      }
    }
    return true;
  }

  // Original (unfolded) text ending just before `pos` ends with `word`.
  bool OriginalEndsWith(std::size_t pos, std::u32string_view word) const {
    // Keeps the subtraction below from wrapping when the word is longer than the text before
    // `pos`.
    if (pos < word.size()) {
      return false;
    }
    return std::u32string_view(line_.original).substr(pos - word.size(), word.size()) == word;
  }

  bool OriginalStartsWith(std::size_t pos, std::u32string_view word) const {
    // `pos` is clamped to the line length, so a position past the end compares an empty view and
    // matches no non-empty word.
    return std::u32string_view(line_.original)
        .substr(std::min(pos, line_.size()))
        .starts_with(word);
  }

  // Every hyphen-like character listed here gives kRange; Read later turns only the ASCII hyphen
  // into a minus. ':' and 'x' are not listed, and ReadJoiner handles them itself.
  std::optional<JoinerKind> OperatorAt(std::size_t pos) const {
    switch (At(pos)) {
      case '-':
      case 0x2010:
      case 0x2011:
      case 0x2012:
      case 0x2013:
      case 0x2014:
      case 0x2015:
      case '~':
      case 0x301C:
        return JoinerKind::kRange;
      case 0x2212:
        return JoinerKind::kMinus;
      case '+':
        return JoinerKind::kPlus;
      case 0xD7:
      case '*':
        return JoinerKind::kTimes;
      case 0xF7:
        return JoinerKind::kDivide;
      case '=':
        return JoinerKind::kEquals;
      case 0x2248:
        return JoinerKind::kApprox;
      case 0x2260:
        return JoinerKind::kNotEqual;
      case '<':
        return JoinerKind::kLess;
      case '>':
        return JoinerKind::kGreater;
      case 0x2264:
      case 0x2266:
        return JoinerKind::kLessEqual;
      case 0x2265:
      case 0x2267:
        return JoinerKind::kGreaterEqual;
      case '^':
        return JoinerKind::kPower;
      default:
        return std::nullopt;
    }
  }

  // The mark between the number that ends at `pos` and the next one. Spaces may stand around a
  // mark, on both sides or on neither ("1 + 1", "3-5"), so that "3 -5" stays two numbers.
  std::optional<Found> ReadJoiner(std::size_t pos) const {
    const std::size_t mark = SkipSpaces(pos);
    const int before = static_cast<int>(mark - pos);
    const char32_t c = At(mark);
    // ':' and 'x' join only when they touch both numbers, so "3:21" is a ratio and "1920x1080" a
    // product, while "3 x 4" gives no joiner.
    if (before == 0 && c == ':' && DigitAt(mark + 1)) {
      return Found{{JoinerKind::kRatio, mark, mark + 1}, mark + 1, 0, false};
    }
    if (before == 0 && (c == 'x' || c == 'X') && DigitAt(mark + 1)) {
      return Found{{JoinerKind::kTimes, mark, mark + 1}, mark + 1, 0, false};
    }
    const std::optional<JoinerKind> kind = OperatorAt(mark);
    if (!kind) {
      return std::nullopt;
    }
    const std::size_t next = SkipSpaces(mark + 1);
    const int after = static_cast<int>(next - mark - 1);
    // Only whether each side has spaces must agree, not how many: "1 +  2" joins with one space
    // before and two after.
    if ((before == 0) != (after == 0)) {
      return std::nullopt;
    }
    // `hyphen` is set for the ASCII '-' only, so the other dashes stay ranges even in arithmetic.
    return Found{{*kind, mark, mark + 1}, next, before, c == '-'};
  }

  // Order: an international phone at '+'; then a sign and a prefix currency; a bracketed phone in
  // English text; date, time, phone and dotted forms when neither sign nor currency was read; and
  // last a plain number with fraction, suffixes, hour with meridiem or glued letters. `start`
  // stays at the sign or currency, so the item covers them.
  std::optional<NumberItem> ReadItem(std::size_t pos) {
    const std::size_t start = pos;
    if (At(pos) == '+') {
      if (std::optional<NumberItem> phone = ReadInternationalPhone(pos)) {
        return phone;
      }
    }
    char32_t sign = 0;
    // A mark right after a letter, digit, ')' or '%' is not taken as this number's sign, because
    // it more likely joins the two numbers.
    if (IsSignCharacter(At(pos)) && !IsLetterOrDigit(Before(pos)) && Before(pos) != ')' &&
        Before(pos) != '%') {
      const char32_t c = At(pos);
      sign = c == 0x2212 ? '-' : c;
      ++pos;
    }
    const Currency* currency = nullptr;
    // Sets `currency` only when a prefix symbol followed by a digit is found.
    if (const std::size_t length = PrefixCurrencyAt(pos, &currency); length > 0) {
      pos += length;
    }
    if (sign == 0 && currency == nullptr && !options_.chinese && At(pos) == '(') {
      if (std::optional<NumberItem> phone = ReadBracketedPhone(pos)) {
        return phone;
      }
    }
    if (!DigitAt(pos)) {
      return std::nullopt;
    }
    // Dates, times, phones and dotted groups never carry a sign or currency; with either, the text
    // is read as a plain number.
    if (sign == 0 && currency == nullptr) {
      if (std::optional<NumberItem> item = ReadDate(pos)) {
        return item;
      }
      if (std::optional<NumberItem> item = ReadTime(pos)) {
        return item;
      }
      if (std::optional<NumberItem> item = ReadPhone(pos)) {
        return item;
      }
      if (std::optional<NumberItem> item = ReadDotted(pos)) {
        return item;
      }
    }
    NumberItem item;
    item.start = start;
    item.quantity.sign = sign;
    item.quantity.currency = currency;
    item.quantity.number = ReadNumber(line_, pos, limit_);
    const NumberText& number = item.quantity.number;
    std::size_t end = number.end;

    // A fraction needs plain integers on both sides and no currency: "3/4" is a fraction, while
    // "1.5/2", "1,000/3" and "$3/4" are not.
    if (currency == nullptr && !number.has_point && !number.grouped && At(end) == '/' &&
        DigitAt(end + 1)) {
      NumberText denominator = ReadNumber(line_, end + 1, limit_);
      if (!denominator.has_point && !denominator.grouped) {
        // The Chinese month/day date has an empty year part, and the month part's span takes in
        // the slash.
        if (sign == 0 && options_.chinese && IsChineseMonthDay(number, denominator)) {
          item.kind = ItemKind::kDate;
          item.parts = {NumberPart{}, NumberPart{pos, end + 1, number.integer},
                        NumberPart{end + 1, denominator.end, denominator.integer}};
          item.end = denominator.end;
          return item;
        }
        item.kind = ItemKind::kFraction;
        item.denominator = std::move(denominator);
        item.end = item.denominator.end;
        return item;
      }
    }
    end = ReadSuffixes(item, end);
    // English only, and never after a decimal point: "5pm" or "11 a.m." become times.
    if (!options_.chinese && !number.has_point) {
      if (std::optional<NumberItem> time = ReadHourWithMeridiem(item, end)) {
        return time;
      }
    }
    // "3x4" leaves the x to ReadJoiner as a times mark instead of gluing it to the number.
    const bool times_sign = (At(end) == 'x' || At(end) == 'X') && DigitAt(end + 1);
    // Glued only when no suffix was read, so "5th" or "5kg" keep their own reading; the item then
    // runs over every letter and digit that follows, so "1080p60" is one word.
    if (!options_.chinese && IsAsciiLetter32(At(end)) && !times_sign &&
        item.quantity.unit == nullptr && item.quantity.percent == 0 && !item.quantity.ordinal &&
        !item.quantity.decade) {
      // "5G", "3D", "1080p": digits and letters said as one word.
      item.kind = ItemKind::kGlued;
      while (IsLetterOrDigit(At(end))) {
        ++end;
      }
    }
    item.end = end;
    return item;
  }

  // Percent signs, units, currency codes and English ordinal and decade endings.
  std::size_t ReadSuffixes(NumberItem& item, std::size_t end) {
    // Returns the new end. At most one suffix is taken, tried in this order: a percent-like sign,
    // the decade 's', an ordinal ending, a unit, then a currency code written after the number.
    Quantity& q = item.quantity;
    const char32_t c = At(end);
    if (c == '%' || c == 0x2030 || c == 0x2031) {
      q.percent = c;
      return end + 1;
    }
    const bool plain_integer = !q.number.has_point && !q.number.grouped;
    // A decade is a two- or four-digit plain integer ending in 0, followed by 's' and then no
    // letter or digit: "1990s" and "80s" qualify, "1995s" and "100s" do not.
    if (!options_.chinese && plain_integer && q.currency == nullptr && c == 's' &&
        q.number.integer.back() == '0' &&
        (q.number.integer.size() == 2 || q.number.integer.size() == 4) &&
        !IsLetterOrDigit(At(end + 1))) {
      q.decade = true;
      return end + 1;
    }
    // Ordinals need a plain integer without currency; the ending is not compared with the last
    // digit.
    if (!options_.chinese && plain_integer && q.currency == nullptr && IsOrdinalEnding(end)) {
      q.ordinal = true;
      return end + 2;
    }
    if (const std::size_t unit_end = ReadUnit(item.start, end, &q.unit); unit_end > end) {
      return unit_end;
    }
    if (q.currency == nullptr) {
      // A code may follow after one space, as in "100 USD", but must end the word, so "5 USDT"
      // takes no currency.
      const std::size_t from = IsSpace(c) ? end + 1 : end;
      for (const Currency& currency : kCurrencies) {
        if (!currency.prefix && MatchesAt(from, currency.symbol) &&
            !IsLetterOrDigit(At(from + currency.symbol.size()))) {
          q.currency = &currency;
          return from + currency.symbol.size();
        }
      }
    }
    return end;
  }

  // Case-insensitive, so "1ST" and "2nd" both match; the two letters must not be followed by a
  // letter or digit, so "4than" is no ordinal.
  bool IsOrdinalEnding(std::size_t pos) const {
    const auto lower = [&](std::size_t i) {
      const char32_t c = At(i);
      return c >= 'A' && c <= 'Z' ? c + 32 : c;
    };
    const char32_t a = lower(pos);
    const char32_t b = lower(pos + 1);
    const bool ending = (a == 's' && b == 't') || (a == 'n' && b == 'd') ||
                        (a == 'r' && b == 'd') || (a == 't' && b == 'h');
    return ending && !IsLetterOrDigit(At(pos + 2));
  }

  // The unit after the digits that end at `end`: the longest one written there, right after the
  // digits or after one space. A single-letter unit must touch the digits, and is not taken after
  // a Latin word ("iPhone 5s" is no five seconds).
  std::size_t ReadUnit(std::size_t start, std::size_t end, const Unit** unit) const {
    // True when the number touches a word, or follows a space after a word with an inner capital;
    // attached_only units are then refused, so "iPhone 5s" takes no seconds.
    const bool after_word = IsLetterOrDigit(Before(start)) ||
                            (IsSpace(Before(start)) && start >= 2 && IsModelName(start - 1));
    // Units that touch the digits are tried first; the spaced pass runs only when exactly one
    // ASCII space follows the digits.
    for (const bool spaced : {false, true}) {
      if (spaced && At(end) != ' ') {
        break;
      }
      const std::size_t from = spaced ? end + 1 : end;
      const Unit* best = nullptr;
      for (const Unit& candidate : kUnits) {
        // Keeps the longest match: in "60km/h" both "km" and "km/h" match and "km/h" wins.
        if ((best != nullptr && candidate.symbol.size() <= best->symbol.size()) ||
            !MatchesAt(from, candidate.symbol)) {
          continue;
        }
        if (candidate.attached_only && (spaced || after_word)) {
          continue;
        }
        // Data-size rows have empty Chinese readings and are never taken in Chinese text.
        if (options_.chinese && candidate.kind == UnitKind::kDataSize) {
          continue;
        }
        const char32_t last = candidate.symbol.back();
        // A unit ending in a letter must not run into another letter or digit, so "5 mins" takes
        // neither "min" nor "m".
        if (IsAsciiLetter32(last) && IsLetterOrDigit(At(from + candidate.symbol.size()))) {
          continue;
        }
        best = &candidate;
      }
      if (best != nullptr) {
        *unit = best;
        return from + best->symbol.size();
      }
    }
    return end;
  }

  // The word that ends at `end` has a capital inside it, as product names do ("iPhone",
  // "PlayStation").
  bool IsModelName(std::size_t end) const {
    // Looks back over at most 32 ASCII letters and finds a capital after the word's first letter,
    // so "iPhone" counts and "Phone" does not.
    std::size_t begin = end;
    while (begin > 0 && end - begin < 32 && IsAsciiLetter32(line_.At(begin - 1))) {
      --begin;
    }
    for (std::size_t i = begin + 1; i < end; ++i) {
      if (line_.At(i) >= 'A' && line_.At(i) <= 'Z') {
        return true;
      }
    }
    return false;
  }

  std::size_t PrefixCurrencyAt(std::size_t pos, const Currency** currency) const {
    // Keeps the longest symbol that starts at `pos` and has a digit right after it; returns its
    // length, or 0 with `currency` untouched when none matches.
    std::size_t best = 0;
    for (const Currency& candidate : kCurrencies) {
      if (candidate.prefix && candidate.symbol.size() > best && MatchesAt(pos, candidate.symbol) &&
          DigitAt(pos + candidate.symbol.size())) {
        *currency = &candidate;
        best = candidate.symbol.size();
      }
    }
    // "US$5" is a currency only when the letters start a word.
    if (best > 1 && IsLetterOrDigit(Before(pos))) {
      *currency = nullptr;
      return 0;
    }
    return best;
  }

  // 2026-12-12, 2026/12/12, 2026.12.12, 2026-12 (the month in two digits), and 12/12/2026 with
  // its day and month in either order.
  std::optional<NumberItem> ReadDate(std::size_t pos) const {
    // Accepts two shapes: a four-digit year first, then a month and an optional day; or two runs
    // of one or two digits before a four-digit year. The third part must use the same separator as
    // the second.
    const std::size_t first_end = DigitsEnd(pos);
    const std::size_t first_length = first_end - pos;
    const char32_t sep = At(first_end);
    if ((sep != '-' && sep != '/' && sep != '.') || !DigitAt(first_end + 1)) {
      return std::nullopt;
    }
    const std::size_t second_start = first_end + 1;
    const std::size_t second_end = DigitsEnd(second_start);
    const std::size_t second_length = second_end - second_start;
    // The second run must have one or two digits, so "2026-123" is no date.
    if (second_length < 1 || second_length > 2) {
      return std::nullopt;
    }
    const bool third = At(second_end) == sep && DigitAt(second_end + 1);
    const std::size_t third_start = second_end + 1;
    const std::size_t third_end = third ? DigitsEnd(third_start) : second_end;
    // Nothing date-like may follow: "2026-12-12-1" or "1.2.2026.5" are something else.
    const std::size_t last_end = third ? third_end : second_end;
    if ((At(last_end) == sep || At(last_end) == '.' || At(last_end) == ':') &&
        DigitAt(last_end + 1)) {
      return std::nullopt;
    }
    NumberItem item;
    item.kind = ItemKind::kDate;
    item.start = pos;
    if (first_length == 4) {
      const int month = SmallValue(Digits(second_start, second_end));
      if (third) {
        const std::size_t third_length = third_end - third_start;
        const int day = SmallValue(Digits(third_start, third_end));
        // A day of more than two digits or an impossible month/day pair rejects the whole date.
        if (third_length > 2 || !IsMonthDay(month, day)) {
          return std::nullopt;
        }
        item.parts = {Part(pos, pos, first_end, second_start),
                      Part(second_start, second_start, second_end, third_start),
                      Part(third_start, third_start, third_end, third_end)};
        item.end = third_end;
        return item;
      }
      // A year and a month: only with "-" or "/" and a month of two digits, so that "2026.5" stays
      // a decimal and "2000-10" a range.
      if (sep == '.' || second_length != 2 || month < 1 || month > 12) {
        return std::nullopt;
      }
      item.parts = {Part(pos, pos, first_end, second_start),
                    Part(second_start, second_start, second_end, second_end), NumberPart{}};
      item.end = second_end;
      return item;
    }
    // Without a leading year, only n/n/yyyy with a four-digit year is a date; "12/12" and "1-2-3"
    // return nothing here.
    if (first_length > 2 || !third || third_end - third_start != 4) {
      return std::nullopt;
    }
    const int a = SmallValue(Digits(pos, first_end));
    const int b = SmallValue(Digits(second_start, second_end));
    NumberPart first = Part(pos, pos, first_end, second_start);
    NumberPart second = Part(second_start, second_start, second_end, third_start);
    NumberPart year = Part(third_start, third_start, third_end, third_end);
    item.end = third_end;
    // "25/12/2026": only day first works, since a > 12. "12/25/2026": only month first works,
    // since b > 12. "12/11/2026": both work, so the day-first reading is taken and marked unclear.
    // Parts are always year, month, day.
    if (IsMonthDay(b, a) && (a > 12 || !IsMonthDay(a, b))) {
      item.parts = {year, second, first};  // day first
    } else if (IsMonthDay(a, b) && (b > 12 || !IsMonthDay(b, a))) {
      item.parts = {year, first, second};  // month first
    } else if (IsMonthDay(b, a)) {
      item.parts = {year, second, first};
      item.day_month_unclear = true;
    } else {
      return std::nullopt;
    }
    return item;
  }

  // "12/12" in Chinese text is a date, not twelve twelfths, when it can only sensibly be one: a
  // part written with a leading zero, the same number twice, a day past 12 (16 stays a
  // fraction), or a weekday or time of day after it.
  bool IsChineseMonthDay(const NumberText& month, const NumberText& day) const {
    // Both parts need at most two digits and must form a possible month and day.
    if (month.integer.size() > 2 || day.integer.size() > 2 ||
        !IsMonthDay(SmallValue(month.integer), SmallValue(day.integer))) {
      return false;
    }
    // A further slash and digit means a longer form, so no month and day are read here.
    if (At(day.end) == '/' && DigitAt(day.end + 1)) {
      return false;
    }
    const int m = SmallValue(month.integer);
    const int d = SmallValue(day.integer);
    // A day past 12 makes "3/25" a date, while "3/16" is left a fraction; a leading zero or equal
    // parts also decide it.
    if (month.integer.starts_with('0') || day.integer.starts_with('0') || m == d ||
        (d > 12 && d != 16)) {
      return true;
    }
    std::size_t after = day.end;
    // One space and then one '(' may be skipped; a digit after them counts only when something was
    // skipped.
    if (IsSpace(line_.At(after))) {
      ++after;
    }
    if (line_.At(after) == '(') {
      ++after;
    }
    if (DigitAt(after) && after > day.end) {
      return true;  // a time after a space: "12/12 14:30"
    }
    return std::ranges::any_of(
        kDateWordsAfter, [&](std::u32string_view word) { return OriginalStartsWith(after, word); });
  }

  // Looks back over spaces and colons before the time and ahead past one space for a score word in
  // the original text, so both "比分 3:21" and "3:21获胜" match.
  bool IsScoreContext(std::size_t start, std::size_t end) const {
    std::size_t before = start;
    while (before > 0 && (IsSpace(line_.At(before - 1)) || line_.At(before - 1) == ':')) {
      --before;
    }
    std::size_t after = end;
    if (IsSpace(line_.At(after))) {
      ++after;
    }
    return std::ranges::any_of(
               kScoreWordsBefore,
               [&](std::u32string_view w) { return OriginalEndsWith(before, w); }) ||
           std::ranges::any_of(kScoreWordsAfter,
                               [&](std::u32string_view w) { return OriginalStartsWith(after, w); });
  }

  // 14:30, 8:05, 14:30:05: an hour up to 24, minutes and seconds in two digits.
  std::optional<NumberItem> ReadTime(std::size_t pos) const {
    // A time may not start right after a colon, so starting inside "12:30:45" finds no new time.
    if (Before(pos) == ':') {
      return std::nullopt;
    }
    const std::size_t hour_end = DigitsEnd(pos);
    if (hour_end - pos > 2 || At(hour_end) != ':') {
      return std::nullopt;
    }
    const std::size_t minute_end = DigitsEnd(hour_end + 1);
    // The hour has one or two digits and is at most 24; the minutes need exactly two digits and
    // are at most 59.
    if (minute_end - hour_end - 1 != 2 || SmallValue(Digits(pos, hour_end)) > 24 ||
        SmallValue(Digits(hour_end + 1, minute_end)) > 59) {
      return std::nullopt;
    }
    NumberItem item;
    item.kind = ItemKind::kTime;
    item.start = pos;
    item.parts = {Part(pos, pos, hour_end, hour_end + 1),
                  Part(hour_end + 1, hour_end + 1, minute_end, minute_end)};
    item.end = minute_end;
    if (At(minute_end) == ':' && DigitAt(minute_end + 1)) {
      const std::size_t second_end = DigitsEnd(minute_end + 1);
      // Seconds allow up to 60; a fourth colon group rejects the whole item rather than shortening
      // it.
      if (second_end - minute_end - 1 != 2 || SmallValue(Digits(minute_end + 1, second_end)) > 60 ||
          (At(second_end) == ':' && DigitAt(second_end + 1))) {
        return std::nullopt;
      }
      // The minute part's span is widened over the second colon, as each part's span runs up to
      // the next part.
      item.parts[1].end = minute_end + 1;
      item.parts.push_back(Part(minute_end + 1, minute_end + 1, second_end, second_end));
      item.end = second_end;
    }
    // In Chinese text a score word vetoes the time, and ReadJoiner later reads "3:21" as a ratio.
    if (options_.chinese && IsScoreContext(pos, item.end)) {
      return std::nullopt;
    }
    // Only hours up to 12 take am or pm, so in "14:30 pm" the "pm" is left unread.
    if (!options_.chinese && SmallValue(item.parts[0].digits) <= 12) {
      item.end = ReadMeridiem(item.end, &item.meridiem);
    }
    return item;
  }

  // "am", "pm", "a.m.", "p.m." (any case) after a time, right after it or after one space.
  std::size_t ReadMeridiem(std::size_t end, char* meridiem) const {
    // Accepts "am", "a.m" and "a.m." in any case, right after the time or after one space, and
    // stores the lowercase 'a' or 'p'. When nothing matches, it returns `end` and leaves
    // `meridiem` unchanged.
    const std::size_t from = IsSpace(At(end)) ? end + 1 : end;
    const auto lower = [&](std::size_t i) {
      const char32_t c = At(i);
      return c >= 'A' && c <= 'Z' ? c + 32 : c;
    };
    const char32_t first = lower(from);
    if (first != 'a' && first != 'p') {
      return end;
    }
    std::size_t pos = from + 1;
    const bool dotted = At(pos) == '.';
    if (dotted) {
      ++pos;
    }
    if (lower(pos) != 'm') {
      return end;
    }
    ++pos;
    if (dotted && At(pos) == '.') {
      ++pos;
    }
    // Must end the word, so "8 amps" is no time.
    if (IsLetterOrDigit(At(pos))) {
      return end;
    }
    *meridiem = static_cast<char>(first);
    return pos;
  }

  // "5pm", "11 a.m.": an hour on its own before am or pm.
  std::optional<NumberItem> ReadHourWithMeridiem(const NumberItem& quantity,
                                                 std::size_t end) const {
    // Only a bare integer of one or two digits with no suffix qualifies, and the hour must be 1 to
    // 12.
    const Quantity& q = quantity.quantity;
    if (q.sign != 0 || q.currency != nullptr || q.percent != 0 || q.unit != nullptr || q.ordinal ||
        q.decade || q.number.grouped || q.number.integer.size() > 2) {
      return std::nullopt;
    }
    const int hour = SmallValue(q.number.integer);
    char meridiem = 0;
    const std::size_t meridiem_end = ReadMeridiem(end, &meridiem);
    if (meridiem == 0 || hour < 1 || hour > 12) {
      return std::nullopt;
    }
    NumberItem item;
    item.kind = ItemKind::kTime;
    item.start = quantity.start;
    // The minute part is empty: "5pm" has an hour and no minutes.
    item.parts = {Part(q.number.start, q.number.start, q.number.end, q.number.end), NumberPart{}};
    item.meridiem = meridiem;
    item.end = meridiem_end;
    return item;
  }

  struct Group {
    std::size_t start, end;
  };

  // Up to six digit groups from `pos`, separated by one separator each of `separators`; stops at
  // a group longer than 12 digits (no phone number has one). `*more` tells whether the groups
  // went on beyond what was read.
  std::vector<Group> ReadGroups(std::size_t pos, std::u32string_view separators, bool* more,
                                char32_t* used) const {
    std::vector<Group> groups;
    *more = false;
    *used = 0;
    while (true) {
      const std::size_t end = DigitsEnd(pos);
      // A run of more than 12 digits stops the reading with `more` set, and ReadPhone then gives
      // up.
      if (end - pos > 12) {
        *more = true;
        return groups;
      }
      groups.push_back({pos, end});
      const char32_t sep = At(end);
      // Reading stops at a separator that differs from the first one used: "555-123 4567" yields
      // the two groups 555 and 123.
      if (separators.find(sep) == std::u32string_view::npos || !DigitAt(end + 1) ||
          (*used != 0 && sep != *used)) {
        return groups;
      }
      // A seventh group sets `more`, so at most six groups are returned.
      if (groups.size() == 6) {
        *more = true;
        return groups;
      }
      *used = sep;
      pos = end + 1;
    }
  }

  NumberItem PhoneItem(std::size_t start, const std::vector<Group>& groups) const {
    NumberItem item;
    item.kind = ItemKind::kPhone;
    item.start = start;
    for (const Group& group : groups) {
      item.parts.push_back(Part(group.start, group.start, group.end, group.end));
    }
    item.parts.front().start = start;
    item.end = groups.back().end;
    return item;
  }

  // Phone numbers written without a country code: a mobile number of 11 digits (Chinese text),
  // an area code and a number (010-12345678), and groups such as 400-800-8888, 138 0013 8000 or
  // 555-123-4567.
  std::optional<NumberItem> ReadPhone(std::size_t pos) const {
    // A number right after '-' or '.' continues something else, so no phone starts there.
    if (Before(pos) == '-' || Before(pos) == '.') {
      return std::nullopt;
    }
    bool more = false;
    char32_t sep = 0;
    const std::vector<Group> groups = ReadGroups(pos, U"- .", &more, &sep);
    if (more || groups.empty()) {
      return std::nullopt;
    }
    std::vector<std::size_t> lengths;
    for (const Group& g : groups) {
      lengths.push_back(g.end - g.start);
    }
    const auto digit = [&](std::size_t i) { return At(groups[0].start + i); };
    bool phone = false;
    if (options_.chinese) {
      if (groups.size() == 1) {
        // Eleven digits starting with 1 and then 3 or higher: "13800138000".
        phone = lengths[0] == 11 && digit(0) == '1' && digit(1) >= '3';
      } else if (sep == '-' || sep == ' ') {
        const bool area_code = digit(0) == '0' && lengths[0] >= 3 && lengths[0] <= 4;
        if (groups.size() == 2) {
          phone = area_code && lengths[1] >= 7 && lengths[1] <= 8;
        } else if (groups.size() == 3) {
          // A mobile number in 3-4-4 groups ("138 0013 8000"), a service number such as
          // "400-800-8888", or an area code and two hyphenated groups.
          const bool mobile =
              lengths[0] == 3 && lengths[1] == 4 && lengths[2] == 4 && digit(0) == '1';
          const bool service = sep == '-' && lengths[0] == 3 && lengths[1] >= 3 &&
                               lengths[1] <= 4 && lengths[2] == 4;
          phone = mobile || service || (area_code && sep == '-');
        }
      }
    } else if (sep == '-' || sep == '.') {
      // English: "555-123-4567", "1-800-555-1234", or an area code starting with 0 before seven or
      // eight digits; space-separated groups are never phones here.
      phone = (groups.size() == 3 && lengths[0] == 3 && lengths[1] == 3 && lengths[2] == 4) ||
              (groups.size() == 4 && lengths[0] == 1 && lengths[1] == 3 && lengths[2] == 3 &&
               lengths[3] == 4) ||
              (groups.size() == 2 && digit(0) == '0' && lengths[0] >= 3 && lengths[0] <= 4 &&
               lengths[1] >= 7 && lengths[1] <= 8);
    }
    if (!phone) {
      return std::nullopt;
    }
    return PhoneItem(pos, groups);
  }

  // "+86 138 0013 8000", "+1 555-123-4567", "+44 (20) 7946 0958": a country code and groups.
  std::optional<NumberItem> ReadInternationalPhone(std::size_t pos) const {
    // The '+' must not follow a letter or digit, and a digit must come right after it.
    if (IsLetterOrDigit(Before(pos)) || !DigitAt(pos + 1)) {
      return std::nullopt;
    }
    std::vector<Group> groups;
    std::size_t at = pos + 1;
    std::size_t digits = 0;
    // Up to eight groups, each a digit run or a bracketed digit run, joined by one space or
    // hyphen.
    while (groups.size() < 8) {
      const bool bracketed = At(at) == '(';
      const std::size_t digits_start = bracketed ? at + 1 : at;
      const std::size_t end = DigitsEnd(digits_start);
      if (end == digits_start || end - digits_start > 12 || (bracketed && At(end) != ')')) {
        break;
      }
      groups.push_back({at, bracketed ? end + 1 : end});
      digits += end - digits_start;
      const std::size_t next = groups.back().end;
      const char32_t sep = At(next);
      if ((sep == ' ' || sep == '-') && (DigitAt(next + 1) || At(next + 1) == '(')) {
        at = next + 1;
      } else {
        break;
      }
    }
    // Seven or more digits in all, the country code included: "+44 20 7946 0958" has 12, while "+1
    // 555" has only 4.
    if (groups.empty() || digits < 7) {
      return std::nullopt;
    }
    NumberItem item;
    item.kind = ItemKind::kPhone;
    item.international = true;
    item.start = pos;
    for (const Group& group : groups) {
      std::string group_digits;
      // Brackets stay inside the part's span but are left out of its digits.
      for (std::size_t i = group.start; i < group.end; ++i) {
        if (DigitAt(i)) {
          group_digits.push_back(static_cast<char>(At(i)));
        }
      }
      item.parts.push_back({group.start, group.end, std::move(group_digits)});
    }
    item.parts.front().start = pos;
    item.end = groups.back().end;
    return item;
  }

  // "(555) 123-4567".
  std::optional<NumberItem> ReadBracketedPhone(std::size_t pos) const {
    // Three digits in brackets, an optional space, three digits, '-' or '.', then exactly four
    // digits with no further digit; the first part spans the brackets.
    const std::size_t area_end = DigitsEnd(pos + 1);
    if (area_end - pos - 1 != 3 || At(area_end) != ')') {
      return std::nullopt;
    }
    std::size_t at = area_end + 1;
    if (IsSpace(At(at))) {
      ++at;
    }
    const std::size_t exchange_end = DigitsEnd(at);
    if (exchange_end - at != 3 || (At(exchange_end) != '-' && At(exchange_end) != '.')) {
      return std::nullopt;
    }
    const std::size_t line_end = DigitsEnd(exchange_end + 1);
    if (line_end - exchange_end - 1 != 4 || DigitAt(line_end)) {
      return std::nullopt;
    }
    NumberItem item;
    item.kind = ItemKind::kPhone;
    item.start = pos;
    item.parts = {Part(pos, pos + 1, area_end, area_end + 1),
                  Part(at, at, exchange_end, exchange_end),
                  Part(exchange_end + 1, exchange_end + 1, line_end, line_end)};
    item.end = line_end;
    return item;
  }

  // "1.2.3", "192.168.1.1": three or more numbers joined by dots.
  std::optional<NumberItem> ReadDotted(std::size_t pos) const {
    // Runs after ReadDate, so "1.2.2026" is already a date; with two groups "1.5" is left to
    // ReadNumber as a decimal.
    std::vector<Group> groups;
    std::size_t at = pos;
    while (true) {
      const std::size_t end = DigitsEnd(at);
      groups.push_back({at, end});
      if (At(end) != '.' || !DigitAt(end + 1)) {
        break;
      }
      at = end + 1;
    }
    if (groups.size() < 3) {
      return std::nullopt;
    }
    NumberItem item;
    item.kind = ItemKind::kDotted;
    item.start = pos;
    for (const Group& group : groups) {
      item.parts.push_back(Part(group.start, group.start, group.end, group.end));
    }
    item.end = groups.back().end;
    return item;
  }

  const LineText& line_;
  const ParseOptions& options_;
  std::size_t limit_;
};

}  // namespace

bool IsAsciiDigit32(char32_t c) {
  return c >= '0' && c <= '9';
}

bool IsAsciiLetter32(char32_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// February allows 29 in any year, as no year is passed in.
bool IsMonthDay(int month, int day) {
  constexpr std::array<int, 12> kDays = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month >= 1 && month <= 12 && day >= 1 && day <= kDays[month - 1];
}

// Stops growing once the value reaches 100,000,000, which keeps int from overflowing: "1234567890"
// returns 123456789, as the check before the tenth digit fires. Expects ASCII digits only.
int SmallValue(std::string_view digits) {
  int value = 0;
  for (const char c : digits) {
    if (value >= 100'000'000) {
      return value;
    }
    value = value * 10 + (c - '0');
  }
  return value;
}

// `integer` gets the digits without commas and `fraction` the digits after the point; `grouped`
// and `has_point` tell which of these were read.
NumberText ReadNumber(const LineText& line, std::size_t pos, std::size_t limit) {
  limit = std::min(limit, line.size());
  const auto at = [&](std::size_t i) { return i < limit ? line.folded[i] : char32_t{0}; };
  const auto digits_end = [&](std::size_t i) {
    while (IsAsciiDigit32(at(i))) {
      ++i;
    }
    return i;
  };
  NumberText number;
  number.start = pos;
  std::size_t end = digits_end(pos);
  for (std::size_t i = pos; i < end; ++i) {
    number.integer.push_back(static_cast<char>(line.folded[i]));
  }
  // Grouping is tried only when the first run has at most three digits, so "1234,567" is not
  // grouped and "1,234,567" gives "1234567".
  if (end - pos <= 3) {
    // Thousands separators: an ASCII comma before exactly three digits, group after group.
    while (at(end) == ',' && line.original[end] == ',' && digits_end(end + 1) == end + 4) {
      for (std::size_t i = end + 1; i < end + 4; ++i) {
        number.integer.push_back(static_cast<char>(line.folded[i]));
      }
      number.grouped = true;
      end += 4;
    }
  }
  // A point needs a digit after it, so "5." ends at the 5.
  if (at(end) == '.' && IsAsciiDigit32(at(end + 1))) {
    const std::size_t fraction_end = digits_end(end + 1);
    for (std::size_t i = end + 1; i < fraction_end; ++i) {
      number.fraction.push_back(static_cast<char>(line.folded[i]));
    }
    number.has_point = true;
    end = fraction_end;
  }
  number.end = end;
  return number;
}

// Exact symbol match, case included, returning the first row with that symbol.
const Unit* FindUnit(std::u32string_view symbol) {
  for (const Unit& unit : kUnits) {
    if (unit.symbol == symbol) {
      return &unit;
    }
  }
  return nullptr;
}

const Currency* FindCurrency(std::u32string_view symbol) {
  for (const Currency& currency : kCurrencies) {
    if (currency.symbol == symbol) {
      return &currency;
    }
  }
  return nullptr;
}

// A fresh parser for each call, so no state carries over between calls.
std::optional<NumberChain> ReadNumberChain(const LineText& line, std::size_t pos,
                                           const ParseOptions& options) {
  ChainParser parser(line, options);
  return parser.Read(pos);
}

}  // namespace msc::english
