#include "process/process_end.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SORVELIN_LEAK_CHECK 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define SORVELIN_LEAK_CHECK 1
#endif
#if defined(SORVELIN_LEAK_CHECK)
#include <sanitizer/lsan_interface.h>
#endif

namespace sorvelin {

void EndProcess(int exit_code) {
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
#if defined(SORVELIN_LEAK_CHECK)
  // The leak check normally runs at exit, which is skipped here.
  __lsan_do_leak_check();
#endif
  std::_Exit(exit_code);
}

}  // namespace sorvelin
