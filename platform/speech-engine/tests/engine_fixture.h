// An initialised engine for tests, and a way to speak a text through it from begin to end.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/engine.h"
#include "sorvelin/speech_engine_api.h"
#include "speech_measures.h"

namespace msc::testing {

inline constexpr char kConfig[] =
    "server_url=tts.sorvelin.example.com:80/index.htm,appid=9b0d13a5,timeout=10000,"
    "coding_libs=speex.dll,max_text_size=2048";

// A session parameter text: the window's defaults, with some keys replaced.
class Params {
 public:
  Params& Set(std::string_view key, std::string_view value) {
    for (auto& [k, v] : pairs_) {
      if (k == key) {
        v = value;
        return *this;
      }
    }
    pairs_.emplace_back(key, value);
    return *this;
  }
  // Raw PCM at 16 kHz: the settings tests measure the synthesizer, not a codec.
  static Params Raw() { return Params().Set("aue", "raw"); }

  std::string Text() const {
    std::string text;
    for (const auto& [k, v] : pairs_) {
      text += (text.empty() ? "" : ",") + k + "=" + v;
    }
    return text;
  }
  int Rate() const {
    for (const auto& [k, v] : pairs_) {
      if (k == "auf")
        return v.ends_with("8000") ? 8000 : 16000;
    }
    return 16000;
  }

 private:
  std::vector<std::pair<std::string, std::string>> pairs_ = {
      {"ssm", "1"},       {"ent", "intp65"},
      {"vcn", "xiaoyan"}, {"spd", "5"},
      {"vol", "5"},       {"ttp", "text"},
      {"tte", "UTF8"},    {"bgs", "0"},
      {"aue", "speex;7"}, {"auf", "audio/L16;rate=16000"}};
};

struct Outcome {
  int begin_error = QTTS_OK;
  int put_result = QTTS_OK;
  int last_error = QTTS_OK;  // the error code that came with status 2
  int pieces = 0;
  std::size_t largest_piece = 0;
  Speech speech;
};

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(engine_.Init(kConfig), QTTS_OK); }
  void TearDown() override { engine_.Fini(); }

  // Begins a session, puts the text, collects every piece until status 2, ends the session.
  Outcome Run(const Params& params, std::string_view text) {
    Outcome outcome;
    outcome.speech.rate = params.Rate();
    const std::string parameter_text = params.Text();
    const char* id = engine_.SessionBegin(parameter_text.c_str(), &outcome.begin_error);
    if (id == nullptr)
      return outcome;
    const std::string session(id);
    outcome.put_result =
        engine_.TextPut(session.c_str(), text.data(), static_cast<int>(text.size()));
    if (outcome.put_result == QTTS_OK) {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      for (;;) {
        const AudioPiece piece = engine_.AudioGet(session.c_str());
        if (piece.data != nullptr && piece.length > 0) {
          ++outcome.pieces;
          outcome.largest_piece =
              std::max(outcome.largest_piece, static_cast<std::size_t>(piece.length));
          const std::size_t old = outcome.speech.samples.size();
          outcome.speech.samples.resize(old + static_cast<std::size_t>(piece.length) / 2);
          std::memcpy(outcome.speech.samples.data() + old, piece.data,
                      static_cast<std::size_t>(piece.length) / 2 * 2);
        }
        if (piece.status == QTTS_STATUS_DONE) {
          outcome.last_error = piece.error;
          break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
          ADD_FAILURE() << "no status 2 within 60 s";
          break;
        }
      }
    }
    EXPECT_EQ(engine_.SessionEnd(session.c_str()), QTTS_OK);
    return outcome;
  }

  // The speech of a text that must be spoken without any error.
  Speech Speak(const Params& params, std::string_view text) {
    Outcome outcome = Run(params, text);
    EXPECT_EQ(outcome.begin_error, QTTS_OK) << params.Text();
    EXPECT_EQ(outcome.put_result, QTTS_OK) << params.Text();
    EXPECT_EQ(outcome.last_error, QTTS_OK) << params.Text();
    return std::move(outcome.speech);
  }

  Engine engine_{MSC_DATA_FOLDER};
};

}  // namespace msc::testing
