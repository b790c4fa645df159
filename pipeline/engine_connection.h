// The connection to the speech engine and the one session held in SessionId: initialising the
// engine at start, beginning a session per run (ending the run before it), and ending the
// session and shutting the engine down when the window closes.
#pragma once

#include <cstdint>
#include <string>

namespace sorvelin {

inline constexpr char kEngineHost[] = "tts.sorvelin.example.com";
// How long the engine waits for progress before it gives a session up, in milliseconds; the run
// waits as long for an engine that never reports the end.
inline constexpr int kEngineTimeoutMs = 10000;
inline constexpr int kMaxTextSize = 2048;
// The hint passed with every session end.
inline constexpr char kSessionEndHint[] = "正常关闭";

class EngineConnection {
 public:
  // The configuration text the engine is initialised with: five key=value pairs.
  static std::string ConfigurationText();

  // Initialises the engine; true when it answered 0.
  bool InitEngine();
  // Begins a session with the parameter text and keeps a copy of the id that the engine
  // returned, or the empty text when it returned none.
  void BeginSession(const std::string& parameters);
  // Ends the session in SessionId with the hint "正常关闭" and returns the engine's answer; 0
  // without calling the engine when SessionId is empty. SessionId keeps the ended id.
  int EndSession();
  // Shuts the engine down and returns its answer.
  int ShutdownEngine();
  // Frees SessionId at program end.
  void ReleaseSessionId();

  // The id of the last session the engine opened; non-empty means a session was begun.
  const std::string& SessionId() const { return session_id_; }
  // Counts every session begin and end, so that a run can tell whether its session was ended
  // (or replaced) while it let window messages run.
  std::uint64_t SessionChanges() const { return session_changes_; }

 private:
  std::string session_id_;
  std::uint64_t session_changes_ = 0;
};

}  // namespace sorvelin
