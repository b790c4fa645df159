/*
 * Runs one engine session from start to finish. RunSession ends a session left open when the
 * policy keeps sessions alive, begins a new one and hands over to SpeakInSession. SpeakInSession
 * sends the text, then passes control to Collect, which polls QTTSAudioGet and feeds each piece
 * with data to the sink. Collect compares EngineConnection::SessionChanges before and after each
 * Take, so it notices a session that was ended or replaced while the sink let window messages run.
 * The two policy builders set the lifetime, whether an end with an error code fails, the timeout
 * and the idle pause.
 */
#include "pipeline/session_pipeline.h"

#include <climits>
#include <thread>

#include "outside/outside_functions.h"
#include "outside/text_codec.h"

namespace sorvelin {
namespace {

// Collects the audio of the session in `engine.SessionId()` into the sink.
SessionResult Collect(EngineConnection& engine, AudioSink& sink, const SessionPolicy& policy) {
  using Clock = std::chrono::steady_clock;
  // The change count at the start; any begin or end after this, such as one made from a window
  // message during Take, makes the count differ.
  const std::uint64_t session = engine.SessionChanges();
  SessionResult result;
  int length = 0;
  int synth_status = 0;
  // The timeout clock starts before the first ask, so an engine that never delivers gives up
  // policy.timeout after the loop begins; each piece with data restarts it.
  Clock::time_point last_progress = Clock::now();
  while (synth_status != kAudioComplete) {
    const void* piece = outside::QTTSAudioGet(engine.SessionId().c_str(), &length, &synth_status,
                                              &result.engine_answer);
    // A null pointer or zero length counts as no data even when it carries status 2; the loop then
    // ends without the sink seeing anything.
    if (piece != nullptr && length > 0) {
      const std::span<const std::uint8_t> bytes(static_cast<const std::uint8_t*>(piece),
                                                static_cast<std::size_t>(length));
      if (!sink.Take(bytes)) {
        result.outcome = SessionOutcome::kStoppedBySink;
        return result;
      }
      // The sink may let window messages run, and one of them may end the session.
      if (engine.SessionChanges() != session) {
        result.outcome = SessionOutcome::kEndedElsewhere;
        return result;
      }
      // A final piece that has data and status 2 also lands here, and the loop condition then ends
      // the loop.
      last_progress = Clock::now();
    } else if (synth_status != kAudioComplete) {
      // Asked before the timeout check, so a stop by the sink wins over a timeout in the same
      // round.
      if (!sink.KeepWaiting()) {
        result.outcome = SessionOutcome::kStoppedBySink;
        return result;
      }
      if (Clock::now() - last_progress >= policy.timeout) {
        // An engine that neither delivers nor ends; its session stays open for the caller to end.
        result.outcome = SessionOutcome::kTimedOut;
        return result;
      }
      if (policy.idle_pause.count() > 0) {
        std::this_thread::sleep_for(policy.idle_pause);
      }
    }
  }
  // engine_answer holds the error code of the last QTTSAudioGet only, so an error code on an
  // earlier piece followed by a clean end gives 0 and kDone.
  result.outcome = policy.error_code_fails && result.engine_answer != 0
                       ? SessionOutcome::kEngineError
                       : SessionOutcome::kDone;
  return result;
}

SessionResult SpeakInSession(EngineConnection& engine, const std::string& text_bytes,
                             AudioSink& sink, const SessionPolicy& policy) {
  SessionResult result;
  // QTTSTextPut takes the length as an int, so a longer text is refused before the engine is
  // called, with engine_answer left at 0.
  if (text_bytes.size() > static_cast<std::size_t>(INT_MAX)) {
    result.outcome = SessionOutcome::kRefused;
    return result;
  }
  result.engine_answer = outside::QTTSTextPut(engine.SessionId().c_str(), text_bytes.c_str(),
                                              static_cast<int>(text_bytes.size()), "");
  if (result.engine_answer != 0) {
    result.outcome = SessionOutcome::kRefused;
    return result;
  }
  // Reached only when the engine answered 0, so the sink hears of the text only when the engine
  // took it.
  sink.TextAccepted();
  return Collect(engine, sink, policy);
}

}  // namespace

SessionPolicy WindowSessionPolicy(std::chrono::milliseconds timeout) {
  // The values follow SessionPolicy's field order: lifetime, error_code_fails, timeout,
  // idle_pause.
  return {SessionLifetime::kUntilNextSession, false, timeout, std::chrono::milliseconds(0)};
}

SessionPolicy CommandLineSessionPolicy(std::chrono::milliseconds timeout) {
  return {SessionLifetime::kOneText, true, timeout, std::chrono::milliseconds(1)};
}

std::string ParameterBytes(const RunRequest& request) {
  return ToAnsiCodePage(request.parameter_text);
}

std::string TextBytes(std::string_view utf8, const RunRequest& request) {
  return EncodeForSession(utf8, request.text_encoding);
}

bool NothingToSpeak(std::string_view utf8, Blanks blanks) {
  constexpr std::string_view kFullWidthSpace = "\u3000";
  // A byte-wise test is enough here, because these ASCII bytes never occur inside a multibyte
  // UTF-8 sequence.
  const auto blank_byte = [blanks](char c) {
    return c == ' ' || (blanks == Blanks::kWhiteSpace && (c == '\t' || c == '\r' || c == '\n'));
  };
  while (!utf8.empty()) {
    if (blank_byte(utf8.front())) {
      utf8.remove_prefix(1);
    } else if (utf8.starts_with(kFullWidthSpace)) {
      utf8.remove_prefix(kFullWidthSpace.size());
    } else {
      return false;
    }
  }
  return true;
}

SessionResult RunSession(EngineConnection& engine, const std::string& parameter_bytes,
                         const std::string& text_bytes, AudioSink& sink,
                         const SessionPolicy& policy) {
  if (policy.lifetime == SessionLifetime::kUntilNextSession && !engine.SessionId().empty()) {
    engine.EndSession();
  }
  engine.BeginSession(parameter_bytes);
  // BeginSession stores the empty text when the engine returned no id; nothing is ended then, and
  // engine_answer is 0.
  if (engine.SessionId().empty()) {
    return {SessionOutcome::kNoSession, 0};
  }
  // A session of one text is ended however the text goes, so that the engine can free it.
  struct EndOfOneText {
    EngineConnection& engine;
    bool ends;
    ~EndOfOneText() {
      if (ends) {
        engine.EndSession();
      }
    }
  } end_of_one_text{engine, policy.lifetime == SessionLifetime::kOneText};
  return SpeakInSession(engine, text_bytes, sink, policy);
}

}  // namespace sorvelin
