// The text normaliser of the Chinese front end: a line cut into spans that say how each stretch
// is read (see normalised_text.h).
//
// For a Mandarin or Cantonese voice, Chinese characters are read as written; numbers, signs,
// symbols and units become the Chinese characters said for them; Latin words go to the English
// voice, normalised for it. For an English voice, the line is English text with Chinese stretches
// in it (as SplitLanguageRuns cuts them), read in Mandarin.
//
// Forms read in Chinese text, and the choices made:
// - quantities with 万, 亿, 万亿 and 亿亿 up to twenty digits, longer numbers digit by digit; 零
//   where a place is skipped (一万零八十六); 十 not 一十 at the start; 两 before 千, 万 and 亿
//   and for the number 2 before a measure word, a unit or money (两个, 两千, 两公斤), never
//   after 第 or in decimals (第二, 二点五);
// - digits one by one: four-digit years before 年 (1000 to 2199), mobile numbers of 11 digits,
//   phone numbers with an area code or in groups (010-12345678, 400-800-8888, +86 …), numbers
//   after words such as 房间, 航班, 验证码, 邮编, 电话 (three digits or more), before 室 or 房,
//   flight and model codes (CA1234: letters to the English voice, digits in Chinese), and numbers
//   with a leading zero; 1 is 幺 in Mandarin, except in years, and 一 in Cantonese;
// - decimals with 点; percent, per mille and per ten thousand (百分之, 千分之, 万分之); signs as 负
//   and 正, as 零下 and 零上 before a temperature;
// - money: ¥ and ￥ in 元, 角 and 分 (¥128.50 一百二十八元五角, ¥3.05 三元零五分); $ 美元, € 欧元,
//   £ 英镑, ₩ 韩元, ₹ 卢比, ₽ 卢布, US$, HK$, NT$, A$, C$, S$ with 点
//   (二十点五美元), and the codes RMB, CNY, USD, EUR, GBP, JPY and HKD after a number. In Cantonese
//   text $ is the Hong Kong dollar and is read in 元 like ¥;
// - dates: 2026-12-12, 2026/12/12, 2026.12.12, 2026-12 (month in two digits), 12/25/2026 (day
//   and month in the order that makes a date, day first when both do), and 12/12 when it can
//   only be a date: a part with a leading zero, the same number twice, a day from 13 to 31 other
//   than 16, or a weekday or time of day after it; otherwise n/n is a fraction. 2026年12月12日 and
//   12月12日 keep their characters; only the digits are rewritten;
// - times 14:30, 14:30:05, 8:05 (十四点三十分, 八点零五分, 两点); a colon in a score (比分3:21,
//   以3:21获胜) or with one digit after it is a ratio (一比零);
// - ranges with - ~ ～ – — (到; 至 in Cantonese), a unit, percent sign, currency or 年 after the
//   last number holding for the whole range; arithmetic with + − × ÷ * x ^ = ≈ ≠ < > ≤ ≥, where a
//   hyphen is a minus only among other arithmetic signs (5-3=2), a range otherwise;
// - units after numbers (kg 公斤, km/h 公里每小时, m² 平方米, ℃ 摄氏度, …) and the CJK squared
//   units (㎏ ㎞ ㎡ …); GB, MB, KB and TB are left to the English voice, which says the letters, as
//   Chinese speakers do (Chinese names for them are not said);
// - full-width digits, letters and signs read as their ASCII forms.
//
// Cantonese differs in its script (traditional characters: 萬 億 兩 點 負 減 等於), 1 as 一 in
// digit strings, 至 for ranges, temperatures in 度 (零下五度; °F as 華氏…度) and $ as 元.
#pragma once

#include <string_view>
#include <vector>

#include "chinese/normalised_text.h"
#include "core/voices.h"

namespace msc::chinese {

// Cuts a line into spans that cover it in order, without gaps; offsets are code points of the
// line. The line should be valid UTF-8 without control characters; a byte that starts no
// character counts as one code point and is silent. Linear in the length of the line.
std::vector<NormalisedSpan> NormaliseLine(std::string_view utf8_line, Language voice_language);

}  // namespace msc::chinese
