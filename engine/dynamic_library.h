// Loading a shared library and looking up a function in it: the one place that talks to the
// platform's loader.
#pragma once

#include <string>

namespace sorvelin::dynamic_library {

// A handle for the library at that path, or null. A path without a separator is looked up by the
// system's ordinary library search.
void* Open(const std::string& path);
// The function's address in that library, or null.
void* Find(void* handle, const char* function_name);
void Close(void* handle);

}  // namespace sorvelin::dynamic_library
