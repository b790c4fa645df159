/*
 * Wraps the platform loader: LoadLibraryW, GetProcAddress and FreeLibrary on Windows, and dlopen,
 * dlsym and dlclose elsewhere, with the same empty-handle behavior on both.
 */
#include "outside/library_handle.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace sorvelin {

#if defined(_WIN32)
LibraryHandle LibraryHandle::Open(const std::string& path) {
  // The first call passes a null buffer to get the size. Passing -1 as the input length makes that
  // size include the terminating null, which the second call then writes.
  const int length = MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, wide.data(), length);
  return LibraryHandle(LoadLibraryW(wide.c_str()));
}
void* LibraryHandle::Find(const char* function_name) const {
  if (handle_ == nullptr) {
    return nullptr;
  }
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), function_name));
}
void LibraryHandle::Reset() {
  if (handle_ != nullptr) {
    FreeLibrary(static_cast<HMODULE>(handle_));
    handle_ = nullptr;
  }
}
#else
LibraryHandle LibraryHandle::Open(const std::string& path) {
  // RTLD_NOW makes unresolved references in the library fail here rather than at a later call.
  return LibraryHandle(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL));
}
void* LibraryHandle::Find(const char* function_name) const {
  if (handle_ == nullptr) {
    return nullptr;
  }
  return dlsym(handle_, function_name);
}
void LibraryHandle::Reset() {
  if (handle_ != nullptr) {
    dlclose(handle_);
    handle_ = nullptr;
  }
}
#endif

}  // namespace sorvelin
