// Shared by the audio stage's tests: the speech sample, running a pipeline, and the few
// measurements the tests make (levels, spectra, alignment).
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "audio/audio_pipeline.h"

namespace msc::audio::test_support {

inline constexpr int kSpeechRate = 22050;

// eSpeak NG speaking a short Mandarin sentence with a pause, 22050 Hz (tests/data).
const std::vector<std::int16_t>& SpeechSample();

// Runs a fresh pipeline over `input`, in pieces of the given sizes (repeated while input is
// left; all at once when empty), each with `gain`, and finishes it.
std::vector<std::int16_t> RunPipeline(const PipelineSettings& settings,
                                      std::span<const std::int16_t> input,
                                      std::span<const std::size_t> pieces = {}, float gain = 1.0f);

// The highest magnitude the limiters let through: 1 dB under full scale, rounded.
inline constexpr int kCeilingSample = 29204;

// A square wave at `hz` between +32767 and -32768, at the speech sample's rate.
std::vector<std::int16_t> SquareWave(int hz, double seconds);

std::string CodecLabel(Codec codec);
// Every codec, raw first.
std::vector<Codec> AllCodecs();
// The level a session gets unless it asks: speex 7, AMR 5, raw 0.
int DefaultLevel(Codec codec);

// RMS level in dB against full scale; -inf for silence.
double LevelDb(std::span<const std::int16_t> samples);

// Average power spectrum (Hann windows of `size` samples, half overlapping), bins 0..size/2.
// Sizes here and below are powers of two.
std::vector<double> PowerSpectrum(std::span<const std::int16_t> samples, std::size_t size);
// Energy of the spectrum's bins from `low_hz` up to `high_hz`.
double BandEnergy(const std::vector<double>& spectrum, int rate, double low_hz, double high_hz);

// Signal-to-noise ratio (dB) of short-time magnitude spectra: the codec's changes to phase
// (its post-filters, its pitch smoothing) count for nothing, changes to what is heard count.
// Both signals must be time-aligned and at the same rate.
double SpectralSnrDb(std::span<const std::int16_t> reference, std::span<const std::int16_t> test,
                     std::size_t frame);

// The lag (within +-max_lag samples) at which `test` best matches `reference`: positive when
// `test` comes late.
int BestLag(std::span<const std::int16_t> reference, std::span<const std::int16_t> test,
            int max_lag);

}  // namespace msc::audio::test_support

namespace msc::audio {

// Names codecs in GoogleTest's messages.
inline void PrintTo(Codec codec, std::ostream* os) {
  *os << test_support::CodecLabel(codec);
}

}  // namespace msc::audio
