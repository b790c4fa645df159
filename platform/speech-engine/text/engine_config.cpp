/*
 * Turns the engine's configuration text into an EngineConfig. SplitKeyValues cuts the text into
 * pairs, and each pair is matched against the five known key names; every key must appear exactly
 * once before any value is checked. The values are then checked in a fixed order (server_url,
 * appid, timeout, coding_libs, max_text_size), and the first bad one ends parsing with a message
 * through SetWhy. The config is filled field by field and returned only when all five pass.
 */
#include "text/engine_config.h"

#include <algorithm>
#include <array>

#include "text/key_values.h"
#include "text/unicode.h"

namespace msc {
namespace {

using text::ParseDecimal;
using text::Quoted;
using text::SetWhy;

// These caps are passed to ParseDecimal as its max, so a larger value is refused rather than
// wrapped, however many digits it has; they also keep the later int casts of port and timeout in
// range.
constexpr std::uint64_t kMaxTimeoutMs = 3'600'000;        // one hour
constexpr std::uint64_t kMaxTextSize = 16 * 1024 * 1024;  // 16 MiB
constexpr std::uint64_t kMaxPort = 65535;

// kKeyCount sizes both kKeyNames and the values array, so the order of the enum must match the
// order of the names in kKeyNames.
enum Key { kServerUrl, kAppid, kTimeout, kCodingLibs, kMaxTextSizeKey, kKeyCount };

constexpr std::array<std::string_view, kKeyCount> kKeyNames = {"server_url", "appid", "timeout",
                                                               "coding_libs", "max_text_size"};

bool IsHostCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '-';
}

// host:port/path: a host of letters, digits, dots and hyphens, a port from 1 to 65535 and a
// path that begins with "/" and holds no spaces or control characters.
bool ParseServerUrl(std::string_view url, EngineConfig& config, std::string* why) {
  // Every message quotes the whole url, so the caller sees what was given as well as what is wrong
  // with it.
  const auto fail = [&](std::string problem) {
    SetWhy(why, "server_url " + Quoted(url) + ": " + std::move(problem));
    return false;
  };
  if (url.find("://") != std::string_view::npos) {
    return fail("a scheme is not allowed, only host:port/path");
  }
  // The first colon ends the host. Since "://" was refused above, "a.b:80/x" gives the host "a.b".
  const std::size_t colon = url.find(':');
  if (colon == std::string_view::npos) {
    return fail("no \":port\" after the host");
  }
  const std::string_view host = url.substr(0, colon);
  if (host.empty()) {
    return fail("the host is empty");
  }
  for (const char c : host) {
    if (!IsHostCharacter(c)) {
      return fail("the host may hold only letters, digits, dots and hyphens");
    }
  }
  // The slash is searched from the colon on, so the port is the text between them: "h:8080/p"
  // gives the port text "8080" and the path "/p". An empty port text makes ParseDecimal fail.
  const std::size_t slash = url.find('/', colon);
  if (slash == std::string_view::npos) {
    return fail("no path after the port (it must begin with \"/\")");
  }
  const std::optional<std::uint64_t> port =
      ParseDecimal(url.substr(colon + 1, slash - colon - 1), kMaxPort);
  if (!port || *port == 0) {
    return fail("the port must be a whole number from 1 to 65535");
  }
  const std::string_view path = url.substr(slash);
  for (const char c : path) {
    // Space, the control bytes below it and DEL are refused. Bytes above 0x7F pass because the
    // byte is compared as unsigned char.
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) {
      return fail("the path holds a space or a control character");
    }
  }
  // Nothing is written to config until every part of the url has passed.
  config.server_host = std::string(host);
  config.server_port = static_cast<int>(*port);
  config.server_path = std::string(path);
  return true;
}

bool IsLowercaseHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

}  // namespace

std::optional<EngineConfig> ParseEngineConfig(std::string_view text, std::string* why) {
  const auto pairs = text::SplitKeyValues(text, why);
  if (!pairs) {
    return std::nullopt;
  }
  std::array<std::optional<std::string_view>, kKeyCount> values;
  // An unknown or repeated key fails at once, before any value is looked at.
  for (const auto& [key, value] : *pairs) {
    std::size_t index = 0;
    while (index < kKeyCount && kKeyNames[index] != key) {
      ++index;
    }
    if (index == kKeyCount) {
      SetWhy(why, "unknown key " + Quoted(key));
      return std::nullopt;
    }
    if (values[index]) {
      SetWhy(why, "the key " + std::string(key) + " is given twice");
      return std::nullopt;
    }
    values[index] = value;
  }
  // Only the first missing key, in kKeyNames order, is reported.
  for (std::size_t index = 0; index < kKeyCount; ++index) {
    if (!values[index]) {
      SetWhy(why, "the key " + std::string(kKeyNames[index]) + " is missing");
      return std::nullopt;
    }
  }

  EngineConfig config;
  if (!ParseServerUrl(*values[kServerUrl], config, why)) {
    return std::nullopt;
  }
  const std::string_view appid = *values[kAppid];
  // Uppercase A to F is refused, as is any length other than eight.
  if (appid.size() != 8 || !std::ranges::all_of(appid, IsLowercaseHexDigit)) {
    SetWhy(why, "appid " + Quoted(appid) + " is not eight lowercase hexadecimal digits");
    return std::nullopt;
  }
  config.appid = std::string(appid);
  const std::optional<std::uint64_t> timeout = ParseDecimal(*values[kTimeout], kMaxTimeoutMs);
  // ParseDecimal accepts zero, so zero is refused here, which makes the range 1 to 3600000.
  if (!timeout || *timeout == 0) {
    SetWhy(why, "timeout " + Quoted(*values[kTimeout]) +
                    " is not a whole number of milliseconds from 1 to 3600000");
    return std::nullopt;
  }
  config.timeout_ms = static_cast<int>(*timeout);
  // coding_libs is only required to be non-empty; its content is not checked.
  if (values[kCodingLibs]->empty()) {
    SetWhy(why, "coding_libs is empty");
    return std::nullopt;
  }
  config.coding_libs = std::string(*values[kCodingLibs]);
  const std::optional<std::uint64_t> size = ParseDecimal(*values[kMaxTextSizeKey], kMaxTextSize);
  // As with timeout, zero is refused here, so the range is 1 to kMaxTextSize.
  if (!size || *size == 0) {
    SetWhy(why, "max_text_size " + Quoted(*values[kMaxTextSizeKey]) +
                    " is not a whole number of bytes from 1 to 16777216");
    return std::nullopt;
  }
  config.max_text_size = static_cast<std::size_t>(*size);
  return config;
}

}  // namespace msc
