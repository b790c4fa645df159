// The six functions of the engine library. Nothing escapes them but a result: every failure,
// out-of-memory included, becomes a result code.
#include <new>

#include "core/engine.h"
#include "sorvelin/speech_engine_api.h"

namespace {

// Runs `call` and returns its result code, turning a std::bad_alloc into
// QTTS_ERROR_OUT_OF_RESOURCES and any other exception into QTTS_ERROR_SYNTHESIS, so that no
// exception crosses the C boundary.
template <typename Call>
int Guarded(Call call) {
  try {
    return call();
  } catch (const std::bad_alloc&) {
    return QTTS_ERROR_OUT_OF_RESOURCES;
  } catch (...) {
    return QTTS_ERROR_SYNTHESIS;
  }
}

}  // namespace

extern "C" {

QTTS_API int QTTS_CALL QTTSInit(const char* configs) {
  return Guarded([&] { return msc::Engine::Instance().Init(configs); });
}

QTTS_API const char* QTTS_CALL QTTSSessionBegin(const char* params, int* error_code) {
  const char* id = nullptr;
  // The engine's error code becomes Guarded's result, so a thrown exception and a reported failure
  // reach the caller the same way.
  const int result = Guarded([&] {
    int error = QTTS_OK;
    id = msc::Engine::Instance().SessionBegin(params, &error);
    return error;
  });
  if (error_code != nullptr) {
    *error_code = result;
  }
  // An id is handed out only with QTTS_OK; any failure returns null.
  return result == QTTS_OK ? id : nullptr;
}

QTTS_API int QTTS_CALL QTTSTextPut(const char* session_id, const char* text, int text_length,
                                   const char* /*params*/) {
  return Guarded([&] { return msc::Engine::Instance().TextPut(session_id, text, text_length); });
}

QTTS_API const void* QTTS_CALL QTTSAudioGet(const char* session_id, int* audio_length,
                                            int* synth_status, int* error_code) {
  msc::AudioPiece piece;
  const int result = Guarded([&] {
    piece = msc::Engine::Instance().AudioGet(session_id);
    return piece.error;
  });
  // When AudioGet threw, Guarded's code differs from the untouched piece's error, so the piece
  // becomes an empty finished one carrying that code.
  if (result != piece.error) {
    piece = msc::AudioPiece{nullptr, 0, QTTS_STATUS_DONE, result};
  }
  // Each out-pointer is optional; a null one is skipped.
  if (audio_length != nullptr)
    *audio_length = piece.length;
  if (synth_status != nullptr)
    *synth_status = piece.status;
  if (error_code != nullptr)
    *error_code = piece.error;
  return piece.data;
}

QTTS_API int QTTS_CALL QTTSSessionEnd(const char* session_id, const char* /*hints*/) {
  return Guarded([&] { return msc::Engine::Instance().SessionEnd(session_id); });
}

QTTS_API int QTTS_CALL QTTSFini(void) {
  return Guarded([] { return msc::Engine::Instance().Fini(); });
}

}  // extern "C"
