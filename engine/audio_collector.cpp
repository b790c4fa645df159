/*
 * Polls the engine for a session's audio until it reports status 2, handing each piece with data
 * to the caller, and gives up when neither data nor the end arrives within the timeout.
 */
#include "engine/audio_collector.h"

#include <thread>

#include "engine/outside_functions.h"

namespace sorvelin {

CollectResult CollectPieces(const EngineConnection& engine, std::chrono::milliseconds timeout,
                            const PieceHandler& on_piece, std::chrono::milliseconds idle_pause) {
  using Clock = std::chrono::steady_clock;
  CollectResult result;
  int length = 0;
  int synth_status = 0;
  // Reset on every piece, so the timeout measures silence: with a 10 s timeout and data at 9 s,
  // the engine has until 19 s.
  Clock::time_point last_progress = Clock::now();
  while (synth_status != kAudioComplete) {
    const void* piece = outside::QTTSAudioGet(engine.SessionId().c_str(), &length, &synth_status,
                                              &result.last_error_code);
    // A piece that comes with status 2 is still handed on, since the loop's condition is checked
    // only afterwards.
    if (piece != nullptr && length > 0) {
      const std::span<const std::uint8_t> bytes(static_cast<const std::uint8_t*>(piece),
                                                static_cast<std::size_t>(length));
      if (!on_piece(bytes)) {
        result.outcome = CollectOutcome::kStopped;
        return result;
      }
      last_progress = Clock::now();
    } else if (synth_status != kAudioComplete) {
      if (Clock::now() - last_progress >= timeout) {
        // An engine that neither delivers nor ends; its session stays open for the caller to end.
        result.outcome = CollectOutcome::kTimedOut;
        return result;
      }
      if (idle_pause.count() > 0) {
        std::this_thread::sleep_for(idle_pause);
      }
    }
  }
  result.outcome = CollectOutcome::kComplete;
  return result;
}

}  // namespace sorvelin
