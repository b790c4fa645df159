/*
 * Runs one process-wide engine that owns the parsed configuration, the shared Chinese lexicon and
 * a map of open sessions keyed by id, all guarded by one mutex. Init must succeed before
 * SessionBegin creates sessions, and only up to kMaxSessions of them at once. TextPut, AudioGet
 * and QueuedSynthesisBytes look a session up through Find and then call it with the lock released.
 * SessionEnd and Fini take sessions out of the map under the lock and stop them afterwards. The
 * destructor calls Fini, so sessions still open at unload are stopped.
 */
#include "core/engine.h"

#include <cstdio>
#include <random>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include "audio/audio_pipeline.h"
#include "core/pinned_library.h"
#include "core/synthesizer.h"
#include "sorvelin/speech_engine_api.h"
#include "text/session_parameters.h"

namespace msc {
namespace {

// The folder of the library (or program) that holds this code: msc.dll's data sits beside it.
std::filesystem::path ModuleFolder() {
  // The address of this static lies inside the module holding this code, so asking the loader
  // which module owns it names the library rather than the host program.
  static const int anchor = 0;
#if defined(_WIN32)
  HMODULE module = nullptr;
  wchar_t name[MAX_PATH] = {};
  // The handle is looked up without adding a reference, so it needs no matching release.
  if (GetModuleHandleExW(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          reinterpret_cast<LPCWSTR>(&anchor), &module) == 0 ||
      GetModuleFileNameW(module, name, MAX_PATH) == 0) {
    // On failure the result is an empty path, which makes the lexicon path relative to the current
    // directory.
    return {};
  }
  return std::filesystem::path(name).parent_path();
#else
  Dl_info info{};
  if (dladdr(&anchor, &info) == 0 || info.dli_fname == nullptr) {
    return {};
  }
  std::error_code error;
  const std::filesystem::path module = std::filesystem::canonical(info.dli_fname, error);
  // Symbolic links are resolved when possible; if canonical fails, the folder of the name as
  // loaded is used instead.
  return error ? std::filesystem::path(info.dli_fname).parent_path() : module.parent_path();
#endif
}

}  // namespace

Engine& Engine::Instance() {
  // A function-local static is built once, safely across threads, and destroyed at exit, where its
  // destructor runs Fini.
  static Engine engine;
  return engine;
}

Engine::Engine(std::filesystem::path data_folder)
    : data_folder_(data_folder.empty() ? ModuleFolder() : std::move(data_folder)) {}

Engine::~Engine() {
  Fini();
}

int Engine::Init(const char* configs) {
  if (configs == nullptr) {
    return QTTS_ERROR_INVALID_ARGUMENT;
  }
  std::lock_guard lock(mutex_);
  if (initialised_) {
    return QTTS_ERROR_ALREADY_INITIALISED;
  }
  // Every failure below returns before any member changes, so a failed Init leaves the engine
  // uninitialised and it can be called again.
  std::optional<EngineConfig> config = ParseEngineConfig(configs);
  if (!config) {
    return QTTS_ERROR_CONFIGURATION;
  }
  if (Synthesizer::Initialise() != SynthesizerStatus::kOk) {
    return QTTS_ERROR_VOICE_DATA;
  }
  std::shared_ptr<const chinese::Lexicon> lexicon =
      chinese::OpenLexicon(data_folder_ / chinese::kLexiconFileName);
  if (lexicon == nullptr) {
    return QTTS_ERROR_READING_DATA;
  }
  PinLibraryContaining(audio::AddressInResamplingLibrary());
  config_ = std::move(*config);
  lexicon_ = std::move(lexicon);
  // The salt is drawn only once per engine and the counter is never reset, so after Fini and a new
  // Init the ids still do not repeat; the OR with 1 keeps the salt nonzero, so zero can mean
  // unset.
  if (id_salt_ == 0) {
    id_salt_ = std::random_device{}() | 1u;
  }
  initialised_ = true;
  return QTTS_OK;
}

std::string Engine::NewSessionId() {
  // Unique for the life of the process: a per-load salt and a count that never restarts.
  std::array<char, 40> id{};
  // Salt 0x1a2b3c4d and the seventh session give "tts-1a2b3c4d-000007"; even 20 counter digits fit
  // the 40 bytes.
  std::snprintf(id.data(), id.size(), "tts-%08x-%06llu", id_salt_,
                static_cast<unsigned long long>(++sessions_begun_));
  return id.data();
}

const char* Engine::SessionBegin(const char* params, int* error) {
  int result = QTTS_OK;
  const char* id = nullptr;
  if (params == nullptr) {
    result = QTTS_ERROR_INVALID_ARGUMENT;
  } else {
    std::lock_guard lock(mutex_);
    SessionParameters parameters;
    if (!initialised_) {
      result = QTTS_ERROR_NOT_INITIALISED;
    } else if (const ParameterStatus status = ParseSessionParameters(params, parameters);
               status != ParameterStatus::kOk) {
      result = status == ParameterStatus::kVoiceNotOffered ? QTTS_ERROR_VOICE_NOT_OFFERED
                                                           : QTTS_ERROR_PARAMETERS;
    } else if (sessions_.size() >= kMaxSessions) {
      result = QTTS_ERROR_OUT_OF_RESOURCES;
    } else {
      SessionLimits limits;
      limits.max_text_size = config_.max_text_size;
      limits.timeout = std::chrono::milliseconds(config_.timeout_ms);
      std::string session_id = NewSessionId();
      auto session = std::make_shared<Session>(session_id, parameters, limits, lexicon_);
      // The returned pointer points into the id string held by the session object, so it stays
      // valid as long as the map keeps that session.
      id = session->Id().c_str();
      sessions_.emplace(std::move(session_id), std::move(session));
    }
  }
  // The error is written on every path, including success, where it is QTTS_OK.
  if (error != nullptr) {
    *error = result;
  }
  return id;
}

std::shared_ptr<Session> Engine::Find(const char* session_id) {
  if (session_id == nullptr) {
    return nullptr;
  }
  std::lock_guard lock(mutex_);
  // The transparent comparator std::less<> allows lookup by string_view without building a
  // std::string.
  const auto it = sessions_.find(std::string_view(session_id));
  // Returning a copy of the shared pointer keeps the session alive after the lock is released,
  // even if SessionEnd erases it at the same time.
  return it == sessions_.end() ? nullptr : it->second;
}

int Engine::TextPut(const char* session_id, const char* text, int text_length) {
  if (session_id == nullptr || text == nullptr || text_length < 0) {
    return QTTS_ERROR_INVALID_ARGUMENT;
  }
  const std::shared_ptr<Session> session = Find(session_id);
  if (session == nullptr) {
    return QTTS_ERROR_UNKNOWN_SESSION;
  }
  // The length comes from the caller, so the text need not end with a null byte.
  return session->PutText(std::string_view(text, static_cast<std::size_t>(text_length)));
}

AudioPiece Engine::AudioGet(const char* session_id) {
  const std::shared_ptr<Session> session = Find(session_id);
  if (session == nullptr) {
    AudioPiece piece;
    piece.status = QTTS_STATUS_DONE;
    // A null id and an unknown id get different errors, and the done status tells a polling caller
    // to stop.
    piece.error = session_id == nullptr ? QTTS_ERROR_INVALID_ARGUMENT : QTTS_ERROR_UNKNOWN_SESSION;
    return piece;
  }
  return session->GetAudio();
}

std::size_t Engine::QueuedSynthesisBytes(const char* session_id) {
  const std::shared_ptr<Session> session = Find(session_id);
  return session == nullptr ? 0 : session->QueuedSynthesisBytes();
}

int Engine::SessionEnd(const char* session_id) {
  if (session_id == nullptr) {
    return QTTS_ERROR_INVALID_ARGUMENT;
  }
  std::shared_ptr<Session> session;
  {
    std::lock_guard lock(mutex_);
    const auto it = sessions_.find(std::string_view(session_id));
    if (it == sessions_.end()) {
      return QTTS_ERROR_UNKNOWN_SESSION;
    }
    session = std::move(it->second);
    sessions_.erase(it);
  }
  // Stop runs after the lock is released, so a slow stop does not hold up calls on other sessions.
  session->Stop();
  return QTTS_OK;
}

int Engine::Fini() {
  std::map<std::string, std::shared_ptr<Session>, std::less<>> ending;
  {
    std::lock_guard lock(mutex_);
    if (!initialised_) {
      return QTTS_ERROR_NOT_INITIALISED;
    }
    initialised_ = false;
    // The swap empties the map under the lock. The configuration, the salt and the session counter
    // are kept for a later Init.
    ending.swap(sessions_);
    lexicon_.reset();
  }
  for (auto& [id, session] : ending) {
    session->Stop();
  }
  return QTTS_OK;
}

const char* ResultText(int result) {
  switch (result) {
    case QTTS_OK:
      return "success";
    case QTTS_ERROR_NOT_INITIALISED:
      return "the engine is not initialised";
    case QTTS_ERROR_ALREADY_INITIALISED:
      return "the engine is already initialised";
    case QTTS_ERROR_INVALID_ARGUMENT:
      return "a null pointer or a negative length";
    case QTTS_ERROR_CONFIGURATION:
      return "the configuration text is malformed or has a bad value";
    case QTTS_ERROR_VOICE_DATA:
      return "the voice data cannot be found or loaded";
    case QTTS_ERROR_PARAMETERS:
      return "the session parameters are malformed or out of range";
    case QTTS_ERROR_VOICE_NOT_OFFERED:
      return "the engine does not offer this voice";
    case QTTS_ERROR_UNKNOWN_SESSION:
      return "no such session, or it has ended";
    case QTTS_ERROR_TEXT_ALREADY_PUT:
      return "the session already has its text";
    case QTTS_ERROR_EMPTY_TEXT:
      return "the text is empty";
    case QTTS_ERROR_TEXT_TOO_LONG:
      return "the text is longer than the size limit";
    case QTTS_ERROR_SSML:
      return "the SSML document is malformed or unsupported";
    case QTTS_ERROR_NO_TEXT:
      return "the session has no text yet";
    case QTTS_ERROR_TIMEOUT:
      return "synthesis made no progress within the timeout";
    case QTTS_ERROR_SYNTHESIS:
      return "the synthesizer failed";
    case QTTS_ERROR_OUT_OF_RESOURCES:
      return "memory, threads or sessions ran out";
    case QTTS_ERROR_READING_DATA:
      return "the Chinese reading data (msc-chinese.lex) is missing or damaged";
    default:
      // Any code not listed, including a future or corrupted value, gets this text.
      return "unknown result";
  }
}

}  // namespace msc
