// A library or function that cannot be bound stops the program with an error box titled "错误"
// and exit code -1. The probe program shows the real box and closes it itself.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>

#include "outside/outside_functions.h"

namespace sorvelin {
namespace {

struct ProbeResult {
  int exit_code;
  QString output;
};

ProbeResult RunProbe(const QString& run_directory) {
  QProcess probe;
  probe.start(QStringLiteral(FATAL_BOX_PROBE), {run_directory});
  EXPECT_TRUE(probe.waitForFinished(30000));
  return {probe.exitCode(), QString::fromUtf8(probe.readAllStandardOutput())};
}

TEST(FatalBox, MissingLibrary) {
  QTemporaryDir run_directory;
  const ProbeResult result = RunProbe(run_directory.path());
  EXPECT_EQ(result.exit_code, 255);
  EXPECT_EQ(result.output,
            QStringLiteral("title=错误\nicon=%1\ntext=%2\n")
                .arg(static_cast<int>(QMessageBox::Critical))
                .arg(QString::fromStdString(MissingOutsideFunctionMessage("msc.dll", "QTTSInit"))));
}

TEST(FatalBox, MissingFunctionAfterOthersWereBound) {
  QTemporaryDir run_directory;
  ASSERT_TRUE(QFile::copy(QStringLiteral(FAKE_LIBRARY_PARTIAL),
                          QDir(run_directory.path()).filePath(QStringLiteral("msc.dll"))));
  const ProbeResult result = RunProbe(run_directory.path());
  EXPECT_EQ(result.exit_code, 255);
  EXPECT_TRUE(result.output.contains(QStringLiteral(
      "text=运行时出错!\n\n错误信息：无法找到指定DLL库文件“msc.dll”中的输出命令“QTTSFini”")))
      << result.output.toStdString();
  EXPECT_FALSE(result.output.contains(QStringLiteral("returned")));
}

}  // namespace
}  // namespace sorvelin
