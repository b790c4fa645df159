// The engine's configuration text, as QTTSInit receives it from any caller. An accepted text
// gives a configuration within the documented ranges, and that configuration written back out
// reads the same again.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_check.h"
#include "text/engine_config.h"

namespace {

bool IsHostCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '-';
}

void CheckAccepted(const msc::EngineConfig& config) {
  FUZZ_CHECK(!config.server_host.empty());
  for (const char c : config.server_host) {
    FUZZ_CHECK(IsHostCharacter(c));
  }
  FUZZ_CHECK(config.server_port >= 1 && config.server_port <= 65535);
  FUZZ_CHECK(!config.server_path.empty() && config.server_path.front() == '/');
  for (const char c : config.server_path) {
    FUZZ_CHECK(static_cast<unsigned char>(c) > 0x20 && c != 0x7F && c != ',');
  }
  FUZZ_CHECK(config.appid.size() == 8);
  for (const char c : config.appid) {
    FUZZ_CHECK((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'));
  }
  FUZZ_CHECK(config.timeout_ms >= 1 && config.timeout_ms <= 3'600'000);
  FUZZ_CHECK(!config.coding_libs.empty());
  FUZZ_CHECK(config.coding_libs.find(',') == std::string::npos);
  FUZZ_CHECK(config.max_text_size >= 1 && config.max_text_size <= 16u * 1024 * 1024);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = sorvelin::fuzz::AsText(data, size);
  std::string why;
  const std::optional<msc::EngineConfig> config = msc::ParseEngineConfig(text, &why);
  // Asking why changes nothing about the answer.
  FUZZ_CHECK(config.has_value() == msc::ParseEngineConfig(text).has_value());
  if (!config) {
    FUZZ_CHECK(!why.empty());
    return 0;
  }
  CheckAccepted(*config);

  // Written back in a fixed order, without leading zeros, the configuration reads the same.
  const std::string again = "max_text_size=" + std::to_string(config->max_text_size) +
                            ",coding_libs=" + config->coding_libs +
                            ",timeout=" + std::to_string(config->timeout_ms) +
                            ",appid=" + config->appid + ",server_url=" + config->server_host + ":" +
                            std::to_string(config->server_port) + config->server_path;
  const std::optional<msc::EngineConfig> reread = msc::ParseEngineConfig(again);
  FUZZ_CHECK(reread.has_value());
  FUZZ_CHECK(reread->server_host == config->server_host);
  FUZZ_CHECK(reread->server_port == config->server_port);
  FUZZ_CHECK(reread->server_path == config->server_path);
  FUZZ_CHECK(reread->appid == config->appid);
  FUZZ_CHECK(reread->timeout_ms == config->timeout_ms);
  FUZZ_CHECK(reread->coding_libs == config->coding_libs);
  FUZZ_CHECK(reread->max_text_size == config->max_text_size);
  return 0;
}
