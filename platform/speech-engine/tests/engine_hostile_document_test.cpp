// Hostile SSML documents through the engine from text put to the last piece, with a size limit
// that lets them in: markup nested far deeper than any reader could recurse, attributes of
// megabytes, and entity declarations that would expand without end. Each is spoken or refused
// within a bounded time, and the engine speaks as before afterwards.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "engine_fixture.h"

namespace msc::testing {
namespace {

// The program's configuration with a size limit of 16 MiB, the most the engine accepts.
constexpr char kLargeTextConfig[] =
    "server_url=tts.sorvelin.example.com:80/index.htm,appid=9b0d13a5,timeout=10000,"
    "coding_libs=speex.dll,max_text_size=16777216";

constexpr std::size_t kMegabyte = 1024 * 1024;

std::string Nested(std::size_t depth) {
  std::string document = "<speak>";
  document.reserve(depth * 7 + 32);
  for (std::size_t i = 0; i < depth; ++i)
    document += "<s>";
  document += "深";
  for (std::size_t i = 0; i < depth; ++i)
    document += "</s>";
  return document + "</speak>";
}

struct DocumentCase {
  const char* name;
  std::function<std::string()> document;
  int put_result;  // QTTS_OK: the document is spoken
  friend void PrintTo(const DocumentCase& c, std::ostream* out) { *out << c.name; }
};

class HostileDocumentTest : public EngineTest, public ::testing::WithParamInterface<DocumentCase> {
 protected:
  void SetUp() override { ASSERT_EQ(engine_.Init(kLargeTextConfig), QTTS_OK); }
};

TEST_P(HostileDocumentTest, IsSpokenOrRefusedInBoundedTime) {
  const Params ssml = Params::Raw().Set("ttp", "ssml");
  const std::string document = GetParam().document();
  const auto start = std::chrono::steady_clock::now();
  const Outcome outcome = Run(ssml, document);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));

  EXPECT_EQ(outcome.put_result, GetParam().put_result) << ResultText(outcome.put_result);
  if (GetParam().put_result == QTTS_OK) {
    EXPECT_EQ(outcome.last_error, QTTS_OK) << ResultText(outcome.last_error);
    EXPECT_GT(outcome.speech.Seconds(), 0.3);
    EXPECT_GT(outcome.speech.Rms(), 300);
  } else {
    EXPECT_EQ(outcome.pieces, 0);
  }
  // Nothing of the document is left behind in the engine.
  EXPECT_GT(Speak(ssml, "<speak>你好</speak>").Seconds(), 0.3);
}

INSTANTIATE_TEST_SUITE_P(
    Documents, HostileDocumentTest,
    ::testing::Values(
        DocumentCase{"ten_thousand_nested_elements", [] { return Nested(10'000); },
                     QTTS_ERROR_SSML},
        // Seven megabytes of markup: deep enough to overflow the stack of any reader that
        // recursed once per element.
        DocumentCase{"a_million_nested_elements", [] { return Nested(1'000'000); },
                     QTTS_ERROR_SSML},
        DocumentCase{"megabytes_in_an_ignored_attribute",
                     [] {
                       return "<speak><s class=\"" + std::string(4 * kMegabyte, 'a') +
                              "\">今天天气很好。</s></speak>";
                     },
                     QTTS_OK},
        DocumentCase{"megabytes_of_a_bad_value_in_a_supported_attribute",
                     [] {
                       return "<speak><prosody rate=\"" + std::string(4 * kMegabyte, 'x') +
                              "\">今天天气很好。</prosody></speak>";
                     },
                     QTTS_ERROR_SSML},
        DocumentCase{"billion_laughs",
                     [] {
                       std::string document =
                           "<?xml version=\"1.0\"?>\n<!DOCTYPE speak [\n"
                           " <!ENTITY lol0 \"lol\">\n";
                       for (int level = 1; level <= 9; ++level) {
                         document += " <!ENTITY lol" + std::to_string(level) + " \"";
                         for (int i = 0; i < 10; ++i) {
                           document += "&lol" + std::to_string(level - 1) + ";";
                         }
                         document += "\">\n";
                       }
                       return document + "]>\n<speak>&lol9;</speak>";
                     },
                     QTTS_ERROR_SSML},
        // A document type without declarations of its own is allowed, but nothing it names is
        // fetched: the entity stays unknown.
        DocumentCase{"an_entity_of_an_outside_document_type",
                     [] {
                       return std::string(
                           "<!DOCTYPE speak SYSTEM \"file:///etc/passwd\"><speak>&xxe;</speak>");
                     },
                     QTTS_ERROR_SSML}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace msc::testing
