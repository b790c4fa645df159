// The background bed: a soft, slowly breathing pad laid under the voice. A chord of four notes
// (C3 G3 E4 B4), each sounded by two sine tones a few cents apart so that they beat slowly, the two
// low notes with a quiet octave; each note swells and fades on its own slow cycle; under them,
// noise filtered to a soft rush, swelling too. About 25 dB below the voice at its calibrated
// level, whatever the volume.
// Everything is computed from the sample position and a generator seeded per instance, so the
// bed is the same on every run.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace msc::audio {

class BackgroundBed {
 public:
  explicit BackgroundBed(int sample_rate);

  // Adds the next samples of the bed (16-bit units) to `samples`.
  void MixInto(std::span<float> samples);

 private:
  static constexpr int kTones = 10;
  static constexpr int kNotes = 4;  // notes in the chord

  struct Tone {
    double re = 1.0, im = 0.0;  // the oscillator: a unit phasor turned every sample
    double step_re = 1.0, step_im = 0.0;
    int note = 0;  // whose swell it follows
    double amplitude = 0.0;
  };

  // Recomputes the slow swells for the coming control block.
  void UpdateControls();
  float NextNoise();

  double rate_;
  std::uint64_t position_ = 0;  // samples made so far
  int control_left_ = 0;        // samples until the next control update
  std::array<Tone, kTones> tones_{};
  std::array<double, kNotes> note_gain_{};
  double noise_gain_ = 0.0;
  double fade_in_ = 0.0;  // 0 at the first sample, 1 after a few tens of milliseconds
  double fade_step_;
  // Noise: a 32-bit xorshift generator, a two-pole low-pass and a one-pole high-pass.
  std::uint32_t noise_state_ = 0x2545F491u;
  double low_coefficient_;
  double low1_ = 0.0, low2_ = 0.0;
  double high_coefficient_;
  double high_in_ = 0.0, high_out_ = 0.0;
};

}  // namespace msc::audio
