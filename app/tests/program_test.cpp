// The whole program as a user starts it: a copy of the executable in a fresh run directory with a
// scripted engine library, closed by the engine's script a moment after start.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace sorvelin {
namespace {

TEST(Program, StartsInItsRunDirectoryClosesAndReleasesTheEngineLast) {
  QTemporaryDir run_directory;
  const QDir dir(run_directory.path());
  ASSERT_TRUE(QFile::copy(QStringLiteral(SORVELIN_EXECUTABLE), dir.filePath("sorvelin")));
  ASSERT_TRUE(QFile::copy(QStringLiteral(SCRIPTED_ENGINE_LIBRARY), dir.filePath("msc.dll")));
  const QString log = dir.filePath("engine.log");

  QProcess program;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("SCRIPTED_ENGINE_LOG", log);
  environment.insert("SCRIPTED_ENGINE_CLOSE_AFTER_MS", "300");
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  program.setProcessEnvironment(environment);
  program.setWorkingDirectory(QDir::tempPath());  // the program makes its own folder current
  program.start(dir.filePath("sorvelin"), {});
  ASSERT_TRUE(program.waitForFinished(60000));
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();

  QFile file(log);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 3) << lines.join(" | ").toStdString();
  EXPECT_TRUE(lines[0].startsWith("QTTSInit(server_url="));
  EXPECT_TRUE(lines[0].endsWith(" cwd=" + QDir(run_directory.path()).canonicalPath()))
      << lines[0].toStdString();
  EXPECT_EQ(lines[1], "QTTSFini()");
  EXPECT_EQ(lines[2], "unloaded, application gone");
}

}  // namespace
}  // namespace sorvelin
