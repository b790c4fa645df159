// The player against a real sound server: the private PulseAudio server of scripts/test-env.sh,
// whose default sink is a null sink. What reaches the sink is recorded from its monitor with
// parec, a separate client, and searched for the tones that were played.
//
// The null sink may start a new stream only at the end of its current block (up to two seconds)
// and the machine may be loaded, so every wait here is generous and no check depends on timing
// beyond "it ended" or "it did not end too early".

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <span>
#include <vector>

#include "qt_adapters/qt_wave_player.h"
#include "qt_adapters/tests/sound_server_support.h"
#include "wave/wave_header.h"

namespace sorvelin {
namespace {

using namespace sound_test;

// A tone of amplitude 8000 measures about 8000; silence measures 0. Between both, generous.
constexpr double kPresentLevel = 2000;

// A 16-bit wave image holding a sine tone on every channel.
ByteBlock ToneImage(double frequency, double seconds, std::uint32_t rate = 16000,
                    std::uint16_t channels = 1) {
  const auto frames = static_cast<std::size_t>(seconds * rate);
  ByteBlock audio;
  audio.reserve(frames * channels * 2);
  for (std::size_t i = 0; i < frames; ++i) {
    const auto value = static_cast<std::int16_t>(
        8000 * std::sin(2 * std::numbers::pi * frequency * static_cast<double>(i) / rate));
    for (int c = 0; c < channels; ++c) {
      audio.push_back(static_cast<std::uint8_t>(value));
      audio.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(value) >> 8));
    }
  }
  auto header = WaveHeader(rate, audio.size());
  header[22] = static_cast<std::uint8_t>(channels);
  const std::uint32_t byte_rate = rate * 2 * channels;
  for (int i = 0; i < 4; ++i) {
    header[28 + i] = static_cast<std::uint8_t>(byte_rate >> (8 * i));
  }
  header[32] = static_cast<std::uint8_t>(2 * channels);
  ByteBlock image(header.size() + audio.size());
  std::copy(audio.begin(), audio.end(), std::copy(header.begin(), header.end(), image.begin()));
  return image;
}

// How many 100 ms windows of the recording hold every one of the frequencies.
int WindowsWithAll(const std::vector<std::int16_t>& samples, std::initializer_list<double> tones) {
  int count = 0;
  for (std::size_t start = 0; start + kWindow <= samples.size(); start += kWindow) {
    const std::span<const std::int16_t> window(samples.data() + start, kWindow);
    bool all = true;
    for (const double tone : tones) {
      all = all && ToneLevel(window, tone) > kPresentLevel;
    }
    count += all ? 1 : 0;
  }
  return count;
}

int Peak(std::span<const std::int16_t> samples) {
  int peak = 0;
  for (const std::int16_t sample : samples) {
    peak = std::max(peak, std::abs(static_cast<int>(sample)));
  }
  return peak;
}

struct ProbeRun {
  bool finished = false;
  int exit_code = -1;
  QString output;
  qint64 elapsed_ms = 0;
};

// Runs audio_play_probe with the arguments, in the test's environment changed by `environment`.
ProbeRun RunProbe(const QStringList& arguments, const QProcessEnvironment& environment =
                                                    QProcessEnvironment::systemEnvironment()) {
  QProcess probe;
  probe.setProcessEnvironment(environment);
  probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  QElapsedTimer elapsed;
  elapsed.start();
  probe.start(QStringLiteral(AUDIO_PLAY_PROBE), arguments);
  ProbeRun run;
  run.finished = probe.waitForFinished(60'000) && probe.exitStatus() == QProcess::NormalExit;
  run.elapsed_ms = elapsed.elapsed();
  run.exit_code = probe.exitCode();
  run.output = QString::fromUtf8(probe.readAllStandardOutput()).trimmed();
  if (!run.finished) {
    probe.kill();
    probe.waitForFinished(5000);
  }
  return run;
}

}  // namespace

class QtWavePlayerTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void playedSoundReachesTheDefaultOutput_data();
  void playedSoundReachesTheDefaultOutput();
  void soundsStartedOneAfterAnotherOverlap();
  void playAndWaitReturnsOnceTheSoundIsHeard();
  void stopAllEndsALongSoundAndReleasesTheDevice();
  void finishedSoundsAreReleased();
  void unplayableImagesAreRefused_data();
  void unplayableImagesAreRefused();
  void refusedImageIsNotHeard();
  void emptyDataChunkPlaysNothing();
  void programWithoutEventLoopPlaysAndWaits();
  void programEndsWhileSoundsPlay();
  void withoutSoundServerNothingIsPlayed();
};

void QtWavePlayerTest::initTestCase() {
  if (qEnvironmentVariableIsEmpty("SORVELIN_TEST_SINK") ||
      qEnvironmentVariableIsEmpty("PULSE_SERVER")) {
    QFAIL("run under scripts/test-env.sh, which starts the sound server these tests record");
  }
}

void QtWavePlayerTest::playedSoundReachesTheDefaultOutput_data() {
  QTest::addColumn<double>("frequency");
  QTest::addColumn<int>("rate");
  QTest::addColumn<int>("channels");
  QTest::newRow("8 kHz mono") << 440.0 << 8000 << 1;
  QTest::newRow("16 kHz mono") << 1000.0 << 16000 << 1;
  QTest::newRow("44.1 kHz stereo") << 700.0 << 44100 << 2;
}

void QtWavePlayerTest::playedSoundReachesTheDefaultOutput() {
  QFETCH(double, frequency);
  QFETCH(int, rate);
  QFETCH(int, channels);
  MonitorRecorder recorder;
  QVERIFY(recorder.Started());
  QtWavePlayer player;

  ByteBlock image = ToneImage(frequency, 1.0, static_cast<std::uint32_t>(rate),
                              static_cast<std::uint16_t>(channels));
  QVERIFY(player.PlayWaveBytes(image));
  // The player keeps its own copy: what happens to the caller's block afterwards is not heard.
  std::fill(image.begin() + kWaveHeaderSize, image.end(), 0);
  player.WaitUntilIdle();
  QThread::msleep(500);
  recorder.Stop();

  // A second of tone is ten windows; allow for windows that straddle its edges.
  QVERIFY2(WindowsWithAll(recorder.Samples(), {frequency}) >= 7,
           qPrintable(QStringLiteral("the tone was found in %1 windows")
                          .arg(WindowsWithAll(recorder.Samples(), {frequency}))));
  QCOMPARE(player.ActiveCount(), 0);
}

void QtWavePlayerTest::soundsStartedOneAfterAnotherOverlap() {
  MonitorRecorder recorder;
  QVERIFY(recorder.Started());
  QtWavePlayer player;

  QVERIFY(player.PlayWaveBytes(ToneImage(500, 2.0)));
  QVERIFY(player.PlayWaveBytes(ToneImage(1300, 2.0, 8000)));
  player.WaitUntilIdle();
  QThread::msleep(500);
  recorder.Stop();

  const std::vector<std::int16_t> samples = recorder.Samples();
  QVERIFY2(WindowsWithAll(samples, {500, 1300}) >= 10,
           qPrintable(QStringLiteral("both tones were found together in %1 windows")
                          .arg(WindowsWithAll(samples, {500, 1300}))));
}

void QtWavePlayerTest::playAndWaitReturnsOnceTheSoundIsHeard() {
  QtWavePlayer player;
  QElapsedTimer elapsed;
  elapsed.start();
  QVERIFY(player.PlayAndWait(ToneImage(600, 1.0)));
  // Not before the sound's second has passed; the upper bound only says it did not hang.
  QVERIFY2(elapsed.elapsed() >= 900, qPrintable(QString::number(elapsed.elapsed())));
  QVERIFY2(elapsed.elapsed() < 20'000, qPrintable(QString::number(elapsed.elapsed())));
  QCOMPARE(player.ActiveCount(), 0);
  QCOMPARE(SinkInputCount(), 0);
}

void QtWavePlayerTest::stopAllEndsALongSoundAndReleasesTheDevice() {
  MonitorRecorder recorder;
  QVERIFY(recorder.Started());
  QtWavePlayer player;
  QVERIFY(player.PlayWaveBytes(ToneImage(800, 60.0)));

  // Wait until the tone is heard.
  QElapsedTimer waited;
  waited.start();
  while (WindowsWithAll(recorder.Samples(), {800}) < 3 && waited.elapsed() < 20'000) {
    QThread::msleep(100);
  }
  QVERIFY(WindowsWithAll(recorder.Samples(), {800}) >= 3);

  QElapsedTimer stopping;
  stopping.start();
  player.StopAll();
  QVERIFY2(stopping.elapsed() < 10'000, qPrintable(QString::number(stopping.elapsed())));
  QCOMPARE(player.ActiveCount(), 0);
  QCOMPARE(SinkInputCount(), 0);

  // Whatever the sink had already mixed drains within its block; after that, silence.
  const std::size_t stopped_at = recorder.Samples().size();
  QThread::msleep(3000);
  const std::vector<std::int16_t> samples = recorder.Samples();
  recorder.Stop();
  const std::size_t settled = stopped_at + 2 * kRecordRate + kRecordRate / 2;
  QVERIFY2(samples.size() > settled + kRecordRate / 4, "the recording stalled");
  QCOMPARE(Peak(std::span(samples).subspan(settled)), 0);

  // The player is still usable after StopAll.
  QVERIFY(player.PlayAndWait(ToneImage(800, 0.2)));
}

void QtWavePlayerTest::finishedSoundsAreReleased() {
  QtWavePlayer player;
  for (int i = 0; i < 40; ++i) {
    QVERIFY(player.PlayWaveBytes(ToneImage(300 + 10 * i, 0.05)));
  }
  player.WaitUntilIdle();
  QCOMPARE(player.ActiveCount(), 0);
  QCOMPARE(SinkInputCount(), 0);
  QVERIFY(player.LastError().empty());
}

void QtWavePlayerTest::unplayableImagesAreRefused_data() {
  QTest::addColumn<ByteBlock>("image");
  const ByteBlock tone = ToneImage(440, 0.5);
  const auto with = [&tone](std::size_t offset, std::initializer_list<std::uint8_t> bytes) {
    ByteBlock image = tone;
    std::copy(bytes.begin(), bytes.end(), image.begin() + static_cast<std::ptrdiff_t>(offset));
    return image;
  };
  QTest::newRow("empty") << ByteBlock{};
  QTest::newRow("header cut short") << ByteBlock(tone.begin(), tone.begin() + 30);
  QTest::newRow("not RIFF") << with(0, {'R', 'I', 'F', 'X'});
  QTest::newRow("not WAVE") << with(8, {'A', 'V', 'I', ' '});
  QTest::newRow("floating point") << with(20, {3, 0});
  QTest::newRow("8-bit") << with(32, {1, 0, 8, 0});
  QTest::newRow("three channels") << with(22, {3, 0});
  QTest::newRow("no data chunk") << with(36, {'j', 'u', 'n', 'k'});
  QTest::newRow("rate the device refuses") << with(24, {0xFF, 0xFF, 0xFF, 0x7F});
  QTest::newRow("rate beyond Qt's range") << with(24, {0xFF, 0xFF, 0xFF, 0xFF});
}

void QtWavePlayerTest::unplayableImagesAreRefused() {
  QFETCH(ByteBlock, image);
  QtWavePlayer player;
  QVERIFY(!player.PlayWaveBytes(image));
  QVERIFY(!player.LastError().empty());
  QCOMPARE(player.ActiveCount(), 0);
  QVERIFY(!player.PlayAndWait(image));
  QCOMPARE(SinkInputCount(), 0);
}

void QtWavePlayerTest::refusedImageIsNotHeard() {
  MonitorRecorder recorder;
  QVERIFY(recorder.Started());
  QtWavePlayer player;
  // A loud tone whose block align does not match its format.
  ByteBlock image = ToneImage(440, 1.0);
  image[32] = 4;
  QVERIFY(!player.PlayWaveBytes(image));
  QThread::msleep(3000);
  recorder.Stop();
  QCOMPARE(Peak(recorder.Samples()), 0);
}

void QtWavePlayerTest::emptyDataChunkPlaysNothing() {
  QtWavePlayer player;
  const auto header = WaveHeader(16000, 0);
  const ByteBlock image(header.begin(), header.end());
  QVERIFY(player.PlayWaveBytes(image));
  QCOMPARE(player.ActiveCount(), 0);
  QVERIFY(player.PlayAndWait(image));
  QCOMPARE(SinkInputCount(), 0);
}

// A command-line program: a QCoreApplication that never runs exec().
void QtWavePlayerTest::programWithoutEventLoopPlaysAndWaits() {
  const ProbeRun run = RunProbe({QStringLiteral("wait"), QStringLiteral("1.0")});
  QVERIFY2(run.finished, "the program did not end");
  QCOMPARE(run.exit_code, 0);
  QCOMPARE(run.output, QString());
  QVERIFY2(run.elapsed_ms >= 900, qPrintable(QString::number(run.elapsed_ms)));
  QCOMPARE(SinkInputCount(), 0);
}

// StopAll at program end, with a minute of sound still to play: the program ends, cleanly.
void QtWavePlayerTest::programEndsWhileSoundsPlay() {
  const ProbeRun run = RunProbe({QStringLiteral("exit"), QStringLiteral("60")});
  QVERIFY2(run.finished, "the program did not end");
  QCOMPARE(run.exit_code, 0);
  QVERIFY2(run.elapsed_ms < 30'000, qPrintable(QString::number(run.elapsed_ms)));
  QCOMPARE(SinkInputCount(), 0);
}

void QtWavePlayerTest::withoutSoundServerNothingIsPlayed() {
  QTemporaryDir dir;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("PULSE_SERVER"),
                     QStringLiteral("unix:") + dir.filePath(QStringLiteral("no-server")));
  const ProbeRun run = RunProbe({QStringLiteral("wait"), QStringLiteral("1.0")}, environment);
  QVERIFY2(run.finished, "the program did not end");
  QCOMPARE(run.exit_code, 1);
  QCOMPARE(run.output, QStringLiteral("there is no sound output device"));
}

}  // namespace sorvelin

QTEST_GUILESS_MAIN(sorvelin::QtWavePlayerTest)
#include "qt_wave_player_test.moc"
