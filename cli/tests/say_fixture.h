// The fixture of the tests that run sorvelin-say next to the scripted engine.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <string>
#include <utility>
#include <vector>

#include "outside/text_codec.h"
#include "say_process.h"

namespace sorvelin::say::testing {

std::string Gb(const std::string& text) {
  return EncodeText(text, TextEncoding::kAnsiCodePage);
}

// A copy of the program in a fresh run directory next to the scripted engine (as msc.dll), run
// from a work folder of its own.
class SayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(run_dir_.isValid() && work_dir_.isValid());
    ASSERT_TRUE(QFile::copy(SORVELIN_SAY_EXECUTABLE, RunPath("sorvelin-say")));
    ASSERT_TRUE(QFile::copy(SCRIPTED_ENGINE_LIBRARY, RunPath("msc.dll")));
  }

  QString RunPath(const QString& name) const { return QDir(run_dir_.path()).filePath(name); }
  QString WorkPath(const QString& name) const { return QDir(work_dir_.path()).filePath(name); }
  QString LogPath() const { return RunPath("engine.log"); }

  // Runs the program from the work folder; the engine echoes in pieces of 64 bytes.
  Outcome Say(const QStringList& arguments, const QByteArray& input = {},
              std::vector<std::pair<QString, QString>> environment = {}) {
    QFile::remove(LogPath());
    // The case's own settings come last and so win.
    environment.insert(environment.begin(),
                       {{"SCRIPTED_ENGINE_LOG", LogPath()}, {"SCRIPTED_ENGINE_ECHO", "64"}});
    return testing::RunProgram(RunPath("sorvelin-say"), arguments, work_dir_.path(), input,
                               environment);
  }

  QStringList Calls(const QString& call) const { return CallsTo(LogPath(), call); }

  QTemporaryDir run_dir_;
  QTemporaryDir work_dir_;
};

}  // namespace sorvelin::say::testing
