#include "core/session.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <optional>
#include <variant>

#include "audio/audio_pipeline.h"
#include "core/synthesizer.h"
#include "sorvelin/speech_engine_api.h"
#include "text/plan_builder.h"
#include "text/text_decoder.h"

namespace msc {
namespace {

using Clock = std::chrono::steady_clock;

// A piece carries at most this much audio, so that a caller sees progress often.
constexpr int kPieceMilliseconds = 200;
// Samples quieter than this count as silence when a joined run's lead-in is trimmed.
constexpr int kSilenceLevel = 96;
// The most lead-in trimmed from a run that continues the sentence before it.
constexpr int kMaxTrimMilliseconds = 300;
// Pauses are fed to the coder in slices of this length, so a long pause can be stopped.
constexpr int kPauseSliceMilliseconds = 100;
// The coder takes the synthesizer's samples in batches of about this many (100 ms).
constexpr std::size_t kBatchSamples = 2205;
// The most of the synthesizer's samples that wait for coding. Synthesis is faster than coding
// (the speex round trip above all), so without a bound the samples of a whole text would pile up
// in front of the coder; synthesis waits instead, at no cost in speed. Coded audio that the
// caller has not taken is not bounded: a caller that reads later (a worker process waiting at its
// pipe) still finds its text spoken, which keeps the workers of a run busy at once.
constexpr int kQueuedMilliseconds = 5000;

void AppendLittleEndian(std::span<const std::int16_t> samples, std::vector<std::uint8_t>& out) {
  if (samples.empty()) {
    return;
  }
  const std::size_t start = out.size();
  out.resize(start + samples.size() * 2);
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out.data() + start, samples.data(), samples.size() * 2);
  } else {
    for (std::size_t i = 0; i < samples.size(); ++i) {
      const auto value = static_cast<std::uint16_t>(samples[i]);
      out[start + 2 * i] = static_cast<std::uint8_t>(value & 0xff);
      out[start + 2 * i + 1] = static_cast<std::uint8_t>(value >> 8);
    }
  }
}

// The audio stage's gain for an utterance: the voice's calibrated level and the loudness that
// markup asks for. eSpeak NG speaks at an amplitude that never clips; the loudness is set after
// it, where the limiter holds the peaks.
float StageGain(const Utterance& utterance) {
  return static_cast<float>(
      std::pow(10.0, LevelOf(*utterance.voice, utterance.language).gain_db / 20.0) *
      utterance.prosody.volume);
}

}  // namespace

Session::Session(std::string id, const SessionParameters& parameters, const SessionLimits& limits,
                 std::shared_ptr<const chinese::Lexicon> lexicon)
    : id_(std::move(id)), parameters_(parameters), limits_(limits), lexicon_(std::move(lexicon)) {}

Session::~Session() {
  Stop();
}

int Session::PutText(std::string_view bytes) {
  {
    std::lock_guard lock(mutex_);
    if (text_put_) {
      return QTTS_ERROR_TEXT_ALREADY_PUT;
    }
  }
  if (bytes.empty()) {
    return QTTS_ERROR_EMPTY_TEXT;
  }
  if (bytes.size() > limits_.max_text_size) {
    return QTTS_ERROR_TEXT_TOO_LONG;
  }
  const std::string text = DecodeText(bytes, parameters_.encoding);
  std::optional<SpeechPlan> plan;
  if (parameters_.text_type == TextType::kSsml) {
    plan = BuildSsmlPlan(text, *parameters_.voice, nullptr, lexicon_.get());
    if (!plan) {
      return QTTS_ERROR_SSML;
    }
  } else {
    plan = BuildTextPlan(text, *parameters_.voice, lexicon_.get());
  }

  std::lock_guard lock(mutex_);
  if (text_put_) {
    return QTTS_ERROR_TEXT_ALREADY_PUT;
  }
  if (stopping_) {
    return QTTS_ERROR_UNKNOWN_SESSION;
  }
  text_put_ = true;
  last_progress_ = Clock::now();
  try {
    coding_thread_ = std::thread(&Session::Code, this);
    synthesis_thread_ = std::thread(&Session::Synthesize, this, std::move(*plan));
  } catch (const std::system_error&) {
    // No thread for the work: the session reports the failure with its status 2.
    error_ = QTTS_ERROR_OUT_OF_RESOURCES;
    input_done_ = true;
    if (!coding_thread_.joinable()) {
      output_done_ = true;
    }
    input_ready_.notify_all();
  }
  return QTTS_OK;
}

bool Session::Feed(std::vector<std::int16_t> samples, float gain) {
  std::unique_lock lock(mutex_);
  const std::size_t most_queued =
      static_cast<std::size_t>(Synthesizer::SampleRate()) * kQueuedMilliseconds / 1000;
  room_.wait(lock, [&] { return stopping_ || input_samples_ < most_queued; });
  if (stopping_) {
    return false;
  }
  input_samples_ += samples.size();
  input_.push_back({std::move(samples), gain});
  last_progress_ = Clock::now();
  // The coder starts at once on the first samples, so that the first piece comes quickly; after
  // that it is woken for batches, which saves a thread switch per small chunk.
  if (!first_batch_taken_ || input_samples_ >= kBatchSamples) {
    input_ready_.notify_one();
  }
  return true;
}

void Session::FinishSynthesis(int error) {
  std::lock_guard lock(mutex_);
  if (error != QTTS_OK && error_ == QTTS_OK) {
    error_ = error;
  }
  input_done_ = true;
  input_ready_.notify_one();
}

void Session::Synthesize(SpeechPlan plan) {
  int error = QTTS_OK;
  try {
    error = SpeakPlan(plan);
  } catch (const std::exception&) {
    // Out of memory on the way: the session ends with an error instead of the process.
    error = QTTS_ERROR_OUT_OF_RESOURCES;
  }
  FinishSynthesis(error);
}

int Session::SpeakPlan(const SpeechPlan& plan) {
  const int rate = Synthesizer::SampleRate();
  for (std::size_t i = 0; i < plan.items.size() && !stopping_; ++i) {
    if (const auto* pause = std::get_if<PauseItem>(&plan.items[i])) {
      const int slice = rate * kPauseSliceMilliseconds / 1000;
      for (long long left = static_cast<long long>(pause->milliseconds) * rate / 1000; left > 0;
           left -= slice) {
        if (!Feed(std::vector<std::int16_t>(
                      static_cast<std::size_t>(std::min<long long>(left, slice))),
                  1.0f)) {
          break;
        }
      }
      continue;
    }
    const auto& item = std::get<SpeechItem>(plan.items[i]);
    const auto* next =
        i + 1 < plan.items.size() ? std::get_if<SpeechItem>(&plan.items[i + 1]) : nullptr;
    Utterance utterance;
    utterance.text = item.text;
    utterance.tokens = item.tokens;
    utterance.voice = item.voice != nullptr ? item.voice : parameters_.voice;
    utterance.language = item.language;
    utterance.prosody = item.prosody;
    utterance.speed = parameters_.speed;
    utterance.pause_at_end = next == nullptr || !next->joins_previous;
    const float gain = StageGain(utterance);

    // A run that continues the sentence before it starts at its first sound, not after
    // eSpeak NG's lead-in, so that the two runs read as one sentence.
    std::size_t trim_left =
        item.joins_previous ? static_cast<std::size_t>(rate * kMaxTrimMilliseconds / 1000) : 0;
    const SampleSink sink = [&](std::span<const std::int16_t> samples) {
      while (trim_left > 0 && !samples.empty() && std::abs(samples.front()) < kSilenceLevel) {
        samples = samples.subspan(1);
        --trim_left;
      }
      if (!samples.empty()) {
        trim_left = 0;
      }
      return Feed(std::vector<std::int16_t>(samples.begin(), samples.end()), gain);
    };
    const SynthesizerStatus status = Synthesizer::Speak(utterance, sink);
    if (status == SynthesizerStatus::kStopped) {
      break;
    }
    if (status != SynthesizerStatus::kOk) {
      return QTTS_ERROR_SYNTHESIS;
    }
  }
  return QTTS_OK;
}

void Session::Code() {
  try {
    CodeAll();
  } catch (const std::exception&) {
    // The pipeline throws for settings it cannot serve and when memory runs out: the session
    // ends with an error instead of the process.
    std::lock_guard lock(mutex_);
    if (error_ == QTTS_OK) {
      error_ = QTTS_ERROR_OUT_OF_RESOURCES;
    }
    StopLocked();
    output_done_ = true;
    output_ready_.notify_all();
  }
}

void Session::CodeAll() {
  audio::PipelineSettings settings;
  settings.input_rate = Synthesizer::SampleRate();
  settings.output_rate = parameters_.sample_rate;
  settings.codec = parameters_.codec;
  settings.level = parameters_.level;
  settings.background = parameters_.background;
  settings.volume = parameters_.volume;
  audio::AudioPipeline pipeline(settings);

  std::deque<Chunk> batch;
  std::vector<std::int16_t> coded;
  std::vector<std::uint8_t> bytes;
  for (;;) {
    bool last = false;
    {
      std::unique_lock lock(mutex_);
      input_ready_.wait(lock, [&] {
        return stopping_ || input_done_ ||
               (!input_.empty() && (!first_batch_taken_ || input_samples_ >= kBatchSamples));
      });
      if (stopping_) {
        output_done_ = true;
        output_ready_.notify_all();
        return;
      }
      batch.swap(input_);
      input_samples_ = 0;
      first_batch_taken_ = true;
      last = input_done_;
      room_.notify_all();
    }
    coded.clear();
    for (const Chunk& chunk : batch) {
      pipeline.Process(chunk.samples, coded, chunk.gain);
    }
    batch.clear();
    if (last) {
      pipeline.Finish(coded);
    }
    bytes.clear();
    AppendLittleEndian(coded, bytes);
    std::lock_guard lock(mutex_);
    if (!bytes.empty()) {
      output_unread_ += bytes.size();
      output_.push_back(std::move(bytes));
      last_progress_ = Clock::now();
    }
    if (last) {
      output_done_ = true;
    }
    // A waiting caller is woken for the first audio, for a whole piece, and at the end.
    const std::size_t available = output_unread_;
    if (last || !first_output_given_ || available >= PieceBytes()) {
      first_output_given_ = first_output_given_ || available > 0;
      output_ready_.notify_all();
    }
    if (last) {
      return;
    }
  }
}

AudioPiece Session::GetAudio() {
  std::unique_lock lock(mutex_);
  AudioPiece piece;
  if (!text_put_) {
    piece.status = QTTS_STATUS_DONE;
    piece.error = QTTS_ERROR_NO_TEXT;
    return piece;
  }
  output_ready_.wait_for(lock, limits_.poll_wait,
                         [&] { return output_unread_ > 0 || output_done_; });
  const std::size_t available = output_unread_;
  if (available > 0) {
    const std::size_t take = std::min(available, PieceBytes()) & ~std::size_t{1};
    const std::size_t size = take > 0 ? take : available;
    piece_.clear();
    for (std::size_t left = size; left > 0;) {
      const std::vector<std::uint8_t>& chunk = output_.front();
      const std::size_t count = std::min(left, chunk.size() - output_read_);
      const auto from = chunk.begin() + static_cast<std::ptrdiff_t>(output_read_);
      piece_.insert(piece_.end(), from, from + static_cast<std::ptrdiff_t>(count));
      output_read_ += count;
      left -= count;
      if (output_read_ == chunk.size()) {
        output_.pop_front();
        output_read_ = 0;
      }
    }
    output_unread_ -= size;
    piece.data = piece_.data();
    piece.length = static_cast<int>(size);
    // A caller that takes audio keeps the session going: the time it took is not a stall.
    last_progress_ = Clock::now();
    const bool last = output_done_ && output_unread_ == 0;
    piece.status = last ? QTTS_STATUS_DONE : QTTS_STATUS_MORE;
    piece.error = last ? error_ : QTTS_OK;
    return piece;
  }
  if (output_done_) {
    piece.status = QTTS_STATUS_DONE;
    piece.error = error_;
    return piece;
  }
  if (Clock::now() - last_progress_ > limits_.timeout) {
    // Nothing has moved for too long: give up, so that every session ends in bounded time.
    error_ = QTTS_ERROR_TIMEOUT;
    StopLocked();
    output_done_ = true;
    piece.status = QTTS_STATUS_DONE;
    piece.error = error_;
    return piece;
  }
  piece.status = QTTS_STATUS_MORE;
  return piece;
}

std::size_t Session::PieceBytes() const {
  return static_cast<std::size_t>(parameters_.sample_rate) * 2 * kPieceMilliseconds / 1000;
}

void Session::StopLocked() {
  stopping_ = true;
  input_ready_.notify_all();
  output_ready_.notify_all();
  room_.notify_all();
}

std::size_t Session::QueuedSynthesisBytes() const {
  std::lock_guard lock(mutex_);
  return input_samples_ * sizeof(std::int16_t);
}

void Session::Stop() {
  {
    std::lock_guard lock(mutex_);
    StopLocked();
  }
  if (synthesis_thread_.joinable()) {
    synthesis_thread_.join();
  }
  if (coding_thread_.joinable()) {
    coding_thread_.join();
  }
}

}  // namespace msc
