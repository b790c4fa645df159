// The codec round trip: each 20 ms frame is encoded at the session's level, the bytes are read
// back as a receiver would read them, and the frame is decoded again. What comes out is what a
// listener at the other end of a speech service hears.
#pragma once

#include <cstdint>
#include <memory>

#include "audio/audio_pipeline.h"

namespace msc::audio {

// The sample rate a codec works at: 8000 for the narrow-band codecs, 16000 for the wide-band
// ones, 0 for raw.
int CodecRate(Codec codec);

class FrameCodec {
 public:
  virtual ~FrameCodec() = default;

  // Samples in one frame (20 ms at the codec's rate).
  int frame_size() const { return frame_size_; }
  // Samples by which the decoded stream lags the encoded one: the encoder's look-ahead plus the
  // decoder's own delay.
  int delay() const { return delay_; }

  // How far below full scale (dB) a loud signal should be held before encoding. A codec's
  // output can overshoot its input's peaks by a few dB; where the decoder rounds to 16 bits
  // itself, those overshoots would be clipped before anything else could soften them.
  double input_ceiling_db() const { return input_ceiling_db_; }

  // Encodes `frame` (frame_size() samples; the encoder may scribble on it) and decodes the
  // bytes into `decoded` (frame_size() samples, 16-bit units; beyond full scale where the
  // decoder allows it).
  virtual void RoundTrip(std::int16_t* frame, float* decoded) = 0;

 protected:
  FrameCodec(int frame_size, int delay, double input_ceiling_db)
      : frame_size_(frame_size), delay_(delay), input_ceiling_db_(input_ceiling_db) {}
  void set_delay(int delay) { delay_ = delay; }

 private:
  int frame_size_;
  int delay_;
  double input_ceiling_db_;
};

// The encoder's search effort for speex: 0 (least) to 10. The encoder dominates the cost of the
// whole audio stage. At level 7, 1 costs about 13% less than libspeex's own default of 2 for
// 0.4 dB less spectral SNR; 0 costs no less than 1 and sounds clearly worse; 3 and up cost 50%
// more and beyond (see the benchmark).
inline constexpr int kDefaultSpeexComplexity = 1;

// The round trip for `codec` at `level` (within MaxLevel(codec)); null for raw. Throws
// std::runtime_error when a codec library cannot set up its state.
std::unique_ptr<FrameCodec> MakeFrameCodec(Codec codec, int level,
                                           int speex_complexity = kDefaultSpeexComplexity);

}  // namespace msc::audio
