#include "outside/outside_functions.h"

#include <cstdint>
#include <utility>

#include "outside/fatal_error.h"
#include "outside/library_handle.h"
#include "process/run_directory.h"

namespace sorvelin {
namespace {

std::size_t IndexOf(OutsideFunction function) {
  return static_cast<std::size_t>(function);
}

template <typename Function>
Function Bound(OutsideFunction function) {
  return reinterpret_cast<Function>(OutsideFunctionTable::Instance().Resolve(function));
}

// Calls an outside function. On 32-bit x86 a library built with another calling convention
// would leave the stack unbalanced, which the original convention reports as a fatal error; the
// stack pointer is compared around the call there. On every other target the platform has one
// calling convention for C functions, so caller and callee cannot disagree and a plain call is
// all there is.
template <typename Function, typename... Args>
auto CheckedCall(Function function, Args... args) {
#if defined(_MSC_VER) && defined(_M_IX86)
  std::uintptr_t before = 0;
  std::uintptr_t after = 0;
  __asm mov before, esp;
  auto result = function(args...);
  __asm mov after, esp;
  if (before != after) {
    ReportFatalError(UnbalancedStackMessage());
  }
  return result;
#elif defined(_WIN32) && (defined(__i386__) || defined(_M_IX86))
#error "the stack-balance check around outside calls is written for MSVC on 32-bit x86 only"
#else
  return function(args...);
#endif
}

}  // namespace

std::string MissingOutsideFunctionMessage(std::string_view library, std::string_view function) {
  std::string message = "运行时出错!\n\n错误信息：无法找到指定DLL库文件“";
  message += library;
  message += "”中的输出命令“";
  message += function;
  message += "”";
  return message;
}

std::string UnbalancedStackMessage() {
  return "运行时出错!\n\n错误代码：6\n\n错误信息：调用DLL命令后发现堆栈错误";
}

OutsideFunctionTable& OutsideFunctionTable::Instance() {
  // Never destroyed: the libraries stay loaded until ReleaseLibraries, or until the process is
  // gone when the program ends another way (a fatal error), as their threads may still run.
  static OutsideFunctionTable* const table = new OutsideFunctionTable;
  return *table;
}

void OutsideFunctionTable::SetRunDirectory(std::string run_directory) {
  run_directory_ = std::move(run_directory);
}

const LibraryHandle* OutsideFunctionTable::LoadLibrary(std::string_view file_name) {
  for (const Library& library : libraries_) {
    if (library.handle.IsLoaded() && library.file_name == file_name) {
      return &library.handle;
    }
  }
  LibraryHandle handle;
  if (!run_directory_.empty()) {
    handle = LibraryHandle::Open(PathInRunDirectory(run_directory_, file_name));
  }
  if (!handle.IsLoaded()) {
    handle = LibraryHandle::Open(std::string(file_name));
  }
  if (!handle.IsLoaded()) {
    return nullptr;
  }
  // Only two library names exist in the table, so a free slot is always found.
  for (Library& library : libraries_) {
    if (!library.handle.IsLoaded()) {
      library = {std::string(file_name), std::move(handle)};
      return &library.handle;
    }
  }
  return nullptr;
}

void* OutsideFunctionTable::Resolve(OutsideFunction function) {
  const std::size_t index = IndexOf(function);
  if (bound_[index] != nullptr) {
    return bound_[index];
  }
  const OutsideFunctionName& name = kOutsideFunctionNames[index];
  const LibraryHandle* library = LoadLibrary(name.library);
  void* address = nullptr;
  if (library != nullptr) {
    address = library->Find(std::string(name.function).c_str());
  }
  if (address == nullptr) {
    ReportFatalError(MissingOutsideFunctionMessage(name.library, name.function));
  }
  bound_[index] = address;
  return address;
}

void OutsideFunctionTable::SetFake(OutsideFunction function, void* address) {
  bound_[IndexOf(function)] = address;
}

void OutsideFunctionTable::ReleaseLibraries() {
  bound_.fill(nullptr);
  for (Library& library : libraries_) {
    library.handle.Reset();
    library.file_name.clear();
  }
}

namespace outside {

int QTTSInit(const char* configs) {
  return CheckedCall(Bound<QTTSInitFunction>(OutsideFunction::kQTTSInit), configs);
}

const char* QTTSSessionBegin(const char* params, int* error_code) {
  return CheckedCall(Bound<QTTSSessionBeginFunction>(OutsideFunction::kQTTSSessionBegin), params,
                     error_code);
}

int QTTSTextPut(const char* session_id, const char* text, int text_length, const char* params) {
  return CheckedCall(Bound<QTTSTextPutFunction>(OutsideFunction::kQTTSTextPut), session_id, text,
                     text_length, params);
}

const void* QTTSAudioGet(const char* session_id, int* audio_length, int* synth_status,
                         int* error_code) {
  return CheckedCall(Bound<QTTSAudioGetFunction>(OutsideFunction::kQTTSAudioGet), session_id,
                     audio_length, synth_status, error_code);
}

int QTTSSessionEnd(const char* session_id, const char* hints) {
  return CheckedCall(Bound<QTTSSessionEndFunction>(OutsideFunction::kQTTSSessionEnd), session_id,
                     hints);
}

int QTTSFini() {
  return CheckedCall(Bound<QTTSFiniFunction>(OutsideFunction::kQTTSFini));
}

int SkinH_AttachRes(const unsigned char* image, int length, const char* password, int a, int b,
                    int c) {
  return CheckedCall(Bound<SkinHAttachResFunction>(OutsideFunction::kSkinHAttachRes), image, length,
                     password, a, b, c);
}

}  // namespace outside
}  // namespace sorvelin
