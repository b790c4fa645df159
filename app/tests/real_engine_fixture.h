// The speech engine of the run directory (SORVELIN_RUN_DIR/msc.dll) behind the program's own
// outside-function table, with a counting wrapper in front of each of its six functions: the
// window works with the real engine, and the test reads which sessions were begun and ended, and
// how often the engine was initialised and shut down. The skin function is a quiet fake.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "outside/outside_functions.h"
#include "wave/wave_image_reader.h"

namespace sorvelin::testing {

// What the engine was asked, as the wrappers saw it.
struct EngineCalls {
  int inits = 0;
  int finis = 0;
  std::vector<std::string> begun;    // the ids the engine returned, in order
  int failed_begins = 0;             // begins that returned no id
  std::map<std::string, int> ended;  // QTTSSessionEnd calls per id
  std::vector<int> end_results;      // the engine's answers to them
  std::vector<int> text_put_lengths;
  std::string last_text;
  // "begin <id>", "end <id>" and "fini", in the order they happened.
  std::vector<std::string> order;
};

class RealEngine {
 public:
  static std::string LibraryPath() {
    return (std::filesystem::path(qEnvironmentVariable("SORVELIN_RUN_DIR").toStdString()) /
            kEngineLibraryFile)
        .string();
  }
  static bool Available() { return std::filesystem::exists(LibraryPath()); }

  RealEngine() {
    // Opened once for the whole process and never closed: the same instance the table would
    // bind, and no unloading under a session's threads.
    static void* const handle = dlopen(LibraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(handle, nullptr) << dlerror();
    Real& real = Functions();
    real.init = reinterpret_cast<QTTSInitFunction>(dlsym(handle, "QTTSInit"));
    real.session_begin =
        reinterpret_cast<QTTSSessionBeginFunction>(dlsym(handle, "QTTSSessionBegin"));
    real.text_put = reinterpret_cast<QTTSTextPutFunction>(dlsym(handle, "QTTSTextPut"));
    real.audio_get = reinterpret_cast<QTTSAudioGetFunction>(dlsym(handle, "QTTSAudioGet"));
    real.session_end = reinterpret_cast<QTTSSessionEndFunction>(dlsym(handle, "QTTSSessionEnd"));
    real.fini = reinterpret_cast<QTTSFiniFunction>(dlsym(handle, "QTTSFini"));
    Calls() = {};

    auto& table = OutsideFunctionTable::Instance();
    table.ReleaseLibraries();
    table.SetFake(OutsideFunction::kQTTSInit, reinterpret_cast<void*>(+[](const char* configs) {
                    ++Calls().inits;
                    return Functions().init(configs);
                  }));
    table.SetFake(OutsideFunction::kQTTSSessionBegin,
                  reinterpret_cast<void*>(+[](const char* params, int* error) {
                    const char* id = Functions().session_begin(params, error);
                    if (id != nullptr && *id != '\0') {
                      Calls().begun.emplace_back(id);
                      Calls().order.push_back("begin " + std::string(id));
                    } else {
                      ++Calls().failed_begins;
                    }
                    return id;
                  }));
    table.SetFake(OutsideFunction::kQTTSTextPut,
                  reinterpret_cast<void*>(
                      +[](const char* id, const char* text, int length, const char* params) {
                        Calls().text_put_lengths.push_back(length);
                        Calls().last_text.assign(text, static_cast<std::size_t>(length));
                        return Functions().text_put(id, text, length, params);
                      }));
    table.SetFake(
        OutsideFunction::kQTTSAudioGet,
        reinterpret_cast<void*>(+[](const char* id, int* length, int* status, int* error) {
          return Functions().audio_get(id, length, status, error);
        }));
    table.SetFake(OutsideFunction::kQTTSSessionEnd,
                  reinterpret_cast<void*>(+[](const char* id, const char* hints) {
                    ++Calls().ended[id];
                    Calls().order.push_back("end " + std::string(id));
                    const int result = Functions().session_end(id, hints);
                    Calls().end_results.push_back(result);
                    return result;
                  }));
    table.SetFake(OutsideFunction::kQTTSFini, reinterpret_cast<void*>(+[] {
                    ++Calls().finis;
                    Calls().order.emplace_back("fini");
                    return Functions().fini();
                  }));
    table.SetFake(OutsideFunction::kSkinHAttachRes,
                  reinterpret_cast<void*>(
                      +[](const unsigned char*, int, const char*, int, int, int) { return 0; }));
  }

  ~RealEngine() {
    // A test that stopped half-way leaves no initialised engine to the next one.
    if (Calls().inits > Calls().finis) {
      Functions().fini();
    }
    auto& table = OutsideFunctionTable::Instance();
    for (std::size_t i = 0; i < kOutsideFunctionCount; ++i) {
      table.SetFake(static_cast<OutsideFunction>(i), nullptr);
    }
    table.ReleaseLibraries();
  }
  RealEngine(const RealEngine&) = delete;
  RealEngine& operator=(const RealEngine&) = delete;

  const EngineCalls& Recorded() const { return Calls(); }

 private:
  struct Real {
    QTTSInitFunction init = nullptr;
    QTTSSessionBeginFunction session_begin = nullptr;
    QTTSTextPutFunction text_put = nullptr;
    QTTSAudioGetFunction audio_get = nullptr;
    QTTSSessionEndFunction session_end = nullptr;
    QTTSFiniFunction fini = nullptr;
  };
  static Real& Functions() {
    static Real real;
    return real;
  }
  static EngineCalls& Calls() {
    static EngineCalls calls;
    return calls;
  }
};

// The root mean square of a wave's 16-bit samples; 0 for a wave without samples.
inline double SpeechLevel(const std::vector<std::uint8_t>& image) {
  WaveContents wave;
  if (ReadWave(image, wave) != WaveStatus::kOk || wave.samples.size() < 2) {
    return 0;
  }
  double sum = 0;
  const std::size_t count = wave.samples.size() / 2;
  for (std::size_t i = 0; i < count; ++i) {
    const double s =
        static_cast<std::int16_t>(wave.samples[2 * i] | (wave.samples[2 * i + 1] << 8));
    sum += s * s;
  }
  return std::sqrt(sum / static_cast<double>(count));
}

}  // namespace sorvelin::testing
