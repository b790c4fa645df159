// Speaking a text piece by piece through the session pipeline: one engine session per piece, the
// audio of every piece collected, in turn, into one block.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "pipeline/engine_connection.h"
#include "wave/wave_header.h"

namespace sorvelin::say {

enum class SpeechStatus {
  kOk,
  kSessionRefused,  // the engine returned no session id
  kTextRefused,     // QTTSTextPut answered other than 0
  kTimedOut,        // the engine neither delivered nor ended within the timeout
  kEngineError,     // the engine ended the piece with an error code: its audio is not whole
  kTooLong,         // more audio than the limit given
};

struct SpeechResult {
  SpeechStatus status = SpeechStatus::kOk;
  ByteBlock audio;        // every piece's audio, in order; what came before a failure too
  std::size_t piece = 0;  // the piece that failed (0-based); the count of pieces when all went
  // QTTSTextPut's answer, or the engine's last error code on a timeout or an engine error.
  int engine_answer = 0;
};

// What went wrong, in a sentence, for an error message; empty for kOk.
std::string SpeechErrorMessage(const SpeechResult& result, std::size_t piece_count);

struct SpeechOptions {
  std::chrono::milliseconds timeout{kEngineTimeoutMs};
  // How long to wait before asking an engine that had nothing to deliver again.
  std::chrono::milliseconds idle_pause{1};
  std::size_t max_audio = kMaxWaveAudioLength;
};

// Speaks each piece (as TextBytes made it) in a session of its own, begun with `parameters` (as
// ParameterBytes made them) and ended with the hint "正常关闭" once its audio is complete, under
// the command line's session policy. The engine must be initialised. Stops at the first piece
// that fails; its session, if one was begun, is ended too.
SpeechResult SpeakPieces(EngineConnection& engine, const std::string& parameters,
                         const std::vector<std::string>& encoded_pieces,
                         const SpeechOptions& options);

}  // namespace sorvelin::say
