#include "core/pinned_library.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace msc {

bool PinLibraryContaining(const void* address_inside) {
#if defined(_WIN32)
  HMODULE module = nullptr;
  return GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                            static_cast<LPCWSTR>(address_inside), &module) != 0;
#else
  Dl_info info{};
  if (dladdr(address_inside, &info) == 0 || info.dli_fname == nullptr) {
    return false;
  }
  // RTLD_NOLOAD finds the copy already loaded; RTLD_NODELETE keeps it mapped after the last
  // dlclose. The extra reference is deliberately never dropped.
  return dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE) != nullptr;
#endif
}

}  // namespace msc
