// See scripted_engine.h. When the environment names a file in SCRIPTED_ENGINE_LOG, every call is
// also appended there, and the library's unloading is recorded with whether an application
// object still existed: tests of the whole program read it after the process has ended. With
// SCRIPTED_ENGINE_CLOSE_AFTER_MS set, QTTSInit arranges for every window to be closed that many
// milliseconds later, as a user would.
//
// A program started as its own process is scripted through the environment, read when the library
// is loaded (and at ScriptedEngine_Reset):
//   SCRIPTED_ENGINE_ECHO=n           each text put is delivered back as audio: the text's bytes in
//                                    pieces of at most n bytes, the last one with status 2
//   SCRIPTED_ENGINE_RESULTS=i,t,e,f  the answers of QTTSInit, QTTSTextPut, QTTSSessionEnd, QTTSFini
//   SCRIPTED_ENGINE_FAIL_SESSION_BEGIN=1   session begins return no id
//   SCRIPTED_ENGINE_NEVER_ENDS=1     after the queued pieces, status 1 with no data forever
//   SCRIPTED_ENGINE_REFUSE_TEXT_AFTER=n    text puts after the n-th answer 10100
//   SCRIPTED_ENGINE_END_ERROR=n      the answer that brings status 2 carries error code n
//   SCRIPTED_ENGINE_DELAY_MS=n       each answer with data comes n milliseconds late: a slow engine
#include "testing/scripted_engine.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <thread>
#include <vector>

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct Piece {
  std::vector<char> bytes;
  bool null_pointer;
  int length;
  int status;
};

struct State {
  int init_result = 0;
  int text_put_result = 0;
  int session_end_result = 0;
  int fini_result = 0;
  bool fail_session_begin = false;
  bool never_ends = false;
  int echo_piece_size = 0;  // 0: no echo
  int refuse_text_after = -1;
  int end_error = 0;
  int delay_ms = 0;
  int text_puts = 0;
  int next_session = 1;
  std::string session_id;
  std::deque<Piece> pieces;
  std::vector<char> current_piece;
  std::string last_text;
  std::string log;
};

int EnvironmentNumber(const char* name, int otherwise) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? std::atoi(value) : otherwise;
}

State FromEnvironment() {
  State s;
  s.echo_piece_size = EnvironmentNumber("SCRIPTED_ENGINE_ECHO", 0);
  s.fail_session_begin = EnvironmentNumber("SCRIPTED_ENGINE_FAIL_SESSION_BEGIN", 0) != 0;
  s.never_ends = EnvironmentNumber("SCRIPTED_ENGINE_NEVER_ENDS", 0) != 0;
  s.refuse_text_after = EnvironmentNumber("SCRIPTED_ENGINE_REFUSE_TEXT_AFTER", -1);
  s.end_error = EnvironmentNumber("SCRIPTED_ENGINE_END_ERROR", 0);
  s.delay_ms = EnvironmentNumber("SCRIPTED_ENGINE_DELAY_MS", 0);
  if (const char* results = std::getenv("SCRIPTED_ENGINE_RESULTS")) {
    std::sscanf(results, "%d,%d,%d,%d", &s.init_result, &s.text_put_result, &s.session_end_result,
                &s.fini_result);
  }
  return s;
}

State& state() {
  static State s = FromEnvironment();
  return s;
}

void RecordInFile(const std::string& line) {
  if (const char* path = std::getenv("SCRIPTED_ENGINE_LOG")) {
    if (FILE* file = std::fopen(path, "a")) {
      std::fprintf(file, "%s\n", line.c_str());
      std::fclose(file);
    }
  }
}

void Record(const std::string& line) {
  state().log += line + "\n";
  RecordInFile(line);
}

std::string Text(const char* text) {
  return text != nullptr ? text : "(null)";
}

// Runs when the library is unloaded, after its static objects may already be gone.
__attribute__((destructor)) void Unloaded() {
  RecordInFile(std::string("unloaded, application ") +
               (QCoreApplication::instance() != nullptr ? "alive" : "gone"));
}

}  // namespace

EXPORT void ScriptedEngine_Reset() {
  state() = FromEnvironment();
}

EXPORT void ScriptedEngine_SetResults(int init, int text_put, int session_end, int fini) {
  state().init_result = init;
  state().text_put_result = text_put;
  state().session_end_result = session_end;
  state().fini_result = fini;
}

EXPORT void ScriptedEngine_FailSessionBegin(int fail) {
  state().fail_session_begin = fail != 0;
}

EXPORT void ScriptedEngine_AddPiece(const void* data, int length, int status) {
  Piece piece{{}, data == nullptr, length, status};
  if (data != nullptr && length > 0) {
    piece.bytes.assign(static_cast<const char*>(data), static_cast<const char*>(data) + length);
  }
  state().pieces.push_back(std::move(piece));
}

EXPORT void ScriptedEngine_SetNeverEnds(int never_ends) {
  state().never_ends = never_ends != 0;
}

EXPORT const char* ScriptedEngine_Log() {
  return state().log.c_str();
}

EXPORT const char* ScriptedEngine_LastText(int* length) {
  *length = static_cast<int>(state().last_text.size());
  return state().last_text.data();
}

EXPORT int QTTSInit(const char* configs) {
  char directory[4096] = {};
  Record("QTTSInit(" + Text(configs) + ") cwd=" + Text(getcwd(directory, sizeof directory)));
  if (const char* delay = std::getenv("SCRIPTED_ENGINE_CLOSE_AFTER_MS")) {
    QTimer::singleShot(std::atoi(delay), [] {
      for (QWidget* window : QApplication::topLevelWidgets())
        window->close();
    });
  }
  return state().init_result;
}

EXPORT const char* QTTSSessionBegin(const char* params, int* error_code) {
  Record("QTTSSessionBegin(" + Text(params) + ")");
  if (error_code != nullptr)
    *error_code = state().fail_session_begin ? 10101 : 0;
  if (state().fail_session_begin)
    return nullptr;
  state().session_id = "session-" + std::to_string(state().next_session++);
  return state().session_id.c_str();
}

EXPORT int QTTSTextPut(const char* session_id, const char* text, int length, const char* params) {
  Record("QTTSTextPut(" + Text(session_id) + "," + std::to_string(length) + "," + Text(params) +
         ")");
  state().last_text.assign(text, text + length);
  ++state().text_puts;
  if (state().refuse_text_after >= 0 && state().text_puts > state().refuse_text_after) {
    return 10100;
  }
  if (state().echo_piece_size > 0 && state().text_put_result == 0) {
    const int size = state().echo_piece_size;
    for (int start = 0; start < length; start += size) {
      const int piece = std::min(size, length - start);
      ScriptedEngine_AddPiece(text + start, piece, start + piece == length ? 2 : 1);
    }
  }
  return state().text_put_result;
}

EXPORT const void* QTTSAudioGet(const char* session_id, int* length, int* status, int* error) {
  (void)session_id;
  if (state().pieces.empty()) {
    *length = 0;
    *status = state().never_ends ? 1 : 2;
    *error = *status == 2 ? state().end_error : 0;
    return nullptr;
  }
  if (state().delay_ms > 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(state().delay_ms));
  }
  Piece piece = std::move(state().pieces.front());
  state().pieces.pop_front();
  *length = piece.length;
  *status = piece.status;
  *error = *status == 2 ? state().end_error : 0;
  if (piece.null_pointer)
    return nullptr;
  state().current_piece = std::move(piece.bytes);
  return state().current_piece.data();
}

EXPORT int QTTSSessionEnd(const char* session_id, const char* hints) {
  Record("QTTSSessionEnd(" + Text(session_id) + "," + Text(hints) + ")");
  // An ended session's piece is gone: a caller still reading it would see this.
  std::fill(state().current_piece.begin(), state().current_piece.end(), '\xDD');
  return state().session_end_result;
}

EXPORT int QTTSFini() {
  Record("QTTSFini()");
  return state().fini_result;
}
