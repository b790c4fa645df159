// One synthesis session: its settings, its text, and the two threads that turn the text into
// delivered audio. Synthesis (eSpeak NG) feeds coding (volume, background, resampling, codec)
// through a queue, so the two overlap; the caller takes the coded audio piece by piece.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "chinese/lexicon.h"
#include "text/session_parameters.h"
#include "text/speech_plan.h"

namespace msc {

struct SessionLimits {
  std::size_t max_text_size = 0;             // bytes
  std::chrono::milliseconds timeout{10000};  // the longest stretch without progress
  std::chrono::milliseconds poll_wait{20};   // how long GetAudio waits for a piece
};

// What GetAudio hands out.
struct AudioPiece {
  const void* data = nullptr;  // null when there is no piece
  int length = 0;              // bytes
  int status = 1;              // QttsStatus
  int error = 0;               // QttsResult
};

class Session {
 public:
  // `lexicon` reads the Chinese in the text; without it Chinese characters go to eSpeak NG as
  // they are written.
  Session(std::string id, const SessionParameters& parameters, const SessionLimits& limits,
          std::shared_ptr<const chinese::Lexicon> lexicon = nullptr);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  const std::string& Id() const { return id_; }

  // Takes the session's one text and starts synthesis. Returns a QttsResult.
  int PutText(std::string_view bytes);

  // The next piece of audio, waiting up to the poll wait for one. The piece stays valid until
  // the next call.
  AudioPiece GetAudio();

  // Stops the work at once and waits for both threads. Idempotent.
  void Stop();

  // The delivered audio's rate.
  int SampleRate() const { return parameters_.sample_rate; }

  // Bytes of the synthesizer's samples waiting for coding: a few seconds' worth at most.
  std::size_t QueuedSynthesisBytes() const;

 private:
  void Synthesize(SpeechPlan plan);
  int SpeakPlan(const SpeechPlan& plan);  // a QttsResult
  void Code();
  void CodeAll();
  // Hands synthesizer samples, and the gain the audio stage gives them, to the coding thread;
  // false once the session is stopping.
  bool Feed(std::vector<std::int16_t> samples, float gain);
  void FinishSynthesis(int error);
  void StopLocked();
  // The most bytes one piece carries.
  std::size_t PieceBytes() const;

  const std::string id_;
  const SessionParameters parameters_;
  const SessionLimits limits_;
  const std::shared_ptr<const chinese::Lexicon> lexicon_;

  mutable std::mutex mutex_;
  std::condition_variable input_ready_;   // wakes the coding thread
  std::condition_variable output_ready_;  // wakes a waiting GetAudio
  std::condition_variable room_;          // wakes synthesis waiting for coding to take its samples
  struct Chunk {
    std::vector<std::int16_t> samples;
    float gain = 1.0f;
  };
  std::deque<Chunk> input_;
  std::size_t input_samples_ = 0;  // samples in input_
  bool first_batch_taken_ = false;
  bool input_done_ = false;
  // Coded audio not yet taken, in the chunks the coder made, so that memory follows what is unread
  // (a caller may take it long after it was made).
  std::deque<std::vector<std::uint8_t>> output_;
  std::size_t output_read_ = 0;    // bytes of output_.front() already taken
  std::size_t output_unread_ = 0;  // bytes in output_ not yet taken
  bool output_done_ = false;
  bool first_output_given_ = false;
  int error_ = 0;
  bool text_put_ = false;
  std::chrono::steady_clock::time_point last_progress_;
  std::atomic<bool> stopping_{false};
  std::vector<std::uint8_t> piece_;

  std::thread synthesis_thread_;
  std::thread coding_thread_;
};

}  // namespace msc
