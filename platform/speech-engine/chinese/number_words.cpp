/*
 * Turns strings of ASCII digits into Chinese numerals as they are spoken. ChineseCardinal strips
 * leading zeros and hands the rest to Cardinal. Cardinal splits off the lowest 4, 8 or 16 digits
 * under 万, 亿 or 亿亿 and recurses on both halves, so each piece of at most four digits is read by
 * Group with 十, 百 and 千. ChineseDigits reads one digit at a time, ChineseDecimal joins the two
 * readings around 点, and WordsFor picks a variety's table of surrounding words.
 */
#include "chinese/number_words.h"

#include <array>

namespace msc::chinese {
namespace {

// Indexed by digit value. 零 at index 0 is also the word inserted for skipped zeros.
constexpr std::array<std::string_view, 10> kDigits = {"零", "一", "二", "三", "四",
                                                      "五", "六", "七", "八", "九"};
// The place names inside a group of four digits, from the units up.
constexpr std::array<std::string_view, 4> kPlaces = {"", "十", "百", "千"};

// Simplified characters. 点 fills both point and hour, and 分 fills both minute and fen, so callers
// choose by field, not by character.
constexpr ChineseWords kMandarin = {
    .point = "点",
    .negative = "负",
    .positive = "正",
    .plus_minus = "正负",
    .below_zero = "零下",
    .above_zero = "零上",
    .percent = "百分之",
    .per_mille = "千分之",
    .per_myriad = "万分之",
    .fraction = "分之",
    .range = "到",
    .plus = "加",
    .minus = "减",
    .times = "乘",
    .divided_by = "除以",
    .equals = "等于",
    .approx_equals = "约等于",
    .about = "约",
    .not_equal = "不等于",
    .less = "小于",
    .greater = "大于",
    .less_equal = "小于等于",
    .greater_equal = "大于等于",
    .power_of = "的",
    .power = "次方",
    .ratio = "比",
    .year = "年",
    .month = "月",
    .day = "日",
    .hour = "点",
    .minute = "分",
    .second = "秒",
    .yuan = "元",
    .jiao = "角",
    .fen = "分",
    .ordinal = "第",
};

// Matches kMandarin field by field except for traditional forms and range (至).
constexpr ChineseWords kCantonese = {
    .point = "點",
    .negative = "負",
    .positive = "正",
    .plus_minus = "正負",
    .below_zero = "零下",
    .above_zero = "零上",
    .percent = "百分之",
    .per_mille = "千分之",
    .per_myriad = "萬分之",
    .fraction = "分之",
    .range = "至",
    .plus = "加",
    .minus = "減",
    .times = "乘",
    .divided_by = "除以",
    .equals = "等於",
    .approx_equals = "約等於",
    .about = "約",
    .not_equal = "不等於",
    .less = "小於",
    .greater = "大於",
    .less_equal = "小於等於",
    .greater_equal = "大於等於",
    .power_of = "的",
    .power = "次方",
    .ratio = "比",
    .year = "年",
    .month = "月",
    .day = "日",
    .hour = "點",
    .minute = "分",
    .second = "秒",
    .yuan = "元",
    .jiao = "角",
    .fen = "分",
    .ordinal = "第",
};

std::string_view Wan(Language language) {
  return language == Language::kCantonese ? "萬" : "万";
}

std::string_view Yi(Language language) {
  return language == Language::kCantonese ? "億" : "亿";
}

std::string_view Liang(Language language) {
  return language == Language::kCantonese ? "兩" : "两";
}

// Drops leading '0' characters only. An empty or all-zero input gives an empty view, which
// ChineseCardinal reads as 零.
std::string_view StripZeros(std::string_view digits) {
  while (!digits.empty() && digits.front() == '0') {
    digits.remove_prefix(1);
  }
  return digits;
}

// One to four digits, the first not zero. A zero between two other digits is said once (1001 一千
// 零一); zeros at the end are not said. `at_start`: the first group of the whole number, where 1
// before 十 is not said (十二, but 一百一十).
std::string Group(std::string_view digits, bool at_start, Language language,
                  const CardinalOptions& options) {
  std::string out;
  // Set by a zero only after something has been said, and spent by the next nonzero digit. So
  // leading zeros say nothing, and trailing ones are never flushed (1200 一千二百). For 1001: 一千, then
  // two zeros set the flag, then 零一.
  bool zero_pending = false;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    const std::size_t place = digits.size() - 1 - i;
    const int digit = digits[i] - '0';
    if (digit == 0) {
      zero_pending = !out.empty();
      continue;
    }
    if (zero_pending) {
      out += kDigits[0];
      zero_pending = false;
    }
    if (place == 1 && digit == 1 && out.empty() && at_start) {
      // 十, not 一十
    } else if (digit == 2 && place == 3 && options.liang_before_units) {
      out += Liang(language);
    } else {
      out += kDigits[digit];
    }
    out += kPlaces[place];
  }
  return out;
}

// `digits` has no leading zeros and at most kMaxCardinalDigits digits.
std::string Cardinal(std::string_view digits, bool at_start, Language language,
                     const CardinalOptions& options) {
  if (digits.size() <= 4) {
    return Group(digits, at_start, language, options);
  }
  // Up to 8 digits split under 万, up to 16 under 亿, and up to 20 under 亿亿. For 123456789, the high
  // part 1 gives 一亿, and the low part 23456789 splits again into 两千三百四十五万 and 六千七百八十九.
  std::size_t cut = 4;
  std::string unit(Wan(language));
  if (digits.size() > 16) {
    cut = 16;
    unit = std::string(Yi(language)) + std::string(Yi(language));
  } else if (digits.size() > 8) {
    cut = 8;
    unit = std::string(Yi(language));
  }
  const std::string_view high = digits.substr(0, digits.size() - cut);
  const std::string_view low = digits.substr(digits.size() - cut);
  // A high part of exactly 2 is 两 before the unit (两万, 两亿). A longer high part is read by the same
  // rules and keeps at_start.
  std::string out = high == "2" && options.liang_before_units
                        ? std::string(Liang(language))
                        : Cardinal(high, at_start, language, options);
  out += unit;
  const std::string_view rest = StripZeros(low);
  if (rest.empty()) {
    return out;
  }
  // A single 零 stands for any zeros at the top of the low part: 10086 gives 一万, then 零, then 八十六.
  if (low.front() == '0') {
    out += kDigits[0];
  }
  // The low part is not the start of the number, so a 1 before 十 is said: 10012 gives 一万零一十二.
  return out + Cardinal(rest, false, language, options);
}

}  // namespace

std::string ChineseCardinal(std::string_view digits, Language language, CardinalOptions options) {
  digits = StripZeros(digits);
  if (digits.empty()) {
    return std::string(kDigits[0]);
  }
  if (digits.size() > kMaxCardinalDigits) {
    return ChineseDigits(digits, language, false);
  }
  if (digits == "2" && options.liang_for_two) {
    return std::string(Liang(language));
  }
  return Cardinal(digits, true, language, options);
}

std::string ChineseDigits(std::string_view digits, Language language, bool yao) {
  std::string out;
  for (const char c : digits) {
    // Any character other than an ASCII digit is skipped, so "010-8888" reads as seven digits.
    if (c < '0' || c > '9') {
      continue;
    }
    if (c == '1' && yao && language == Language::kMandarin) {
      out += "幺";
    } else {
      out += kDigits[c - '0'];
    }
  }
  return out;
}

std::string ChineseDecimal(std::string_view integer, std::string_view fraction, Language language,
                           CardinalOptions options) {
  // The integer part is never 两, so 2.5 reads 二点五. An empty integer part reads 零.
  options.liang_for_two = false;
  std::string out = ChineseCardinal(integer, language, options);
  if (!fraction.empty()) {
    out += WordsFor(language).point;
    out += ChineseDigits(fraction, language, false);
  }
  return out;
}

// Any language other than Cantonese gets the Mandarin table.
const ChineseWords& WordsFor(Language language) {
  return language == Language::kCantonese ? kCantonese : kMandarin;
}

}  // namespace msc::chinese
