// One engine session from beginning to end, the one way that both programs speak: the session is
// begun with the request's parameters, the text is sent, QTTSAudioGet is called until the engine
// reports the end (status 2), and each piece with data goes to a sink. The outcome is typed; each
// caller turns it into its own words (a status text, an error message and exit code).
#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "pipeline/engine_connection.h"
#include "settings/run_request.h"

namespace sorvelin {

// The engine's status that marks the end of a session's audio.
inline constexpr int kAudioComplete = 2;

// Where the audio of a session goes.
class AudioSink {
 public:
  virtual ~AudioSink() = default;
  // The engine has taken the text; audio follows.
  virtual void TextAccepted() {}
  // A piece with data. The bytes belong to the engine and are valid only during the call: copy
  // what is kept. False stops the session (SessionOutcome::kStoppedBySink).
  virtual bool Take(std::span<const std::uint8_t> piece) = 0;
  // Asked while the engine has nothing to deliver: false stops the session as a refused piece
  // does (the user interrupted the run, say).
  virtual bool KeepWaiting() { return true; }
};

enum class SessionOutcome {
  kDone,            // the engine reported the end of the audio
  kNoSession,       // the engine returned no session id
  kRefused,         // QTTSTextPut answered other than 0, or the text is too long to pass
  kTimedOut,        // no data and no end within the timeout
  kEndedElsewhere,  // the session was ended or replaced while the sink took a piece
  kStoppedBySink,   // the sink refused a piece, or stopped waiting for one
  kEngineError,     // the end came with an error code, and the policy counts that as a failure
};

struct SessionResult {
  SessionOutcome outcome = SessionOutcome::kDone;
  // QTTSTextPut's answer for kRefused; the error code of the engine's last answer otherwise.
  int engine_answer = 0;
};

// How long a session lives.
enum class SessionLifetime {
  // Open until the next session begins (a session left open is ended first) or the program ends
  // it: the window's run.
  kUntilNextSession,
  // Ended as soon as its text is spoken or has failed: the command line's pieces.
  kOneText,
};

// What a caller decides about a session.
struct SessionPolicy {
  SessionLifetime lifetime = SessionLifetime::kUntilNextSession;
  // Whether an end with an error code (a failed synthesis, the engine's own timeout), whose audio
  // is then not whole, is kEngineError rather than kDone.
  bool error_code_fails = false;
  // How long the engine may neither deliver nor end, counted from the start and from each piece.
  std::chrono::milliseconds timeout{kEngineTimeoutMs};
  // The pause after an answer without data before asking again (zero asks again at once).
  std::chrono::milliseconds idle_pause{0};
};

// The window's run: the session stays open, the error code is not examined, and the engine is
// asked again at once.
SessionPolicy WindowSessionPolicy(std::chrono::milliseconds timeout);
// The command line: one session per text, a failed end fails, and a short pause between asks.
SessionPolicy CommandLineSessionPolicy(std::chrono::milliseconds timeout);

// A run's texts as the engine receives them. Every conversion of a text into the engine's bytes
// happens here, once per text.
std::string ParameterBytes(const RunRequest& request);
std::string TextBytes(std::string_view utf8, const RunRequest& request);

// What counts as nothing to speak.
enum class Blanks {
  kSpaces,      // half-width and full-width spaces: the window's text box
  kWhiteSpace,  // those, tabs and line breaks: the command line's text
};
// Whether the UTF-8 text holds nothing but those blanks (the empty text included).
bool NothingToSpeak(std::string_view utf8, Blanks blanks);

// Speaks one text in one session: `parameter_bytes` and `text_bytes` as ParameterBytes and
// TextBytes made them. The engine must be initialised.
SessionResult RunSession(EngineConnection& engine, const std::string& parameter_bytes,
                         const std::string& text_bytes, AudioSink& sink,
                         const SessionPolicy& policy);

}  // namespace sorvelin
