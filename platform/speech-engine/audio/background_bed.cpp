#include "audio/background_bed.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace msc::audio {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr int kNoteCount = 4;

struct ChordNote {
  double frequency;     // Hz
  double weight;        // the higher notes softer
  double octave;        // level of the octave tone against the note, 0 for none
  double swell_period;  // seconds per swell
  double swell_phase;   // radians, so that the notes do not swell together
};

// C3 G3 E4 B4: an open major seventh, soft without being sweet.
constexpr ChordNote kChord[kNoteCount] = {
    {130.81, 1.00, 0.20, 11.0, 0.0},
    {196.00, 0.80, 0.20, 13.0, 1.9},
    {329.63, 0.55, 0.00, 17.0, 3.7},
    {493.88, 0.40, 0.00, 19.0, 5.1},
};
// The two tones of a note sit this many cents either side of it: a slow beat (one every 1.7 s)
// at the bottom of the chord, a shimmer (two a second) at the top.
constexpr double kDetuneCents = 4.0;
// Swells move each note between 10% and 100% of its weight.
constexpr double kSwellFloor = 0.55;
constexpr double kSwellDepth = 0.45;
// The noise: between 150 Hz and 900 Hz, swelling over 23 s between 40% and 100%.
constexpr double kNoiseLow = 150.0;
constexpr double kNoiseHigh = 900.0;
constexpr double kNoisePeriod = 23.0;
constexpr double kNoiseFloor = 0.7;
constexpr double kNoiseDepth = 0.3;
// Noise level against the pad's strongest note, at 8000 Hz (scaled with the rate so that its
// level does not depend on the rate): about a third of the bed's power, under the chord.
constexpr double kNoiseWeight = 1.0;
// Overall level in 16-bit units: with the swells averaged, the bed's RMS is about 220
// (-43.4 dBFS), 25 dB under the levelled speech (-18 dBFS active speech level).
constexpr double kLevel = 440.0;
// The bed fades in over 30 ms so that its first sample does not click.
constexpr double kFadeInSeconds = 0.03;
// Swells and noise level are updated every this many samples.
constexpr int kControlBlock = 32;

constexpr int ToneCount() {
  int count = 0;
  for (const ChordNote& chord_note : kChord) {
    count += chord_note.octave > 0.0 ? 3 : 2;
  }
  return count;
}

}  // namespace

BackgroundBed::BackgroundBed(int sample_rate)
    : rate_(sample_rate),
      fade_step_(1.0 / (kFadeInSeconds * sample_rate)),
      low_coefficient_(1.0 - std::exp(-kTwoPi * kNoiseHigh / sample_rate)),
      high_coefficient_(std::exp(-kTwoPi * kNoiseLow / sample_rate)) {
  static_assert(kNoteCount == kNotes && ToneCount() == kTones);
  const double detune = std::exp2(kDetuneCents / 1200.0);
  int index = 0;
  auto add = [&](int note, double frequency, double amplitude) {
    Tone& tone = tones_[static_cast<std::size_t>(index)];
    // Each tone starts at its own phase, so that they do not all peak together at first.
    const double start = 0.7 * index;
    tone.re = std::cos(start);
    tone.im = std::sin(start);
    tone.step_re = std::cos(kTwoPi * frequency / rate_);
    tone.step_im = std::sin(kTwoPi * frequency / rate_);
    tone.note = note;
    tone.amplitude = amplitude;
    ++index;
  };
  for (int note = 0; note < kNoteCount; ++note) {
    const ChordNote& chord_note = kChord[note];
    add(note, chord_note.frequency / detune, chord_note.weight * 0.5);
    add(note, chord_note.frequency * detune, chord_note.weight * 0.5);
    if (chord_note.octave > 0.0) {
      add(note, 2.0 * chord_note.frequency, chord_note.weight * chord_note.octave);
    }
  }
}

void BackgroundBed::UpdateControls() {
  const double seconds = static_cast<double>(position_) / rate_;
  for (int note = 0; note < kNoteCount; ++note) {
    const ChordNote& chord_note = kChord[note];
    note_gain_[static_cast<std::size_t>(note)] =
        kSwellFloor +
        kSwellDepth * std::sin(kTwoPi * seconds / chord_note.swell_period + chord_note.swell_phase);
  }
  noise_gain_ = (kNoiseFloor + kNoiseDepth * std::sin(kTwoPi * seconds / kNoisePeriod)) *
                kNoiseWeight * std::sqrt(rate_ / 8000.0);
  // Turning a phasor by multiplication lets its length drift by rounding; pull it back to 1.
  for (Tone& tone : tones_) {
    const double scale = 1.5 - 0.5 * (tone.re * tone.re + tone.im * tone.im);
    tone.re *= scale;
    tone.im *= scale;
  }
  control_left_ = kControlBlock;
}

float BackgroundBed::NextNoise() {
  noise_state_ ^= noise_state_ << 13;
  noise_state_ ^= noise_state_ >> 17;
  noise_state_ ^= noise_state_ << 5;
  // Uniform in [-1, 1).
  return static_cast<float>(static_cast<double>(noise_state_) / 2147483648.0 - 1.0);
}

void BackgroundBed::MixInto(std::span<float> samples) {
  for (float& sample : samples) {
    if (control_left_ == 0) {
      UpdateControls();
    }
    --control_left_;

    double pad = 0.0;
    for (Tone& tone : tones_) {
      pad += tone.amplitude * note_gain_[static_cast<std::size_t>(tone.note)] * tone.im;
      const double re = tone.re * tone.step_re - tone.im * tone.step_im;
      tone.im = tone.re * tone.step_im + tone.im * tone.step_re;
      tone.re = re;
    }

    const double white = NextNoise();
    low1_ += (white - low1_) * low_coefficient_;
    low2_ += (low1_ - low2_) * low_coefficient_;
    high_out_ = high_coefficient_ * (high_out_ + low2_ - high_in_);
    high_in_ = low2_;

    if (fade_in_ < 1.0) {
      fade_in_ = std::min(1.0, fade_in_ + fade_step_);
    }
    sample += static_cast<float>(kLevel * fade_in_ * (pad + noise_gain_ * high_out_));
    ++position_;
  }
}

}  // namespace msc::audio
