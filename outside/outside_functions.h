// The table of functions that Sorvelin calls in outside libraries: the speech engine library and
// the skin library. Each entry names a library file and a function; it is bound by name at its
// first call and stays bound until the program ends. Nothing links these libraries, so any
// library with these functions can be dropped into the run directory.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "outside/library_handle.h"
#include "sorvelin/skin_library_api.h"
#include "sorvelin/speech_engine_api.h"

// The type of each outside function, taken from its one declaration in the contract headers.
using QTTSInitFunction = decltype(&::QTTSInit);
using QTTSSessionBeginFunction = decltype(&::QTTSSessionBegin);
using QTTSTextPutFunction = decltype(&::QTTSTextPut);
using QTTSAudioGetFunction = decltype(&::QTTSAudioGet);
using QTTSSessionEndFunction = decltype(&::QTTSSessionEnd);
using QTTSFiniFunction = decltype(&::QTTSFini);
using SkinHAttachResFunction = decltype(&::SkinH_AttachRes);

namespace sorvelin {

inline constexpr char kEngineLibraryFile[] = "msc.dll";
inline constexpr char kSkinLibraryFile[] = "SkinH_EL.dll";

// The entries of the table, in the table's order.
enum class OutsideFunction : std::size_t {
  kQTTSTextPut,
  kQTTSSessionEnd,
  kQTTSSessionBegin,
  kQTTSAudioGet,
  kQTTSInit,
  kSkinHAttachRes,
  kQTTSFini,
};
inline constexpr std::size_t kOutsideFunctionCount = 7;

struct OutsideFunctionName {
  std::string_view library;
  std::string_view function;
};

inline constexpr std::array<OutsideFunctionName, kOutsideFunctionCount> kOutsideFunctionNames = {{
    {kEngineLibraryFile, "QTTSTextPut"},
    {kEngineLibraryFile, "QTTSSessionEnd"},
    {kEngineLibraryFile, "QTTSSessionBegin"},
    {kEngineLibraryFile, "QTTSAudioGet"},
    {kEngineLibraryFile, "QTTSInit"},
    {kSkinLibraryFile, "SkinH_AttachRes"},
    {kEngineLibraryFile, "QTTSFini"},
}};

// Binds the table's entries and keeps the libraries loaded until ReleaseLibraries().
// One instance serves the whole program; all calls come from the user-interface thread.
class OutsideFunctionTable {
 public:
  static OutsideFunctionTable& Instance();

  // The folder searched first for each library; the system's ordinary search follows.
  void SetRunDirectory(std::string run_directory);
  const std::string& RunDirectory() const { return run_directory_; }

  // The address of the function, bound now if this is its first use. A library or function that
  // cannot be found is a fatal error (ReportFatalError): this call then does not return.
  void* Resolve(OutsideFunction function);

  // Puts a function of the test's own into the table in place of the library's. A null address
  // removes the fake, so the entry is bound from its library again.
  void SetFake(OutsideFunction function, void* address);

  // Forgets every bound function and releases every loaded library. Called once at program end,
  // after every object that a library made has been destroyed.
  void ReleaseLibraries();

 private:
  struct Library {
    std::string file_name;
    LibraryHandle handle;
  };

  const LibraryHandle* LoadLibrary(std::string_view file_name);

  std::string run_directory_;
  std::array<void*, kOutsideFunctionCount> bound_{};
  std::array<Library, 2> libraries_{};
};

// The fatal error shown when an outside function cannot be bound.
std::string MissingOutsideFunctionMessage(std::string_view library, std::string_view function);
// The fatal error shown when an outside call leaves the stack unbalanced.
std::string UnbalancedStackMessage();

// Typed calls through the table. On 32-bit x86 each call also checks that the callee removed
// exactly its own arguments; see CheckedCall in outside_functions.cpp.
namespace outside {
int QTTSInit(const char* configs);
const char* QTTSSessionBegin(const char* params, int* error_code);
int QTTSTextPut(const char* session_id, const char* text, int text_length, const char* params);
const void* QTTSAudioGet(const char* session_id, int* audio_length, int* synth_status,
                         int* error_code);
int QTTSSessionEnd(const char* session_id, const char* hints);
int QTTSFini();
int SkinH_AttachRes(const unsigned char* image, int length, const char* password, int a, int b,
                    int c);
}  // namespace outside

}  // namespace sorvelin
