// The session pipeline against fake engine functions in the outside-function table: which policy
// gives which outcome, and when a session is ended.
#include "pipeline/session_pipeline.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "outside/outside_functions.h"

namespace sorvelin {
namespace {

using namespace std::chrono_literals;

// One scripted QTTSAudioGet answer: the bytes to hand out, the status that goes with them (2,
// kAudioComplete, marks the end) and the error code.
struct Piece {
  std::string bytes;
  int status = 1;
  int error_code = 0;
};

// The engine's answers, as each case scripts them, and the calls it received.
struct FakeEngine {
  // The fields are static because the fakes are captureless lambdas turned into plain function
  // pointers, which cannot carry state of their own.
  static inline bool refuse_session = false;
  static inline int text_put_answer = 0;
  static inline std::deque<Piece> pieces;
  static inline bool never_ends = false;
  // Keeps the bytes alive after the piece is popped, so the returned pointer stays valid until the
  // next call, as engine memory does for a sink that must copy.
  static inline std::string handed_out;  // the piece last handed out, valid until the next call
  static inline int sessions_begun = 0;
  static inline int sessions_ended = 0;
  // Ids live in eight rotating slots, so the pointer that begin returns stays valid across later
  // begins; the ninth begin reuses the first slot.
  static inline std::string ids[8];

  // Resets only the script and the counters; handed_out and ids keep their contents, which no case
  // reads before setting them.
  static void Reset() {
    refuse_session = false;
    text_put_answer = 0;
    pieces.clear();
    never_ends = false;
    sessions_begun = 0;
    sessions_ended = 0;
  }

  static void Install() {
    auto& table = OutsideFunctionTable::Instance();
    table.ReleaseLibraries();
    QTTSSessionBeginFunction begin = [](const char*, int*) -> const char* {
      if (refuse_session) {
        return nullptr;
      }
      std::string& id = ids[sessions_begun % 8];
      id = "session-" + std::to_string(++sessions_begun);
      return id.c_str();
    };
    QTTSTextPutFunction put = [](const char*, const char*, int, const char*) {
      return text_put_answer;
    };
    QTTSAudioGetFunction get = [](const char*, int* length, int* status,
                                  int* error_code) -> const void* {
      *length = 0;
      *error_code = 0;
      // Once the script is used up, the fake reports the end (status 2) without data, unless
      // never_ends holds it at 1, which is what drives the timeout cases.
      if (pieces.empty()) {
        *status = never_ends ? 1 : 2;
        return nullptr;
      }
      handed_out = pieces.front().bytes;
      *status = pieces.front().status;
      *error_code = pieces.front().error_code;
      pieces.pop_front();
      *length = static_cast<int>(handed_out.size());
      // An empty scripted piece returns null with length 0, so Collect treats it as no data; with
      // status 2 it is an end without a piece, as in the error-code cases.
      return handed_out.empty() ? nullptr : handed_out.data();
    };
    QTTSSessionEndFunction end = [](const char*, const char*) {
      ++sessions_ended;
      return 0;
    };
    table.SetFake(OutsideFunction::kQTTSSessionBegin, reinterpret_cast<void*>(begin));
    table.SetFake(OutsideFunction::kQTTSTextPut, reinterpret_cast<void*>(put));
    table.SetFake(OutsideFunction::kQTTSAudioGet, reinterpret_cast<void*>(get));
    table.SetFake(OutsideFunction::kQTTSSessionEnd, reinterpret_cast<void*>(end));
  }
};

// Keeps what it takes; refuses the piece numbered `refuse_at` (1-based), and may do something
// while it takes one, as the window does when it lets messages run.
class RecordingSink : public AudioSink {
 public:
  void TextAccepted() override { text_accepted = true; }
  bool Take(std::span<const std::uint8_t> piece) override {
    // taken counts every call, the refused one included; it reaches 1 on the first call, so
    // refuse_at left at 0 never matches and nothing is refused.
    if (++taken == refuse_at) {
      return false;
    }
    // Appended before while_taking runs, as the window sink copies before letting messages run, so
    // a piece whose session ends during Take still shows up in audio.
    audio.append(piece.begin(), piece.end());
    if (while_taking) {
      while_taking();
    }
    return true;
  }

  int refuse_at = 0;
  std::function<void()> while_taking;
  bool text_accepted = false;
  int taken = 0;
  std::string audio;
};

enum class Caller { kWindow, kCommandLine };

struct PolicyCase {
  std::string name;
  Caller caller;
  std::function<void(RecordingSink&, EngineConnection&)> arrange;
  SessionOutcome outcome;
  int engine_answer;
  std::string audio;
  int sessions_ended;  // QTTSSessionEnd calls during the session
  friend void PrintTo(const PolicyCase& c, std::ostream* os) { *os << c.name; }
};

// SetUp calls Reset before Install, so each case starts from an empty script and zeroed counters
// with the fakes in place; TearDown releases them.
class SessionPolicyTest : public ::testing::TestWithParam<PolicyCase> {
 protected:
  void SetUp() override {
    FakeEngine::Reset();
    FakeEngine::Install();
  }
  void TearDown() override { OutsideFunctionTable::Instance().ReleaseLibraries(); }
};

TEST_P(SessionPolicyTest, GivesItsOutcome) {
  const PolicyCase& c = GetParam();
  EngineConnection engine;
  RecordingSink sink;
  c.arrange(sink, engine);
  // The 50 ms timeout keeps the timeout cases short; the window policy asks again at once, and the
  // command line pauses 1 ms.
  const SessionPolicy policy =
      c.caller == Caller::kWindow ? WindowSessionPolicy(50ms) : CommandLineSessionPolicy(50ms);
  const SessionResult result = RunSession(engine, "ssm=1", "text", sink, policy);
  EXPECT_EQ(result.outcome, c.outcome);
  EXPECT_EQ(result.engine_answer, c.engine_answer);
  EXPECT_EQ(sink.audio, c.audio);
  EXPECT_EQ(FakeEngine::sessions_ended, c.sessions_ended);
}

// Builds an arrange step that only loads the script, for cases that need no other setup.
const auto kPieces = [](std::vector<Piece> pieces) {
  return [pieces](RecordingSink&, EngineConnection&) {
    FakeEngine::pieces.assign(pieces.begin(), pieces.end());
  };
};

INSTANTIATE_TEST_SUITE_P(
    Table, SessionPolicyTest,
    ::testing::Values(
        PolicyCase{"window_whole", Caller::kWindow, kPieces({{"ab", 1}, {"cd", 2}}),
                   SessionOutcome::kDone, 0, "abcd", 0},
        PolicyCase{"command_line_whole", Caller::kCommandLine, kPieces({{"ab", 1}, {"cd", 2}}),
                   SessionOutcome::kDone, 0, "abcd", 1},
        // An end with an error code: the window plays what came, the command line fails.
        PolicyCase{"window_end_with_error_code", Caller::kWindow,
                   kPieces({{"ab", 1}, {"", 2, 10015}}), SessionOutcome::kDone, 10015, "ab", 0},
        PolicyCase{"command_line_end_with_error_code", Caller::kCommandLine,
                   kPieces({{"ab", 1}, {"", 2, 10015}}), SessionOutcome::kEngineError, 10015, "ab",
                   1},
        PolicyCase{"error_code_on_a_piece_before_the_end", Caller::kCommandLine,
                   kPieces({{"ab", 1, 10014}, {"cd", 2}}), SessionOutcome::kDone, 0, "abcd", 1},
        PolicyCase{"window_no_session", Caller::kWindow,
                   [](RecordingSink&, EngineConnection&) { FakeEngine::refuse_session = true; },
                   SessionOutcome::kNoSession, 0, "", 0},
        PolicyCase{"command_line_no_session_nothing_to_end", Caller::kCommandLine,
                   [](RecordingSink&, EngineConnection&) { FakeEngine::refuse_session = true; },
                   SessionOutcome::kNoSession, 0, "", 0},
        PolicyCase{"window_text_refused_session_stays", Caller::kWindow,
                   [](RecordingSink&, EngineConnection&) { FakeEngine::text_put_answer = 10108; },
                   SessionOutcome::kRefused, 10108, "", 0},
        PolicyCase{"command_line_text_refused_session_ended", Caller::kCommandLine,
                   [](RecordingSink&, EngineConnection&) { FakeEngine::text_put_answer = 10108; },
                   SessionOutcome::kRefused, 10108, "", 1},
        PolicyCase{"window_timed_out", Caller::kWindow,
                   [](RecordingSink&, EngineConnection&) { FakeEngine::never_ends = true; },
                   SessionOutcome::kTimedOut, 0, "", 0},
        PolicyCase{"command_line_timed_out_after_a_piece", Caller::kCommandLine,
                   [](RecordingSink&, EngineConnection&) {
                     // The piece restarts the timeout clock, then 50 ms of empty answers give
                     // kTimedOut with "ab" kept; the guard still ends the kOneText session, hence
                     // one end.
                     FakeEngine::pieces = {{"ab", 1}};
                     FakeEngine::never_ends = true;
                   },
                   SessionOutcome::kTimedOut, 0, "ab", 1},
        PolicyCase{"sink_refuses_the_second_piece", Caller::kCommandLine,
                   [](RecordingSink& sink, EngineConnection&) {
                     // "ab" is taken, "cd" is refused and "ef" is never asked for; the guard's end
                     // is the single one counted.
                     FakeEngine::pieces = {{"ab", 1}, {"cd", 1}, {"ef", 2}};
                     sink.refuse_at = 2;
                   },
                   SessionOutcome::kStoppedBySink, 0, "ab", 1},
        // The window closing while the sink lets messages run ends the session.
        PolicyCase{"window_session_ended_while_taking", Caller::kWindow,
                   [](RecordingSink& sink, EngineConnection& engine) {
                     FakeEngine::pieces = {{"ab", 1}, {"cd", 2}};
                     // This EndSession raises SessionChanges during the first Take, so Collect
                     // stops with kEndedElsewhere before asking for "cd"; this call is the one
                     // counted end.
                     sink.while_taking = [&engine] { engine.EndSession(); };
                   },
                   SessionOutcome::kEndedElsewhere, 0, "ab", 1},
        // A session left open by the last run is ended before the next begins.
        PolicyCase{"window_ends_the_open_session_first", Caller::kWindow,
                   [](RecordingSink&, EngineConnection& engine) {
                     // Leaves a session open before RunSession; the window policy ends it first,
                     // which is the one counted end, and the piece with status 2 completes the new
                     // session.
                     engine.BeginSession("ssm=1");
                     FakeEngine::pieces = {{"ab", 2}};
                   },
                   SessionOutcome::kDone, 0, "ab", 1}),
    [](const auto& info) { return info.param.name; });

// Both runs use the command-line policy; with answer 1, SpeakInSession returns before
// TextAccepted, so the first sink's flag stays false.
TEST_F(SessionPolicyTest, TheSinkHearsOfTheTextOnlyWhenTheEngineTookIt) {
  EngineConnection engine;
  RecordingSink refused;
  FakeEngine::text_put_answer = 1;
  RunSession(engine, "ssm=1", "text", refused, CommandLineSessionPolicy(50ms));
  EXPECT_FALSE(refused.text_accepted);
  RecordingSink taken;
  FakeEngine::text_put_answer = 0;
  RunSession(engine, "ssm=1", "text", taken, CommandLineSessionPolicy(50ms));
  EXPECT_TRUE(taken.text_accepted);
}

struct BlankCase {
  const char* text;
  bool spaces_only;
  bool white_space_only;
};

class NothingToSpeakTest : public ::testing::TestWithParam<BlankCase> {};

TEST_P(NothingToSpeakTest, CountsItsOwnBlanks) {
  EXPECT_EQ(NothingToSpeak(GetParam().text, Blanks::kSpaces), GetParam().spaces_only);
  EXPECT_EQ(NothingToSpeak(GetParam().text, Blanks::kWhiteSpace), GetParam().white_space_only);
}

INSTANTIATE_TEST_SUITE_P(
    Table, NothingToSpeakTest,
    ::testing::Values(BlankCase{"", true, true}, BlankCase{"  \u3000 ", true, true},
                      BlankCase{" \r\n\t\u3000", false, true}, BlankCase{" a ", false, false},
                      // A lone lead byte of the full-width space is text, not a space.
                      BlankCase{"\xE3\x80", false, false},
                      BlankCase{"\u3000\u3001", false, false}));

}  // namespace
}  // namespace sorvelin
