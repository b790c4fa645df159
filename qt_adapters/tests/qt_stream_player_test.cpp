// The streaming player against a real sound server: the private PulseAudio server of
// scripts/test-env.sh, whose default sink is a null sink. What reaches the sink is recorded from
// its monitor with parec, a separate client, and searched for the tones that were written and
// for gaps between them.
//
// The null sink may start a new stream only at the end of its current block (up to two seconds)
// and the machine may be loaded, so every wait here is generous, and no check depends on timing
// beyond "it ended", "it did not end too early" or "it did not take in more than it may hold".
//
// Run with SORVELIN_STREAM_PROBE set, the program is instead a command-line speaker of its own:
// it streams half a second of tone and prints the player's last error. The tests run it with the
// sound server out of reach, which Qt's audio back end notices only when a process starts.

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <future>
#include <numbers>
#include <span>
#include <vector>

#include "process/process_end.h"
#include "qt_adapters/qt_stream_player.h"
#include "qt_adapters/tests/sound_server_support.h"

namespace sorvelin {
namespace {

using namespace sound_test;

constexpr int kRate = 16000;  // the rate the tests stream at
// A tone of amplitude 8000 measures about 8000; silence measures 0. Between both, generous.
constexpr double kPresentLevel = 2000;
// Samples quieter than this are silence; a tone of amplitude 8000 passes it every few samples.
constexpr int kSilentLevel = 200;

std::size_t BytesFor(double seconds) {
  return static_cast<std::size_t>(seconds * kRate) * 2;
}

// 16-bit little-endian mono samples of a sine tone at kRate.
std::vector<std::uint8_t> Tone(double frequency, double seconds) {
  const std::size_t frames = BytesFor(seconds) / 2;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(frames * 2);
  for (std::size_t i = 0; i < frames; ++i) {
    const auto value = static_cast<std::uint16_t>(static_cast<std::int16_t>(
        8000 * std::sin(2 * std::numbers::pi * frequency * static_cast<double>(i) / kRate)));
    bytes.push_back(static_cast<std::uint8_t>(value));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
  }
  return bytes;
}

// How many 100 ms windows of the recording hold the tone. With `min_purity` near 1, only windows
// that hold nothing else count: the tone's level is about the level a pure sine of the window's
// power would have, whereas samples out of place (a byte lost, a sample torn in two) or a pause
// inside the window add power that is not the tone's, or take the tone's away.
int WindowsWith(const std::vector<std::int16_t>& samples, double frequency,
                double min_purity = 0.9) {
  int count = 0;
  for (std::size_t start = 0; start + kWindow <= samples.size(); start += kWindow) {
    const std::span<const std::int16_t> window(samples.data() + start, kWindow);
    double power = 0;
    for (const std::int16_t sample : window) {
      power += static_cast<double>(sample) * sample;
    }
    const double pure_level = std::sqrt(2 * power / kWindow);
    const double level = ToneLevel(window, frequency);
    count += level > kPresentLevel && level >= min_purity * pure_level;
  }
  return count;
}

// The longest run of silence between the first and the last sound in the recording, in ms.
double LongestGapMs(const std::vector<std::int16_t>& samples) {
  const auto loud = [](std::int16_t sample) { return std::abs(sample) >= kSilentLevel; };
  const auto first = std::find_if(samples.begin(), samples.end(), loud);
  const auto last = std::find_if(samples.rbegin(), samples.rend(), loud).base();
  std::ptrdiff_t longest = 0;
  std::ptrdiff_t run = 0;
  for (auto it = first; it < last; ++it) {
    run = loud(*it) ? 0 : run + 1;
    longest = std::max(longest, run);
  }
  return 1000.0 * static_cast<double>(longest) / kRecordRate;
}

// Suspends the test sink while it lives, so that the server takes no more samples.
class SuspendedSink {
 public:
  SuspendedSink() { suspended_ = Suspend(true); }
  ~SuspendedSink() { Suspend(false); }
  bool Suspended() const { return suspended_; }

 private:
  static bool Suspend(bool suspend) {
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"),
                {QStringLiteral("suspend-sink"), qEnvironmentVariable("SORVELIN_TEST_SINK"),
                 suspend ? QStringLiteral("1") : QStringLiteral("0")});
    return pactl.waitForFinished(10'000) && pactl.exitCode() == 0;
  }

  bool suspended_ = false;
};

// Writes `samples` in pieces of `chunk_bytes` (all at once when 0), sleeping `sleep_ms` after
// each; counts the bytes of every write that has returned. False when a write failed.
bool WriteInChunks(QtStreamPlayer& player, std::span<const std::uint8_t> samples,
                   std::size_t chunk_bytes, int sleep_ms,
                   std::atomic<std::size_t>* accepted = nullptr) {
  if (chunk_bytes == 0) {
    chunk_bytes = samples.size();
  }
  while (!samples.empty()) {
    const std::span<const std::uint8_t> chunk =
        samples.first(std::min(chunk_bytes, samples.size()));
    if (!player.Write(chunk)) {
      return false;
    }
    if (accepted != nullptr) {
      *accepted += chunk.size();
    }
    samples = samples.subspan(chunk.size());
    if (sleep_ms > 0) {
      QThread::msleep(static_cast<unsigned long>(sleep_ms));
    }
  }
  return true;
}

// The program run with SORVELIN_STREAM_PROBE: streams half a second of tone as a command-line
// speaker does, prints the last error, and exits with 0 when it was heard.
int RunProbe(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QtStreamPlayer player(kRate);
  const std::vector<std::uint8_t> tone = Tone(500, 0.5);
  const bool heard =
      player.Start() && WriteInChunks(player, tone, BytesFor(0.02), 0) && player.FinishAndWait();
  player.Stop();
  std::printf("%s\n", player.LastError().c_str());
  return heard ? 0 : 1;
}

}  // namespace

class QtStreamPlayerTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void streamPlaysToItsEndWithoutGaps_data();
  void streamPlaysToItsEndWithoutGaps();
  void slowWriterPausesTheSoundWithoutEndingIt_data();
  void slowWriterPausesTheSoundWithoutEndingIt();
  void writeBlocksWhileTheQueueIsFull_data();
  void writeBlocksWhileTheQueueIsFull();
  void destroyingAPlayingPlayerReleasesTheDevice();
  void stalledOutputEndsTheWait();
  void streamsWithoutWholeSamplesFinish_data();
  void streamsWithoutWholeSamplesFinish();
  void unplayableRatesAreRefused_data();
  void unplayableRatesAreRefused();
  void callsOutOfTurnAreRefused();
  void withoutSoundServerNothingIsPlayed();
};

void QtStreamPlayerTest::initTestCase() {
  if (qEnvironmentVariableIsEmpty("SORVELIN_TEST_SINK") ||
      qEnvironmentVariableIsEmpty("PULSE_SERVER")) {
    QFAIL("run under scripts/test-env.sh, which starts the sound server these tests record");
  }
}

void QtStreamPlayerTest::streamPlaysToItsEndWithoutGaps_data() {
  QTest::addColumn<int>("chunk_bytes");
  QTest::newRow("20 ms pieces") << static_cast<int>(BytesFor(0.02));
  // Every other piece ends in the middle of a sample, whose first byte waits for the next.
  QTest::newRow("odd-sized pieces") << 333;
  QTest::newRow("one write") << 0;
}

void QtStreamPlayerTest::streamPlaysToItsEndWithoutGaps() {
  QFETCH(int, chunk_bytes);
  MonitorRecorder recorder;
  QVERIFY(recorder.Started());
  QtStreamPlayer player(kRate);
  QVERIFY2(player.Start(), player.LastError().c_str());

  QElapsedTimer elapsed;
  elapsed.start();
  QVERIFY(WriteInChunks(player, Tone(700, 1.5), static_cast<std::size_t>(chunk_bytes), 0));
  QVERIFY2(player.FinishAndWait(), player.LastError().c_str());
  // Not before the sound's length has passed; the upper bound only says it did not hang.
  QVERIFY2(elapsed.elapsed() >= 1400, qPrintable(QString::number(elapsed.elapsed())));
  QVERIFY2(elapsed.elapsed() < 20'000, qPrintable(QString::number(elapsed.elapsed())));
  QCOMPARE(SinkInputCount(), 0);
  QThread::msleep(500);
  recorder.Stop();

  const std::vector<std::int16_t> samples = recorder.Samples();
  // Fifteen windows of tone; allow for the windows that straddle its edges.
  QVERIFY2(WindowsWith(samples, 700) >= 13,
           qPrintable(
               QStringLiteral("the tone was found in %1 windows").arg(WindowsWith(samples, 700))));
  QVERIFY2(LongestGapMs(samples) < 20,
           qPrintable(QStringLiteral("a gap of %1 ms").arg(LongestGapMs(samples))));
  QVERIFY(player.LastError().empty());
}

void QtStreamPlayerTest::slowWriterPausesTheSoundWithoutEndingIt_data() {
  QTest::addColumn<int>("sleep_ms");
  QTest::addColumn<int>("pause_ms");
  QTest::newRow("every piece late") << 40 << 0;
  QTest::newRow("a long pause midway") << 0 << 1500;
}

// The sound runs dry while the writer is behind; what is written afterwards is still heard.
void QtStreamPlayerTest::slowWriterPausesTheSoundWithoutEndingIt() {
  QFETCH(int, sleep_ms);
  QFETCH(int, pause_ms);
  MonitorRecorder recorder;
  QVERIFY(recorder.Started());
  QtStreamPlayer player(kRate);
  QVERIFY2(player.Start(), player.LastError().c_str());

  QVERIFY(WriteInChunks(player, Tone(500, 0.6), BytesFor(0.02), sleep_ms));
  QThread::msleep(static_cast<unsigned long>(pause_ms));
  QVERIFY(WriteInChunks(player, Tone(1100, 0.6), BytesFor(0.02), sleep_ms));
  QVERIFY2(player.FinishAndWait(), player.LastError().c_str());
  QThread::msleep(500);
  recorder.Stop();

  const std::vector<std::int16_t> samples = recorder.Samples();
  for (const double frequency : {500.0, 1100.0}) {
    // The pauses may fall inside windows, so a window with the tone counts even if not pure.
    QVERIFY2(WindowsWith(samples, frequency, 0) >= 4,
             qPrintable(QStringLiteral("%1 Hz was found in %2 windows")
                            .arg(frequency)
                            .arg(WindowsWith(samples, frequency, 0))));
  }
  QCOMPARE(SinkInputCount(), 0);
}

void QtStreamPlayerTest::writeBlocksWhileTheQueueIsFull_data() {
  QTest::addColumn<int>("chunk_bytes");
  QTest::newRow("20 ms pieces") << static_cast<int>(BytesFor(0.02));
  QTest::newRow("one write") << 0;
}

// A writer far ahead of the sound is held back to about two seconds ahead of it; Stop from
// another thread releases it at once.
void QtStreamPlayerTest::writeBlocksWhileTheQueueIsFull() {
  QFETCH(int, chunk_bytes);
  QtStreamPlayer player(kRate);
  QVERIFY2(player.Start(), player.LastError().c_str());
  const std::vector<std::uint8_t> tone = Tone(600, 30);
  std::atomic<std::size_t> accepted = 0;
  QElapsedTimer elapsed;
  elapsed.start();
  std::future<bool> writer = std::async(std::launch::async, [&] {
    return WriteInChunks(player, tone, static_cast<std::size_t>(chunk_bytes), 0, &accepted);
  });

  QThread::msleep(3000);
  // At most what has played meanwhile, the two seconds that may wait, and a generous margin.
  const double seconds = static_cast<double>(elapsed.elapsed()) / 1000;
  QVERIFY2(accepted <= BytesFor(seconds + 2 + 1.5),
           qPrintable(QStringLiteral("%1 s of sound taken in %2 s")
                          .arg(static_cast<double>(accepted) / BytesFor(1))
                          .arg(seconds)));
  QCOMPARE(writer.wait_for(std::chrono::seconds(0)), std::future_status::timeout);

  QElapsedTimer stopping;
  stopping.start();
  player.Stop();
  QVERIFY2(writer.wait_for(std::chrono::seconds(10)) == std::future_status::ready,
           "Write still blocks after Stop");
  QVERIFY2(stopping.elapsed() < 5000, qPrintable(QString::number(stopping.elapsed())));
  QVERIFY(!writer.get());
  QVERIFY(!player.LastError().empty());
  QVERIFY(!player.Write(tone));
  QVERIFY(!player.FinishAndWait());
  QCOMPARE(SinkInputCount(), 0);
}

void QtStreamPlayerTest::destroyingAPlayingPlayerReleasesTheDevice() {
  QElapsedTimer elapsed;
  {
    QtStreamPlayer player(kRate);
    QVERIFY2(player.Start(), player.LastError().c_str());
    QVERIFY(player.Write(Tone(800, 1.5)));
    QThread::msleep(300);
    elapsed.start();
  }
  QVERIFY2(elapsed.elapsed() < 5000, qPrintable(QString::number(elapsed.elapsed())));
  QCOMPARE(SinkInputCount(), 0);
}

// The server stops taking samples (its sink suspended): the writer and FinishAndWait give up
// within their bounds instead of waiting for ever.
void QtStreamPlayerTest::stalledOutputEndsTheWait() {
  QtStreamPlayer player(kRate);
  QVERIFY2(player.Start(), player.LastError().c_str());
  QVERIFY(player.Write(Tone(900, 0.5)));
  SuspendedSink suspended;
  QVERIFY(suspended.Suspended());
  QElapsedTimer elapsed;
  elapsed.start();
  const bool written = WriteInChunks(player, Tone(900, 5), BytesFor(0.02), 0);
  const bool heard = written && player.FinishAndWait();
  QVERIFY(!heard);
  QVERIFY2(elapsed.elapsed() < 40'000, qPrintable(QString::number(elapsed.elapsed())));
  QVERIFY(!player.LastError().empty());
}

void QtStreamPlayerTest::streamsWithoutWholeSamplesFinish_data() {
  QTest::addColumn<int>("bytes");
  QTest::newRow("nothing written") << 0;
  QTest::newRow("one lone byte") << 1;
}

// A stream with no whole sample (an utterance that made no sound) ends at once, heard.
void QtStreamPlayerTest::streamsWithoutWholeSamplesFinish() {
  QFETCH(int, bytes);
  QtStreamPlayer player(kRate);
  QVERIFY2(player.Start(), player.LastError().c_str());
  const std::vector<std::uint8_t> samples(static_cast<std::size_t>(bytes), 0x55);
  QVERIFY(player.Write(samples));
  QElapsedTimer elapsed;
  elapsed.start();
  QVERIFY2(player.FinishAndWait(), player.LastError().c_str());
  QVERIFY2(elapsed.elapsed() < 5000, qPrintable(QString::number(elapsed.elapsed())));
  QCOMPARE(SinkInputCount(), 0);
}

void QtStreamPlayerTest::unplayableRatesAreRefused_data() {
  QTest::addColumn<int>("rate");
  QTest::newRow("zero") << 0;
  QTest::newRow("negative") << -16000;
  QTest::newRow("beyond any device") << 0x7FFFFFFF;
}

void QtStreamPlayerTest::unplayableRatesAreRefused() {
  QFETCH(int, rate);
  QtStreamPlayer player(rate);
  QVERIFY(!player.Start());
  QVERIFY(player.LastError().find("does not play") != std::string::npos);
  QVERIFY(!player.Write(Tone(440, 0.1)));
  QVERIFY(!player.FinishAndWait());
  QCOMPARE(SinkInputCount(), 0);
}

void QtStreamPlayerTest::callsOutOfTurnAreRefused() {
  QtStreamPlayer player(kRate);
  QVERIFY(!player.Write(Tone(440, 0.1)));
  QCOMPARE(player.LastError(), std::string("the player has not been started"));
  QVERIFY(!player.FinishAndWait());

  QVERIFY2(player.Start(), player.LastError().c_str());
  QVERIFY(!player.Start());
  QCOMPARE(player.LastError(), std::string("the player has already been started"));
  QVERIFY(player.Write(Tone(440, 0.1)));
  QVERIFY(player.FinishAndWait());
  QVERIFY(!player.Write(Tone(440, 0.1)));
  QCOMPARE(player.LastError(), std::string("the sound has already been finished"));

  player.Stop();
  player.Stop();
  QVERIFY(!player.Write(Tone(440, 0.1)));
  QCOMPARE(SinkInputCount(), 0);
}

void QtStreamPlayerTest::withoutSoundServerNothingIsPlayed() {
  QTemporaryDir dir;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("PULSE_SERVER"),
                     QStringLiteral("unix:") + dir.filePath(QStringLiteral("no-server")));
  environment.insert(QStringLiteral("SORVELIN_STREAM_PROBE"), QStringLiteral("1"));
  QProcess probe;
  probe.setProcessEnvironment(environment);
  probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  probe.start(QCoreApplication::applicationFilePath(), {});
  const bool finished = probe.waitForFinished(60'000);
  if (!finished) {
    probe.kill();
    probe.waitForFinished(5000);
  }
  QVERIFY2(finished, "the program did not end");
  QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
  QCOMPARE(probe.exitCode(), 1);
  QCOMPARE(QString::fromUtf8(probe.readAllStandardOutput()).trimmed(),
           QStringLiteral("there is no sound output device"));
}

}  // namespace sorvelin

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsSet("SORVELIN_STREAM_PROBE")) {
    sorvelin::EndProcess(sorvelin::RunProbe(argc, argv));
  }
  QCoreApplication app(argc, argv);
  sorvelin::QtStreamPlayerTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "qt_stream_player_test.moc"
