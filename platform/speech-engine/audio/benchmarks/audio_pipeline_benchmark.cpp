// Processor time of the audio stage per second of audio, for each codec and for the tuning
// choices of the default path (speex level 7 at 16 kHz). The input is the tests' eSpeak NG
// sample repeated to 263 s: what a 2,048-byte Mandarin text gives. The engine runs synthesis
// and this stage on two threads; the stage must stay well under 0.8 s for those 263 s.
//
//   audio_pipeline_benchmark [speech.wav]
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "audio/chain.h"
#include "wave_reader.h"

namespace {

using msc::audio::Chain;
using msc::audio::ChainTuning;
using msc::audio::Codec;
using msc::audio::PipelineSettings;
using msc::audio::ResamplerQuality;

// The speech is repeated to exactly 263 × 22050 = 5,799,150 samples.
constexpr double kSeconds = 263.0;
constexpr int kInputRate = 22050;
// eSpeak NG hands its samples over in pieces of about this many.
constexpr std::size_t kPiece = 1102;
// Measure keeps the fastest run, so one run slowed by the system does not inflate the figure.
constexpr int kRuns = 5;

// Process CPU time, summed over all threads, not wall time, so waiting does not count.
double ProcessorSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Processor seconds for one pass over `input` (the best of a few runs).
double Measure(const PipelineSettings& settings, const ChainTuning& tuning,
               std::span<const std::int16_t> input) {
  // Larger than any real run, so the first measurement always replaces it.
  double best = 1e9;
  std::vector<std::int16_t> out;
  // At 16000 Hz out, the output is shorter than the 22050 Hz input, so this reserve keeps
  // reallocation out of the timed loop.
  out.reserve(input.size());
  for (int run = 0; run < kRuns; ++run) {
    out.clear();
    const double start = ProcessorSeconds();
    // Built inside the timed span, so codec and resampler setup costs count too.
    Chain chain(settings, tuning);
    for (std::size_t at = 0; at < input.size(); at += kPiece) {
      // The min shortens the last piece: 5,799,150 samples make 5262 full pieces and one of 426. A
      // gain of 1 leaves the samples as they are.
      chain.Process(input.subspan(at, std::min(kPiece, input.size() - at)), 1.0f, out);
    }
    chain.Finish(out);
    best = std::min(best, ProcessorSeconds() - start);
  }
  return best;
}

// Volume 5 is unity gain, and the bed is off unless asked for; raw ignores the level.
PipelineSettings Settings(Codec codec, int level, int volume = 5, bool background = false) {
  PipelineSettings settings;
  settings.input_rate = kInputRate;
  settings.output_rate = 16000;
  settings.codec = codec;
  settings.level = level;
  settings.volume = volume;
  settings.background = background;
  return settings;
}

// Prints milliseconds of processor time per audio second, then that cost scaled to kSeconds.
// Example: 0.5 s for 263 s gives 1.901 ms/s and 0.500 s.
void Row(const char* label, double seconds, double audio_seconds) {
  std::printf("  %-34s %8.3f ms/s %9.3f s\n", label, seconds * 1000.0 / audio_seconds,
              seconds * kSeconds / audio_seconds);
}

const char* QualityName(ResamplerQuality quality) {
  switch (quality) {
    case ResamplerQuality::kQuick:
      return "quick (cubic)";
    case ResamplerQuality::kLow:
      return "low";
    case ResamplerQuality::kMedium:
      return "medium";
    case ResamplerQuality::kSixteenBit:
      return "16-bit";
    case ResamplerQuality::kHigh:
      return "high (20-bit)";
  }
  // Reached only for a value outside the listed enumerators.
  return "?";
}

}  // namespace

int main(int argc, char** argv) {
  // The first argument, if given, replaces the default sample path.
  const std::string path = argc > 1 ? argv[1] : MSC_AUDIO_SPEECH_SAMPLE;
  const std::vector<std::int16_t> sample = msc::audio::test_support::ReadWave(path);
  // Rejecting an empty sample also keeps the loop below from spinning forever, since inserting
  // nothing never grows speech.
  if (sample.empty()) {
    std::fprintf(stderr, "cannot read speech from %s\n", path.c_str());
    return 1;
  }
  std::vector<std::int16_t> speech;
  // Appends whole copies until the target is reached; the resize then trims the last copy to the
  // exact count.
  while (speech.size() < static_cast<std::size_t>(kSeconds * kInputRate)) {
    speech.insert(speech.end(), sample.begin(), sample.end());
  }
  speech.resize(static_cast<std::size_t>(kSeconds * kInputRate));
  const double audio_seconds = static_cast<double>(speech.size()) / kInputRate;

  std::printf("Audio stage: processor time per second of audio, and for %.0f s of speech\n",
              kSeconds);
  std::printf("(eSpeak NG speech at %d Hz in pieces of %zu samples, best of %d runs)\n\n",
              kInputRate, kPiece, kRuns);

  const ChainTuning defaults;
  std::printf("Each codec at its default level, 16000 Hz out:\n");
  const struct {
    const char* label;
    Codec codec;
    int level;
  } codecs[] = {
      {"raw", Codec::kRaw, 0},   {"speex 7", Codec::kSpeex, 7},  {"speex-wb 7", Codec::kSpeexWb, 7},
      {"amr 5", Codec::kAmr, 5}, {"amr-wb 5", Codec::kAmrWb, 5},
  };
  for (const auto& codec : codecs) {
    // Each codec runs at the default tuning, so only the codec differs between rows.
    Row(codec.label, Measure(Settings(codec.codec, codec.level), defaults, speech), audio_seconds);
  }
  Row("speex 7, volume 10, background",
      Measure(Settings(Codec::kSpeex, 7, 10, true), defaults, speech), audio_seconds);
  Row("raw, volume 10, background", Measure(Settings(Codec::kRaw, 0, 10, true), defaults, speech),
      audio_seconds);

  std::printf("\nspeex 7 at 16000 Hz by encoder complexity (resampler: %s):\n",
              QualityName(defaults.resampler_quality));
  // Only the speex complexity changes; the label marks the default value.
  for (const int complexity : {0, 1, 2, 3, 4, 6, 10}) {
    ChainTuning tuning = defaults;
    tuning.speex_complexity = complexity;
    const std::string label = "complexity " + std::to_string(complexity) +
                              (complexity == defaults.speex_complexity ? " (chosen)" : "");
    Row(label.c_str(), Measure(Settings(Codec::kSpeex, 7), tuning, speech), audio_seconds);
  }

  std::printf("\nspeex 7 at 16000 Hz by resampler quality (complexity %d):\n",
              defaults.speex_complexity);
  // Only the resampler recipe changes, with the default complexity.
  for (const ResamplerQuality quality :
       {ResamplerQuality::kQuick, ResamplerQuality::kLow, ResamplerQuality::kMedium,
        ResamplerQuality::kSixteenBit, ResamplerQuality::kHigh}) {
    ChainTuning tuning = defaults;
    tuning.resampler_quality = quality;
    const std::string label = std::string(QualityName(quality)) +
                              (quality == defaults.resampler_quality ? " (chosen)" : "");
    Row(label.c_str(), Measure(Settings(Codec::kSpeex, 7), tuning, speech), audio_seconds);
  }
  return 0;
}
