// The engine's configuration text, as QTTSInit receives it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace msc {

struct EngineConfig {
  std::string server_host;  // server_url is kept, never dialled: the engine is embedded
  int server_port = 0;
  std::string server_path;        // begins with "/"
  std::string appid;              // eight lowercase hexadecimal digits
  int timeout_ms = 0;             // > 0: how long a session may go without progress
  std::string coding_libs;        // non-empty; never loaded, the codecs are built in
  std::size_t max_text_size = 0;  // > 0: the most bytes a text may have
};

// Parses "key=value" pairs joined by ",": server_url (host:port/path, no scheme), appid, timeout,
// coding_libs and max_text_size, each exactly once, in any order. On failure returns nullopt and,
// when `why` is not null, says what is wrong.
std::optional<EngineConfig> ParseEngineConfig(std::string_view text, std::string* why = nullptr);

}  // namespace msc
