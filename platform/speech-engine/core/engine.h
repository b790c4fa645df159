// The engine behind the six library functions: its configuration and its open sessions.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "chinese/lexicon.h"
#include "core/session.h"
#include "text/engine_config.h"

namespace msc {

class Engine {
 public:
  // The one engine of the process (of this copy of the library), reading its data from the
  // folder that holds the library.
  static Engine& Instance();

  // An engine that reads its data (the Chinese lexicon) from `data_folder`; from the folder of
  // the library or program holding the engine's code when empty.
  explicit Engine(std::filesystem::path data_folder = {});
  // Stops and joins every session: unloading the library without Fini leaves nothing running.
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  int Init(const char* configs);
  // The new session's id, valid until the session ends; null with *error set on failure.
  const char* SessionBegin(const char* params, int* error);
  int TextPut(const char* session_id, const char* text, int text_length);
  AudioPiece AudioGet(const char* session_id);
  int SessionEnd(const char* session_id);
  // Bytes of the session's synthesized samples waiting for coding (see
  // Session::QueuedSynthesisBytes); 0 for an unknown session.
  std::size_t QueuedSynthesisBytes(const char* session_id);
  int Fini();

  // The most sessions open at once; more are refused.
  static constexpr std::size_t kMaxSessions = 64;

 private:
  std::shared_ptr<Session> Find(const char* session_id);
  std::string NewSessionId();

  const std::filesystem::path data_folder_;
  std::mutex mutex_;
  bool initialised_ = false;
  std::shared_ptr<const chinese::Lexicon> lexicon_;
  EngineConfig config_;
  std::map<std::string, std::shared_ptr<Session>, std::less<>> sessions_;
  std::uint64_t sessions_begun_ = 0;
  std::uint32_t id_salt_ = 0;
};

// A sentence for each QttsResult, for messages and tests.
const char* ResultText(int result);

}  // namespace msc
