// The skin library's one exported function. The program loads this library by name and calls
// SkinH_AttachRes with a skin image; everything else stays inside.
#include <QtGlobal>
#include <exception>

#include "platform/skin-library/skin_format.h"
#include "platform/skin-library/skin_theme.h"
#include "sorvelin/skin_library_api.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

// Once a skin is applied, the application holds a style object whose code lives in this
// library, so the library must stay loaded until the process ends even if the program releases
// it earlier. On Linux and other ELF systems the link option -z nodelete does this; on Windows the
// library pins itself here.
void KeepLibraryLoaded() {
#if defined(_WIN32)
  HMODULE self = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                     reinterpret_cast<LPCWSTR>(&KeepLibraryLoaded), &self);
#endif
}

}  // namespace

extern "C" {

// Exported through its declaration in the contract. Reads the skin image (`length` bytes at
// `image`) and applies its theme to the running application. Returns 0 when the skin was applied,
// otherwise a sorvelin::skin::SkinStatus code saying why not; a refused image leaves the
// application as it was. The image is read only during the call. The format has no encryption, so
// `password` is not used (it may be null or empty), and neither are the three reserved numbers.
int SORVELIN_OUTSIDE_CALL SkinH_AttachRes(const unsigned char* image, int length,
                                          const char* password, int, int, int) {
  using sorvelin::skin::SkinStatus;
  static_cast<void>(password);
  try {
    const sorvelin::skin::SkinParseResult parsed = sorvelin::skin::ParseSkinImage(image, length);
    if (parsed.status != SkinStatus::kApplied) {
      qWarning("SkinH_EL: skin refused: %s (line %d: %s)",
               sorvelin::skin::SkinStatusMessage(parsed.status).data(), parsed.line,
               parsed.detail.c_str());
      return static_cast<int>(parsed.status);
    }
    const SkinStatus applied = sorvelin::skin::ApplyTheme(parsed.theme);
    if (applied == SkinStatus::kApplied) {
      KeepLibraryLoaded();
    }
    return static_cast<int>(applied);
  } catch (const std::exception&) {
    // Nothing may cross the C boundary; out of memory is the only failure that reaches here.
    return static_cast<int>(SkinStatus::kInternalError);
  }
}

}  // extern "C"

static_assert(static_cast<int>(sorvelin::skin::SkinStatus::kApplied) == SKINH_APPLIED,
              "an applied skin answers what the contract promises");
