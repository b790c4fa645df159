// Speaking a text piece by piece through the session pipeline: one engine session per piece, its
// audio handed on as the engine delivers it.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "pipeline/engine_connection.h"

namespace sorvelin::say {

enum class SpeechStatus {
  kOk,
  kSessionRefused,  // the engine returned no session id
  kTextRefused,     // QTTSTextPut answered other than 0
  kTimedOut,        // the engine neither delivered nor ended within the timeout
  kEngineError,     // the engine ended the piece with an error code: its audio is not whole
  kStopped,         // the caller stopped it: the output refused audio, or the run was interrupted
  kWorkerFailed,    // a worker process's engine did not start, or the worker ended early
};

struct SpeechResult {
  SpeechStatus status = SpeechStatus::kOk;
  std::size_t piece = 0;  // the piece (0-based)
  // QTTSTextPut's answer, or the engine's last error code on a timeout or an engine error.
  int engine_answer = 0;
  std::string detail;  // for kWorkerFailed: how the worker ended
};

// What went wrong, in a sentence, for an error message; empty for kOk. `piece_count` is the
// number of pieces when it is known, or 0 while the text is still streaming in.
std::string SpeechErrorMessage(const SpeechResult& result, std::size_t piece_count);

struct SpeechOptions {
  std::chrono::milliseconds timeout{kEngineTimeoutMs};
  // How long to wait before asking an engine that had nothing to deliver again.
  std::chrono::milliseconds idle_pause{1};
};

// Receives a piece's audio as it arrives; false stops the piece (kStopped).
using AudioReceiver = std::function<bool(std::span<const std::uint8_t>)>;

// Speaks one piece (as TextBytes made it) in a session of its own, begun with `parameters` (as
// ParameterBytes made them) and ended with the hint "正常关闭" however it goes, under the command
// line's session policy. `keep_waiting` is asked while the engine has nothing to deliver; false
// stops the piece (kStopped). The engine must be initialised. `result.piece` is left 0.
SpeechResult SpeakPiece(EngineConnection& engine, const std::string& parameters,
                        const std::string& encoded_piece, const AudioReceiver& audio,
                        const std::function<bool()>& keep_waiting, const SpeechOptions& options);

}  // namespace sorvelin::say
