// What the sound output tests share: the private sound server's test sink recorded from its
// monitor, its playback streams counted, and the level of a tone in what was recorded.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <span>
#include <vector>

namespace sorvelin::sound_test {

inline constexpr int kRecordRate = 16000;
inline constexpr int kWindow = kRecordRate / 10;  // 100 ms windows for the tone search

// The tone's amplitude in the window (Goertzel), roughly the sine's peak value.
inline double ToneLevel(std::span<const std::int16_t> window, double frequency) {
  const double coefficient = 2 * std::cos(2 * std::numbers::pi * frequency / kRecordRate);
  double previous = 0;
  double before_previous = 0;
  for (const std::int16_t sample : window) {
    const double current = sample + coefficient * previous - before_previous;
    before_previous = previous;
    previous = current;
  }
  const double power = previous * previous + before_previous * before_previous -
                       coefficient * previous * before_previous;
  return 2 * std::sqrt(std::max(power, 0.0)) / static_cast<double>(window.size());
}

// Records the test sink's monitor, 16-bit mono at kRecordRate, with parec.
class MonitorRecorder {
 public:
  MonitorRecorder() {
    path_ = dir_.filePath(QStringLiteral("monitor.raw"));
    recorder_.setStandardOutputFile(path_);
    recorder_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    recorder_.start(
        QStringLiteral("parec"),
        {QStringLiteral("--device=%1.monitor").arg(qEnvironmentVariable("SORVELIN_TEST_SINK")),
         QStringLiteral("--rate=%1").arg(kRecordRate), QStringLiteral("--channels=1"),
         QStringLiteral("--format=s16le"), QStringLiteral("--raw"),
         QStringLiteral("--latency-msec=20")});
    // Recording has begun once the first bytes arrive.
    QElapsedTimer waited;
    waited.start();
    while (recorder_.state() != QProcess::NotRunning && QFileInfo(path_).size() == 0 &&
           waited.elapsed() < 10'000) {
      QThread::msleep(20);
    }
    started_ = QFileInfo(path_).size() > 0;
  }

  ~MonitorRecorder() { Stop(); }

  bool Started() const { return started_; }

  // Everything recorded so far; the recorder keeps running.
  std::vector<std::int16_t> Samples() const {
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) {
      return {};
    }
    const QByteArray bytes = file.readAll();
    std::vector<std::int16_t> samples(static_cast<std::size_t>(bytes.size()) / 2);
    std::memcpy(samples.data(), bytes.constData(), samples.size() * 2);
    return samples;
  }

  void Stop() {
    if (recorder_.state() != QProcess::NotRunning) {
      recorder_.terminate();
      if (!recorder_.waitForFinished(5000)) {
        recorder_.kill();
        recorder_.waitForFinished(5000);
      }
    }
  }

 private:
  QTemporaryDir dir_;
  QString path_;
  QProcess recorder_;
  bool started_ = false;
};

// How many playback streams the sound server has: every one that the player opened and has not
// yet released.
inline int SinkInputCount() {
  QProcess pactl;
  pactl.start(QStringLiteral("pactl"),
              {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")});
  if (!pactl.waitForFinished(10'000) || pactl.exitCode() != 0) {
    return -1;
  }
  int count = 0;
  for (const QByteArray& line : pactl.readAllStandardOutput().split('\n')) {
    count += line.trimmed().isEmpty() ? 0 : 1;
  }
  return count;
}

}  // namespace sorvelin::sound_test
