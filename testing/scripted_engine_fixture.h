// A temporary run directory holding the scripted engine as msc.dll, bound by the program's own
// outside-function table, with the engine's control functions at hand.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <string>

#include "outside/outside_functions.h"
#include "process/run_directory.h"

namespace sorvelin::testing {

class ScriptedEngine {
 public:
  ScriptedEngine() {
    // Counts instances over the whole process, so with the process id each instance gets a
    // directory no earlier one used, and copy_file, which by default fails on an existing file,
    // never finds one there.
    static int counter = 0;
    directory_ = std::filesystem::temp_directory_path() /
                 ("sorvelin-run-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(directory_);
    std::filesystem::copy_file(SCRIPTED_ENGINE_LIBRARY, directory_ / "msc.dll");
    // The program's table gives up the libraries it holds before it is pointed at the new
    // directory; the destructor does the same before the directory is removed.
    OutsideFunctionTable::Instance().ReleaseLibraries();
    OutsideFunctionTable::Instance().SetRunDirectory(directory_.string());
    // Opens the copy in the run directory, the path the program's table loads msc.dll from there,
    // so the control functions found below act on the very engine the program calls.
    handle_ = dlopen((directory_ / "msc.dll").c_str(), RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(handle_, nullptr) << dlerror();
    Reset = Find<void (*)()>("ScriptedEngine_Reset");
    SetResults = Find<void (*)(int, int, int, int)>("ScriptedEngine_SetResults");
    FailSessionBegin = Find<void (*)(int)>("ScriptedEngine_FailSessionBegin");
    AddRawPiece = Find<void (*)(const void*, int, int)>("ScriptedEngine_AddPiece");
    SetNeverEnds = Find<void (*)(int)>("ScriptedEngine_SetNeverEnds");
    log_ = Find<const char* (*)()>("ScriptedEngine_Log");
    last_text_ = Find<const char* (*)(int*)>("ScriptedEngine_LastText");
    // Rereads the environment's script and empties the call log, so each test starts from the same
    // answers.
    Reset();
  }
  // Order matters: the program's handles go first, then this one, and only then are the files
  // removed.
  ~ScriptedEngine() {
    OutsideFunctionTable::Instance().ReleaseLibraries();
    if (handle_ != nullptr)
      dlclose(handle_);
    std::filesystem::remove_all(directory_);
  }
  ScriptedEngine(const ScriptedEngine&) = delete;
  ScriptedEngine& operator=(const ScriptedEngine&) = delete;

  std::string RunDirectory() const { return directory_.string(); }
  std::string PathOf(const std::string& name) const {
    return PathInRunDirectory(RunDirectory(), name);
  }
  // Copied at once: the engine appends to its log on every recorded call, which can move the
  // buffer the returned pointer points into.
  std::string Log() const { return log_(); }
  std::string LastText() const {
    int length = 0;
    // Built from pointer and count rather than as a C string, so a text holding null bytes comes
    // back whole.
    const char* text = last_text_(&length);
    return std::string(text, static_cast<std::size_t>(length));
  }
  // An empty string still passes a non-null pointer, so it queues a zero-length piece, not the
  // null-pointer piece that null data gives.
  void AddPiece(const std::string& bytes, int status) {
    AddRawPiece(bytes.data(), static_cast<int>(bytes.size()), status);
  }

  void (*Reset)() = nullptr;
  void (*SetResults)(int init, int text_put, int session_end, int fini) = nullptr;
  void (*FailSessionBegin)(int fail) = nullptr;
  void (*AddRawPiece)(const void* data, int length, int status) = nullptr;
  void (*SetNeverEnds)(int never_ends) = nullptr;

 private:
  template <typename Function>
  Function Find(const char* name) {
    auto function = reinterpret_cast<Function>(dlsym(handle_, name));
    EXPECT_NE(function, nullptr) << name;
    return function;
  }

  std::filesystem::path directory_;
  void* handle_ = nullptr;
  const char* (*log_)() = nullptr;
  const char* (*last_text_)(int*) = nullptr;
};

}  // namespace sorvelin::testing
