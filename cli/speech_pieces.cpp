/*
 * Runs one text piece as one engine session through RunSession, maps the session's outcome to the
 * command line's SpeechStatus, and words any SpeechResult as an error sentence. ForwardingSink
 * adapts the caller's audio receiver and keep_waiting callback to the pipeline's AudioSink, so
 * audio goes straight from the session to the caller as it arrives.
 */
#include "cli/speech_pieces.h"

#include "pipeline/session_pipeline.h"

namespace sorvelin::say {
namespace {

// Example: piece 2 of 5 gives "piece 3 of 5". With a count of 0, while the text still streams in,
// it gives "piece 3". With a count of 1 it gives "the text".
std::string PieceName(std::size_t piece, std::size_t piece_count) {
  if (piece_count == 1) {
    return "the text";
  }
  std::string name = "piece " + std::to_string(piece + 1);
  if (piece_count > 1) {
    name += " of " + std::to_string(piece_count);
  }
  return name;
}

// The command line's sink: hands each piece on.
class ForwardingSink final : public AudioSink {
 public:
  // Holds references to the caller's callbacks, so it must not outlive the SpeakPiece call that
  // creates it.
  ForwardingSink(const AudioReceiver& audio, const std::function<bool()>& keep_waiting)
      : audio_(audio), keep_waiting_(keep_waiting) {}
  bool Take(std::span<const std::uint8_t> piece) override { return audio_(piece); }
  // When keep_waiting is empty, the wait is never stopped from this side.
  bool KeepWaiting() override { return keep_waiting_ ? keep_waiting_() : true; }

 private:
  const AudioReceiver& audio_;
  const std::function<bool()>& keep_waiting_;
};

SpeechStatus StatusOf(SessionOutcome outcome) {
  switch (outcome) {
    case SessionOutcome::kDone:
      return SpeechStatus::kOk;
    case SessionOutcome::kNoSession:
      return SpeechStatus::kSessionRefused;
    case SessionOutcome::kRefused:
      return SpeechStatus::kTextRefused;
    case SessionOutcome::kTimedOut:
      return SpeechStatus::kTimedOut;
    case SessionOutcome::kStoppedBySink:
      return SpeechStatus::kStopped;
    case SessionOutcome::kEndedElsewhere:  // nothing on the command line ends a session early
    // Both of these cases, and any value outside the enumerators, become kEngineError.
    case SessionOutcome::kEngineError:
      break;
  }
  return SpeechStatus::kEngineError;
}

}  // namespace

std::string SpeechErrorMessage(const SpeechResult& result, std::size_t piece_count) {
  const std::string piece = PieceName(result.piece, piece_count);
  switch (result.status) {
    case SpeechStatus::kOk:
      return {};
    case SpeechStatus::kSessionRefused:
      return "the speech engine refused to begin a session for " + piece +
             " (are the settings valid for this engine?)";
    case SpeechStatus::kTextRefused:
      return "the speech engine refused " + piece + " (QTTSTextPut answered " +
             std::to_string(result.engine_answer) + ")";
    case SpeechStatus::kTimedOut:
      return "the speech engine neither delivered audio nor finished " + piece +
             " in time (last error code " + std::to_string(result.engine_answer) + ")";
    case SpeechStatus::kEngineError:
      return "the speech engine stopped " + piece + " with error code " +
             std::to_string(result.engine_answer);
    case SpeechStatus::kStopped:
      return "the speech of " + piece + " was stopped";
    case SpeechStatus::kWorkerFailed:
      return "the worker process speaking " + piece + " " + result.detail;
  }
  return "unknown failure";
}

SpeechResult SpeakPiece(EngineConnection& engine, const std::string& parameters,
                        const std::string& encoded_piece, const AudioReceiver& audio,
                        const std::function<bool()>& keep_waiting, const SpeechOptions& options) {
  // Starts from the command line's policy with the caller's timeout; idle_pause then replaces
  // whatever pause that policy set.
  SessionPolicy policy = CommandLineSessionPolicy(options.timeout);
  policy.idle_pause = options.idle_pause;
  ForwardingSink sink(audio, keep_waiting);
  const SessionResult spoken = RunSession(engine, parameters, encoded_piece, sink, policy);
  SpeechResult result;
  result.status = StatusOf(spoken.outcome);
  // A finished piece reports 0 whatever code the session carried, so any code that
  // SpeechErrorMessage prints comes from a failure.
  result.engine_answer = spoken.outcome == SessionOutcome::kDone ? 0 : spoken.engine_answer;
  return result;
}

}  // namespace sorvelin::say
