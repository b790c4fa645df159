// A loaded shared library and the functions looked up in it: the one place that talks to the
// platform's loader.
#pragma once

#include <string>

namespace sorvelin {

// Owns one reference to a loaded library and releases it when destroyed. It moves, it does not
// copy: one owner releases each reference once.
class LibraryHandle {
 public:
  LibraryHandle() = default;
  ~LibraryHandle() { Reset(); }
  LibraryHandle(LibraryHandle&& other) noexcept : handle_(other.handle_) {
    other.handle_ = nullptr;
  }
  LibraryHandle& operator=(LibraryHandle&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = other.handle_;
      other.handle_ = nullptr;
    }
    return *this;
  }
  LibraryHandle(const LibraryHandle&) = delete;
  LibraryHandle& operator=(const LibraryHandle&) = delete;

  // The library at that path, or an empty handle when it cannot be loaded. A path without a
  // separator is looked up by the system's ordinary library search.
  static LibraryHandle Open(const std::string& path);

  bool IsLoaded() const { return handle_ != nullptr; }
  // The function's address in the library, or null (also when the handle is empty).
  void* Find(const char* function_name) const;
  // Releases the library now; the handle is empty afterwards.
  void Reset();

 private:
  explicit LibraryHandle(void* handle) : handle_(handle) {}
  void* handle_ = nullptr;
};

}  // namespace sorvelin
