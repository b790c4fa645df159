// SSML <say-as>: the content of the element read as its interpret-as attribute says, in the
// same spans as NormaliseLine gives.
//
// interpret-as (case ignored):
// - "cardinal", "number": a number, with sign, separators, decimals, percent, unit or currency;
// - "ordinal": a whole number, with or without an English ending ("3", "3rd"): 第三, "third";
// - "digits": digits one by one (1 as 一 in Chinese, as in a written number), other characters
//   as in "characters";
// - "characters", "spell-out", "letters", "verbatim": every character on its own: letters spelled,
//   digits one by one, Chinese characters as written, everything else silent;
// - "telephone": digits one by one (1 as 幺 in Mandarin), a leading + as 加 or "plus", the
//   separators silent;
// - "date": format ymd, mdy, dmy, ym, my, md, dm, y, m or d (ymd when absent or empty): the
//   numbers of the content, separated by anything but digits, in that order;
// - "time": hours, minutes and seconds separated by ":" or ".", with am or pm; format hms12,
//   hms24, hm, h or empty;
// - "currency": an amount with its symbol or code, or a bare amount in the currency named by the
//   format (an ISO code such as USD), in 元 when neither says;
// - "fraction": "3/4"; "unit": a number with its unit.
//
// Content that does not fit its interpretation (letters for a date, a month of 13, an unknown
// interpret-as) is read as plain text instead, and the result says why, so that the caller can
// report it; content holding Chinese characters is read as plain text too, since the characters
// are read as written.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "chinese/normalised_text.h"
#include "core/voices.h"

namespace msc::chinese {

struct SayAsResult {
  std::vector<NormalisedSpan> spans;  // cover `text` in order, offsets in its code points
  bool fits = true;                   // false: read as plain text because the content did not fit
  std::string problem;                // when it did not fit: what and why
};

SayAsResult NormaliseSayAs(std::string_view text, std::string_view interpret_as,
                           std::string_view format, Language language);

}  // namespace msc::chinese
