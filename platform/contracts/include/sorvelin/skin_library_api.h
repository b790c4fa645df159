// The contract of the skin library (file SkinH_EL.dll in the program's folder on every platform):
// its one function with its C signature, calling convention and result. The skin library defines
// it; the program reaches it only by name, through its table of outside functions, which takes
// the function's type from the declaration below.
#pragma once

#include "sorvelin/outside_call.h"

#ifdef __cplusplus
extern "C" {
#endif

// The result of a skin that was applied; every other value says why the image was refused
// (the skin library's own status codes).
enum SkinHResult {
  SKINH_APPLIED = 0,
};

// Reads the skin image (`length` bytes at `image`) and applies its theme to the running
// application. The image is read only during the call; `password` may be null or empty, and the
// three numbers after it are reserved.
SORVELIN_OUTSIDE_EXPORT int SORVELIN_OUTSIDE_CALL SkinH_AttachRes(const unsigned char* image,
                                                                  int length, const char* password,
                                                                  int, int, int);

#ifdef __cplusplus
}
#endif
