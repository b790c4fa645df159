/*
 * Tests ParseEngineConfig on the comma-separated key=value text that configures the engine. One
 * accepted text checks every parsed field, including how server_url splits into host, port and
 * path. A second accepted text gives the keys in another order with values at their upper limits.
 * A table of refused texts checks that each is rejected with a reason holding a given phrase.
 * ProgramConfigWith builds most refused texts from the accepted configuration by replacing or
 * dropping one value, so each case breaks a single rule.
 */
#include "text/engine_config.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace msc {
namespace {

// The program's own configuration text, with one value replaced (or the pair removed when the
// value is null).
std::string ProgramConfigWith(std::string_view key, const char* value) {
  // The five keys in the order of the accepted configuration; every pair is written unless it is
  // the named key with a null value.
  const std::pair<std::string_view, std::string_view> pairs[] = {
      {"server_url", "tts.sorvelin.example.com:80/index.htm"},
      {"appid", "9b0d13a5"},
      {"timeout", "10000"},
      {"coding_libs", "speex.dll"},
      {"max_text_size", "2048"},
  };
  std::string text;
  for (const auto& [k, v] : pairs) {
    // A null value drops the pair. A key that no pair has, such as "x", with null gives the
    // configuration unchanged, which the refused cases use as a valid base to append a fault to.
    if (k == key && value == nullptr) {
      continue;
    }
    // Commas go only between pairs, so dropping the first pair leaves no leading comma.
    if (!text.empty()) {
      text += ',';
    }
    // Example: ProgramConfigWith("timeout", "0") gives the same text with "timeout=0" in place of
    // "timeout=10000".
    text += std::string(k) + "=" + std::string(k == key ? std::string_view(value) : v);
  }
  return text;
}

TEST(ParseEngineConfig, ReadsTheProgramsConfiguration) {
  const auto config = ParseEngineConfig(
      "server_url=tts.sorvelin.example.com:80/index.htm,appid=9b0d13a5,timeout=10000,"
      "coding_libs=speex.dll,max_text_size=2048");
  ASSERT_TRUE(config);
  EXPECT_EQ(config->server_host, "tts.sorvelin.example.com");
  EXPECT_EQ(config->server_port, 80);
  EXPECT_EQ(config->server_path, "/index.htm");
  EXPECT_EQ(config->appid, "9b0d13a5");
  EXPECT_EQ(config->timeout_ms, 10000);
  EXPECT_EQ(config->coding_libs, "speex.dll");
  EXPECT_EQ(config->max_text_size, 2048u);
}

// Each value sits exactly at its upper limit: port 65535, a one-hour timeout of 3600000 ms and
// max_text_size of 16 MiB. The refused table checks the value one past each.
TEST(ParseEngineConfig, TakesKeysInAnyOrderAndTheLargestValues) {
  // Values are cut at the first "=" only: a path and coding_libs may hold "=" and ";".
  const auto config = ParseEngineConfig(
      "max_text_size=16777216,coding_libs=a.dll;b=c,timeout=3600000,appid=0123abcd,"
      "server_url=10.0.0.1:65535/tts?x=1");
  ASSERT_TRUE(config);
  EXPECT_EQ(config->server_host, "10.0.0.1");
  EXPECT_EQ(config->server_port, 65535);
  EXPECT_EQ(config->server_path, "/tts?x=1");
  EXPECT_EQ(config->coding_libs, "a.dll;b=c");
  EXPECT_EQ(config->timeout_ms, 3600000);
  EXPECT_EQ(config->max_text_size, 16u * 1024 * 1024);
}

// why_contains is a fragment that the returned reason must hold. PrintTo shows only name in
// failure messages, not the whole text.
struct RefusedCase {
  const char* name;
  std::string text;
  const char* why_contains;
  friend void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }
};

class RefusedConfigTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedConfigTest, SaysWhy) {
  const RefusedCase& c = GetParam();
  std::string why;
  EXPECT_FALSE(ParseEngineConfig(c.text, &why)) << c.text;
  EXPECT_NE(why.find(c.why_contains), std::string::npos) << c.name << ": " << why;
  // Passing no reason string must still refuse the same text, so both ways of calling are covered.
  EXPECT_FALSE(ParseEngineConfig(c.text)) << "without a place for the reason";
}

// Test names are the case indexes because gtest allows only letters, digits and underscores in
// parameter names. The "beyond 64 bits" value is ten times 2^64, so a parse that wrapped around
// instead of refusing would be seen. Number fields take plain digits only: no sign, space,
// exponent or unit.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedConfigTest,
    ::testing::Values(
        RefusedCase{"empty text", "", "server_url is missing"},
        RefusedCase{"pair without equals sign", ProgramConfigWith("x", nullptr) + ",appid",
                    "key=value"},
        RefusedCase{"empty key", "=1," + ProgramConfigWith("x", nullptr), "empty key"},
        RefusedCase{"trailing comma", ProgramConfigWith("x", nullptr) + ",", "empty pair"},
        RefusedCase{"unknown key", ProgramConfigWith("x", nullptr) + ",voice=1", "unknown key"},
        RefusedCase{"key in another case", "APPID=9b0d13a5", "unknown key"},
        RefusedCase{"repeated key", ProgramConfigWith("x", nullptr) + ",appid=9b0d13a5",
                    "appid is given twice"},
        RefusedCase{"missing key", ProgramConfigWith("timeout", nullptr), "timeout is missing"},
        RefusedCase{"scheme", ProgramConfigWith("server_url", "http://host:80/index.htm"),
                    "scheme"},
        RefusedCase{"no port", ProgramConfigWith("server_url", "host/index.htm"), "port"},
        RefusedCase{"empty host", ProgramConfigWith("server_url", ":80/index.htm"),
                    "host is empty"},
        RefusedCase{"underscore in host", ProgramConfigWith("server_url", "my_host:80/x"),
                    "host may hold"},
        RefusedCase{"space before host", ProgramConfigWith("server_url", " host:80/x"),
                    "host may hold"},
        RefusedCase{"port zero", ProgramConfigWith("server_url", "host:0/x"), "port"},
        RefusedCase{"port too large", ProgramConfigWith("server_url", "host:65536/x"), "port"},
        RefusedCase{"port with sign", ProgramConfigWith("server_url", "host:+80/x"), "port"},
        RefusedCase{"empty port", ProgramConfigWith("server_url", "host:/x"), "port"},
        RefusedCase{"no path", ProgramConfigWith("server_url", "host:80"), "no path"},
        RefusedCase{"space in path", ProgramConfigWith("server_url", "host:80/a b"), "path"},
        RefusedCase{"appid in capitals", ProgramConfigWith("appid", "9B0D13A5"), "appid"},
        RefusedCase{"appid too short", ProgramConfigWith("appid", "9b0d13a"), "appid"},
        RefusedCase{"appid too long", ProgramConfigWith("appid", "9b0d13a50"), "appid"},
        RefusedCase{"appid not hexadecimal", ProgramConfigWith("appid", "9b0d13g5"), "appid"},
        RefusedCase{"timeout zero", ProgramConfigWith("timeout", "0"), "timeout"},
        RefusedCase{"timeout negative", ProgramConfigWith("timeout", "-1"), "timeout"},
        RefusedCase{"timeout leading space", ProgramConfigWith("timeout", " 10000"), "timeout"},
        RefusedCase{"timeout trailing space", ProgramConfigWith("timeout", "10000 "), "timeout"},
        RefusedCase{"timeout over an hour", ProgramConfigWith("timeout", "3600001"), "timeout"},
        RefusedCase{"timeout in exponent form", ProgramConfigWith("timeout", "1e4"), "timeout"},
        RefusedCase{"empty coding_libs", ProgramConfigWith("coding_libs", ""), "coding_libs"},
        RefusedCase{"max_text_size zero", ProgramConfigWith("max_text_size", "0"), "max_text_size"},
        RefusedCase{"max_text_size over 16 MiB", ProgramConfigWith("max_text_size", "16777217"),
                    "max_text_size"},
        RefusedCase{"max_text_size beyond 64 bits",
                    ProgramConfigWith("max_text_size", "184467440737095516160"), "max_text_size"},
        RefusedCase{"max_text_size with unit", ProgramConfigWith("max_text_size", "2k"),
                    "max_text_size"}),
    [](const auto& info) { return std::to_string(info.index); });

}  // namespace
}  // namespace msc
