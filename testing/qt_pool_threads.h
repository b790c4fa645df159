// Waiting out Qt's pool threads at the end of a test program that ran a Qt application.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>

namespace sorvelin::testing {

// Whether a thread of this process still carries the name Qt gives the threads of its pools.
inline bool QtPoolThreadsRemain() {
  std::error_code error;
  std::filesystem::directory_iterator task("/proc/self/task", error);
  for (; !error && task != std::filesystem::directory_iterator(); task.increment(error)) {
    std::ifstream comm(task->path() / "comm");  // a thread that just ended opens nothing
    std::string name;
    if (std::getline(comm, name) && name == "Thread (pooled)") {
      return true;
    }
  }
  return false;
}

// Waits, within `bound`, until Qt's pool threads have ended; call it after the application
// object went.
//
// Qt paints large areas with the help of a pool of threads, and the application object ends those
// threads as it goes. Its wait for a pool thread returns as the thread finishes its work, while
// the thread is still tearing down; that teardown drops the last reference to the thread's data.
// The sanitizers' leak check at process exit can run in between and report that data, 152 bytes
// inside Qt, as leaked. Waiting here lets every pool thread end first, so the check sees only
// real leaks. Without /proc there is nothing to wait for.
inline void WaitForQtPoolThreadsToEnd(std::chrono::milliseconds bound = std::chrono::seconds(5)) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (QtPoolThreadsRemain() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace sorvelin::testing
