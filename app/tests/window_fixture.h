// A MainWindow with what it works with: an engine connection, a player that records what it is
// given, and the real file saver writing into a folder of the test's own.
#pragma once

#include <QTemporaryDir>

#include <string>
#include <vector>

#include "app/main_window.h"
#include "outside/outside_functions.h"
#include "qt_adapters/qt_file_saver.h"
#include "wave/wave_player.h"

namespace sorvelin::testing {

class RecordingPlayer : public WavePlayer {
 public:
  bool PlayWave(const WaveImage& wave) override {
    played.push_back(wave.bytes);
    return true;
  }
  std::vector<std::vector<std::uint8_t>> played;
};

// Engine functions and a skin function that answer 0 and need no library, for tests that do not
// run syntheses.
inline void InstallQuietEngine() {
  auto& table = OutsideFunctionTable::Instance();
  table.ReleaseLibraries();
  table.SetFake(OutsideFunction::kQTTSInit,
                reinterpret_cast<void*>(+[](const char*) { return 0; }));
  table.SetFake(OutsideFunction::kQTTSSessionEnd,
                reinterpret_cast<void*>(+[](const char*, const char*) { return 0; }));
  table.SetFake(OutsideFunction::kQTTSFini, reinterpret_cast<void*>(+[] { return 0; }));
  table.SetFake(OutsideFunction::kSkinHAttachRes,
                reinterpret_cast<void*>(
                    +[](const unsigned char*, int, const char*, int, int, int) { return 0; }));
}

struct TestWindow {
  explicit TestWindow(std::string saved_file_path = {},
                      std::chrono::milliseconds collect_timeout = std::chrono::seconds(10))
      : window(
            MainWindowServices{engine, player, saver,
                               saved_file_path.empty()
                                   ? folder.filePath(QStringLiteral("生成的语音.wav")).toStdString()
                                   : saved_file_path,
                               collect_timeout}) {}

  QTemporaryDir folder;
  EngineConnection engine;
  RecordingPlayer player;
  QtFileSaver saver;
  MainWindow window;
};

}  // namespace sorvelin::testing
