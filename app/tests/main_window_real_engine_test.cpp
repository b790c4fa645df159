// The window with the speech engine that ships in the run directory: the initial text with the
// default settings, from the start button to a saved wave file of speech.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTest>

#include <filesystem>

#include "pipeline/status_texts.h"
#include "real_engine_fixture.h"
#include "wave/wave_image_reader.h"
#include "window_fixture.h"

namespace sorvelin {
namespace {

class RealEngineWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string run_directory = qEnvironmentVariable("SORVELIN_RUN_DIR").toStdString();
    // The directory comes from SORVELIN_RUN_DIR. If the variable is unset, the path is empty and
    // the library file is looked for relative to the current directory.
    if (!std::filesystem::exists(std::filesystem::path(run_directory) / kEngineLibraryFile)) {
      GTEST_SKIP() << "no speech engine library in " << run_directory;
    }
    auto& table = OutsideFunctionTable::Instance();
    // Libraries loaded by earlier tests are released before the table is pointed at the run
    // directory.
    table.ReleaseLibraries();
    table.SetRunDirectory(run_directory);
    // The skin is not what this test is about.
    table.SetFake(OutsideFunction::kSkinHAttachRes,
                  reinterpret_cast<void*>(
                      +[](const unsigned char*, int, const char*, int, int, int) { return 0; }));
  }
  void TearDown() override {
    auto& table = OutsideFunctionTable::Instance();
    // The table is a process-wide singleton, so the skin fake is cleared to keep it from carrying
    // over into later tests.
    table.SetFake(OutsideFunction::kSkinHAttachRes, nullptr);
  }
};

TEST_F(RealEngineWindowTest, TheInitialTextBecomesASavedWaveOfSpeech) {
  testing::TestWindow test_window;
  MainWindow& window = test_window.window;
  // Start-up has to run before the click: only a connected engine lets the run go ahead.
  window.OnMainWindowCreated();
  window.ShowCentred();
  ASSERT_EQ(window.StatusText().toStdString(), status::kConnected);

  window.findChild<QCheckBox*>(QStringLiteral("选择框1"))->setChecked(true);
  QElapsedTimer clock;
  clock.start();
  QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("按钮_开始合成")),
                    Qt::LeftButton);
  // QTest::mouseClick returns only after the run has finished, so the time measured covers the
  // whole run.
  const qint64 elapsed_ms = clock.elapsed();
  EXPECT_EQ(window.StatusText().toStdString(), status::kSaved);
  EXPECT_LT(elapsed_ms, 5000);

  QFile file(test_window.folder.filePath(QStringLiteral("生成的语音.wav")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray image = file.readAll();
  ASSERT_EQ(test_window.player.played.size(), 1u);
  // Exactly one sound was played, byte for byte the same as the saved file.
  EXPECT_EQ(test_window.player.played[0], std::vector<std::uint8_t>(image.begin(), image.end()));

  WaveContents wave;
  ASSERT_EQ(ReadWave(std::span(reinterpret_cast<const std::uint8_t*>(image.data()),
                               static_cast<std::size_t>(image.size())),
                     wave),
            WaveStatus::kOk);
  EXPECT_EQ(wave.format.sample_rate, 16000u);
  EXPECT_EQ(wave.format.channels, 1u);
  EXPECT_EQ(wave.format.bits_per_sample, 16u);
  // "请在这里输入要生成的文字": eleven syllables, a few seconds of speech, clearly audible.
  const double seconds = static_cast<double>(wave.samples.size()) / 2 / 16000;
  EXPECT_GT(seconds, 1.5);
  EXPECT_LT(seconds, 8.0);
  EXPECT_GT(testing::SpeechLevel(test_window.player.played[0]), 1000.0);

  window.close();
}

}  // namespace
}  // namespace sorvelin
