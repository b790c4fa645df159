/*
 * Helpers shared by the audio tests: they load the speech sample once, drive an AudioPipeline over
 * an input cut into given pieces, build test signals, and measure outputs by level, spectrum,
 * spectral SNR and cross-correlation lag. FrameMagnitudes windows one frame and runs it through
 * the in-place FFT, and PowerSpectrum and SpectralSnrDb slide that frame by half its size over
 * their inputs. The codec helpers give each Codec a label for test names and the level the tests
 * use by default.
 */
#include "audio_test_support.h"

#include "wave_reader.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <stdexcept>

namespace msc::audio::test_support {
namespace {

// In-place radix-2 FFT; the size is a power of two.
void Fft(std::vector<std::complex<double>>& data) {
  const std::size_t n = data.size();
  // n & (n - 1) clears the lowest set bit, so it is zero only for a power of two: 8 & 7 is 0, but
  // 6 & 5 is 4.
  if (n == 0 || (n & (n - 1)) != 0) {
    throw std::invalid_argument("FFT size must be a power of two");
  }
  // Bit-reversal permutation: j is i with its bits reversed, carried from the top bit down. For n
  // = 8, i = 1 gives j = 4 and i = 3 gives j = 6; swapping only where i < j moves each pair
  // exactly once.
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) {
      j ^= bit;
    }
    j ^= bit;
    if (i < j) {
      std::swap(data[i], data[j]);
    }
  }
  // Butterflies over blocks that double in length; the twiddle starts at 1 and turns by
  // e^(-2πi/length) per k, and the minus sign makes this the forward transform.
  for (std::size_t length = 2; length <= n; length <<= 1) {
    const double angle = -2.0 * std::numbers::pi / static_cast<double>(length);
    const std::complex<double> step(std::cos(angle), std::sin(angle));
    for (std::size_t start = 0; start < n; start += length) {
      std::complex<double> turn(1.0, 0.0);
      for (std::size_t k = 0; k < length / 2; ++k) {
        const std::complex<double> even = data[start + k];
        const std::complex<double> odd = data[start + k + length / 2] * turn;
        data[start + k] = even + odd;
        data[start + k + length / 2] = even - odd;
        turn *= step;
      }
    }
  }
}

// Magnitudes of the windowed spectrum of samples[start, start + size).
std::vector<double> FrameMagnitudes(std::span<const std::int16_t> samples, std::size_t start,
                                    std::size_t size) {
  std::vector<std::complex<double>> data(size);
  for (std::size_t i = 0; i < size; ++i) {
    // A Hann window sampled at half-sample offsets: it is symmetric, and neither end weighs
    // exactly zero (at i = 0 the weight is 0.5 - 0.5 cos(π/size)).
    const double window =
        0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * (static_cast<double>(i) + 0.5) /
                             static_cast<double>(size));
    const std::size_t at = start + i;
    // Positions past the end count as zero, so a frame may run off the input.
    data[i] = at < samples.size() ? window * samples[at] : 0.0;
  }
  Fft(data);
  // For real input, bins 0..size/2 cover DC up to the Nyquist rate; the rest mirror them.
  std::vector<double> magnitudes(size / 2 + 1);
  for (std::size_t k = 0; k < magnitudes.size(); ++k) {
    magnitudes[k] = std::abs(data[k]);
  }
  return magnitudes;
}

}  // namespace

const std::vector<std::int16_t>& SpeechSample() {
  // A function-local static: the file is read on the first call only, and every later call returns
  // the same vector.
  static const std::vector<std::int16_t> samples =
      ReadWave(std::string(MSC_AUDIO_TEST_DATA) + "/speech_cmn_22050.wav");
  return samples;
}

std::vector<std::int16_t> RunPipeline(const PipelineSettings& settings,
                                      std::span<const std::int16_t> input,
                                      std::span<const std::size_t> pieces, float gain) {
  AudioPipeline pipeline(settings);
  std::vector<std::int16_t> out;
  // No pieces means a single Process call with the whole input.
  if (pieces.empty()) {
    pipeline.Process(input, out, gain);
  } else {
    // Piece sizes are reused cyclically and the last piece is cut to what is left; an empty input
    // makes no Process call at all, only Finish.
    for (std::size_t i = 0; !input.empty(); ++i) {
      const std::size_t size = std::min(pieces[i % pieces.size()], input.size());
      pipeline.Process(input.first(size), out, gain);
      input = input.subspan(size);
    }
  }
  pipeline.Finish(out);
  return out;
}

std::vector<std::int16_t> SquareWave(int hz, double seconds) {
  // The length is seconds * kSpeechRate, truncated.
  std::vector<std::int16_t> square(static_cast<std::size_t>(seconds * kSpeechRate));
  for (std::size_t i = 0; i < square.size(); ++i) {
    // 2 * hz * i / kSpeechRate counts the half periods elapsed; even ones are high. At 100 Hz the
    // level flips every kSpeechRate / 200 samples.
    const bool high = static_cast<std::size_t>(2 * hz) * i / kSpeechRate % 2 == 0;
    square[i] = high ? std::int16_t{32767} : std::int16_t{-32768};
  }
  return square;
}

std::string CodecLabel(Codec codec) {
  switch (codec) {
    case Codec::kRaw:
      return "raw";
    case Codec::kSpeex:
      return "speex";
    case Codec::kSpeexWb:
      return "speex_wb";
    case Codec::kAmr:
      return "amr";
    case Codec::kAmrFx:
      return "amr_fx";
    case Codec::kAmrWb:
      return "amr_wb";
    case Codec::kAmrWbFx:
      return "amr_wb_fx";
  }
  // Reached only by values outside the enum.
  return "unknown";
}

std::vector<Codec> AllCodecs() {
  return {Codec::kRaw,   Codec::kSpeex, Codec::kSpeexWb, Codec::kAmr,
          Codec::kAmrFx, Codec::kAmrWb, Codec::kAmrWbFx};
}

int DefaultLevel(Codec codec) {
  switch (codec) {
    case Codec::kSpeex:
    case Codec::kSpeexWb:
      return 7;
    case Codec::kAmr:
    case Codec::kAmrFx:
    case Codec::kAmrWb:
    case Codec::kAmrWbFx:
      return 5;
    case Codec::kRaw:
      return 0;
  }
  return 0;
}

double LevelDb(std::span<const std::int16_t> samples) {
  double sum = 0.0;
  for (const std::int16_t sample : samples) {
    sum += static_cast<double>(sample) * sample;
  }
  // Silence or an empty input gives -infinity, rather than the log of zero or a division by a size
  // of zero.
  if (sum == 0.0) {
    return -std::numeric_limits<double>::infinity();
  }
  return 10.0 * std::log10(sum / static_cast<double>(samples.size()) / (32768.0 * 32768.0));
}

std::vector<double> PowerSpectrum(std::span<const std::int16_t> samples, std::size_t size) {
  std::vector<double> power(size / 2 + 1, 0.0);
  // Frames start every size/2 samples, and only frames that fit completely are used, so an input
  // shorter than `size` gives all zeros; the powers are summed, not averaged.
  for (std::size_t start = 0; start + size <= samples.size(); start += size / 2) {
    const std::vector<double> magnitudes = FrameMagnitudes(samples, start, size);
    for (std::size_t k = 0; k < power.size(); ++k) {
      power[k] += magnitudes[k] * magnitudes[k];
    }
  }
  return power;
}

double BandEnergy(const std::vector<double>& spectrum, int rate, double low_hz, double high_hz) {
  // spectrum.size() - 1 is size/2, so a bin spans rate/size Hz: 31.25 Hz for 512 points at 16000
  // Hz. Both band edges are inclusive.
  const double bin_hz = rate / 2.0 / static_cast<double>(spectrum.size() - 1);
  double sum = 0.0;
  for (std::size_t k = 0; k < spectrum.size(); ++k) {
    const double hz = static_cast<double>(k) * bin_hz;
    if (hz >= low_hz && hz <= high_hz) {
      sum += spectrum[k];
    }
  }
  return sum;
}

double SpectralSnrDb(std::span<const std::int16_t> reference, std::span<const std::int16_t> test,
                     std::size_t frame) {
  double signal = 0.0;
  double noise = 0.0;
  // Frames follow the reference's length, and `test` reads as zero past its end. Only magnitudes
  // are compared, so a phase shift costs less than the same change in a bin's level.
  for (std::size_t start = 0; start + frame <= reference.size(); start += frame / 2) {
    const std::vector<double> wanted = FrameMagnitudes(reference, start, frame);
    const std::vector<double> got = FrameMagnitudes(test, start, frame);
    for (std::size_t k = 0; k < wanted.size(); ++k) {
      signal += wanted[k] * wanted[k];
      noise += (wanted[k] - got[k]) * (wanted[k] - got[k]);
    }
  }
  // Identical magnitudes make the noise zero and the result +infinity.
  return 10.0 * std::log10(signal / noise);
}

int BestLag(std::span<const std::int16_t> reference, std::span<const std::int16_t> test,
            int max_lag) {
  int best = 0;
  double best_score = -std::numeric_limits<double>::infinity();
  // Only the common length is scored, and pairs that a lag moves outside it are skipped.
  const auto size = static_cast<std::ptrdiff_t>(std::min(reference.size(), test.size()));
  for (int lag = -max_lag; lag <= max_lag; ++lag) {
    double score = 0.0;
    for (std::ptrdiff_t i = 0; i < size; ++i) {
      // A positive lag pairs reference[i] with test[i + lag], so it measures how far `test` runs
      // behind.
      const std::ptrdiff_t j = i + lag;
      if (j >= 0 && j < size) {
        score += static_cast<double>(reference[static_cast<std::size_t>(i)]) *
                 test[static_cast<std::size_t>(j)];
      }
    }
    // The strict comparison keeps the most negative of equal scores. The score is a raw sum, not
    // normalized, so large lags, which overlap fewer samples, add up fewer terms.
    if (score > best_score) {
      best_score = score;
      best = lag;
    }
  }
  return best;
}

}  // namespace msc::audio::test_support
