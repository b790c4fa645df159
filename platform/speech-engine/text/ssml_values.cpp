/*
 * Turns SSML attribute text into values the reader uses: break lengths in milliseconds, factors
 * for rate, pitch and volume, age groups, languages from tags, and the best voice for a wish; it
 * also expands the references in raw XML text. Keywords come from fixed tables, while numeric
 * forms go through one decimal parser whose result is capped so that later arithmetic stays
 * finite. Prosody factors are relative to a neutral 1.0, and Multiply combines them with the
 * surrounding prosody and clamps each component to its range. Parsers return nullopt on text they
 * do not accept and leave the message to the caller.
 */
#include "text/ssml_values.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "text/unicode.h"

namespace msc::text::ssml {
namespace {

// Breaks are capped at 10 s; ParseBreakTime applies the cap both before and after converting
// seconds.
constexpr double kMaxBreakMs = 10'000;
// The ranges to which Multiply clamps each component of a combined prosody.
constexpr double kMinRate = 0.25, kMaxRate = 4.0;
constexpr double kMinPitch = 0.5, kMaxPitch = 2.0;
constexpr double kMinVolume = 0.0, kMaxVolume = 4.0;
// Factors from attributes are kept below this before they multiply, so that no product is
// infinite or not a number (a huge factor times a silent volume).
constexpr double kMaxFactor = 1e6;
// The base for Hz values: a change of +30Hz gives 180/150 = 1.2, and an absolute 300Hz gives 2.0.
constexpr double kPitchBaseHz = 150.0;

// The Char production of XML: tab, line feed, carriage return and code points from 0x20 up, except
// the surrogates, 0xFFFE and 0xFFFF.
bool IsXmlChar(std::uint32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Bytes that may appear in an entity name. Any byte of a multibyte UTF-8 sequence counts, so
// non-ASCII names are scanned through and then refused as unknown entities.
bool IsNameByte(char c) {
  const auto b = static_cast<unsigned char>(c);
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-' || c == '.' || c == ':' || b >= 0x80;
}

// An unsigned decimal: digits with an optional fraction ("2", "1.5", ".5", "2."). However long
// the text, the work is linear; values beyond what matters come out as a large number.
std::optional<double> ParseUnsigned(std::string_view s) {
  std::size_t pos = 0;
  double value = 0;
  bool any_digit = false;
  while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
    // Capping at 1e18 keeps a long run of digits finite; the fraction digits add less than 1 in
    // total.
    value = std::min(value * 10 + (s[pos] - '0'), 1e18);
    any_digit = true;
    ++pos;
  }
  if (pos < s.size() && s[pos] == '.') {
    ++pos;
    double scale = 0.1;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
      value += (s[pos] - '0') * scale;
      scale /= 10;
      any_digit = true;
      ++pos;
    }
  }
  // A lone ".", a sign, or trailing text such as "2x" is refused.
  if (!any_digit || pos != s.size()) {
    return std::nullopt;
  }
  return value;
}

// "<sign><number><unit>" with the sign required: +1 or -1 times the number.
std::optional<double> ParseSigned(std::string_view s, std::string_view unit) {
  // "+10%" with unit "%" parses "10" and gives 10; "-%" passes the size check, but its empty
  // number fails.
  if (s.size() < 2 || (s[0] != '+' && s[0] != '-') || !s.ends_with(unit)) {
    return std::nullopt;
  }
  const auto number = ParseUnsigned(s.substr(1, s.size() - 1 - unit.size()));
  if (!number) {
    return std::nullopt;
  }
  return s[0] == '-' ? -*number : *number;
}

// No sign is allowed: "+50%" fails here because ParseUnsigned refuses the '+'.
std::optional<double> ParseUnsignedWithUnit(std::string_view s, std::string_view unit) {
  if (!s.ends_with(unit)) {
    return std::nullopt;
  }
  return ParseUnsigned(s.substr(0, s.size() - unit.size()));
}

template <std::size_t N>
std::optional<double> Keyword(std::string_view s,
                              const std::array<std::pair<std::string_view, double>, N>& table) {
  for (const auto& [name, factor] : table) {
    if (name == s) {
      return factor;
    }
  }
  return std::nullopt;
}

// Symmetric because signed values are limited as well, before they are added to 1 or to a base.
double Limited(double factor) {
  return std::clamp(factor, -kMaxFactor, kMaxFactor);
}

std::string AsciiLower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return out;
}

}  // namespace

// Copies raw to out, replacing each character reference and each of the five predefined entities;
// anything else after an '&' fails with a message in problem, and out then holds only what was
// written before that point. "a&#65;b" gives a, then code point 65 as UTF-8, then b.
bool ExpandReferences(std::string_view raw, std::string& out, std::string& problem) {
  out.clear();
  std::size_t pos = 0;
  while (true) {
    const std::size_t amp = raw.find('&', pos);
    if (amp == std::string_view::npos) {
      out.append(raw.substr(pos));
      return true;
    }
    out.append(raw.substr(pos, amp - pos));
    std::size_t end = amp + 1;
    if (end < raw.size() && raw[end] == '#') {
      // Only a lowercase x starts a hexadecimal reference. In "&#X41;" the X is not a digit, so no
      // digits are read and the reference counts as malformed.
      const bool hex = end + 1 < raw.size() && raw[end + 1] == 'x';
      end += hex ? 2 : 1;
      const std::size_t digits_begin = end;
      std::uint32_t value = 0;
      while (end < raw.size()) {
        const char c = raw[end];
        int digit = -1;
        if (c >= '0' && c <= '9') {
          digit = c - '0';
        } else if (hex && c >= 'a' && c <= 'f') {
          digit = c - 'a' + 10;
        } else if (hex && c >= 'A' && c <= 'F') {
          digit = c - 'A' + 10;
        }
        if (digit < 0) {
          break;
        }
        // Clamping at 0x110000, one past the last code point, stops overflow on long digit runs
        // and makes any reference that is too large fail IsXmlChar below.
        value = std::min<std::uint32_t>(value * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit),
                                        0x110000);
        ++end;
      }
      // Needs at least one digit followed directly by ';'. The quoted text in the message runs up
      // to the character where scanning stopped.
      if (end == digits_begin || end >= raw.size() || raw[end] != ';') {
        problem = "a malformed character reference " + text::Quoted(raw.substr(amp, end - amp + 1));
        return false;
      }
      if (!IsXmlChar(value)) {
        problem = "the character reference " + text::Quoted(raw.substr(amp, end - amp + 1)) +
                  " names no XML character";
        return false;
      }
      text::AppendUtf8(out, value);
      pos = end + 1;
      continue;
    }
    while (end < raw.size() && IsNameByte(raw[end])) {
      ++end;
    }
    // A name needs at least one byte and a closing ';', so "& " or a trailing "&amp" without ';'
    // fails here.
    if (end >= raw.size() || raw[end] != ';' || end == amp + 1) {
      problem = "a \"&\" that starts no entity reference (write &amp;)";
      return false;
    }
    const std::string_view name = raw.substr(amp + 1, end - amp - 1);
    if (name == "amp") {
      out.push_back('&');
    } else if (name == "lt") {
      out.push_back('<');
    } else if (name == "gt") {
      out.push_back('>');
    } else if (name == "quot") {
      out.push_back('"');
    } else if (name == "apos") {
      out.push_back('\'');
    } else {
      problem = "the entity " + text::Quoted(raw.substr(amp, end - amp + 1)) +
                " is not one of &amp; &lt; &gt; &quot; &apos;";
      return false;
    }
    pos = end + 1;
  }
}

// Tried in order: keyword, signed percent change, unsigned percent, bare positive factor. "+50%"
// gives 1.5, "-20%" 0.8, "150%" 1.5 and "2" gives 2, while "0" is refused. A signed change can
// come out at zero or below, and Multiply then raises the product to kMinRate.
std::optional<double> ParseRate(std::string_view s) {
  static constexpr std::array<std::pair<std::string_view, double>, 6> kRates = {{{"x-slow", 0.5},
                                                                                 {"slow", 0.75},
                                                                                 {"medium", 1.0},
                                                                                 {"fast", 1.35},
                                                                                 {"x-fast", 1.7},
                                                                                 {"default", 1.0}}};
  if (auto factor = Keyword(s, kRates)) {
    return factor;
  }
  if (auto change = ParseSigned(s, "%")) {
    return 1 + Limited(*change) / 100;
  }
  if (auto percent = ParseUnsignedWithUnit(s, "%")) {
    return Limited(*percent) / 100;
  }
  if (auto factor = ParseUnsigned(s); factor && *factor > 0) {
    return Limited(*factor);
  }
  return std::nullopt;
}

std::optional<double> ParsePitch(std::string_view s) {
  static constexpr std::array<std::pair<std::string_view, double>, 6> kPitches = {
      {{"x-low", 0.75},
       {"low", 0.88},
       {"medium", 1.0},
       {"high", 1.14},
       {"x-high", 1.3},
       {"default", 1.0}}};
  if (auto factor = Keyword(s, kPitches)) {
    return factor;
  }
  if (auto change = ParseSigned(s, "%")) {
    return 1 + Limited(*change) / 100;
  }
  if (auto semitones = ParseSigned(s, "st")) {
    // Semitones convert as 2^(n/12), so "+12st" doubles the pitch and "-12st" halves it; the clamp
    // to ±240 keeps exp2 finite before Limited.
    return Limited(std::exp2(std::clamp(*semitones, -240.0, 240.0) / 12));
  }
  if (auto hertz = ParseSigned(s, "Hz")) {
    return (kPitchBaseHz + Limited(*hertz)) / kPitchBaseHz;
  }
  // An absolute frequency, against the same base.
  if (auto hertz = ParseUnsignedWithUnit(s, "Hz")) {
    return Limited(*hertz) / kPitchBaseHz;
  }
  return std::nullopt;
}

// Decibels convert as 10^(dB/20), so "+6dB" is about 2.0 and "-6dB" about 0.5. A bare number is a
// level out of 100: "50" gives 0.5 and "150" is refused. Percent forms are not accepted.
std::optional<double> ParseVolume(std::string_view s) {
  static constexpr std::array<std::pair<std::string_view, double>, 7> kVolumes = {
      {{"silent", 0.0},
       {"x-soft", 0.3},
       {"soft", 0.55},
       {"medium", 1.0},
       {"loud", 1.5},
       {"x-loud", 2.0},
       {"default", 1.0}}};
  if (auto factor = Keyword(s, kVolumes)) {
    return factor;
  }
  if (auto decibels = ParseSigned(s, "dB")) {
    return Limited(std::pow(10.0, std::clamp(*decibels, -400.0, 400.0) / 20));
  }
  if (auto level = ParseUnsigned(s); level && *level <= 100) {
    return *level / 100;
  }
  return std::nullopt;
}

// "ms" is tried first, and "2.5s" gives 2500. Seconds are capped before multiplying so the product
// stays small, and the final cap turns "30s" into 10000. lround then rounds to whole milliseconds.
std::optional<int> ParseBreakTime(std::string_view s) {
  std::optional<double> ms = ParseUnsignedWithUnit(s, "ms");
  if (!ms) {
    if (auto seconds = ParseUnsignedWithUnit(s, "s")) {
      ms = std::min(*seconds, kMaxBreakMs) * 1000;
    }
  }
  if (!ms) {
    return std::nullopt;
  }
  return static_cast<int>(std::lround(std::min(*ms, kMaxBreakMs)));
}

// Exact, case-sensitive match; medium's 400 equals the default StartBreak uses when no attribute
// is given.
std::optional<int> ParseBreakStrength(std::string_view s) {
  static constexpr std::array<std::pair<std::string_view, int>, 6> kStrengths = {
      {{"none", 0},
       {"x-weak", 100},
       {"weak", 200},
       {"medium", 400},
       {"strong", 700},
       {"x-strong", 1200}}};
  for (const auto& [name, ms] : kStrengths) {
    if (name == s) {
      return ms;
    }
  }
  return std::nullopt;
}

// Factors for rate, pitch and volume, in the order Multiply reads them: "strong" slows the rate to
// 0.8 and raises pitch by 12% and volume by 40%.
std::optional<Prosody> ParseEmphasis(std::string_view s) {
  if (s == "strong") {
    return Prosody{0.8, 1.12, 1.4};
  }
  if (s == "moderate") {
    return Prosody{0.9, 1.06, 1.2};
  }
  if (s == "reduced") {
    return Prosody{1.1, 0.95, 0.7};
  }
  if (s == "none") {
    return Prosody{};
  }
  return std::nullopt;
}

// Each component is the outer value times the factor, clamped: a rate of 3.0 inside a factor of
// 2.0 gives 4.0, not 6.0.
Prosody Multiply(const Prosody& outer, const Prosody& factors) {
  return {std::clamp(outer.rate * factors.rate, kMinRate, kMaxRate),
          std::clamp(outer.pitch * factors.pitch, kMinPitch, kMaxPitch),
          std::clamp(outer.volume * factors.volume, kMinVolume, kMaxVolume)};
}

// Under 13 is a child, 13 to 19 a teen, 20 to 59 young, and 60 and over old.
Age AgeGroup(std::uint64_t years) {
  if (years < 13) {
    return Age::kChild;
  }
  if (years < 20) {
    return Age::kTeen;
  }
  return years < 60 ? Age::kYoung : Age::kOld;
}

// Case is ignored and '_' counts as '-'. The split always yields at least one subtag, which is
// empty for an empty tag. zh means Mandarin unless any subtag is yue, hk or mo: "zh-HK" and
// "zh_yue" give Cantonese, "zh-Hans-CN" gives Mandarin. Any other primary subtag gives nullopt.
std::optional<Language> LanguageOfTag(std::string_view tag) {
  std::string lower = AsciiLower(tag);
  std::ranges::replace(lower, '_', '-');
  std::vector<std::string_view> subtags;
  for (std::size_t start = 0; start <= lower.size();) {
    const std::size_t dash = std::min(lower.find('-', start), lower.size());
    subtags.push_back(std::string_view(lower).substr(start, dash - start));
    start = dash + 1;
  }
  const std::string_view primary = subtags.front();
  if (primary == "en") {
    return Language::kEnglish;
  }
  if (primary == "yue") {
    return Language::kCantonese;
  }
  if (primary == "cmn") {
    return Language::kMandarin;
  }
  if (primary == "zh") {
    const bool cantonese = std::ranges::any_of(subtags, [](std::string_view subtag) {
      return subtag == "yue" || subtag == "hk" || subtag == "mo";
    });
    return cantonese ? Language::kCantonese : Language::kMandarin;
  }
  return std::nullopt;
}

// Keeps voices that match the wished name, gender and language, then ranks them by age distance
// first and closeness to the session voice second, compared as a pair. On a tie the earlier voice
// in AllVoices stays. Age distance is the difference between Age enumerator values. Returns
// nullptr when the language tag was unknown or no voice matches. With no age asked, a matching
// session voice scores (0,0) and beats every other voice.
const Voice* ChooseVoice(const VoiceWish& wish, const Voice& session_voice) {
  if (wish.unknown_language) {
    return nullptr;
  }
  const Voice* best = nullptr;
  std::pair<int, int> best_score;
  for (const Voice& voice : AllVoices()) {
    if (wish.name && FindVoice(voice.engine, *wish.name) != &voice) {
      continue;
    }
    if ((wish.gender && voice.gender != *wish.gender) ||
        (wish.language && voice.language != *wish.language)) {
      continue;
    }
    const int age_distance =
        wish.age ? std::abs(static_cast<int>(voice.age) - static_cast<int>(*wish.age)) : 0;
    const int preference = &voice == &session_voice               ? 0
                           : voice.engine == session_voice.engine ? 1
                                                                  : 2;
    const std::pair<int, int> score{age_distance, preference};
    if (best == nullptr || score < best_score) {
      best = &voice;
      best_score = score;
    }
  }
  return best;
}

}  // namespace msc::text::ssml
