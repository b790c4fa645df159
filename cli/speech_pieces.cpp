#include "cli/speech_pieces.h"

#include <climits>

#include "engine/audio_collector.h"
#include "engine/outside_functions.h"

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

SpeechResult SpeakPieces(EngineConnection& engine, const std::string& parameters,
                         const std::vector<std::string>& encoded_pieces,
                         const SpeechOptions& options) {
  SpeechResult result;
  for (result.piece = 0; result.piece < encoded_pieces.size(); ++result.piece) {
    const std::string& text = encoded_pieces[result.piece];
    engine.BeginSession(parameters);
    if (engine.SessionId().empty()) {
      result.status = SpeechStatus::kSessionRefused;
      return result;
    }
    // The session is ended however the piece goes, so that the engine can free it.
    struct SessionEnd {
      EngineConnection& engine;
      ~SessionEnd() { engine.EndSession(); }
    } session_end{engine};

    if (text.size() > static_cast<std::size_t>(INT_MAX)) {
      result.status = SpeechStatus::kTextRefused;
      return result;
    }
    result.engine_answer = outside::QTTSTextPut(engine.SessionId().c_str(), text.c_str(),
                                                static_cast<int>(text.size()), "");
    if (result.engine_answer != 0) {
      result.status = SpeechStatus::kTextRefused;
      return result;
    }
    bool too_long = false;
    const CollectResult collected = CollectPieces(
        engine, options.timeout,
        [&](std::span<const std::uint8_t> piece) {
          if (result.audio.size() + piece.size() > options.max_audio) {
            too_long = true;
            return false;
          }
          result.audio.insert(result.audio.end(), piece.begin(), piece.end());
          return true;
        },
        options.idle_pause);
    if (collected.outcome == CollectOutcome::kTimedOut) {
      result.status = SpeechStatus::kTimedOut;
      result.engine_answer = collected.last_error_code;
      return result;
    }
    if (too_long) {
      result.status = SpeechStatus::kTooLong;
      return result;
    }
    // An engine may end a piece early, with status 2 and an error code (a failed synthesis, its
    // own timeout): the audio is then not the whole piece.
    if (collected.last_error_code != 0) {
      result.status = SpeechStatus::kEngineError;
      result.engine_answer = collected.last_error_code;
      return result;
    }
  }
  return result;
}

}  // namespace sorvelin::say
