/*
 * Helpers for comma-separated key=value text. SplitKeyValues returns views into the caller's text,
 * so that text must outlive the pairs. ParseDecimal reads bounded numbers, and SetWhy reports
 * failures to an optional message.
 */
#include "text/key_values.h"

#include <utility>

#include "text/unicode.h"

namespace msc::text {

std::optional<std::vector<KeyValue>> SplitKeyValues(std::string_view text, std::string* why) {
  std::vector<KeyValue> pairs;
  if (text.empty()) {
    return pairs;
  }
  std::size_t start = 0;
  while (true) {
    // When no comma is left, the last pair runs to the end of the text.
    const std::size_t comma = text.find(',', start);
    const std::string_view pair = text.substr(
        start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    const std::size_t equals = pair.find('=');
    if (equals == std::string_view::npos) {
      SetWhy(why, pair.empty() ? "an empty pair (two commas in a row, or one at an end)"
                               : Quoted(pair) + " is not of the form key=value");
      return std::nullopt;
    }
    // A pair such as "=x" fails here, while "k=" is kept with an empty value.
    if (equals == 0) {
      SetWhy(why, Quoted(pair) + " has an empty key");
      return std::nullopt;
    }
    pairs.push_back({pair.substr(0, equals), pair.substr(equals + 1)});
    if (comma == std::string_view::npos) {
      return pairs;
    }
    start = comma + 1;
  }
}

std::optional<std::uint64_t> ParseDecimal(std::string_view digits, std::uint64_t max) {
  if (digits.empty()) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Checked before multiplying, so nothing overflows. With max 65535 and value 6553, digit 6
    // fails because 6553 > (65535-6)/10 = 6552, while digit 5 passes and gives 65535. The digit >
    // max test keeps max - digit from wrapping.
    if (digit > max || value > (max - digit) / 10) {
      return std::nullopt;
    }
    value = value * 10 + digit;
  }
  return value;
}

void SetWhy(std::string* why, std::string message) {
  if (why != nullptr) {
    *why = std::move(message);
  }
}

}  // namespace msc::text
