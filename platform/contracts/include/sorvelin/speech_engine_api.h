// The contract of the speech engine library (file msc.dll in the program's folder on every
// platform): its six functions with their C signatures, calling convention and result codes.
// The engine library defines them; the program reaches them only by name, through its table of
// outside functions, which takes each function's type from the declarations below.
//
// The engine that ships with Sorvelin is embedded: it synthesizes on this machine with eSpeak NG
// and needs no network. The configuration names a server, which is checked for the form
// host:port/path and kept, never dialled.
//
// Texts are zero-terminated unless a length is given; every pointer the engine returns belongs
// to it and is never freed by the caller.
#pragma once

#include "sorvelin/outside_call.h"

#define QTTS_CALL SORVELIN_OUTSIDE_CALL
#define QTTS_API SORVELIN_OUTSIDE_EXPORT

#ifdef __cplusplus
extern "C" {
#endif

// Result codes: 0 is success; every other value says what went wrong.
enum QttsResult {
  QTTS_OK = 0,
  QTTS_ERROR_NOT_INITIALISED = 10001,      // QTTSInit has not succeeded, or QTTSFini has run
  QTTS_ERROR_ALREADY_INITIALISED = 10002,  // QTTSInit while initialised
  QTTS_ERROR_INVALID_ARGUMENT = 10003,     // a null pointer or a negative length
  QTTS_ERROR_CONFIGURATION = 10004,        // malformed configuration text or a bad value in it
  QTTS_ERROR_VOICE_DATA = 10005,           // the voice data cannot be found or loaded
  QTTS_ERROR_PARAMETERS = 10006,           // malformed session parameters or a value out of range
  QTTS_ERROR_VOICE_NOT_OFFERED = 10007,    // the voice (vcn) is not one of the engine's (ent)
  QTTS_ERROR_UNKNOWN_SESSION = 10008,      // no such session, or it has ended
  QTTS_ERROR_TEXT_ALREADY_PUT = 10009,     // a session takes one text
  QTTS_ERROR_EMPTY_TEXT = 10010,           // the text has no bytes
  QTTS_ERROR_TEXT_TOO_LONG = 10011,        // the text has more bytes than max_text_size
  QTTS_ERROR_SSML = 10012,                 // malformed SSML, or markup outside what is supported
  QTTS_ERROR_NO_TEXT = 10013,              // audio asked for before any text was put
  QTTS_ERROR_TIMEOUT = 10014,              // synthesis made no progress within the timeout
  QTTS_ERROR_SYNTHESIS = 10015,            // the synthesizer failed
  QTTS_ERROR_OUT_OF_RESOURCES = 10016,     // memory, threads or the session limit ran out
  QTTS_ERROR_READING_DATA = 10017,         // the Chinese reading data is missing or damaged
};

// Synthesis status reported by QTTSAudioGet.
enum QttsStatus {
  QTTS_STATUS_MORE = 1,  // more audio will come
  QTTS_STATUS_DONE = 2,  // no more audio: with or after the last piece, or after an error
};

// clang-format off
// configs: server_url=HOST:PORT/PATH,appid=8 hex digits,timeout=MS,coding_libs=NAMES,max_text_size=BYTES
QTTS_API int QTTS_CALL QTTSInit(const char* configs);
// params: ssm,ent,vcn,spd,vol,ttp,tte,bgs,aue,auf as key=value pairs; null id on failure, code in *error_code
QTTS_API const char* QTTS_CALL QTTSSessionBegin(const char* params, int* error_code);
// text_length bytes in the session's encoding; synthesis starts on the engine's own threads
QTTS_API int QTTS_CALL QTTSTextPut(const char* session_id, const char* text, int text_length, const char* params);
// next piece of 16-bit mono PCM (valid until the next call) or null; status and error through out-pointers
QTTS_API const void* QTTS_CALL QTTSAudioGet(const char* session_id, int* audio_length, int* synth_status, int* error_code);
// stops the session's work at once and frees it
QTTS_API int QTTS_CALL QTTSSessionEnd(const char* session_id, const char* hints);
// ends every session and the engine; QTTSInit may follow
QTTS_API int QTTS_CALL QTTSFini(void);
// clang-format on

#ifdef __cplusplus
}
#endif
