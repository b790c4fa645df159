#include "cli/speech_pieces.h"

#include "pipeline/session_pipeline.h"

namespace sorvelin::say {
namespace {

std::string PieceName(std::size_t piece, std::size_t piece_count) {
  if (piece_count <= 1) {
    return "the text";
  }
  return "piece " + std::to_string(piece + 1) + " of " + std::to_string(piece_count);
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
    case SpeechStatus::kTooLong:
      return "the speech of " + piece + " is longer than a WAV file can hold";
  }
  return "unknown failure";
}

namespace {

// The command line's sink: every piece kept in one block, up to the limit.
class BlockSink final : public AudioSink {
 public:
  BlockSink(ByteBlock& audio, std::size_t max_audio) : audio_(audio), max_audio_(max_audio) {}

  bool Take(std::span<const std::uint8_t> piece) override {
    if (audio_.size() + piece.size() > max_audio_) {
      return false;
    }
    audio_.insert(audio_.end(), piece.begin(), piece.end());
    return true;
  }

 private:
  ByteBlock& audio_;
  std::size_t max_audio_;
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
      return SpeechStatus::kTooLong;
    case SessionOutcome::kEndedElsewhere:  // nothing on the command line ends a session early
    case SessionOutcome::kEngineError:
      break;
  }
  return SpeechStatus::kEngineError;
}

}  // namespace

SpeechResult SpeakPieces(EngineConnection& engine, const std::string& parameters,
                         const std::vector<std::string>& encoded_pieces,
                         const SpeechOptions& options) {
  SpeechResult result;
  SessionPolicy policy = CommandLineSessionPolicy(options.timeout);
  policy.idle_pause = options.idle_pause;
  BlockSink sink(result.audio, options.max_audio);
  for (result.piece = 0; result.piece < encoded_pieces.size(); ++result.piece) {
    const SessionResult spoken =
        RunSession(engine, parameters, encoded_pieces[result.piece], sink, policy);
    result.status = StatusOf(spoken.outcome);
    result.engine_answer = spoken.engine_answer;
    if (result.status != SpeechStatus::kOk) {
      return result;
    }
  }
  result.engine_answer = 0;
  return result;
}

}  // namespace sorvelin::say
