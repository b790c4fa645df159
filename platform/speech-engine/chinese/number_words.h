// Numbers in Chinese characters, as they are said: quantities with 万 and 亿, digits one by one,
// decimals. Mandarin is written in simplified characters, Cantonese in traditional ones (萬, 億,
// 兩, 點), the script its reading dictionary is kept in. Every function takes ASCII digits and
// works on them as text, so no length overflows.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/voices.h"

namespace msc::chinese {

// The longest whole number read as a quantity: 9999亿亿 (twenty digits). Longer ones are read
// digit by digit.
inline constexpr std::size_t kMaxCardinalDigits = 20;

struct CardinalOptions {
  // 2 before 千, 万 and 亿 as 两 (两千, 两万, 一万两千), as people say it; not after 第.
  bool liang_before_units = true;
  // The number 2 itself as 两: before a measure word or a unit (两个, 两公斤).
  bool liang_for_two = false;
};

// "10086" → 一万零八十六, "100000000" → 一亿, "12" → 十二 (十, not 一十, at the start). Leading
// zeros are ignored; no digits or only zeros give 零. More than kMaxCardinalDigits digits are read
// one by one.
std::string ChineseCardinal(std::string_view digits, Language language,
                            CardinalOptions options = {});
// "2026" → 二零二六. With `yao`, 1 is 幺 in Mandarin, as in phone numbers and codes (Cantonese
// says 一 there too).
std::string ChineseDigits(std::string_view digits, Language language, bool yao);
// "3", "14" → 三点一四: the digits after the point one by one.
std::string ChineseDecimal(std::string_view integer, std::string_view fraction, Language language,
                           CardinalOptions options = {});

// The characters a variety uses for the words around numbers.
struct ChineseWords {
  std::string_view point;       // 点 点
  std::string_view negative;    // 负
  std::string_view positive;    // 正
  std::string_view plus_minus;  // 正负
  std::string_view below_zero;  // 零下
  std::string_view above_zero;  // 零上
  std::string_view percent;     // 百分之
  std::string_view per_mille;   // 千分之
  std::string_view per_myriad;  // 万分之
  std::string_view fraction;    // 分之
  std::string_view range;       // 到 (Mandarin), 至 (Cantonese)
  std::string_view plus, minus, times, divided_by, equals, approx_equals, about, not_equal, less,
      greater, less_equal, greater_equal, power_of, power, ratio;
  std::string_view year, month, day, hour, minute, second;
  std::string_view yuan, jiao, fen;
  std::string_view ordinal;  // 第
};

const ChineseWords& WordsFor(Language language);

}  // namespace msc::chinese
