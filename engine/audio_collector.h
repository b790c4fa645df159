// Collecting a session's audio from the engine: QTTSAudioGet is called until the engine reports
// the end (status 2), each piece with data is handed on, and an engine that neither delivers nor
// ends within the timeout stops the collection. The window's run and the command-line speaker
// both collect through this one loop.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <span>

#include "engine/engine_connection.h"

namespace sorvelin {

// The engine's status that marks the end of a session's audio.
inline constexpr int kAudioComplete = 2;

enum class CollectOutcome {
  kComplete,  // the engine reported status 2
  kStopped,   // the piece handler asked to stop
  kTimedOut,  // no data and no end within the timeout
};

struct CollectResult {
  CollectOutcome outcome = CollectOutcome::kComplete;
  // The error code of the engine's last answer, for messages about a collection that failed.
  int last_error_code = 0;
};

// Called with each piece that carries data. The bytes belong to the engine and are valid only
// during the call: copy what is kept. Returning false stops the collection.
using PieceHandler = std::function<bool(std::span<const std::uint8_t> piece)>;

// Collects the audio of the session in `engine.SessionId()`. The timeout counts from the start
// and from each piece with data. After an answer without data the loop sleeps `idle_pause`
// before asking again (zero asks again at once).
CollectResult CollectPieces(const EngineConnection& engine, std::chrono::milliseconds timeout,
                            const PieceHandler& on_piece,
                            std::chrono::milliseconds idle_pause = std::chrono::milliseconds(0));

}  // namespace sorvelin
