#include "qt_adapters/qt_stream_player.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QByteArray>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QIODevice>
#include <QLoggingCategory>
#include <QMediaDevices>
#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "qt_adapters/audio_error_text.h"

namespace sorvelin {
namespace {

Q_LOGGING_CATEGORY(lcStream, "sorvelin.audio", QtInfoMsg)

// How often the playback thread moves samples from the queue to the sink.
constexpr int kTickIntervalMs = 10;
// The sound server's buffer for the sink: short, so that Stop silences the sound soon; the queue
// in front of it absorbs the writer's unevenness.
constexpr qint64 kSinkBufferUs = 250'000;
// How much sound the queue holds before Write blocks; with the sink's buffer, about two seconds.
constexpr qint64 kQueueUs = 1'750'000;
// Samples are queued in blocks of about this size, so that many tiny writes cost few blocks.
constexpr qsizetype kBlockBytes = 8192;
// Once every sample is with the sound server, the rest is heard within about the buffer's
// length; past this allowance the sound counts as heard even if the server never said so.
constexpr qint64 kTailAllowanceUs = kSinkBufferUs + 1'000'000;
// Samples waiting this long without the sink taking any mean the output stalled (the server
// stopped consuming); the sound is given up, so that waiting callers always return.
constexpr qint64 kStallAllowanceMs = 10'000;
// A blocked Write gives up after this long without the playback thread taking anything, in
// case the playback thread itself no longer runs.
constexpr qint64 kWriterStallMs = kStallAllowanceMs + 5'000;
// FinishAndWait waits for the queued sound's duration plus this.
constexpr qint64 kFinishAllowanceMs = kStallAllowanceMs + kTailAllowanceUs / 1000;
// How long Start waits for the playback thread to open the sink, and Stop for it to end.
constexpr int kThreadTimeoutMs = 10'000;

enum class Phase {
  kNotStarted,
  kOpening,    // the playback thread is opening the sink
  kPlaying,    // Write queues samples
  kFinishing,  // FinishAndWait ran: what is queued plays out
  kHeard,      // played to its end
  kFailed,     // the device refused, failed or stalled
  kStopped,    // Stop ran
};

bool IsOver(Phase phase) {
  return phase == Phase::kHeard || phase == Phase::kFailed || phase == Phase::kStopped;
}

// The queue and the stream's phase, shared by the callers' side and the playback thread.
struct StreamState {
  std::mutex mutex;
  std::condition_variable changed;
  Phase phase = Phase::kNotStarted;
  std::string error;
  std::deque<QByteArray> blocks;
  qsizetype front_offset = 0;  // bytes of the front block already taken
  qint64 queued_bytes = 0;
  qint64 taken_bytes = 0;  // every byte the playback thread has taken, as a sign of progress

  // Ends the stream unless it is over already; the first reason given is the one kept.
  void EndLocked(Phase end, const std::string& why) {
    if (IsOver(phase)) {
      return;
    }
    phase = end;
    if (!why.empty()) {
      error = why;
    }
    blocks.clear();
    front_offset = 0;
    queued_bytes = 0;
  }

  // Takes up to `limit` bytes from the front of the queue.
  QByteArray TakeLocked(qint64 limit) {
    QByteArray taken;
    while (!blocks.empty() && taken.size() < limit) {
      const QByteArray& front = blocks.front();
      const qsizetype count =
          std::min<qsizetype>(front.size() - front_offset, limit - taken.size());
      taken.append(front.constData() + front_offset, count);
      front_offset += count;
      if (front_offset == front.size()) {
        blocks.pop_front();
        front_offset = 0;
      }
    }
    queued_bytes -= taken.size();
    taken_bytes += taken.size();
    return taken;
  }
};

// Lives on the playback thread and owns the sink, which it feeds in push mode.
class StreamWorker : public QObject {
 public:
  StreamWorker(std::shared_ptr<StreamState> state, QAudioDevice device, QAudioFormat format)
      : state_(std::move(state)),
        device_(std::move(device)),
        format_(format),
        tick_timer_(new QTimer(this)) {
    tick_timer_->setInterval(kTickIntervalMs);
    connect(tick_timer_, &QTimer::timeout, this, &StreamWorker::Tick);
  }

  void Open() {
    sink_ = std::make_unique<QAudioSink>(device_, format_);
    sink_->setBufferSize(format_.bytesForDuration(kSinkBufferUs));
    output_ = sink_->start();
    if (output_ == nullptr || sink_->state() == QAudio::StoppedState ||
        (sink_->error() != QAudio::NoError && sink_->error() != QAudio::UnderrunError)) {
      End(Phase::kFailed, "the output device '" + device_.description().toStdString() +
                              "' did not open: " + AudioErrorText(sink_->error()));
      return;
    }
    {
      std::lock_guard lock(state_->mutex);
      if (state_->phase == Phase::kOpening) {
        state_->phase = Phase::kPlaying;
      }
    }
    state_->changed.notify_all();
    last_progress_.start();
    tick_timer_->start();
  }

  // Stops and releases the sink, then ends the playback thread.
  void Close() {
    ReleaseSink();
    QThread::currentThread()->quit();
  }

 private:
  void Tick() {
    if (sink_->state() == QAudio::StoppedState ||
        (sink_->error() != QAudio::NoError && sink_->error() != QAudio::UnderrunError)) {
      End(Phase::kFailed, "the output device stopped the sound: " + AudioErrorText(sink_->error()));
      return;
    }

    bool finishing = false;
    bool queue_empty = false;
    bool took = false;
    bool over = false;
    {
      std::lock_guard lock(state_->mutex);
      over = IsOver(state_->phase);
      const qint64 room = sink_->bytesFree() / 2 * 2;
      if (!over && staged_.isEmpty() && room > 0 && state_->queued_bytes > 0) {
        staged_ = state_->TakeLocked(room);
        took = true;
      }
      finishing = state_->phase == Phase::kFinishing;
      queue_empty = state_->queued_bytes == 0;
    }
    if (over) {
      ReleaseSink();  // Stop ran or the caller gave up; the thread ends soon
      return;
    }
    if (took) {
      state_->changed.notify_all();  // room for a blocked Write
    }

    if (!staged_.isEmpty()) {
      const qint64 written = output_->write(staged_);
      if (written < 0) {
        End(Phase::kFailed, "writing to the output device failed");
        return;
      }
      if (written > 0) {
        staged_.remove(0, written);
        fed_bytes_ += written;
        last_progress_.restart();
      }
    } else if (queue_empty) {
      // Nothing to play: the writer is behind (the sound pauses) or the stream is draining.
      last_progress_.restart();
    }
    if (last_progress_.elapsed() >= kStallAllowanceMs) {
      End(Phase::kFailed, "the sound output stalled; the sound was given up");
      return;
    }

    if (finishing && queue_empty && staged_.isEmpty()) {
      if (!drained_.isValid()) {
        drained_.start();
      }
      // The sound server reports running out of samples (the sink goes idle) once it has
      // played everything it was given.
      const bool played_out = sink_->state() == QAudio::IdleState &&
                              sink_->processedUSecs() >= format_.durationForBytes(fed_bytes_);
      if (played_out || drained_.nsecsElapsed() / 1000 >= kTailAllowanceUs) {
        End(Phase::kHeard, {});
      }
    }
  }

  void End(Phase end, const std::string& why) {
    if (!why.empty()) {
      qCWarning(lcStream) << "stream playback:" << why.c_str();
    }
    ReleaseSink();
    {
      std::lock_guard lock(state_->mutex);
      state_->EndLocked(end, why);
    }
    state_->changed.notify_all();
  }

  void ReleaseSink() {
    tick_timer_->stop();
    if (sink_) {
      sink_->stop();
      output_ = nullptr;
      sink_.reset();
    }
  }

  std::shared_ptr<StreamState> state_;
  QAudioDevice device_;
  QAudioFormat format_;
  QTimer* tick_timer_;
  std::unique_ptr<QAudioSink> sink_;
  QIODevice* output_ = nullptr;  // the sink's, valid while it plays
  QByteArray staged_;            // taken from the queue, not yet accepted by the sink
  qint64 fed_bytes_ = 0;
  QElapsedTimer last_progress_;
  QElapsedTimer drained_;  // valid once every sample of a finishing stream is with the sink
};

}  // namespace

class QtStreamPlayer::Impl {
 public:
  explicit Impl(int sample_rate)
      : sample_rate_(sample_rate), state_(std::make_shared<StreamState>()) {}

  ~Impl() { Stop(); }

  bool Start() {
    std::lock_guard control(control_mutex_);
    {
      std::lock_guard lock(state_->mutex);
      if (state_->phase != Phase::kNotStarted) {
        state_->error = "the player has already been started";
        return false;
      }
    }
    const std::string refused_format =
        "the output device does not play " + std::to_string(sample_rate_) + " Hz 16-bit mono";
    if (sample_rate_ <= 0) {
      return Refuse(refused_format);
    }
    format_.setSampleRate(sample_rate_);
    format_.setChannelCount(1);
    format_.setSampleFormat(QAudioFormat::Int16);
    // Looked up here, on the caller's thread, which also sets up Qt's audio back end there.
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
      return Refuse("there is no sound output device");
    }
    if (!device.isFormatSupported(format_)) {
      return Refuse(refused_format);
    }
    capacity_bytes_ = format_.bytesForDuration(kQueueUs);

    {
      std::lock_guard lock(state_->mutex);
      state_->phase = Phase::kOpening;
    }
    thread_ = new QThread;
    thread_->setObjectName(QStringLiteral("sorvelin stream playback"));
    worker_ = new StreamWorker(state_, device, format_);
    worker_->moveToThread(thread_);
    QObject::connect(thread_, &QThread::finished, worker_, &QObject::deleteLater);
    thread_->start();
    StreamWorker* worker = worker_;
    QMetaObject::invokeMethod(
        worker, [worker] { worker->Open(); }, Qt::QueuedConnection);

    bool playing = false;
    {
      std::unique_lock lock(state_->mutex);
      const bool decided =
          state_->changed.wait_for(lock, std::chrono::milliseconds(kThreadTimeoutMs),
                                   [this] { return state_->phase != Phase::kOpening; });
      if (!decided) {
        state_->EndLocked(Phase::kFailed, "the output device did not open in time");
      }
      playing = state_->phase == Phase::kPlaying;
    }
    if (!playing) {
      TearDownLocked();
    }
    return playing;
  }

  bool Write(std::span<const std::uint8_t> samples) {
    std::unique_lock lock(state_->mutex);
    if (!CanWriteLocked()) {
      return false;
    }
    if (samples.empty()) {
      return true;
    }
    // A byte left over from the last write completes its sample with this write's first byte.
    if (pending_byte_) {
      const char sample[2] = {static_cast<char>(*pending_byte_), static_cast<char>(samples[0])};
      pending_byte_.reset();
      samples = samples.subspan(1);
      if (!QueueLocked(lock, std::span(reinterpret_cast<const std::uint8_t*>(sample), 2))) {
        return false;
      }
    }
    const std::size_t whole = samples.size() / 2 * 2;
    if (!QueueLocked(lock, samples.first(whole))) {
      return false;
    }
    if (whole < samples.size()) {
      pending_byte_ = samples.back();
    }
    return true;
  }

  bool FinishAndWait() {
    bool heard = false;
    {
      std::unique_lock lock(state_->mutex);
      if (state_->phase == Phase::kHeard) {
        return true;
      }
      if (!CanWriteLocked()) {
        return false;
      }
      pending_byte_.reset();
      state_->phase = Phase::kFinishing;
      const auto bound = std::chrono::microseconds(format_.durationForBytes(state_->queued_bytes) +
                                                   kSinkBufferUs) +
                         std::chrono::milliseconds(kFinishAllowanceMs);
      const bool over = state_->changed.wait_for(
          lock, bound, [this] { return state_->phase != Phase::kFinishing; });
      if (!over) {
        state_->EndLocked(Phase::kFailed, "the sound output stalled; the sound was given up");
      }
      heard = state_->phase == Phase::kHeard;
    }
    {
      std::lock_guard control(control_mutex_);
      TearDownLocked();
    }
    return heard;
  }

  void Stop() {
    {
      std::lock_guard lock(state_->mutex);
      if (state_->phase != Phase::kNotStarted) {
        state_->EndLocked(Phase::kStopped, "the player was stopped");
      }
    }
    state_->changed.notify_all();
    std::lock_guard control(control_mutex_);
    TearDownLocked();
  }

  std::string LastError() const {
    std::lock_guard lock(state_->mutex);
    return state_->error;
  }

 private:
  bool Refuse(const std::string& why) {
    qCDebug(lcStream) << "stream playback refused:" << why.c_str();
    std::lock_guard lock(state_->mutex);
    state_->error = why;
    return false;
  }

  // Whether the stream takes samples now; if not, says why in the error (unless the stream
  // failed, whose own reason is kept).
  bool CanWriteLocked() {
    switch (state_->phase) {
      case Phase::kPlaying:
        return true;
      case Phase::kNotStarted:
      case Phase::kOpening:
        state_->error = "the player has not been started";
        return false;
      case Phase::kFinishing:
      case Phase::kHeard:
        state_->error = "the sound has already been finished";
        return false;
      case Phase::kStopped:
        state_->error = "the player was stopped";
        return false;
      case Phase::kFailed:
        return false;
    }
    return false;
  }

  // Appends whole samples to the queue, waiting for room whenever it is full. False once the
  // stream no longer plays.
  bool QueueLocked(std::unique_lock<std::mutex>& lock, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
      qint64 progress = state_->taken_bytes;
      QElapsedTimer waiting;
      waiting.start();
      while (state_->phase == Phase::kPlaying && state_->queued_bytes >= capacity_bytes_) {
        state_->changed.wait_for(lock, std::chrono::milliseconds(100));
        if (state_->taken_bytes != progress) {
          progress = state_->taken_bytes;
          waiting.restart();
        } else if (waiting.elapsed() >= kWriterStallMs) {
          state_->EndLocked(Phase::kFailed, "the sound output stalled; the sound was given up");
        }
      }
      if (state_->phase != Phase::kPlaying) {
        CanWriteLocked();
        return false;
      }
      const auto room = static_cast<std::size_t>(capacity_bytes_ - state_->queued_bytes);
      const std::span<const std::uint8_t> part = bytes.first(std::min(room, bytes.size()));
      const auto* data = reinterpret_cast<const char*>(part.data());
      const auto size = static_cast<qsizetype>(part.size());
      if (!state_->blocks.empty() && state_->blocks.back().size() + size <= kBlockBytes) {
        state_->blocks.back().append(data, size);
      } else {
        state_->blocks.emplace_back(data, size);
      }
      state_->queued_bytes += size;
      bytes = bytes.subspan(part.size());
    }
    return true;
  }

  // Asks the playback thread to release the sink and end, and waits for it a bounded time.
  void TearDownLocked() {
    if (thread_ == nullptr) {
      return;
    }
    StreamWorker* worker = worker_;
    QMetaObject::invokeMethod(
        worker, [worker] { worker->Close(); }, Qt::QueuedConnection);
    if (thread_->wait(QDeadlineTimer(kThreadTimeoutMs))) {
      delete thread_;  // the worker deleted itself as the thread finished
    } else {
      // Destroying a running thread would abort the program; leaving it is the lesser harm. The
      // worker keeps the shared state alive for as long as it runs.
      qCWarning(lcStream)
          << "stream playback: the playback thread did not end in time; left running";
    }
    thread_ = nullptr;
    worker_ = nullptr;
  }

  const int sample_rate_;
  QAudioFormat format_;
  qint64 capacity_bytes_ = 0;
  std::shared_ptr<StreamState> state_;
  std::optional<std::uint8_t> pending_byte_;  // guarded by the state's mutex
  std::mutex control_mutex_;                  // serialises starting and ending the thread
  QThread* thread_ = nullptr;
  StreamWorker* worker_ = nullptr;
};

QtStreamPlayer::QtStreamPlayer(int sample_rate) : impl_(std::make_unique<Impl>(sample_rate)) {}
QtStreamPlayer::~QtStreamPlayer() = default;

bool QtStreamPlayer::Start() {
  return impl_->Start();
}
bool QtStreamPlayer::Write(std::span<const std::uint8_t> samples) {
  return impl_->Write(samples);
}
bool QtStreamPlayer::FinishAndWait() {
  return impl_->FinishAndWait();
}
void QtStreamPlayer::Stop() {
  impl_->Stop();
}
std::string QtStreamPlayer::LastError() const {
  return impl_->LastError();
}

}  // namespace sorvelin
