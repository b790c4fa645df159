// The "key=value,key=value" texts that the engine's configuration and its session parameters
// are written in. Private to the text library.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace msc::text {

struct KeyValue {
  std::string_view key;
  std::string_view value;
};

// Cuts `text` at every "," and each pair at its first "=", so that values may hold "=" (and ";")
// but never ",". An empty text has no pairs. Nothing is trimmed. Returns nullopt, and says why
// when `why` is not null, for a pair without "=" (an empty pair included) or with an empty key.
std::optional<std::vector<KeyValue>> SplitKeyValues(std::string_view text, std::string* why);

// A decimal number of ASCII digits only (no sign, no spaces, leading zeros allowed) that is at
// most `max`; nullopt otherwise, however many digits there are.
std::optional<std::uint64_t> ParseDecimal(std::string_view digits, std::uint64_t max);

// Puts `message` into `*why` when `why` is not null.
void SetWhy(std::string* why, std::string message);

}  // namespace msc::text
