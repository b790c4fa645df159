#include "qt_adapters/qt_wave_player.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QByteArray>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QMediaDevices>
#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <QTimer>

#include <climits>
#include <condition_variable>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "process/heap_memory.h"
#include "qt_adapters/audio_error_text.h"
#include "wave/wave_image_reader.h"

namespace sorvelin {
namespace {

// Refused images are reported at debug level, which is off unless enabled: refusing is quiet.
Q_LOGGING_CATEGORY(lcAudio, "sorvelin.audio", QtInfoMsg)

// How often the playback thread looks at its sinks to release the finished ones.
constexpr int kPollIntervalMs = 20;
// The sound server's buffer for one sink: short, so that a finished sound frees the device soon.
constexpr qint64 kSinkBufferUs = 250'000;
// Once every sample is with the sound server, the rest is heard within about the buffer's length;
// past this allowance the sink is released even if the server's clock says otherwise.
constexpr qint64 kTailAllowanceUs = kSinkBufferUs + 1'000'000;
// A sound unfinished this long after its own duration has stalled (e.g. the server stopped
// consuming) and is given up, so that waiting callers always return.
constexpr qint64 kStallAllowanceUs = 10'000'000;
// How long StopAll waits for the playback thread to end.
constexpr int kThreadStopTimeoutMs = 10'000;

// What a caller waiting for one sound learns about it.
struct Completion {
  bool done = false;
  bool heard = false;
};

// The sounds in flight, shared by the callers' side and the playback thread.
class SharedState {
 public:
  // Registers a sound about to be handed to the playback thread; yields its ticket.
  std::uint64_t Begin(std::shared_ptr<Completion> completion) {
    std::lock_guard lock(mutex_);
    const std::uint64_t ticket = ++last_ticket_;
    in_flight_.emplace(ticket, std::move(completion));
    return ticket;
  }

  // The sound is over and its sink released. A ticket no longer in flight (abandoned) is ignored.
  void Finish(std::uint64_t ticket, bool heard, const std::string& error) {
    {
      std::lock_guard lock(mutex_);
      const auto it = in_flight_.find(ticket);
      if (it == in_flight_.end()) {
        return;
      }
      if (it->second) {
        it->second->done = true;
        it->second->heard = heard;
      }
      in_flight_.erase(it);
      if (!error.empty()) {
        last_error_ = error;
      }
    }
    changed_.notify_all();
  }

  // For a playback thread that would not end: its sounds will never report, so every waiter is
  // released now.
  void AbandonAll(const std::string& error) {
    {
      std::lock_guard lock(mutex_);
      for (auto& [ticket, completion] : in_flight_) {
        if (completion) {
          completion->done = true;
        }
      }
      in_flight_.clear();
      last_error_ = error;
    }
    changed_.notify_all();
  }

  void SetError(const std::string& error) {
    std::lock_guard lock(mutex_);
    last_error_ = error;
  }

  void WaitFor(const Completion& completion) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return completion.done; });
  }

  void WaitUntilIdle() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return in_flight_.empty(); });
  }

  int Active() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(in_flight_.size());
  }

  std::string LastError() const {
    std::lock_guard lock(mutex_);
    return last_error_;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::uint64_t last_ticket_ = 0;
  std::map<std::uint64_t, std::shared_ptr<Completion>> in_flight_;
  std::string last_error_;
};

struct PlayRequest {
  QAudioDevice device;
  QAudioFormat format;
  QByteArray samples;  // the player's own copy
  qint64 duration_us = 0;
  std::uint64_t ticket = 0;
};

// Lives on the playback thread and owns one sink per sound.
class PlaybackWorker : public QObject {
 public:
  explicit PlaybackWorker(std::shared_ptr<SharedState> state)
      : state_(std::move(state)), poll_timer_(new QTimer(this)) {
    poll_timer_->setInterval(kPollIntervalMs);
    connect(poll_timer_, &QTimer::timeout, this, &PlaybackWorker::Poll);
  }

  void Start(const PlayRequest& request) {
    auto playback = std::make_unique<Playback>();
    playback->request = request;
    playback->source = std::make_unique<QBuffer>();
    playback->source->setData(request.samples);
    playback->source->open(QIODevice::ReadOnly);
    playback->sink = std::make_unique<QAudioSink>(request.device, request.format);
    playback->sink->setBufferSize(request.format.bytesForDuration(kSinkBufferUs));
    playback->sink->start(playback->source.get());
    if (playback->sink->state() == QAudio::StoppedState ||
        playback->sink->error() != QAudio::NoError) {
      const std::string error =
          "the output device '" + request.device.description().toStdString() +
          "' did not start the sound: " + AudioErrorText(playback->sink->error());
      Finish(std::move(playback), false, error);
      return;
    }
    playback->started.start();
    playbacks_.push_back(std::move(playback));
    if (!poll_timer_->isActive()) {
      poll_timer_->start();
    }
  }

  // Stops and releases every sink, then ends the playback thread.
  void StopEverything() {
    poll_timer_->stop();
    while (!playbacks_.empty()) {
      std::unique_ptr<Playback> playback = std::move(playbacks_.front());
      playbacks_.pop_front();
      Finish(std::move(playback), false, {});
    }
    QThread::currentThread()->quit();
  }

 private:
  struct Playback {
    PlayRequest request;
    // Declared before the sink, so that the sink, which reads from it, goes first.
    std::unique_ptr<QBuffer> source;
    std::unique_ptr<QAudioSink> sink;
    QElapsedTimer started;
    QElapsedTimer drained;  // valid once the sink has taken every sample
  };

  struct Outcome {
    std::unique_ptr<Playback> playback;
    bool heard = false;
    std::string error;
  };

  void Poll() {
    // Finished sinks are taken out of the list before any is destroyed: destroying a sink may
    // process this thread's events, which can add or stop sounds meanwhile.
    std::vector<Outcome> finished;
    for (auto it = playbacks_.begin(); it != playbacks_.end();) {
      std::optional<Outcome> outcome = Check(**it);
      if (outcome) {
        outcome->playback = std::move(*it);
        finished.push_back(std::move(*outcome));
        it = playbacks_.erase(it);
      } else {
        ++it;
      }
    }
    if (playbacks_.empty()) {
      poll_timer_->stop();
    }
    std::vector<std::uint64_t> tickets;
    for (Outcome& outcome : finished) {
      tickets.push_back(Release(std::move(outcome.playback), outcome.error));
    }
    // Trimmed before the waiters hear of it, so that a caller waiting for silence finds the
    // memory already given back.
    if (!finished.empty() && playbacks_.empty()) {
      ReturnFreedMemory();
    }
    for (std::size_t i = 0; i < finished.size(); ++i) {
      state_->Finish(tickets[i], finished[i].heard, finished[i].error);
    }
  }

  // Whether the sound is over, and how it ended; nullopt while it plays.
  static std::optional<Outcome> Check(Playback& playback) {
    QAudioSink& sink = *playback.sink;
    const qint64 duration_us = playback.request.duration_us;
    if (sink.state() == QAudio::StoppedState) {
      return Outcome{nullptr, false,
                     "the output device stopped the sound: " + AudioErrorText(sink.error())};
    }
    if (!playback.drained.isValid() && playback.source->atEnd()) {
      playback.drained.start();
    }

    if (playback.drained.isValid() &&
        (sink.processedUSecs() >= duration_us ||
         playback.drained.nsecsElapsed() / 1000 >= kTailAllowanceUs)) {
      return Outcome{nullptr, true, {}};
    }
    if (playback.started.nsecsElapsed() / 1000 >= duration_us + kStallAllowanceUs) {
      return Outcome{nullptr, false, "the sound output stalled; the sound was given up"};
    }
    return std::nullopt;
  }

  void Finish(std::unique_ptr<Playback> playback, bool heard, const std::string& error) {
    state_->Finish(Release(std::move(playback), error), heard, error);
  }

  // Stops and destroys a finished sound's sink; yields its ticket.
  static std::uint64_t Release(std::unique_ptr<Playback> playback, const std::string& error) {
    if (!error.empty()) {
      qCWarning(lcAudio) << "playback:" << error.c_str();
    }
    playback->sink->stop();
    const std::uint64_t ticket = playback->request.ticket;
    playback.reset();
    return ticket;
  }

  std::shared_ptr<SharedState> state_;
  QTimer* poll_timer_;
  std::list<std::unique_ptr<Playback>> playbacks_;
};

}  // namespace

class QtWavePlayer::Impl {
 public:
  Impl() : state_(std::make_shared<SharedState>()) {
    // Sets up Qt's audio back end on this thread rather than on the playback thread, which ends
    // whenever StopAll runs.
    static_cast<void>(QMediaDevices::defaultAudioOutput());
  }

  ~Impl() { StopAll(); }

  // Checks the image and hands a copy of its samples to the playback thread. `completion`, when
  // given, is marked done once the sound is over.
  bool Play(std::span<const std::uint8_t> wave, const std::shared_ptr<Completion>& completion) {
    WaveContents contents;
    const WaveStatus status = ReadWave(wave, contents);
    if (status != WaveStatus::kOk) {
      return Refuse(WaveStatusMessage(status));
    }
    return Play(contents, completion);
  }

  bool Play(const WaveContents& contents, const std::shared_ptr<Completion>& completion) {
    if (contents.samples.empty()) {
      if (completion) {
        completion->done = completion->heard = true;
      }
      return true;
    }

    const std::string refused_format = "the output device does not play " +
                                       std::to_string(contents.format.sample_rate) + " Hz 16-bit " +
                                       (contents.format.channels == 1 ? "mono" : "stereo");
    if (contents.format.sample_rate > static_cast<std::uint32_t>(INT_MAX)) {
      return Refuse(refused_format);
    }
    PlayRequest request;
    request.format.setSampleRate(static_cast<int>(contents.format.sample_rate));
    request.format.setChannelCount(contents.format.channels);
    request.format.setSampleFormat(QAudioFormat::Int16);
    // The default device is looked up for every sound, so a change of default is followed.
    request.device = QMediaDevices::defaultAudioOutput();
    if (request.device.isNull()) {
      return Refuse("there is no sound output device");
    }
    if (!request.device.isFormatSupported(request.format)) {
      return Refuse(refused_format);
    }
    request.samples = QByteArray(reinterpret_cast<const char*>(contents.samples.data()),
                                 static_cast<qsizetype>(contents.samples.size()));
    const auto frames =
        static_cast<qint64>(contents.samples.size() / contents.format.BytesPerFrame());
    request.duration_us = frames * 1'000'000 / contents.format.sample_rate;

    std::lock_guard lock(control_mutex_);
    EnsureThread();
    request.ticket = state_->Begin(completion);
    PlaybackWorker* worker = worker_;
    QMetaObject::invokeMethod(
        worker, [worker, request] { worker->Start(request); }, Qt::QueuedConnection);
    return true;
  }

  template <typename Wave>
  bool PlayAndWait(const Wave& wave) {
    auto completion = std::make_shared<Completion>();
    if (!Play(wave, completion)) {
      return false;
    }
    state_->WaitFor(*completion);
    return completion->heard;
  }

  void WaitUntilIdle() { state_->WaitUntilIdle(); }

  void StopAll() {
    std::lock_guard lock(control_mutex_);
    if (thread_ == nullptr) {
      return;
    }
    PlaybackWorker* worker = worker_;
    QMetaObject::invokeMethod(
        worker, [worker] { worker->StopEverything(); }, Qt::QueuedConnection);
    if (thread_->wait(QDeadlineTimer(kThreadStopTimeoutMs))) {
      delete thread_;  // the worker deleted itself as the thread finished
    } else {
      // Destroying a running thread would abort the program; leaving it is the lesser harm.
      qCWarning(lcAudio) << "playback: the playback thread did not end in time; left running";
      state_->AbandonAll("the playback thread did not end in time");
    }
    thread_ = nullptr;
    worker_ = nullptr;
    ReturnFreedMemory();
  }

  int ActiveCount() const { return state_->Active(); }
  std::string LastError() const { return state_->LastError(); }

 private:
  bool Refuse(const std::string& why) {
    qCDebug(lcAudio) << "playback refused:" << why.c_str();
    state_->SetError(why);
    return false;
  }

  void EnsureThread() {
    if (thread_ != nullptr) {
      return;
    }
    thread_ = new QThread;
    thread_->setObjectName(QStringLiteral("sorvelin playback"));
    worker_ = new PlaybackWorker(state_);
    worker_->moveToThread(thread_);
    QObject::connect(thread_, &QThread::finished, worker_, &QObject::deleteLater);
    thread_->start();
  }

  std::shared_ptr<SharedState> state_;
  std::mutex control_mutex_;  // serialises starting sounds and StopAll
  QThread* thread_ = nullptr;
  PlaybackWorker* worker_ = nullptr;
};

QtWavePlayer::QtWavePlayer() : impl_(std::make_unique<Impl>()) {}
QtWavePlayer::~QtWavePlayer() = default;

namespace {

// The image as built, without reading its header again.
WaveContents ContentsOf(const WaveImage& wave) {
  return {wave.format, wave.Samples()};
}

}  // namespace

bool QtWavePlayer::PlayWave(const WaveImage& wave) {
  return impl_->Play(ContentsOf(wave), nullptr);
}

bool QtWavePlayer::PlayWaveBytes(std::span<const std::uint8_t> wave) {
  return impl_->Play(wave, nullptr);
}

bool QtWavePlayer::PlayAndWait(std::span<const std::uint8_t> wave) {
  return impl_->PlayAndWait(wave);
}

bool QtWavePlayer::PlayAndWait(const WaveImage& wave) {
  return impl_->PlayAndWait(ContentsOf(wave));
}

void QtWavePlayer::WaitUntilIdle() {
  impl_->WaitUntilIdle();
}
void QtWavePlayer::StopAll() {
  impl_->StopAll();
}
int QtWavePlayer::ActiveCount() const {
  return impl_->ActiveCount();
}
std::string QtWavePlayer::LastError() const {
  return impl_->LastError();
}

}  // namespace sorvelin
