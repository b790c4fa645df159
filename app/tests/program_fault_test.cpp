// The whole program, started as a user starts it from a fresh run directory, against what can go
// wrong around it: an engine library that is missing or lacks a function, a damaged skin library,
// no voice data, a run directory that cannot be written, a folder in the saved file's place, and
// the window closed while a run collects audio. The program is the real executable, unchanged; a
// probe preloaded into its process plays the user (user_probe.cpp): it reads the window's status
// text and every error box, presses the box's button, clicks and closes as its actions say.
#include <grp.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <ostream>

namespace sorvelin {
namespace {

constexpr int kFatalExit = 255;  // exit code -1 as the process's parent sees it
// The child could not take on an unprivileged user.
constexpr int kNoUnprivilegedUser = 125;

const QString kMissingFunction =
    QStringLiteral(
        "box 错误|%1|运行时出错!\\n\\n错误信息：无法找到指定DLL库文件“%2”中的输出命令“%3”\n")
        .arg(3 /* QMessageBox::Critical */);

QString EngineLibraryOfTheBuild() {
  return QDir(qEnvironmentVariable("SORVELIN_RUN_DIR")).filePath(QStringLiteral("msc.dll"));
}

enum class Engine {
  kNone,
  kScripted,         // speaks each text back as its bytes, and logs its calls
  kWithoutQTTSFini,  // every function but QTTSFini
  kReal,             // the build's own msc.dll
};

// The temporary folder of one start: the run directory, an empty voice data folder, and a
// folder for the engine's log that every user may write to.
struct Place {
  QDir run;
  QString voice_data;
  QString engine_log;
};

struct FaultCase {
  const char* name;
  Engine engine;
  std::function<void(const Place&)> arrange;
  const char* actions;
  bool run_directory_read_only;
  bool without_voice_data;
  int exit_code;
  QString output;
  std::function<void(const Place&)> check = nullptr;
  friend void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }
};

class ProgramFaultTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(ProgramFaultTest, EndsAsTheUserIsTold) {
  const FaultCase& c = GetParam();
  if (c.engine == Engine::kReal && !QFileInfo::exists(EngineLibraryOfTheBuild())) {
    GTEST_SKIP() << "no speech engine library at " << EngineLibraryOfTheBuild().toStdString();
  }
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QDir top(folder.path());
  for (const char* name : {"run", "voice-data", "log", "probe"})
    ASSERT_TRUE(top.mkdir(name));
  const Place place{QDir(top.filePath("run")), top.filePath("voice-data"),
                    top.filePath("log/engine.log")};
  const QDir& run = place.run;
  // A user without privileges must reach everything but the run directory's writing.
  for (const QString& path : {top.path(), top.filePath("voice-data"), top.filePath("probe")}) {
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                    QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup |
                                    QFile::ExeGroup);
  }
  QFile::setPermissions(top.filePath("log"), QFileDevice::Permissions(0x7777));

  ASSERT_TRUE(QFile::copy(QStringLiteral(SORVELIN_EXECUTABLE), run.filePath("sorvelin")));
  const QString probe = top.filePath("probe/user_probe.so");
  ASSERT_TRUE(QFile::copy(QStringLiteral(USER_PROBE_LIBRARY), probe));
  switch (c.engine) {
    case Engine::kNone:
      break;
    case Engine::kScripted:
      ASSERT_TRUE(QFile::copy(QStringLiteral(SCRIPTED_ENGINE_LIBRARY), run.filePath("msc.dll")));
      break;
    case Engine::kWithoutQTTSFini:
      ASSERT_TRUE(QFile::copy(QStringLiteral(FAKE_LIBRARY_PARTIAL), run.filePath("msc.dll")));
      break;
    case Engine::kReal:
      // The engine reads its Chinese lexicon from its own folder.
      ASSERT_TRUE(QFile::copy(EngineLibraryOfTheBuild(), run.filePath("msc.dll")));
      ASSERT_TRUE(
          QFile::copy(QFileInfo(EngineLibraryOfTheBuild()).dir().filePath("msc-chinese.lex"),
                      run.filePath("msc-chinese.lex")));
      break;
  }
  if (c.arrange)
    c.arrange(place);
  // Writable again at the end, however the test ends, so that the folder can be removed.
  const std::unique_ptr<const QDir, void (*)(const QDir*)> writable_again(&run, [](const QDir* d) {
    QFile::setPermissions(d->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  });
  if (c.run_directory_read_only) {
    QFile::setPermissions(run.path(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                          QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
  }

  QProcess program;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  environment.insert("LD_PRELOAD", probe);
  // A program built with AddressSanitizer wants its runtime loaded first, before the probe.
  environment.insert("ASAN_OPTIONS",
                     environment.value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
  environment.insert("USER_PROBE_ACTIONS", QString::fromUtf8(c.actions));
  environment.insert("SCRIPTED_ENGINE_LOG", place.engine_log);
  environment.insert("SCRIPTED_ENGINE_ECHO", "4");
  if (c.without_voice_data)
    environment.insert("ESPEAK_DATA_PATH", place.voice_data);
  program.setProcessEnvironment(environment);
  program.setWorkingDirectory(QDir::tempPath());
  // Root writes wherever it likes, so a read-only run directory means something only to an
  // ordinary user: the program then runs as one.
  const bool as_nobody = c.run_directory_read_only && ::geteuid() == 0;
  if (as_nobody) {
    program.setChildProcessModifier([] {
      constexpr uid_t kNobody = 65534;
      if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
        ::_exit(kNoUnprivilegedUser);
      }
    });
  }
  program.start(run.filePath("sorvelin"), {});
  ASSERT_TRUE(program.waitForFinished(60000)) << "the program did not end";
  const QString output = QString::fromUtf8(program.readAllStandardOutput());
  if (as_nobody && program.exitCode() == kNoUnprivilegedUser && output.isEmpty()) {
    GTEST_SKIP() << "the program cannot be started as an unprivileged user here";
  }

  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), c.exit_code) << program.readAllStandardError().toStdString();
  EXPECT_EQ(output.toStdString(), c.output.toStdString());
  if (c.check)
    c.check(place);
}

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(cannot be read)");
}

// Bytes that no loader takes for a library.
constexpr char kGarbage[] = "MZ\x90\0garbage, not a library";
const QByteArray kDamagedLibrary = QByteArray(kGarbage, sizeof kGarbage - 1).repeated(100);

void NoEngineCall(const Place& place) {
  EXPECT_FALSE(QFileInfo::exists(place.engine_log)) << ReadAll(place.engine_log).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ProgramFaultTest,
    ::testing::Values(
        // The engine is first called while the window is built, so the window never appears.
        FaultCase{"no_engine_library", Engine::kNone, nullptr, "close", false, false, kFatalExit,
                  kMissingFunction.arg("msc.dll", "QTTSInit")},
        // The missing function is first called when the window closes.
        FaultCase{"an_engine_library_without_QTTSFini", Engine::kWithoutQTTSFini, nullptr, "close",
                  false, false, kFatalExit,
                  "shown 初始化失败\n" + kMissingFunction.arg("msc.dll", "QTTSFini")},
        // A file of that name counts as the library and is never replaced; the skin comes before
        // the engine, which is never called.
        FaultCase{"a_damaged_skin_library", Engine::kScripted,
                  [](const Place& place) {
                    QFile file(place.run.filePath("SkinH_EL.dll"));
                    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                    file.write(kDamagedLibrary);
                  },
                  "close", false, false, kFatalExit,
                  kMissingFunction.arg("SkinH_EL.dll", "SkinH_AttachRes"),
                  [](const Place& place) {
                    EXPECT_EQ(ReadAll(place.run.filePath("SkinH_EL.dll")), kDamagedLibrary);
                    NoEngineCall(place);
                  }},
        FaultCase{"a_read_only_run_directory_without_the_skin_library", Engine::kScripted, nullptr,
                  "close", true, false, kFatalExit,
                  kMissingFunction.arg("SkinH_EL.dll", "SkinH_AttachRes"),
                  [](const Place& place) {
                    EXPECT_EQ(place.run.entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                  QDir::NoDotAndDotDot),
                              (QStringList{"msc.dll", "sorvelin"}));
                    NoEngineCall(place);
                  }},
        FaultCase{"a_read_only_run_directory_with_the_skin_library", Engine::kScripted,
                  [](const Place& place) {
                    ASSERT_TRUE(QFile::copy(
                        QDir(qEnvironmentVariable("SORVELIN_RUN_DIR")).filePath("SkinH_EL.dll"),
                        place.run.filePath("SkinH_EL.dll")));
                  },
                  "tick,start,close", true, false, 0,
                  "shown 已成功连接服务器\nrun 语音文件保存失败：程序目录不可写入\n",
                  [](const Place& place) {
                    EXPECT_FALSE(place.run.exists(QStringLiteral("生成的语音.wav")));
                  }},
        FaultCase{"a_folder_named_like_the_saved_file", Engine::kScripted,
                  [](const Place& place) {
                    ASSERT_TRUE(place.run.mkdir(QStringLiteral("生成的语音.wav")));
                  },
                  "tick,start,close", false, false, 0,
                  "shown 已成功连接服务器\nrun 语音文件保存失败：程序目录中有同名的文件夹\n",
                  [](const Place& place) {
                    EXPECT_TRUE(
                        QFileInfo(place.run.filePath(QStringLiteral("生成的语音.wav"))).isDir());
                  }},
        // Without voice data the engine refuses to start, and so every session.
        FaultCase{"no_voice_data", Engine::kReal, nullptr, "start,close", false, true, 0,
                  "shown 初始化失败\nrun 启动会话失败，请检查appid是否可用\n"},
        FaultCase{"closed_while_a_run_collects_audio", Engine::kReal, nullptr, "start-then-close",
                  false, false, 0, "shown 已成功连接服务器\nrun 会话已结束，语音生成已停止\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sorvelin
