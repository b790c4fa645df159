/*
 * Turns a chain of numbers found by the English number parser into Chinese readings, written as
 * spans in order of position. AppendChineseNumbers builds a ChainReader, which surveys the text
 * around the whole chain once: 第 before it, a code word before or after it, and the two characters
 * after it. The reader cuts the chain into groups at every joiner that is not a range. In each
 * group the last item's unit and percent sign, and the first currency found, hold for every item.
 * Each quantity gets a Role that QuantityReading turns into text, while ReadOther handles
 * fractions, dates, times, phones and dotted numbers. Joiners become rewritten spans and the gaps
 * between items become silent ones.
 */
#include "chinese/number_reading.h"

#include <algorithm>
#include <optional>

#include "chinese/number_words.h"
#include "text/unicode.h"

namespace msc::chinese {
namespace {

using english::Currency;
using english::ItemKind;
using english::Joiner;
using english::JoinerKind;
using english::LineText;
using english::NumberChain;
using english::NumberItem;
using english::NumberPart;
using english::NumberText;
using english::Quantity;
using english::SpanList;
using english::Unit;
using english::UnitKind;

// Characters after a number before which 2 is 两: measure words, and the first characters of
// words such as 小时, 星期, 礼拜 or 千克.
constexpr std::u32string_view kMeasureWords =
    U"个個只隻条條张張本件位名次回遍天周年岁歲把台辆輛头頭匹斤两兩公米克吨噸升秒分点點块塊"
    U"元角毛倍层層片种種份双雙对對套群批杯瓶碗盘盤口句行页頁篇首段步趟场場顿頓声聲下眼家所座"
    U"栋棟间間架艘颗顆粒棵朵根支枝部集届屆人票袋盒箱包桌节節门門项項类類样樣笔筆幅封小星礼禮"
    U"千万萬亿億打条篮籃斗桶罐辈輩代";

// Words before a number that is read digit by digit: rooms, flights, codes, accounts, numbers
// dialled (拨打110).
constexpr std::u32string_view kCodeWordsBefore[] = {
    U"房间",   U"房間",   U"房号",   U"房號",   U"航班",     U"班次",     U"车次",   U"車次",
    U"列车",   U"列車",   U"邮编",   U"郵編",   U"邮政编码", U"郵政編碼", U"验证码", U"驗證碼",
    U"校验码", U"校驗碼", U"动态码", U"動態碼", U"密码",     U"密碼",     U"编号",   U"編號",
    U"号码",   U"號碼",   U"电话",   U"電話",   U"手机",     U"手機",     U"机号",   U"機號",
    U"热线",   U"熱線",   U"工号",   U"工號",   U"学号",     U"學號",     U"账号",   U"帳號",
    U"賬號",   U"账户",   U"帳戶",   U"卡号",   U"卡號",     U"尾号",     U"尾號",   U"单号",
    U"單號",   U"订单",   U"訂單",   U"代码",   U"代碼",     U"序列号",   U"序列號", U"型号",
    U"型號",   U"门牌",   U"門牌",   U"身份证", U"身份證",   U"证号",     U"證號",   U"分机",
    U"分機",   U"传真",   U"傳真",   U"座机",   U"座機",     U"客服",     U"门牌号", U"邮箱",
    U"郵箱",   U"室",     U"房",     U"拨打",   U"撥打",     U"拨通",     U"撥通",   U"致电",
    U"致電",   U"呼叫"};

// Characters after a number that make it a room: 302室, 1208房.
constexpr std::u32string_view kCodeWordsAfter[] = {U"室", U"房", U"号房", U"號房"};

// Money written in characters after the number.
constexpr std::u32string_view kMoneyWords = U"元块塊圆圓";

// After these, a number with a leading zero is minutes or seconds: 三点零五分.
constexpr std::u32string_view kMinuteSecond = U"分秒";
// After these, a leading zero is not said: 2026年05月 is 五月.
constexpr std::u32string_view kDatePlaces = U"月日号號点點时時";

// Only a number without a decimal point or group separators can be read as a code or a year, or
// have a leading zero that matters.
bool IsPlainInteger(const NumberText& n) {
  return !n.has_point && !n.grouped;
}

// The last digit is always kept, so "000" becomes "0" and "05" becomes "5"; an empty view stays
// empty.
std::string_view StripZeros(std::string_view digits) {
  while (digits.size() > 1 && digits.front() == '0') {
    digits.remove_prefix(1);
  }
  return digits;
}

// The words before and after a chain, from the original text.
struct Surroundings {
  bool ordinal = false;  // 第 before
  bool code = false;     // a word such as 房间 or 验证码 before, or 室 after
  char32_t next = 0;     // the characters after the chain
  char32_t after_next = 0;
};

// Code words are matched on the original text. The characters skipped between a code word and the
// number are tested on the folded text, so a full-width form counts if its folded form is one of
// them.
Surroundings Survey(const LineText& line, std::size_t start, std::size_t end) {
  Surroundings s;
  s.next = line.OriginalAt(end);
  s.after_next = line.OriginalAt(end + 1);
  s.ordinal = start > 0 && line.original[start - 1] == U'第';
  // Skip what may stand between the word and the number: "验证码：0371", "房间号是302".
  std::size_t before = start;
  // At most three separators are skipped. For "房间号是302", 是 and 号 are dropped, the scan stops at 间,
  // and head ends with 房间, which is a code word.
  for (int skipped = 0; skipped < 3 && before > 0; ++skipped) {
    const char32_t c = line.folded[before - 1];
    if (text::IsSpaceLike(c) || c == ':' || c == U'是' || c == U'为' || c == U'為' || c == '#' ||
        c == U'№' || c == U'号' || c == U'號') {
      --before;
    } else {
      break;
    }
  }
  const std::u32string_view head = std::u32string_view(line.original).substr(0, before);
  // The min keeps substr from throwing when the chain ends at the end of the line.
  const std::u32string_view tail =
      std::u32string_view(line.original).substr(std::min(end, line.size()));
  s.code = std::ranges::any_of(kCodeWordsBefore,
                               [&](std::u32string_view w) { return head.ends_with(w); }) ||
           std::ranges::any_of(kCodeWordsAfter,
                               [&](std::u32string_view w) { return tail.starts_with(w); });
  return s;
}

bool IsMeasureWord(const Surroundings& s) {
  // A next of 0 never counts as a measure word.
  if (s.next == 0 || kMeasureWords.find(s.next) == std::u32string_view::npos) {
    return false;
  }
  // 2年级 is the second year of school, 2号 and 2月 are dates; the list holds neither.
  return !((s.next == U'年') && (s.after_next == U'级' || s.after_next == U'級'));
}

bool IsYearBefore(const Surroundings& s) {
  return s.next == U'年' && s.after_next != U'级' && s.after_next != U'級';
}

// Only a bare four-digit integer counts: no sign, currency, percent or unit, and a value from 1000
// to 2199. "2026" qualifies; "0999" (999) and "2200" do not.
bool LooksLikeYear(const Quantity& q) {
  if (q.sign != 0 || q.currency != nullptr || q.percent != 0 || q.unit != nullptr ||
      !IsPlainInteger(q.number) || q.number.integer.size() != 4) {
    return false;
  }
  const int value = english::SmallValue(q.number.integer);
  return value >= 1000 && value <= 2199;
}

// Both temperature and degree units count, so a range ending in ℃ gets 零下 or 零上 for its signs and
// never 两.
bool IsTemperature(const Unit* unit) {
  return unit != nullptr &&
         (unit->kind == UnitKind::kTemperature || unit->kind == UnitKind::kDegree);
}

// How one quantity is said, from its place in the chain and the text around it.
struct Role {
  bool ordinal = false;      // after 第: no 两
  bool code = false;         // digit by digit, 1 as 幺 in Mandarin
  bool year = false;         // digit by digit, 1 as 一
  bool measure = false;      // before a measure word: 2 as 两
  bool temperature = false;  // its unit, or the range's, is a temperature: 零下 for minus
  char32_t percent = 0;      // said before the number: its own sign or the range's
  const Unit* unit = nullptr;
  const Currency* currency = nullptr;  // said after it
  char32_t next = 0;                   // the character after it, for leading zeros
};

// digit_by_digit is copied to the span's flag, which keeps the tone of 一.
struct Reading {
  std::string text;
  bool digit_by_digit = false;
};

std::string CurrencyWord(const Currency& currency, Language language) {
  return std::string(language == Language::kCantonese ? currency.cantonese : currency.mandarin);
}

// Whether the currency is said in 元, 角 and 分 is set separately for each language in the currency's
// own entry.
bool ReadsInYuan(const Currency& currency, Language language) {
  return language == Language::kCantonese ? currency.cantonese_yuan : currency.mandarin_yuan;
}

// Only the first two fraction digits are read here; the caller passes at most two. For ¥128.50:
// 128 with 元, then 五角, and the zero fen is dropped. For ¥3.05: 三元, then 零 because jiao is zero,
// then 五分. For ¥0.50, only 五角 is said.
std::string YuanText(const NumberText& n, Language language) {
  const ChineseWords& w = WordsFor(language);
  const bool has_yuan = std::ranges::any_of(n.integer, [](char c) { return c != '0'; });
  const char jiao = n.fraction.empty() ? '0' : n.fraction[0];
  const char fen = n.fraction.size() < 2 ? '0' : n.fraction[1];
  std::string out;
  // The integer and 元 are said unless the integer is all zeros and some jiao or fen follows, so an
  // amount of nothing at all still says its 元.
  if (has_yuan || (jiao == '0' && fen == '0')) {
    out = ChineseCardinal(n.integer, language, {.liang_for_two = true});
    out += w.yuan;
  }
  if (jiao != '0') {
    out += ChineseDigits(std::string(1, jiao), language, false);
    out += w.jiao;
  }
  if (fen != '0') {
    if (has_yuan && jiao == '0') {
      out += ChineseDigits("0", language, false);
    }
    out += ChineseDigits(std::string(1, fen), language, false);
    out += w.fen;
  }
  return out;
}

// Pieces are added in a fixed order: the unit's before-word, the sign, the percent word, the
// number, the unit's after-word, then the currency. For the number, the first matching branch
// wins: code, year, too long for a cardinal, leading zero before 分 or 秒, leading zero before a
// date place, any other leading zero, money in 元, and finally a plain cardinal or decimal.
Reading QuantityReading(const Quantity& q, const Role& role, Language language) {
  const ChineseWords& w = WordsFor(language);
  const NumberText& n = q.number;
  Reading r;
  const Unit* unit = role.unit;
  if (unit != nullptr) {
    r.text += language == Language::kCantonese ? unit->cantonese_before : unit->mandarin_before;
  }
  if (q.sign == '-') {
    r.text += role.temperature ? w.below_zero : w.negative;
  } else if (q.sign == '+') {
    r.text += role.temperature ? w.above_zero : w.positive;
  } else if (q.sign == 0xB1) {
    r.text += w.plus_minus;
  }
  if (role.percent == '%') {
    r.text += w.percent;
  } else if (role.percent == 0x2030) {
    r.text += w.per_mille;
  } else if (role.percent == 0x2031) {
    r.text += w.per_myriad;
  }
  const bool leading_zero = IsPlainInteger(n) && n.integer.size() > 1 && n.integer.front() == '0';
  const Currency* currency = role.currency;
  std::string fraction = n.fraction;
  // A 元 or 块 after the number counts as money too, even without a currency sign. Only the local
  // copy is trimmed; YuanText reads n.fraction untrimmed.
  if (currency != nullptr ||
      (role.next != 0 && kMoneyWords.find(role.next) != std::u32string_view::npos)) {
    // Money is said without trailing zeros: $20.50 is 二十点五美元, 128.50元 一百二十八点五元.
    while (!fraction.empty() && fraction.back() == '0') {
      fraction.pop_back();
    }
  }
  if (role.code && IsPlainInteger(n)) {
    r.text += ChineseDigits(n.integer, language, true);
    r.digit_by_digit = true;
  } else if (role.year) {
    r.text += ChineseDigits(n.integer, language, false);
    r.digit_by_digit = true;
  } else if (n.integer.size() > kMaxCardinalDigits) {
    r.text += ChineseDigits(n.integer, language, true);
    if (!fraction.empty()) {
      r.text += w.point;
      r.text += ChineseDigits(fraction, language, false);
    }
    r.digit_by_digit = true;
  } else if (leading_zero && role.next != 0 &&
             kMinuteSecond.find(role.next) != std::u32string_view::npos) {
    const std::string_view rest = StripZeros(n.integer);
    r.text += ChineseDigits("0", language, false);
    if (rest != "0") {
      r.text += ChineseCardinal(rest, language);
    }
  } else if (leading_zero && role.next != 0 &&
             kDatePlaces.find(role.next) != std::u32string_view::npos) {
    r.text += ChineseCardinal(n.integer, language, {.liang_for_two = role.next == U'点'});
  } else if (leading_zero) {
    r.text += ChineseDigits(n.integer, language, true);
    r.digit_by_digit = true;
  } else if (currency != nullptr && ReadsInYuan(*currency, language) && n.fraction.size() <= 2 &&
             role.percent == 0 && q.sign == 0) {
    r.text += YuanText(n, language);
    currency = nullptr;  // said already
  } else {
    // 2 is 两 only when something is being counted and nothing rules it out: no 第, no sign, no
    // percent, no decimal point and no temperature. After 第, 两 is not used before 千 or 万 either.
    const bool two_counts = !role.ordinal && q.sign == 0 && role.percent == 0 && !n.has_point &&
                            !role.temperature &&
                            (role.measure || currency != nullptr || unit != nullptr);
    const CardinalOptions options{.liang_before_units = !role.ordinal, .liang_for_two = two_counts};
    r.text += fraction.empty() ? ChineseCardinal(n.integer, language, options)
                               : ChineseDecimal(n.integer, fraction, language, options);
  }
  if (unit != nullptr) {
    r.text += language == Language::kCantonese ? unit->cantonese_after : unit->mandarin_after;
  }
  if (currency != nullptr) {
    r.text += CurrencyWord(*currency, language);
  }
  return r;
}

// leading matters only for ≈: at the start of a chain it is said as "about", and between numbers
// as "approximately equals". A kind missing from the switch gives empty text.
std::string JoinerText(JoinerKind kind, bool leading, Language language) {
  const ChineseWords& w = WordsFor(language);
  switch (kind) {
    case JoinerKind::kRange:
      return std::string(w.range);
    case JoinerKind::kMinus:
      return std::string(w.minus);
    case JoinerKind::kPlus:
      return std::string(w.plus);
    case JoinerKind::kTimes:
      return std::string(w.times);
    case JoinerKind::kDivide:
      return std::string(w.divided_by);
    case JoinerKind::kEquals:
      return std::string(w.equals);
    case JoinerKind::kApprox:
      return std::string(leading ? w.about : w.approx_equals);
    case JoinerKind::kNotEqual:
      return std::string(w.not_equal);
    case JoinerKind::kLess:
      return std::string(w.less);
    case JoinerKind::kGreater:
      return std::string(w.greater);
    case JoinerKind::kLessEqual:
      return std::string(w.less_equal);
    case JoinerKind::kGreaterEqual:
      return std::string(w.greater_equal);
    case JoinerKind::kPower:
      return std::string(w.power_of);
    case JoinerKind::kRatio:
      return std::string(w.ratio);
    case JoinerKind::kPlusMinus:
      return std::string(w.plus_minus);
  }
  return {};
}

// Holds references to the chain and the output list, so it must not outlive either. The
// surroundings are computed once in the constructor and shared by every group.
class ChainReader {
 public:
  ChainReader(const LineText& line, const NumberChain& chain, Language language, SpanList& out)
      : chain_(chain),
        language_(language),
        out_(out),
        around_(Survey(line, chain.start, chain.end)) {}

  // Expects at least one item, and one joiner fewer than there are items. For "3-5+2", items 0 and
  // 1 form one group, and the + joiner is written here, between that group and the group holding
  // item 2. Range joiners inside a group are written by ReadGroup instead.
  void Read() {
    if (chain_.leading) {
      out_.AddRewritten(chain_.leading->start, chain_.leading->end,
                        JoinerText(chain_.leading->kind, true, language_));
      out_.AddSilent(chain_.leading->end, chain_.items[0].start);
    }
    const std::size_t count = chain_.items.size();
    std::size_t group_start = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const bool group_ends = i + 1 == count || chain_.joiners[i].kind != JoinerKind::kRange;
      if (group_ends) {
        ReadGroup(group_start, i + 1);
        if (i + 1 < count) {
          const Joiner& joiner = chain_.joiners[i];
          out_.AddSilent(chain_.items[i].end, joiner.start);
          out_.AddRewritten(joiner.start, joiner.end, JoinerText(joiner.kind, false, language_));
          out_.AddSilent(joiner.end, chain_.items[i + 1].start);
        }
        group_start = i + 1;
      }
    }
    if (chain_.trailing) {
      out_.AddSilent(chain_.items.back().end, chain_.trailing->start);
      out_.AddRewritten(chain_.trailing->start, chain_.trailing->end,
                        JoinerText(chain_.trailing->kind, false, language_));
    }
  }

 private:
  // Items [first, last) joined by ranges: "3-5", "10%-20%", "-5~3℃", "1990-2000年". What is
  // written on the last item (a unit, a percent sign, a currency) or after it (年, a measure
  // word) holds for the whole range.
  void ReadGroup(std::size_t first, std::size_t last) {
    // Only a group that ends the chain sees the text after the chain, since only there are 年,
    // measure words and next characters in reach.
    const bool at_end = last == chain_.items.size();
    const NumberItem& tail = chain_.items[last - 1];
    const Unit* shared_unit = nullptr;
    char32_t shared_percent = 0;
    const Currency* shared_currency = nullptr;
    bool all_percent = true;
    bool temperature = false;
    for (std::size_t i = first; i < last; ++i) {
      const NumberItem& item = chain_.items[i];
      if (item.kind != ItemKind::kQuantity) {
        all_percent = false;
        continue;
      }
      const Quantity& q = item.quantity;
      all_percent = all_percent && q.percent != 0;
      temperature = temperature || IsTemperature(q.unit);
      if (shared_currency == nullptr) {
        shared_currency = q.currency;
      }
    }
    if (tail.kind == ItemKind::kQuantity) {
      shared_unit = tail.quantity.unit;
      shared_percent = tail.quantity.percent;
    }
    // When the chain ends before 年 with a year-like tail, every item that looks like a year is
    // read digit by digit: "1990-2000年".
    const bool years = at_end && IsYearBefore(around_) && tail.kind == ItemKind::kQuantity &&
                       LooksLikeYear(tail.quantity);
    // 2 counts something (两) before a measure word, a unit or money: 两到三个, 两到三公斤.
    const bool counts = (at_end && IsMeasureWord(around_)) ||
                        (shared_unit != nullptr && !IsTemperature(shared_unit)) ||
                        shared_currency != nullptr;
    for (std::size_t i = first; i < last; ++i) {
      if (i > first) {
        const Joiner& joiner = chain_.joiners[i - 1];
        out_.AddSilent(chain_.items[i - 1].end, joiner.start);
        out_.AddRewritten(joiner.start, joiner.end, JoinerText(joiner.kind, false, language_));
        out_.AddSilent(joiner.end, chain_.items[i].start);
      }
      const NumberItem& item = chain_.items[i];
      const bool is_tail = i + 1 == last;
      std::string suffix;
      // The item after ^ gets the power word after its own reading.
      if (i > 0 && chain_.joiners[i - 1].kind == JoinerKind::kPower) {
        suffix = std::string(WordsFor(language_).power);
      }
      if (item.kind != ItemKind::kQuantity) {
        ReadOther(item, suffix);
        continue;
      }
      const Quantity& q = item.quantity;
      Role role;
      role.ordinal = around_.ordinal;
      role.temperature = temperature;
      role.measure = counts;
      // Only the chain's last item sees the next character, so leading-zero and money handling
      // look only at it.
      role.next = is_tail && at_end ? around_.next : 0;
      role.year = years && LooksLikeYear(q);
      // A code must be the chain's only item: a plain integer of three digits or more with nothing
      // attached. "房间302" qualifies; "房间12" does not.
      role.code = at_end && around_.code && last - first == 1 && chain_.items.size() == 1 &&
                  IsPlainInteger(q.number) && q.number.integer.size() >= 3 && q.sign == 0 &&
                  q.unit == nullptr && q.percent == 0 && q.currency == nullptr;
      // If every item has a percent sign, each says its own. If only the last one does ("10-20%"),
      // the first item says it (百分之十到二十) and the tail's is suppressed. Items in between say only
      // their own.
      if (all_percent) {
        role.percent = q.percent;
      } else if (i == first && shared_percent != 0) {
        role.percent = shared_percent;  // 百分之十到二十
      } else if (!(is_tail && shared_percent != 0)) {
        role.percent = q.percent;
      }
      // A unit shared from the tail is said only on the tail, so "3-5kg" says 公斤 once, after 五.
      role.unit = q.unit != nullptr ? q.unit : (is_tail ? shared_unit : nullptr);
      if (is_tail) {
        // Only the tail says a currency. For "$3-5", the first item's $ is shared and said after
        // 五, while 三 is said bare.
        role.currency = q.currency != nullptr ? q.currency : shared_currency;
      }
      Reading reading = QuantityReading(q, role, language_);
      out_.AddRewritten(item.start, item.end, reading.text + suffix, reading.digit_by_digit);
    }
  }

  // Item kinds the switch does not read, including kQuantity and kGlued, become silent spans.
  void ReadOther(const NumberItem& item, const std::string& suffix) {
    const ChineseWords& w = WordsFor(language_);
    switch (item.kind) {
      case ItemKind::kFraction: {
        std::string text;
        if (item.quantity.sign == '-') {
          text = std::string(w.negative);
        } else if (item.quantity.sign == '+') {
          text = std::string(w.positive);
        }
        text += ChineseFractionText(item.quantity.number, item.denominator, language_);
        out_.AddRewritten(item.start, item.end, text + suffix);
        return;
      }
      case ItemKind::kDate:
        ReadDate(item);
        return;
      case ItemKind::kTime:
        out_.AddRewritten(
            item.start, item.end,
            ChineseTimeText(item.parts[0].digits, item.parts[1].digits,
                            item.parts.size() > 2 ? item.parts[2].digits : "", language_) +
                suffix);
        return;
      // Each group of a phone number is its own span, with the gaps between groups silent. Only
      // the first group of an international number gets the plus word.
      case ItemKind::kPhone:
        for (std::size_t i = 0; i < item.parts.size(); ++i) {
          const NumberPart& part = item.parts[i];
          if (i > 0) {
            out_.AddSilent(item.parts[i - 1].end, part.start);
          }
          std::string text = i == 0 && item.international ? std::string(w.plus) : std::string();
          text += ChineseDigits(part.digits, language_, true);
          out_.AddRewritten(part.start, part.end, std::move(text), true);
        }
        return;
      // Dotted parts are joined with 点, and each part is a cardinal without 两.
      case ItemKind::kDotted: {
        std::string text;
        for (const NumberPart& part : item.parts) {
          if (!text.empty()) {
            text += w.point;
          }
          text += ChineseCardinal(part.digits, language_, {.liang_before_units = false});
        }
        out_.AddRewritten(item.start, item.end, text + suffix);
        return;
      }
      case ItemKind::kQuantity:
      case ItemKind::kGlued:
        break;
    }
    out_.AddSilent(item.start, item.end);
  }

  // Written year first (2026-12-12, 12/12), each part is a span of its own; written day or month
  // first (12/25/2026), the date is one span said year first.
  void ReadDate(const NumberItem& item) {
    const NumberPart& year = item.parts[0];
    const NumberPart& month = item.parts[1];
    const NumberPart& day = item.parts[2];
    const bool year_first = year.digits.empty() || year.start < month.start;
    if (!year_first) {
      out_.AddRewritten(item.start, item.end,
                        ChineseDateText(year.digits, month.digits, day.digits, language_));
      return;
    }
    if (!year.digits.empty()) {
      // The year span is flagged digit by digit, since the year is said digit by digit.
      out_.AddRewritten(year.start, year.end, ChineseDateText(year.digits, "", "", language_),
                        true);
    }
    out_.AddRewritten(month.start, month.end, ChineseDateText("", month.digits, "", language_));
    if (!day.digits.empty()) {
      out_.AddRewritten(day.start, day.end, ChineseDateText("", "", day.digits, language_));
    }
  }

  const NumberChain& chain_;
  Language language_;
  SpanList& out_;
  Surroundings around_;
};

}  // namespace

// Reads one quantity outside any chain. With a default role there is no ordinal, code, year or
// measure, and no next character, so a leading zero is read digit by digit and 2 is 两 only before
// a unit or currency that is not a temperature.
std::string ChineseQuantityText(const Quantity& quantity, Language language) {
  Role role;
  role.percent = quantity.percent;
  role.unit = quantity.unit;
  role.currency = quantity.currency;
  role.temperature = IsTemperature(quantity.unit);
  return QuantityReading(quantity, role, language).text;
}

// Any empty part is skipped. The year is said digit by digit, while month and day are cardinals
// without 两, each followed by its word from the table.
std::string ChineseDateText(std::string_view year, std::string_view month, std::string_view day,
                            Language language) {
  const ChineseWords& w = WordsFor(language);
  const CardinalOptions no_liang{.liang_before_units = false};
  std::string out;
  if (!year.empty()) {
    out += ChineseDigits(year, language, false);
    out += w.year;
  }
  if (!month.empty()) {
    out += ChineseCardinal(month, language, no_liang);
    out += w.month;
  }
  if (!day.empty()) {
    out += ChineseCardinal(day, language, no_liang);
    out += w.day;
  }
  return out;
}

// The hour reads 2 as 两. Minutes are said only when they or the seconds are nonzero, and each part
// under 10 starts with 零. So 8:05 gives 八, the hour word, 零五 and the minute word; 14:00 gives just
// the hour; and 14:00:05 gives 零 with the minute word before 零五 with the second word.
std::string ChineseTimeText(std::string_view hour, std::string_view minute, std::string_view second,
                            Language language) {
  const ChineseWords& w = WordsFor(language);
  const std::string zero = ChineseDigits("0", language, false);
  const auto part = [&](std::string_view digits, std::string_view unit) {
    const int value = english::SmallValue(digits);
    std::string out = value < 10 ? zero : std::string();
    if (value != 0) {
      out += ChineseCardinal(digits, language);
    }
    return out + std::string(unit);
  };
  std::string out = ChineseCardinal(hour, language, {.liang_for_two = true}) + std::string(w.hour);
  const bool has_second = !second.empty() && english::SmallValue(second) != 0;
  if (!minute.empty() && (english::SmallValue(minute) != 0 || has_second)) {
    out += part(minute, w.minute);
  }
  if (has_second) {
    out += part(second, w.second);
  }
  return out;
}

// The denominator is said first, then the fraction word, then the numerator, which is read as a
// decimal when it has a point.
std::string ChineseFractionText(const NumberText& numerator, const NumberText& denominator,
                                Language language) {
  const CardinalOptions no_liang{.liang_before_units = false};
  std::string out = ChineseCardinal(denominator.integer, language, no_liang);
  out += WordsFor(language).fraction;
  out += numerator.has_point
             ? ChineseDecimal(numerator.integer, numerator.fraction, language, no_liang)
             : ChineseCardinal(numerator.integer, language, no_liang);
  return out;
}

// The entry point: it appends the chain's spans to out, from the leading joiner to the trailing
// one.
void AppendChineseNumbers(const LineText& line, const NumberChain& chain, Language language,
                          SpanList& out) {
  ChainReader reader(line, chain, language, out);
  reader.Read();
}

}  // namespace msc::chinese
