#include "pipeline/engine_connection.h"

#include "outside/outside_functions.h"
#include "outside/text_codec.h"

namespace sorvelin {

std::string EngineConnection::ConfigurationText() {
  return std::string("server_url=") + kEngineHost + ":80/index.htm" +
         ",appid=9b0d13a5,timeout=" + std::to_string(kEngineTimeoutMs) +
         ",coding_libs=speex.dll,max_text_size=" + std::to_string(kMaxTextSize);
}

bool EngineConnection::InitEngine() {
  const std::string configuration = ConfigurationText();
  return outside::QTTSInit(configuration.c_str()) == 0;
}

void EngineConnection::BeginSession(const std::string& parameters) {
  const char* id = outside::QTTSSessionBegin(parameters.c_str(), nullptr);
  // The engine's memory is never kept: the id is copied at once.
  session_id_ = id != nullptr ? std::string(id) : std::string();
  ++session_changes_;
}

int EngineConnection::EndSession() {
  if (session_id_.empty()) {
    return 0;
  }
  ++session_changes_;
  // The hint in the code page, converted once for every session end.
  static const std::string hint = ToAnsiCodePage(kSessionEndHint);
  return outside::QTTSSessionEnd(session_id_.c_str(), hint.c_str());
}

int EngineConnection::ShutdownEngine() {
  return outside::QTTSFini();
}

void EngineConnection::ReleaseSessionId() {
  std::string().swap(session_id_);
}

}  // namespace sorvelin
