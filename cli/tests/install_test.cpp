// Installing into a temporary prefix, as `cmake --install` does for a user, then starting the
// installed programs from there and removing the installation again.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <span>

#include "cli/exit_codes.h"
#include "outside/text_codec.h"
#include "say_process.h"
#include "wave/wave_image_reader.h"

namespace sorvelin::say {
namespace {

using testing::Outcome;
using testing::ReadAll;
using testing::RunProgram;

const QString kBuildDirectory = QStringLiteral(SORVELIN_BUILD_DIR);
constexpr char kRunDirectory[] = "lib/sorvelin";

class InstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(prefix_.isValid());
    Install();
  }

  // Installs from the build. The build keeps the list of the files of its last installation,
  // which a user's `uninstall` target reads: it is put back as it was, under a lock, since other
  // tests of this kind may install at the same time.
  void Install() {
    const QString manifest = QDir(kBuildDirectory).filePath("install_manifest.txt");
    QLockFile lock(manifest + ".test-lock");
    lock.setStaleLockTime(0);
    ASSERT_TRUE(lock.lock());
    const bool had_manifest = QFile::exists(manifest);
    const QByteArray previous = ReadAll(manifest);
    install_ = RunProgram(CMAKE_COMMAND, {"--install", kBuildDirectory, "--prefix", prefix_.path()},
                          kBuildDirectory);
    build_manifest_ = ReadAll(manifest);
    if (had_manifest) {
      QFile file(manifest);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(previous);
    } else {
      QFile::remove(manifest);
    }
    ASSERT_EQ(install_.exit_code, 0) << install_ << install_.out.toStdString();
  }

  QString Path(const QString& relative) const { return QDir(prefix_.path()).filePath(relative); }
  QString RunPath(const QString& name) const { return QDir(Path(kRunDirectory)).filePath(name); }

  // The installed run directory gets a speech engine: the real one when the build has it, else
  // the scripted one, which speaks every text back as its own bytes.
  bool EnsureEngine() {
    if (QFile::exists(RunPath("msc.dll"))) {
      return false;
    }
    EXPECT_TRUE(QFile::copy(SCRIPTED_ENGINE_LIBRARY, RunPath("msc.dll")));
    return true;
  }

  QStringList InstalledFiles() const {
    return QString::fromUtf8(ReadAll(RunPath("install_manifest.txt")))
        .split('\n', Qt::SkipEmptyParts);
  }

  QTemporaryDir prefix_;
  Outcome install_;
  QByteArray build_manifest_;
};

TEST_F(InstallTest, PutsTheRunDirectoryLaunchersManualEntryAndIconInPlace) {
  for (const char* file :
       {"bin/sorvelin", "bin/sorvelin-say", "lib/sorvelin/sorvelin", "lib/sorvelin/sorvelin-say",
        "share/man/man1/sorvelin-say.1", "share/applications/sorvelin.desktop",
        "share/icons/hicolor/scalable/apps/sorvelin.svg",
        "share/icons/hicolor/32x32/apps/sorvelin.png", "lib/sorvelin/LICENSE",
        "lib/sorvelin/THIRD_PARTY_NOTICES.md"}) {
    EXPECT_TRUE(QFileInfo(Path(file)).isFile()) << file;
  }
  for (const char* program : {"bin/sorvelin", "bin/sorvelin-say"}) {
    EXPECT_TRUE(QFileInfo(Path(program)).isExecutable()) << program;
  }
  // Self-contained: everything the build's run directory ships is in the installed one.
  QDirIterator shipped(qEnvironmentVariable("SORVELIN_RUN_DIR"),
                       QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
  while (shipped.hasNext()) {
    const QString name = QFileInfo(shipped.next()).fileName();
    if (name != QString::fromUtf8("生成的语音.wav")) {
      EXPECT_TRUE(QFileInfo::exists(RunPath(name))) << name.toStdString();
    }
  }
  // Saving next to the program needs a run directory that its user may write to.
  EXPECT_TRUE(QFileInfo(Path(kRunDirectory)).isWritable());
  // Every installed file is listed for the uninstaller, and nothing else.
  QStringList listed = InstalledFiles();
  QStringList present;
  QDirIterator all(prefix_.path(), QDir::Files, QDirIterator::Subdirectories);
  while (all.hasNext())
    present << all.next();
  listed.sort();
  present.sort();
  EXPECT_EQ(listed, present);
}

TEST_F(InstallTest, TheLicenceAndItsNoticesLieBesideThePrograms) {
  QFile licence(RunPath("LICENSE"));
  ASSERT_TRUE(licence.open(QIODevice::ReadOnly));
  const QByteArray licence_text = licence.readAll();
  EXPECT_TRUE(licence_text.contains("GNU GENERAL PUBLIC LICENSE"));
  EXPECT_TRUE(licence_text.contains("Version 3, 29 June 2007"));
  QFile notices(RunPath("THIRD_PARTY_NOTICES.md"));
  ASSERT_TRUE(notices.open(QIODevice::ReadOnly));
  const QByteArray notices_text = notices.readAll();
  for (const char* shipped : {"eSpeak NG", "speex", "opencore-amr", "vo-amrwbenc", "soxr",
                              "pugixml", "Qt 6", "CLI11", "jieba", "terra_pinyin", "jyut6ping3"}) {
    EXPECT_TRUE(notices_text.contains(shipped)) << shipped;
  }
}

TEST_F(InstallTest, TheDesktopEntryIsValidAndStartsTheInstalledLauncher) {
  const QString entry = Path("share/applications/sorvelin.desktop");
  const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
  ASSERT_FALSE(validator.isEmpty()) << "desktop-file-validate is missing: run scripts/bootstrap.sh";
  const Outcome validated = RunProgram(validator, {entry}, prefix_.path());
  EXPECT_EQ(validated.exit_code, 0) << validated << validated.out.toStdString();
  EXPECT_EQ(validated.out.indexOf("error"), -1) << validated.out.toStdString();

  const QString text = QString::fromUtf8(ReadAll(entry));
  EXPECT_TRUE(text.contains("\nName=Sorvelin\n"));
  EXPECT_TRUE(text.contains("\nName[zh_CN]="));
  EXPECT_TRUE(text.contains("\nIcon=sorvelin\n"));
  EXPECT_TRUE(text.contains("\nExec=\"" + Path("bin/sorvelin") + "\"\n")) << text.toStdString();
  EXPECT_TRUE(text.contains(QRegularExpression("\nCategories=.*Audio;.*Utility;.*Accessibility;")));
}

TEST_F(InstallTest, TheInstalledSpeakerListsAndSpeaks) {
  const Outcome list = RunProgram(Path("bin/sorvelin-say"), {"--list"}, prefix_.path());
  EXPECT_EQ(list.exit_code, kExitOk) << list;
  EXPECT_TRUE(list.out.contains("xiaoyu"));

  const bool scripted = EnsureEngine();
  const Outcome said = RunProgram(Path("bin/sorvelin-say"), {"-o", "hello.wav", "你好。"},
                                  prefix_.path(), {}, {{"SCRIPTED_ENGINE_ECHO", "64"}});
  ASSERT_EQ(said.exit_code, kExitOk) << said;
  const QByteArray wave = ReadAll(Path("hello.wav"));
  WaveContents contents;
  ASSERT_EQ(ReadWave(std::span(reinterpret_cast<const std::uint8_t*>(wave.data()),
                               static_cast<std::size_t>(wave.size())),
                     contents),
            WaveStatus::kOk);
  EXPECT_EQ(contents.format.sample_rate, 16000u);
  EXPECT_FALSE(contents.samples.empty());
  if (scripted) {
    EXPECT_EQ(wave.mid(44), testing::Bytes(EncodeText("你好。", TextEncoding::kAnsiCodePage)));
  }
}

// The reading tool finds the Chinese lexicon installed beside it, wherever it is started from.
TEST_F(InstallTest, TheInstalledReadingToolReadsWithTheInstalledLexicon) {
  if (!QFile::exists(RunPath("msc-reading"))) {
    GTEST_SKIP() << "the build has no reading tool";
  }
  const Outcome read = RunProgram(RunPath("msc-reading"), {}, prefix_.path(), QByteArray("银行\n"));
  ASSERT_EQ(read.exit_code, 0) << read;
  EXPECT_EQ(read.out,
            QByteArray(R"({"tokens":[{"start":0,"end":2,"lang":"cmn","reading":"yin2 hang2",)"
                       R"("spoken":"yin2 hang2"}]})"
                       "\n"));
}

TEST_F(InstallTest, TheInstalledWindowProgramStartsAndStaysUp) {
  EnsureEngine();
  const QString skin_library = RunPath("SkinH_EL.dll");
#ifdef SORVELIN_SKIN_LIBRARY_BUILT
  // The program puts the skin library in its folder when it is missing there.
  QFile::remove(skin_library);
#endif
  QProcess program;
  program.setWorkingDirectory(prefix_.path());
  program.start(Path("bin/sorvelin"), {});
  ASSERT_TRUE(program.waitForStarted(30000)) << program.errorString().toStdString();
  // The offscreen window cannot be closed from outside: staying up for a while is the check.
  EXPECT_FALSE(program.waitForFinished(3000)) << "ended with " << program.exitCode() << ": "
                                              << program.readAllStandardError().toStdString();
#ifdef SORVELIN_SKIN_LIBRARY_BUILT
  for (int i = 0; i < 100 && !QFile::exists(skin_library); ++i) {
    QThread::msleep(100);
  }
  EXPECT_TRUE(QFile::exists(skin_library));
#endif
  program.terminate();
  if (!program.waitForFinished(10000)) {
    program.kill();
    program.waitForFinished(10000);
  }
}

// Removing takes away every installed file and the run directory, but keeps what the user saved
// there.
TEST_F(InstallTest, TheUninstallerInTheRunDirectoryRemovesEveryInstalledFile) {
  const QStringList installed = InstalledFiles();
  ASSERT_FALSE(installed.isEmpty());
  const Outcome removed =
      RunProgram(CMAKE_COMMAND, {"-P", RunPath("uninstall.cmake")}, prefix_.path());
  EXPECT_EQ(removed.exit_code, 0) << removed;
  for (const QString& file : installed) {
    EXPECT_FALSE(QFileInfo::exists(file)) << file.toStdString();
  }
  EXPECT_FALSE(QFileInfo::exists(Path(kRunDirectory)));
}

TEST_F(InstallTest, TheBuildsUninstallTargetKeepsWhatTheUserSaved) {
  QFile saved(RunPath(QString::fromUtf8("生成的语音.wav")));
  ASSERT_TRUE(saved.open(QIODevice::WriteOnly));
  saved.write("RIFF");
  saved.close();
  QTemporaryDir build_copy;
  const QString manifest = QDir(build_copy.path()).filePath("install_manifest.txt");
  QFile copy(manifest);
  ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
  copy.write(build_manifest_);
  copy.close();

  // What the uninstall target runs, with the list of the build's last installation.
  const Outcome removed =
      RunProgram(CMAKE_COMMAND,
                 {"-DMANIFEST=" + manifest, "-P", SORVELIN_SOURCE_DIR "/packaging/uninstall.cmake"},
                 prefix_.path());
  EXPECT_EQ(removed.exit_code, 0) << removed;
  EXPECT_TRUE(QFileInfo::exists(saved.fileName()));
  EXPECT_EQ(QDir(Path(kRunDirectory)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            QStringList{QString::fromUtf8("生成的语音.wav")});
  EXPECT_FALSE(QFileInfo::exists(Path("bin/sorvelin")));
  EXPECT_FALSE(QFileInfo::exists(Path("share/applications/sorvelin.desktop")));
}

}  // namespace
}  // namespace sorvelin::say
