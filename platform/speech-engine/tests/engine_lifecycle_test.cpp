// The six functions' contract as callers rely on it: initialisation, sessions, texts, pieces,
// endings, and every refusal with its code.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <set>
#include <thread>

#include "core/synthesizer.h"
#include "engine_fixture.h"

namespace msc::testing {
namespace {

using namespace std::chrono_literals;

// As many sentences as the program's size limit of 2,048 bytes takes: about a minute of speech.
const std::string kLongChinese = [] {
  // Each sentence is 18 characters, three bytes each in UTF-8, so 54 bytes; whole sentences are
  // appended while the total stays within 2,048, giving 37 sentences or 1,998 bytes.
  const std::string sentence = "今天天气很好，我们一起去公园散步吧。";
  std::string text;
  while (text.size() + sentence.size() <= 2048)
    text += sentence;
  return text;
}();

// One configuration text for Init and the code Init must return for it; the name labels the test
// case.
struct InitCase {
  const char* name;
  const char* config;
  int expected;
  friend void PrintTo(const InitCase& c, std::ostream* out) { *out << c.name; }
};

class InitTest : public ::testing::TestWithParam<InitCase> {};

// Each case builds its own engine, so no earlier Init leaves it already initialised.
TEST_P(InitTest, AcceptsOrRefusesTheConfiguration) {
  Engine engine{MSC_DATA_FOLDER};
  EXPECT_EQ(engine.Init(GetParam().config), GetParam().expected) << ResultText(GetParam().expected);
}

// A null text is refused as an invalid argument, while an empty text is a configuration error.
// Each remaining case changes one thing in an otherwise valid text: a key left out, an upper-case
// appid, a word for the timeout, an empty coding_libs or a scheme in the URL.
INSTANTIATE_TEST_SUITE_P(
    Configurations, InitTest,
    ::testing::Values(
        InitCase{"program_text", kConfig, QTTS_OK},
        InitCase{"null", nullptr, QTTS_ERROR_INVALID_ARGUMENT},
        InitCase{"empty", "", QTTS_ERROR_CONFIGURATION},
        InitCase{"missing_key",
                 "server_url=a.b:80/index.htm,appid=9b0d13a5,timeout=10000,coding_libs=speex.dll",
                 QTTS_ERROR_CONFIGURATION},
        InitCase{"upper_case_appid",
                 "server_url=a.b:80/index.htm,appid=9B0D13A5,timeout=10000,coding_libs=speex.dll,"
                 "max_text_size=2048",
                 QTTS_ERROR_CONFIGURATION},
        InitCase{"words_for_timeout",
                 "server_url=a.b:80/index.htm,appid=9b0d13a5,timeout=ten,coding_libs=speex.dll,"
                 "max_text_size=2048",
                 QTTS_ERROR_CONFIGURATION},
        InitCase{"empty_coding_libs",
                 "server_url=a.b:80/index.htm,appid=9b0d13a5,timeout=10000,coding_libs=,"
                 "max_text_size=2048",
                 QTTS_ERROR_CONFIGURATION},
        InitCase{"url_with_scheme",
                 "server_url=http://a.b:80/index.htm,appid=9b0d13a5,timeout=10000,"
                 "coding_libs=speex.dll,max_text_size=2048",
                 QTTS_ERROR_CONFIGURATION}),
    [](const auto& info) { return std::string(info.param.name); });

// Fini before any Init, a second Init and a second Fini are each refused without changing state,
// so the final Init and Fini still succeed.
TEST(EngineLifecycleTest, InitialisesOnceUntilFiniThenAgain) {
  Engine engine{MSC_DATA_FOLDER};
  EXPECT_EQ(engine.Fini(), QTTS_ERROR_NOT_INITIALISED);
  ASSERT_EQ(engine.Init(kConfig), QTTS_OK);
  EXPECT_EQ(engine.Init(kConfig), QTTS_ERROR_ALREADY_INITIALISED);
  EXPECT_EQ(engine.Fini(), QTTS_OK);
  EXPECT_EQ(engine.Fini(), QTTS_ERROR_NOT_INITIALISED);
  EXPECT_EQ(engine.Init(kConfig), QTTS_OK);
  EXPECT_EQ(engine.Fini(), QTTS_OK);
}

// The session id is copied into a std::string so it can still be passed after Fini. Every
// per-session call then reports the session as unknown, and SessionBegin reports the engine itself
// as not initialised.
TEST(EngineLifecycleTest, CallsAfterFiniFailCleanly) {
  Engine engine{MSC_DATA_FOLDER};
  ASSERT_EQ(engine.Init(kConfig), QTTS_OK);
  int error = -1;
  const std::string id = engine.SessionBegin(Params().Text().c_str(), &error);
  ASSERT_EQ(engine.Fini(), QTTS_OK);

  EXPECT_EQ(engine.SessionBegin(Params().Text().c_str(), &error), nullptr);
  EXPECT_EQ(error, QTTS_ERROR_NOT_INITIALISED);
  EXPECT_EQ(engine.TextPut(id.c_str(), "abc", 3), QTTS_ERROR_UNKNOWN_SESSION);
  const AudioPiece piece = engine.AudioGet(id.c_str());
  EXPECT_EQ(piece.data, nullptr);
  EXPECT_EQ(piece.status, QTTS_STATUS_DONE);
  EXPECT_EQ(piece.error, QTTS_ERROR_UNKNOWN_SESSION);
  EXPECT_EQ(engine.SessionEnd(id.c_str()), QTTS_ERROR_UNKNOWN_SESSION);

  // A session of the engine's earlier life stays unknown after it is initialised again.
  ASSERT_EQ(engine.Init(kConfig), QTTS_OK);
  EXPECT_EQ(engine.SessionEnd(id.c_str()), QTTS_ERROR_UNKNOWN_SESSION);
}

// A parameter text for SessionBegin and the error code it must write.
struct BeginCase {
  const char* name;
  const char* params;  // null: a null parameter text
  int expected;
  friend void PrintTo(const BeginCase& c, std::ostream* out) { *out << c.name; }
};

class SessionBeginTest : public EngineTest, public ::testing::WithParamInterface<BeginCase> {};

// The written error and the returned id must agree: the id is null exactly when the expected code
// is not QTTS_OK. A granted session must have a non-empty id and is ended again.
TEST_P(SessionBeginTest, AcceptsOrRefusesTheParameters) {
  int error = -1;
  const char* id = engine_.SessionBegin(GetParam().params, &error);
  EXPECT_EQ(error, GetParam().expected) << ResultText(error);
  EXPECT_EQ(id == nullptr, GetParam().expected != QTTS_OK);
  if (id != nullptr) {
    EXPECT_GT(std::strlen(id), 0u);
    EXPECT_EQ(engine_.SessionEnd(id), QTTS_OK);
  }
}

// Each failing case differs from a valid setting in one way. henry is accepted with intp65_en but
// refused with intp65, so a voice is checked against its engine. A known engine with an unknown
// voice is refused as a voice not offered, but an unknown engine is a parameter error.
INSTANTIATE_TEST_SUITE_P(
    Parameters, SessionBeginTest,
    ::testing::Values(
        BeginCase{"window_defaults",
                  "ssm=1,ent=intp65,vcn=xiaoyan,spd=5,vol=5,ttp=text,tte=GB2312,bgs=0,aue=speex;7,"
                  "auf=audio/L16;rate=16000",
                  QTTS_OK},
        BeginCase{"english_engine_ssml_amr_wb",
                  "ssm=1,ent=intp65_en,vcn=henry,spd=10,vol=0,ttp=ssml,tte=UTF8,bgs=1,"
                  "aue=amr-wb;3,auf=audio/L16;rate=8000",
                  QTTS_OK},
        BeginCase{"personalised_raw",
                  "ssm=1,ent=vivi21,vcn=vixq,spd=5,vol=5,ttp=text,tte=GB2312,bgs=0,aue=raw,"
                  "auf=audio/L16;rate=16000",
                  QTTS_OK},
        BeginCase{"null", nullptr, QTTS_ERROR_INVALID_ARGUMENT},
        BeginCase{"voice_of_another_engine", "ent=intp65,vcn=henry", QTTS_ERROR_VOICE_NOT_OFFERED},
        BeginCase{"unknown_voice", "ent=vivi21,vcn=nobody", QTTS_ERROR_VOICE_NOT_OFFERED},
        BeginCase{"unknown_engine", "ent=intp99,vcn=xiaoyan", QTTS_ERROR_PARAMETERS},
        BeginCase{"speed_out_of_range", "spd=11", QTTS_ERROR_PARAMETERS},
        BeginCase{"level_out_of_range", "aue=amr;8", QTTS_ERROR_PARAMETERS},
        BeginCase{"raw_with_a_level", "aue=raw;3", QTTS_ERROR_PARAMETERS},
        BeginCase{"unknown_format", "auf=audio/L16;rate=44100", QTTS_ERROR_PARAMETERS},
        BeginCase{"unknown_key", "ssm=1,colour=blue", QTTS_ERROR_PARAMETERS}),
    [](const auto& info) { return std::string(info.param.name); });

// The order matters. Every refusal comes before the one accepted put, and the final put shows a
// session takes only one text.
TEST_F(EngineTest, RefusesTextsItCannotTake) {
  int error = 0;
  const std::string id = engine_.SessionBegin(Params().Text().c_str(), &error);
  EXPECT_EQ(engine_.TextPut("tts-nobody", "abc", 3), QTTS_ERROR_UNKNOWN_SESSION);
  EXPECT_EQ(engine_.TextPut(id.c_str(), "abc", -1), QTTS_ERROR_INVALID_ARGUMENT);
  EXPECT_EQ(engine_.TextPut(id.c_str(), nullptr, 3), QTTS_ERROR_INVALID_ARGUMENT);
  EXPECT_EQ(engine_.TextPut(id.c_str(), "", 0), QTTS_ERROR_EMPTY_TEXT);
  // 2,049 bytes is one more than the max_text_size of 2048 in kConfig.
  const std::string over(2049, 'a');
  EXPECT_EQ(engine_.TextPut(id.c_str(), over.data(), 2049), QTTS_ERROR_TEXT_TOO_LONG);
  // Refusals leave the session able to take its one text.
  const std::string at_limit = std::string(2047, ' ') + "a";
  EXPECT_EQ(engine_.TextPut(id.c_str(), at_limit.data(), 2048), QTTS_OK);
  EXPECT_EQ(engine_.TextPut(id.c_str(), "abc", 3), QTTS_ERROR_TEXT_ALREADY_PUT);
  EXPECT_EQ(engine_.SessionEnd(id.c_str()), QTTS_OK);
}

TEST_F(EngineTest, RefusesMalformedSsml) {
  // The closing tag is misspelt, so the document is refused at TextPut and no audio is fetched.
  const Outcome outcome = Run(Params().Set("ttp", "ssml"), "<speak>未闭合的标记</spek>");
  EXPECT_EQ(outcome.put_result, QTTS_ERROR_SSML);
}

TEST_F(EngineTest, AudioGetReportsDoneWithAReasonWhenThereIsNothingToGive) {
  // A null error pointer is passed to SessionBegin.
  const std::string id = engine_.SessionBegin(Params().Text().c_str(), nullptr);
  // Before any text is put, AudioGet reports status 2 with QTTS_ERROR_NO_TEXT rather than waiting.
  const AudioPiece before_text = engine_.AudioGet(id.c_str());
  EXPECT_EQ(before_text.status, QTTS_STATUS_DONE);
  EXPECT_EQ(before_text.error, QTTS_ERROR_NO_TEXT);
  EXPECT_EQ(engine_.AudioGet("tts-nobody").error, QTTS_ERROR_UNKNOWN_SESSION);
  EXPECT_EQ(engine_.AudioGet(nullptr).error, QTTS_ERROR_INVALID_ARGUMENT);
  EXPECT_EQ(engine_.SessionEnd(id.c_str()), QTTS_OK);
}

TEST_F(EngineTest, DeliversBoundedPiecesEndingWithStatusTwo) {
  // The first 600 bytes are 200 characters, which the test expects to give more than 20 s of
  // speech.
  const Outcome outcome = Run(Params::Raw(), kLongChinese.substr(0, 600));
  EXPECT_EQ(outcome.last_error, QTTS_OK);
  EXPECT_GT(outcome.pieces, 10);
  // At most 200 ms of 16-bit audio at 16 kHz in one piece.
  EXPECT_LE(outcome.largest_piece, 6400u);
  EXPECT_GT(outcome.speech.Seconds(), 20);
}

TEST_F(EngineTest, TextWithNothingToSayEndsWithoutAudio) {
  // Control characters and whitespace are accepted as a text, yet they end with status 2 and no
  // error and give no samples.
  const Outcome outcome = Run(Params::Raw(), "\x01\x02\r\n\t");
  EXPECT_EQ(outcome.put_result, QTTS_OK);
  EXPECT_EQ(outcome.last_error, QTTS_OK);
  EXPECT_TRUE(outcome.speech.samples.empty());
}

TEST_F(EngineTest, EndingInMidSynthesisStopsAtOnce) {
  const std::string id = engine_.SessionBegin(Params().Text().c_str(), nullptr);
  ASSERT_EQ(engine_.TextPut(id.c_str(), kLongChinese.data(), static_cast<int>(kLongChinese.size())),
            QTTS_OK);
  AudioPiece piece;
  // Polls until the first piece with data, or until status 2, so the session is ended while
  // synthesis is still running.
  do {
    piece = engine_.AudioGet(id.c_str());
  } while (piece.data == nullptr && piece.status != QTTS_STATUS_DONE);
  ASSERT_NE(piece.data, nullptr);
  EXPECT_EQ(piece.status, QTTS_STATUS_MORE);

  // Ending the session succeeds once; afterwards the id is unknown to both SessionEnd and
  // AudioGet.
  EXPECT_EQ(engine_.SessionEnd(id.c_str()), QTTS_OK);
  EXPECT_EQ(engine_.SessionEnd(id.c_str()), QTTS_ERROR_UNKNOWN_SESSION);
  const AudioPiece after = engine_.AudioGet(id.c_str());
  EXPECT_EQ(after.data, nullptr);
  EXPECT_EQ(after.status, QTTS_STATUS_DONE);
  EXPECT_EQ(after.error, QTTS_ERROR_UNKNOWN_SESSION);
}

TEST_F(EngineTest, FiniEndsSessionsInMidSynthesis) {
  std::vector<std::string> ids;
  // Three sessions each hold the long text with synthesis under way when Fini is called.
  for (int i = 0; i < 3; ++i) {
    ids.emplace_back(engine_.SessionBegin(Params().Text().c_str(), nullptr));
    ASSERT_EQ(engine_.TextPut(ids.back().c_str(), kLongChinese.data(),
                              static_cast<int>(kLongChinese.size())),
              QTTS_OK);
  }
  EXPECT_EQ(engine_.Fini(), QTTS_OK);
  // After the engine is initialised again, none of the earlier ids is known.
  ASSERT_EQ(engine_.Init(kConfig), QTTS_OK);
  for (const std::string& id : ids) {
    EXPECT_EQ(engine_.AudioGet(id.c_str()).error, QTTS_ERROR_UNKNOWN_SESSION);
  }
}

TEST_F(EngineTest, SessionIdsAreUniqueAndTheOpenSessionsBounded) {
  std::set<std::string> ids;
  // An empty parameter text is accepted and gives the defaults, so kMaxSessions sessions can be
  // opened with distinct ids.
  for (std::size_t i = 0; i < Engine::kMaxSessions; ++i) {
    const char* id = engine_.SessionBegin("", nullptr);
    ASSERT_NE(id, nullptr);
    EXPECT_TRUE(ids.insert(id).second) << id;
  }
  int error = 0;
  // One session beyond kMaxSessions is refused with QTTS_ERROR_OUT_OF_RESOURCES.
  EXPECT_EQ(engine_.SessionBegin("", &error), nullptr);
  EXPECT_EQ(error, QTTS_ERROR_OUT_OF_RESOURCES);
  EXPECT_EQ(engine_.SessionEnd(ids.begin()->c_str()), QTTS_OK);
  // Ending one session frees a slot, and the new id differs from every id handed out before,
  // including the one just ended.
  const char* again = engine_.SessionBegin("", nullptr);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(ids.count(again), 0u);
}

// Holds the synthesizer, as a long synthesis of another session would, until released.
class SynthesizerHold {
 public:
  // The constructor returns only once the callback is running, so the synthesizer is held by the
  // time the object exists.
  SynthesizerHold() {
    holder_ = std::thread([this] {
      Utterance utterance;
      utterance.text = "今天天气很好";
      utterance.voice = FindVoice(kChineseEngine, "xiaoyan");
      // The callback signals held_ and then blocks until release_ is set before returning false.
      Synthesizer::Speak(utterance, [this](std::span<const std::int16_t>) {
        held_.set_value();
        release_.get_future().wait();
        return false;
      });
    });
    held_.get_future().wait();
  }
  // release_ must be set before the join; joining first would wait forever on the blocked
  // callback.
  ~SynthesizerHold() {
    release_.set_value();
    holder_.join();
  }

 private:
  std::promise<void> held_;
  std::promise<void> release_;
  std::thread holder_;
};

// With timeout=300, a session whose synthesis cannot start must end with status 2 and
// QTTS_ERROR_TIMEOUT.
TEST(EngineTimeoutTest, ASessionThatMakesNoProgressEndsWithATimeoutWithoutSpinning) {
  Engine engine{MSC_DATA_FOLDER};
  const std::string config =
      "server_url=tts.sorvelin.example.com:80/index.htm,appid=9b0d13a5,timeout=300,"
      "coding_libs=speex.dll,max_text_size=2048";
  ASSERT_EQ(engine.Init(config.c_str()), QTTS_OK);
  const std::string id = engine.SessionBegin("aue=raw", nullptr);
  int calls = 0;
  AudioPiece piece;
  {
    // The hold is taken before TextPut so this session's synthesis never makes progress. Leaving
    // the block releases it before the checks run.
    SynthesizerHold hold;
    ASSERT_EQ(engine.TextPut(id.c_str(), "你好", 6), QTTS_OK);
    const auto start = std::chrono::steady_clock::now();
    do {
      piece = engine.AudioGet(id.c_str());
      ++calls;
    } while (piece.status != QTTS_STATUS_DONE && std::chrono::steady_clock::now() - start < 10s);
  }
  EXPECT_EQ(piece.status, QTTS_STATUS_DONE);
  EXPECT_EQ(piece.error, QTTS_ERROR_TIMEOUT);
  // Each empty call waits for a piece instead of returning at once: a polling caller that takes
  // no pause of its own makes a few dozen calls in 300 ms, not millions.
  EXPECT_LT(calls, 200);
  EXPECT_EQ(engine.SessionEnd(id.c_str()), QTTS_OK);
  EXPECT_EQ(engine.Fini(), QTTS_OK);
}

// Synthesis runs ahead of coding (the speex round trip) by a few seconds at most, whatever the
// text, and a caller that pauses for longer than the session's timeout loses nothing: the time it
// took counts as progress.
TEST(EngineQueueTest, SynthesisRunsAheadOfCodingBySecondsAndAPausingCallerLosesNothing) {
  Engine engine{MSC_DATA_FOLDER};
  const std::string config =
      "server_url=tts.sorvelin.example.com:80/index.htm,appid=9b0d13a5,timeout=300,"
      "coding_libs=speex.dll,max_text_size=2048";
  ASSERT_EQ(engine.Init(config.c_str()), QTTS_OK);
  const std::string parameters = Params().Text();
  // Runs one whole session and returns the audio bytes it delivered. After the first bytes arrive
  // it sleeps once for the given pause, and it records the largest synthesis queue seen.
  const auto speak = [&](std::chrono::milliseconds pause, std::size_t& most_queued) {
    const std::string id = engine.SessionBegin(parameters.c_str(), nullptr);
    EXPECT_EQ(
        engine.TextPut(id.c_str(), kLongChinese.data(), static_cast<int>(kLongChinese.size())),
        QTTS_OK);
    std::size_t bytes = 0;
    AudioPiece piece;
    const auto start = std::chrono::steady_clock::now();
    do {
      piece = engine.AudioGet(id.c_str());
      bytes += piece.data != nullptr ? static_cast<std::size_t>(piece.length) : 0;
      // The queue is sampled after every call, including while status 2 has not yet come.
      most_queued = std::max(most_queued, engine.QueuedSynthesisBytes(id.c_str()));
      if (bytes > 0 && pause > 0ms) {
        std::this_thread::sleep_for(pause);
        pause = 0ms;
      }
    } while (piece.status != QTTS_STATUS_DONE && std::chrono::steady_clock::now() - start < 60s);
    EXPECT_EQ(piece.status, QTTS_STATUS_DONE);
    EXPECT_EQ(piece.error, QTTS_OK);
    EXPECT_EQ(engine.SessionEnd(id.c_str()), QTTS_OK);
    return bytes;
  };
  std::size_t most_queued = 0;
  // A pause of 1,500 ms is five times the 300 ms timeout. The bound checked below, 220,500, is
  // 22,050 × 5 × 2: five seconds of 16-bit samples.
  const std::size_t paused = speak(1500ms, most_queued);
  // Five seconds of the synthesizer's samples (22.05 kHz) and the chunk in hand; the minute of
  // speech in the text would be several times that.
  EXPECT_LE(most_queued, 220'500u + 20'000u);
  // As much speech as the same text taken at once (the engine's state from one utterance to the
  // next keeps the two from matching sample by sample).
  std::size_t unused = 0;
  const std::size_t straight = speak(0ms, unused);
  // The two sessions must deliver within 3% of each other's bytes; a pause counted as lost
  // progress would cut the first one short.
  EXPECT_NEAR(static_cast<double>(paused), static_cast<double>(straight), 0.03 * straight);
  EXPECT_EQ(engine.Fini(), QTTS_OK);
}

}  // namespace
}  // namespace msc::testing
