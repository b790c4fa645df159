// Numbers in Chinese text said in Chinese: the spans of a chain of numbers found by the number
// parser, in the words of the Chinese characters around it (两个, 二零二六年, 第二, 三点零五分).
#pragma once

#include <string>

#include "core/voices.h"
#include "english/line_text.h"
#include "english/number_parse.h"

namespace msc::chinese {

// Writes the spans of `chain` (read from `line` with ParseOptions::chinese) for Mandarin or
// Cantonese. Every span covers digits, signs, symbols or units only; the Chinese characters around
// them (年, 第, 点) are left to the caller.
void AppendChineseNumbers(const english::LineText& line, const english::NumberChain& chain,
                          Language language, english::SpanList& out);

// The reading of one quantity on its own, without the text around it: "2" is 二 (no measure word
// is known here), money in 元 is read in 元, 角 and 分 (¥128.50 一百二十八元五角).
std::string ChineseQuantityText(const english::Quantity& quantity, Language language);
// A date from its parts (any may be empty): 二零二六年十二月十二日.
std::string ChineseDateText(std::string_view year, std::string_view month, std::string_view day,
                            Language language);
// A time: 十四点三十分, 八点零五分, 两点.
std::string ChineseTimeText(std::string_view hour, std::string_view minute, std::string_view second,
                            Language language);
// A fraction: 四分之三.
std::string ChineseFractionText(const english::NumberText& numerator,
                                const english::NumberText& denominator, Language language);

}  // namespace msc::chinese
