// How loud speech is: its active speech level, the way ITU-T P.56 (method B) measures it, with
// its peak and its samples at full scale. For the calibration program and the tests; the engine
// itself levels with fixed gains and does not measure.
//
// The envelope is |x| smoothed twice with a 30 ms time constant. A sample counts as active for a
// threshold when the envelope reached the threshold within the last 200 ms (the hangover). The
// active level for a threshold is the energy of all samples over the count of active ones; the
// measured level is where that level lies 15.9 dB above its threshold. P.56 steps the threshold
// by 6 dB and interpolates; here the thresholds lie 0.05 dB apart, so the answer is as good
// without it (the interpolation stays for the last step).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace msc::audio {

// Levels in dB against full scale: a square wave between the extremes is 0 dB, a full-scale sine
// -3 dB.
struct SpeechLevel {
  double active_db = 0.0;      // active speech level; -infinity when nothing sounds
  double activity = 0.0;       // share of the samples that count as speech, 0..1
  double peak_db = 0.0;        // the largest magnitude; -infinity for silence
  double rms_db = 0.0;         // the level of every sample, pauses included
  std::size_t full_scale = 0;  // samples at +32767 or -32768: clipped, or about to be
};

// Measures 16-bit samples at `sample_rate` (> 0). Any length, silence included.
SpeechLevel MeasureSpeechLevel(std::span<const std::int16_t> samples, int sample_rate);

}  // namespace msc::audio
