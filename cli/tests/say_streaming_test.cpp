// sorvelin-say on long texts, as the scripted engine speaks them back byte for byte: the speech
// goes out as it is made, in the text's order whatever the number of worker processes, into
// every output format; a worker that dies, an interruption and a reader that goes away each end
// the run cleanly with a complete file.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <string>
#include <vector>

#include "cli/exit_codes.h"
#include "cli/text_splitter.h"
#include "pipeline/engine_connection.h"
#include "say_fixture.h"

namespace sorvelin::say {
namespace {

using testing::Bytes;
using testing::Gb;
using testing::IsCompleteWave;
using testing::Outcome;
using testing::ReadAll;
using testing::SayTest;
using testing::StreamedWaveOf;
using testing::WaveOf;

// A chapter of many sentences: a dozen pieces or so.
std::string Chapter(int sentences = 600) {
  std::string chapter;
  for (int i = 0; i < sentences; ++i) {
    chapter += "这是第" + std::to_string(i) + "句话，看它在第几段。\n";
  }
  return chapter;
}

// What the scripted engine says for the text: its pieces' bytes in order, every line break as
// the window's text box holds it.
std::string SpokenChapter(const std::string& chapter) {
  std::string text;
  for (const char c : chapter) {
    text += c == '\n' ? std::string("\r\n") : std::string(1, c);
  }
  std::string spoken;
  for (const std::string_view piece : SplitText(text, TextEncoding::kAnsiCodePage, kMaxTextSize)) {
    spoken += Gb(std::string(piece));
  }
  return spoken;
}

class StreamingTest : public SayTest {
 protected:
  void WriteChapter(const std::string& chapter) {
    QFile file(WorkPath("book.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Bytes(chapter));
  }

  // Runs a process from the work folder with an engine that echoes in pieces of 64 bytes.
  void Echoing(QProcess& process) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("SCRIPTED_ENGINE_ECHO", "64");
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(work_dir_.path());
  }

  // Starts the program with a slow engine (each piece of 16 bytes 20 ms late) without waiting.
  void StartSlowly(QProcess& process, const QStringList& arguments) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("SCRIPTED_ENGINE_ECHO", "16");
    environment.insert("SCRIPTED_ENGINE_DELAY_MS", "20");
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(work_dir_.path());
    process.start(RunPath("sorvelin-say"), arguments);
    ASSERT_TRUE(process.waitForStarted(30000));
  }

  // Waits (at most 30 s) until the file holds more than `bytes` bytes.
  bool WaitForFileBeyond(const QString& path, qint64 bytes) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 30000) {
      if (QFileInfo(path).size() > bytes) {
        return true;
      }
      QThread::msleep(20);
    }
    return false;
  }

  // Worker processes started from this test's run directory that are still alive.
  QStringList LiveWorkers() const {
    QStringList workers;
    const QString program = QDir(run_dir_.path()).canonicalPath() + "/sorvelin-say";
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
      QFile command_line("/proc/" + entry + "/cmdline");
      if (!command_line.open(QIODevice::ReadOnly)) {
        continue;
      }
      const QByteArray arguments = command_line.readAll();
      if (arguments.startsWith(program.toUtf8()) && arguments.contains("--piece-worker")) {
        // A zombie has an empty command line, so this one is running.
        workers << entry;
      }
    }
    return workers;
  }

  // The processes whose parent is `parent`.
  static QStringList ChildrenOf(qint64 parent) {
    QStringList children;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
      QFile status("/proc/" + entry + "/stat");
      if (status.open(QIODevice::ReadOnly)) {
        // pid (name) state ppid ...
        const QList<QByteArray> fields = status.readAll().split(')').last().split(' ');
        if (fields.size() > 2 && fields[2].toLongLong() == parent) {
          children << entry;
        }
      }
    }
    return children;
  }
};

// Every way out, with one or several workers: the bytes are the pieces' in order.
struct OrderCase {
  const char* name;
  QStringList arguments;
};

void PrintTo(const OrderCase& c, std::ostream* out) {
  *out << c.name;
}

class OrderTest : public StreamingTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(OrderTest, WritesEveryPieceInTheTextsOrder) {
  const std::string chapter = Chapter();
  WriteChapter(chapter);
  const std::string spoken = SpokenChapter(chapter);
  for (const char* jobs : {"1", "2", "3"}) {
    SCOPED_TRACE(std::string("--jobs ") + jobs);
    QFile::remove(WorkPath("out.wav"));
    const Outcome outcome =
        Say(QStringList{"-f", "book.txt", "--jobs", jobs} + GetParam().arguments);
    ASSERT_EQ(outcome.exit_code, kExitOk) << outcome;
    EXPECT_TRUE(outcome.err.empty()) << outcome.err;  // no progress line off a terminal
    if (GetParam().arguments.contains("--raw")) {
      EXPECT_EQ(outcome.out, Bytes(spoken));
    } else if (GetParam().arguments.contains("-")) {
      EXPECT_EQ(outcome.out, StreamedWaveOf(spoken));
    } else {
      EXPECT_EQ(ReadAll(WorkPath("out.wav")), WaveOf(spoken));
    }
    // One session per piece, wherever it was spoken.
    EXPECT_EQ(Calls("QTTSSessionBegin(").size(), Calls("QTTSSessionEnd(").size());
  }
}

INSTANTIATE_TEST_SUITE_P(Outputs, OrderTest,
                         ::testing::Values(OrderCase{"Raw", {"--raw"}},
                                           OrderCase{"WaveToAPipe", {"-o", "-"}},
                                           OrderCase{"WaveFile", {"-o", "out.wav"}}),
                         [](const auto& info) { return info.param.name; });

TEST_F(StreamingTest, ReadsStandardInputAsItComes) {
  const std::string chapter = Chapter();
  const Outcome outcome = Say({"--raw", "--jobs", "2"}, Bytes(chapter));
  ASSERT_EQ(outcome.exit_code, kExitOk) << outcome;
  EXPECT_EQ(outcome.out, Bytes(SpokenChapter(chapter)));
}

// The speech goes out while later pieces are still being spoken: the first bytes arrive long
// before the slow engine could have spoken the whole chapter.
TEST_F(StreamingTest, WritesTheFirstPieceBeforeTheLastIsSpoken) {
  WriteChapter(Chapter());
  for (const char* jobs : {"1", "2"}) {
    SCOPED_TRACE(std::string("--jobs ") + jobs);
    QProcess process;
    StartSlowly(process, {"-f", "book.txt", "--jobs", jobs, "-o", "out.wav"});
    EXPECT_TRUE(WaitForFileBeyond(WorkPath("out.wav"), 1000));
    EXPECT_EQ(process.state(), QProcess::Running);
    process.kill();
    process.waitForFinished(10000);
  }
}

// Played from the first piece on while the workers speak the rest: the program returns once the
// whole speech has been heard, not before.
TEST_F(StreamingTest, PlaysALongTextToItsEnd) {
  const std::string chapter = Chapter();
  WriteChapter(chapter);
  const double seconds = static_cast<double>(SpokenChapter(chapter).size()) / 2 / 16000;
  QElapsedTimer timer;
  timer.start();
  const Outcome outcome = Say({"-f", "book.txt", "--jobs", "2", "--play"});
  ASSERT_EQ(outcome.exit_code, kExitOk) << outcome;
  // The sound server takes up to a sink buffer (a quarter second) of samples ahead of playing
  // them, so the run may end that much before the speech's length; a program that did not wait
  // would end some two seconds (the player's queue) before it.
  EXPECT_GE(static_cast<double>(timer.elapsed()) / 1000, seconds - 0.25);
}

// A worker killed in the middle of the run: the run ends with a message naming the piece and how
// the worker ended, the file holds the pieces before it, complete, and no worker is left.
TEST_F(StreamingTest, AWorkerThatDiesEndsTheRunWithACompleteFile) {
  const std::string chapter = Chapter();
  WriteChapter(chapter);
  QProcess process;
  StartSlowly(process, {"-f", "book.txt", "--jobs", "2", "-o", "out.wav"});
  ASSERT_TRUE(WaitForFileBeyond(WorkPath("out.wav"), 200));
  const QStringList workers = ChildrenOf(process.processId());
  ASSERT_EQ(workers.size(), 2) << workers.join(' ').toStdString();
  ASSERT_EQ(::kill(workers.last().toInt(), SIGKILL), 0);
  ASSERT_TRUE(process.waitForFinished(30000));
  EXPECT_EQ(process.exitCode(), kExitEngine);
  const std::string error = process.readAllStandardError().toStdString();
  EXPECT_NE(error.find("the worker process speaking piece "), std::string::npos) << error;
  EXPECT_NE(error.find("signal 9"), std::string::npos) << error;
  const QByteArray file = ReadAll(WorkPath("out.wav"));
  EXPECT_TRUE(IsCompleteWave(file));
  EXPECT_TRUE(Bytes(SpokenChapter(chapter)).startsWith(file.mid(kWaveHeaderSize)));
  EXPECT_TRUE(LiveWorkers().isEmpty()) << LiveWorkers().join(' ').toStdString();
}

// Ctrl-C or SIGTERM in the middle of the run: it stops at once, the file is complete and holds
// the speech so far, and the exit code tells the signal.
struct InterruptionCase {
  const char* name;
  int signal;
  const char* jobs;
  const char* output;
  int exit_code;
};

void PrintTo(const InterruptionCase& c, std::ostream* out) {
  *out << c.name;
}

class InterruptionTest : public StreamingTest,
                         public ::testing::WithParamInterface<InterruptionCase> {};

TEST_P(InterruptionTest, LeavesACompleteFileAndSaysSo) {
  const InterruptionCase& c = GetParam();
  const std::string chapter = Chapter();
  WriteChapter(chapter);
  QProcess process;
  StartSlowly(process, {"-f", "book.txt", "--jobs", c.jobs, "-o", c.output});
  ASSERT_TRUE(WaitForFileBeyond(WorkPath(c.output), 200));
  ASSERT_EQ(::kill(static_cast<pid_t>(process.processId()), c.signal), 0);
  QElapsedTimer stopping;
  stopping.start();
  ASSERT_TRUE(process.waitForFinished(30000));
  EXPECT_LT(stopping.elapsed(), 5000);  // not after the rest of the text
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process.exitCode(), c.exit_code);
  const std::string error = process.readAllStandardError().toStdString();
  EXPECT_NE(error.find("interrupted"), std::string::npos) << error;
  if (QString(c.output).endsWith(".wav")) {
    const QByteArray file = ReadAll(WorkPath(c.output));
    EXPECT_TRUE(IsCompleteWave(file));
    EXPECT_TRUE(Bytes(SpokenChapter(chapter)).startsWith(file.mid(kWaveHeaderSize)));
  } else {
    SF_INFO info{};
    SNDFILE* file = sf_open(WorkPath(c.output).toLocal8Bit().constData(), SFM_READ, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    EXPECT_GT(info.frames, 0);
    sf_close(file);
  }
  EXPECT_TRUE(LiveWorkers().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Signals, InterruptionTest,
    ::testing::Values(InterruptionCase{"CtrlCHere", SIGINT, "1", "out.wav", 130},
                      InterruptionCase{"CtrlCInWorkers", SIGINT, "2", "out.wav", 130},
                      InterruptionCase{"TermInWorkers", SIGTERM, "2", "out.wav", 143},
                      InterruptionCase{"CtrlCIntoFlac", SIGINT, "2", "out.flac", 130}),
    [](const auto& info) { return info.param.name; });

// A reader that stops reading (a pager closed, `head`): the run ends with the write error's exit
// code, and no worker is left.
TEST_F(StreamingTest, APipeClosedEarlyEndsCleanly) {
  // More speech than a pipe holds.
  WriteChapter(Chapter(6000));
  for (const char* jobs : {"1", "2"}) {
    SCOPED_TRACE(std::string("--jobs ") + jobs);
    QProcess shell;
    Echoing(shell);
    shell.start("bash", {"-c", "'" + RunPath("sorvelin-say") + "' -f book.txt --raw --jobs " +
                                   jobs + " | head -c 1000 >/dev/null; echo ${PIPESTATUS[0]}"});
    ASSERT_TRUE(shell.waitForFinished(30000));
    EXPECT_EQ(shell.readAllStandardOutput().trimmed(), QByteArray::number(kExitFile));
    const std::string error = shell.readAllStandardError().toStdString();
    EXPECT_NE(error.find("cannot write to standard output"), std::string::npos) << error;
    EXPECT_TRUE(LiveWorkers().isEmpty());
  }
}

// Every file format, chosen by the extension, decodes to the speech's duration.
struct FormatCase {
  const char* file;
  int format;  // libsndfile's major format
  double tolerance_seconds;
};

void PrintTo(const FormatCase& c, std::ostream* out) {
  *out << c.file;
}

class FormatTest : public StreamingTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(FormatTest, DecodesToTheSpeechsDuration) {
  const FormatCase& c = GetParam();
  const std::string chapter = Chapter();
  WriteChapter(chapter);
  const Outcome outcome = Say({"-f", "book.txt", "-o", c.file});
  ASSERT_EQ(outcome.exit_code, kExitOk) << outcome;
  SF_INFO info{};
  SNDFILE* file = sf_open(WorkPath(c.file).toLocal8Bit().constData(), SFM_READ, &info);
  ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
  sf_close(file);
  EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, c.format);
  EXPECT_EQ(info.channels, 1);
  EXPECT_EQ(info.samplerate, 16000);
  const double expected = static_cast<double>(SpokenChapter(chapter).size()) / 2 / 16000;
  EXPECT_NEAR(static_cast<double>(info.frames) / info.samplerate, expected, c.tolerance_seconds);
}

INSTANTIATE_TEST_SUITE_P(Extensions, FormatTest,
                         ::testing::Values(FormatCase{"out.wav", SF_FORMAT_WAV, 0.0},
                                           FormatCase{"out.flac", SF_FORMAT_FLAC, 0.0},
                                           FormatCase{"OUT.FLAC", SF_FORMAT_FLAC, 0.0},
                                           FormatCase{"out.ogg", SF_FORMAT_OGG, 0.01},
                                           FormatCase{"out.opus", SF_FORMAT_OGG, 0.03},
                                           FormatCase{"out.mp3", SF_FORMAT_MPEG, 0.1}),
                         [](const auto& info) {
                           std::string name = info.param.file;
                           name[name.find('.')] = '_';
                           return name;
                         });

// On a terminal a progress line is kept up to date on standard error; --quiet leaves it out.
TEST_F(StreamingTest, ShowsProgressOnATerminalOnly) {
  if (QProcess::execute("script", {"--version"}) != 0) {
    GTEST_SKIP() << "script(1) is not installed";
  }
  WriteChapter(Chapter());
  for (const bool quiet : {false, true}) {
    QProcess terminal;
    Echoing(terminal);
    // script(1) gives the program a terminal; its standard output goes to the file.
    const QString command =
        "'" + RunPath("sorvelin-say") + "' -f book.txt -o out.wav" + (quiet ? " --quiet" : "");
    terminal.start("script", {"-qec", command, "/dev/null"});
    ASSERT_TRUE(terminal.waitForFinished(30000));
    EXPECT_EQ(terminal.exitCode(), kExitOk);
    const QByteArray seen = terminal.readAllStandardOutput();
    if (quiet) {
      EXPECT_FALSE(seen.contains("of speech")) << seen.toStdString();
    } else {
      EXPECT_TRUE(seen.contains("100% of the text")) << seen.toStdString();
      EXPECT_TRUE(seen.contains("of speech")) << seen.toStdString();
      EXPECT_TRUE(seen.contains("× real time")) << seen.toStdString();
    }
  }
}

}  // namespace
}  // namespace sorvelin::say
