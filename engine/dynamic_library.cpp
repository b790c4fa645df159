/*
 * Opens shared libraries, finds functions in them and closes them through the platform's loader:
 * LoadLibraryW and GetProcAddress on Windows, dlopen and dlsym elsewhere.
 */
#include "engine/dynamic_library.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace sorvelin::dynamic_library {

#if defined(_WIN32)
void* Open(const std::string& path) {
  // A length of -1 counts the terminating null, so the first call's size includes it and the
  // second call writes it.
  const int length = MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, wide.data(), length);
  return LoadLibraryW(wide.c_str());
}
void* Find(void* handle, const char* function_name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), function_name));
}
void Close(void* handle) {
  FreeLibrary(static_cast<HMODULE>(handle));
}
#else
void* Open(const std::string& path) {
  // RTLD_NOW resolves every symbol at load, so a library with unresolved symbols fails here and
  // not at a later call; RTLD_LOCAL keeps its symbols from libraries loaded afterwards.
  return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}
void* Find(void* handle, const char* function_name) {
  return dlsym(handle, function_name);
}
void Close(void* handle) {
  dlclose(handle);
}
#endif

}  // namespace sorvelin::dynamic_library
