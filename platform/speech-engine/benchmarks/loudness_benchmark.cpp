// How loud every voice speaks, before and after the audio stage, and the levels that calibrate
// the voice table (core/voices.cpp, the `levels` of each voice). It speaks a dozen fixed sentences
// per language (benchmarks/loudness/) with every voice in every language it may speak, and
// prints for each:
//   - eSpeak NG's own output (22050 Hz, at the table's amplitude): active speech level (ITU-T
//     P.56), peak and samples at full scale (eSpeak NG holds its overflows just under full scale,
//     so a peak within 0.1 dB of it means that it clipped inside);
//   - the same samples through the audio stage at volume 5 (raw, 16 kHz) with the table's gain;
//   - for the voice's own language, what the whole engine delivers at volume 5;
//   - the amplitude that would put eSpeak NG's peak at the headroom target, and the gain that
//     brings that amplitude's speech to the target level through the stage;
// and then the levels as they would stand in the table. With --codecs it also prints the
// highest peak and the samples at full scale that the engine delivers, over every voice, for
// every codec at volumes 5 and 10 (or those given with --volumes). --amplitude N speaks every
// voice at eSpeak NG amplitude N instead of the table's; --pitch P raises every voice's pitch
// setting by P, as SSML prosody pitch would.
//
//   loudness_benchmark [--codecs] [--volumes 5,10] [--amplitude N] [--pitch P]
//
// The figures hold for the eSpeak NG data and the text front end of the build that prints them:
// run it again after either changes, copy the levels it prints into core/voices.cpp, and run it
// once more to check. Amplitude steps change eSpeak NG's level unevenly, so a changed amplitude
// wants a second run for its gain.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "audio/audio_pipeline.h"
#include "audio/speech_level.h"
#include "benchmark_lexicon.h"
#include "chinese/lexicon.h"
#include "core/engine.h"
#include "core/synthesizer.h"
#include "core/voices.h"
#include "reading/reader.h"
#include "sorvelin/speech_engine_api.h"

namespace {

using msc::Language;
using msc::audio::MeasureSpeechLevel;
using msc::audio::SpeechLevel;

constexpr char kConfig[] =
    "server_url=tts.sorvelin.example.com:80/index.htm,appid=9b0d13a5,timeout=10000,"
    "coding_libs=speex.dll,max_text_size=8192";

// Where every voice should sit at volume 5, and the most eSpeak NG's own peaks may reach on the
// fixed texts: the 6 dB above are room for texts that peak higher than these.
constexpr double kTargetDb = -18.0;
constexpr double kEspeakPeakTargetDb = -6.0;
// An amplitude is worth changing when the peak is further than this from its target.
constexpr double kAmplitudeToleranceDb = 1.0;
constexpr int kDeliveredRate = 16000;
constexpr Language kLanguages[] = {Language::kMandarin, Language::kCantonese, Language::kEnglish};

std::vector<std::string> ReadLines(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) {
      lines.push_back(line);
    }
  }
  if (lines.empty()) {
    std::fprintf(stderr, "no sentences in %s\n", path.string().c_str());
    std::exit(1);
  }
  return lines;
}

const char* LanguageCode(Language language) {
  switch (language) {
    case Language::kMandarin:
      return "cmn";
    case Language::kCantonese:
      return "yue";
    case Language::kEnglish:
      return "en";
  }
  return "?";
}

const std::vector<std::string>& Sentences(Language language) {
  static const std::filesystem::path data = MSC_LOUDNESS_TEXTS;
  static const std::map<Language, std::vector<std::string>> texts = {
      {Language::kMandarin, ReadLines(data / "mandarin.txt")},
      {Language::kCantonese, ReadLines(data / "cantonese.txt")},
      {Language::kEnglish, ReadLines(data / "english.txt")},
  };
  return texts.at(language);
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += '\n';
  }
  return text;
}

// The Chinese lexicon, for what the engine gives eSpeak NG for Chinese: the syllables read.
const msc::chinese::Lexicon* the_lexicon = nullptr;

// eSpeak NG alone, sentence after sentence, as the engine's synthesis thread calls it. Its
// output varies a little from one utterance to the next, its peaks by up to 2 dB: the sentences
// are spoken a few times over, so that the highest peak is one that comes back.
std::vector<std::int16_t> SpeakWithEspeak(const msc::Voice& voice, Language language) {
  constexpr int kRounds = 3;
  std::vector<std::int16_t> samples;
  for (int round = 0; round < kRounds; ++round) {
    for (const std::string& sentence : Sentences(language)) {
      msc::Utterance utterance;
      utterance.text = sentence;
      utterance.voice = &voice;
      utterance.language = language;
      std::vector<msc::reading::Token> tokens;
      if (language != Language::kEnglish) {
        tokens = msc::reading::ReadLine(*the_lexicon, sentence, language);
        utterance.tokens = tokens;
      }
      const auto status =
          msc::Synthesizer::Speak(utterance, [&](std::span<const std::int16_t> chunk) {
            samples.insert(samples.end(), chunk.begin(), chunk.end());
            return true;
          });
      if (status != msc::SynthesizerStatus::kOk) {
        std::fprintf(stderr, "eSpeak NG failed for %s\n", std::string(voice.code).c_str());
        std::exit(1);
      }
    }
  }
  return samples;
}

// The audio stage at volume 5, raw, as a session runs it for one voice.
SpeechLevel AfterStage(std::span<const std::int16_t> samples, double gain_db) {
  msc::audio::PipelineSettings settings;
  settings.input_rate = msc::Synthesizer::SampleRate();
  settings.output_rate = kDeliveredRate;
  msc::audio::AudioPipeline pipeline(settings);
  std::vector<std::int16_t> out;
  pipeline.Process(samples, out, static_cast<float>(std::pow(10.0, gain_db / 20.0)));
  pipeline.Finish(out);
  return MeasureSpeechLevel(out, kDeliveredRate);
}

// The gain that puts these samples at the target level through the stage. The limiter takes a
// little off the loudest voices, so the answer is refined a few times.
double GainForTarget(std::span<const std::int16_t> samples, double espeak_level_db) {
  double gain = kTargetDb - espeak_level_db;
  for (int i = 0; i < 4; ++i) {
    gain += kTargetDb - AfterStage(samples, gain).active_db;
  }
  return gain;
}

// The whole engine: one session speaking `text` with these settings, at 16 kHz.
std::vector<std::int16_t> Deliver(msc::Engine& engine, const msc::Voice& voice,
                                  const std::string& text, const std::string& codec, int volume) {
  const std::string params =
      "ent=" + std::string(voice.engine) + ",vcn=" + std::string(voice.code) + ",aue=" + codec +
      ",vol=" + std::to_string(volume) + ",tte=UTF8,ttp=text,spd=5,bgs=0,auf=audio/L16;rate=16000";
  int error = 0;
  const char* id = engine.SessionBegin(params.c_str(), &error);
  if (id == nullptr) {
    std::fprintf(stderr, "QTTSSessionBegin refused %s: %d\n", params.c_str(), error);
    std::exit(1);
  }
  const std::string session(id);
  if (engine.TextPut(session.c_str(), text.data(), static_cast<int>(text.size())) != QTTS_OK) {
    std::fprintf(stderr, "QTTSTextPut refused the text\n");
    std::exit(1);
  }
  std::vector<std::int16_t> samples;
  for (;;) {
    const msc::AudioPiece piece = engine.AudioGet(session.c_str());
    if (piece.data != nullptr && piece.length > 0) {
      const auto* begin = static_cast<const std::int16_t*>(piece.data);
      samples.insert(samples.end(), begin, begin + piece.length / 2);
    }
    if (piece.status == QTTS_STATUS_DONE) {
      if (piece.error != QTTS_OK) {
        std::fprintf(stderr, "the session ended with error %d\n", piece.error);
        std::exit(1);
      }
      break;
    }
  }
  engine.SessionEnd(session.c_str());
  return samples;
}

std::vector<int> ParseList(const char* text) {
  std::vector<int> values;
  std::stringstream in(text);
  for (std::string item; std::getline(in, item, ',');) {
    values.push_back(std::atoi(item.c_str()));
  }
  return values;
}

struct Options {
  bool codecs = false;
  std::vector<int> volumes = {5, 10};
  int amplitude = 0;  // 0: the table's
  int pitch = 0;
};

// Measures one voice in one language and prints its row; returns the level it recommends.
msc::SpeakingLevel MeasureRow(msc::Engine& engine, const msc::Voice& table_voice, Language language,
                              const Options& options, std::vector<double>& own_levels) {
  msc::Voice voice = table_voice;
  msc::SpeakingLevel& level = voice.levels[static_cast<std::size_t>(language)];
  if (options.amplitude > 0) {
    level.espeak_volume = options.amplitude;
  }
  voice.pitch = std::clamp(voice.pitch + options.pitch, 0, 100);
  const std::vector<std::int16_t> samples = SpeakWithEspeak(voice, language);
  const SpeechLevel before = MeasureSpeechLevel(samples, msc::Synthesizer::SampleRate());
  const SpeechLevel after = AfterStage(samples, level.gain_db);

  std::string engine_cell = "      -";
  const bool own = language == voice.language && options.amplitude == 0 && options.pitch == 0;
  if (own) {
    const SpeechLevel delivered = MeasureSpeechLevel(
        Deliver(engine, voice, Joined(Sentences(language)), "raw", 5), kDeliveredRate);
    own_levels.push_back(delivered.active_db);
    char cell[16];
    std::snprintf(cell, sizeof cell, "%7.1f", delivered.active_db);
    engine_cell = cell;
  }

  // eSpeak NG's output follows its amplitude as long as it does not clip; when it did, the
  // recommended amplitude is an upper bound, to be checked by another run.
  msc::SpeakingLevel recommended = level;
  const double peak_off = kEspeakPeakTargetDb - before.peak_db;
  const bool clipped = before.peak_db > -0.1;
  if (clipped || std::abs(peak_off) > kAmplitudeToleranceDb) {
    recommended.espeak_volume = std::clamp(
        static_cast<int>(std::floor(level.espeak_volume * std::pow(10.0, peak_off / 20.0))), 1,
        200);
  }
  recommended.gain_db = GainForTarget(samples, before.active_db);
  if (recommended.espeak_volume != level.espeak_volume) {
    // The gain for the amplitude recommended, from eSpeak NG speaking at it.
    msc::Voice changed = voice;
    changed.levels[static_cast<std::size_t>(language)].espeak_volume = recommended.espeak_volume;
    const std::vector<std::int16_t> again = SpeakWithEspeak(changed, language);
    recommended.gain_db =
        GainForTarget(again, MeasureSpeechLevel(again, msc::Synthesizer::SampleRate()).active_db);
  }
  std::printf(
      "%-10s %-4s %4d | %7.1f %6.1f %5zu | %+5.1f | %7.1f %6.1f %5zu | %s | %4d%s %+6.1f%s\n",
      std::string(voice.code).c_str(), LanguageCode(language), level.espeak_volume,
      before.active_db, before.peak_db, before.full_scale, level.gain_db, after.active_db,
      after.peak_db, after.full_scale, engine_cell.c_str(), recommended.espeak_volume,
      recommended.espeak_volume != level.espeak_volume ? "*" : " ", recommended.gain_db,
      clipped ? "  clipped inside: run again" : "");
  return recommended;
}

void PrintCodecPeaks(msc::Engine& engine, const Options& options) {
  const char* codecs[] = {"raw",   "speex;7",  "speex;10", "speex-wb;7", "speex-wb;10", "amr;5",
                          "amr;7", "amr-wb;5", "amr-wb;7", "amr-fx;7",   "amr-wb-fx;7"};
  std::printf("\nDelivered by the engine at 16 kHz, over every voice: the highest peak (dBFS), ");
  std::printf("whose it is, and the samples at full scale\n%-12s", "codec");
  for (const int volume : options.volumes) {
    std::printf(" | volume %-2d  peak voice      full", volume);
  }
  std::printf("\n");
  for (const char* codec : codecs) {
    std::printf("%-12s", codec);
    for (const int volume : options.volumes) {
      double highest = -std::numeric_limits<double>::infinity();
      std::string loudest;
      std::size_t full_scale = 0;
      for (const msc::Voice& voice : msc::AllVoices()) {
        const SpeechLevel level = MeasureSpeechLevel(
            Deliver(engine, voice, Joined(Sentences(voice.language)), codec, volume),
            kDeliveredRate);
        if (level.peak_db > highest) {
          highest = level.peak_db;
          loudest = voice.code;
        }
        full_scale += level.full_scale;
      }
      std::printf(" |          %6.2f %-10s %4zu", highest, loudest.c_str(), full_scale);
    }
    std::printf("\n");
    std::fflush(stdout);
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--codecs") == 0) {
      options.codecs = true;
    } else if (std::strcmp(argv[i], "--volumes") == 0 && i + 1 < argc) {
      options.volumes = ParseList(argv[++i]);
    } else if (std::strcmp(argv[i], "--amplitude") == 0 && i + 1 < argc) {
      options.amplitude = std::clamp(std::atoi(argv[++i]), 1, 200);
    } else if (std::strcmp(argv[i], "--pitch") == 0 && i + 1 < argc) {
      options.pitch = std::atoi(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: %s [--codecs] [--volumes 5,10] [--amplitude N] [--pitch P]\n",
                   argv[0]);
      return 2;
    }
  }

  msc::Engine engine{MSC_DATA_FOLDER};
  if (engine.Init(kConfig) != QTTS_OK) {
    std::fprintf(stderr, "QTTSInit failed\n");
    return 1;
  }
  const std::unique_ptr<msc::chinese::Lexicon> lexicon = OpenLexiconOfTheBuild();
  the_lexicon = lexicon.get();
  std::printf(
      "Loudness of every voice on %zu Mandarin, %zu Cantonese and %zu English sentences: active "
      "speech level (ITU-T P.56), peak (dBFS) and samples at full scale.\n"
      "Target: %.1f dBFS active at volume 5; eSpeak NG's own peaks at %.1f dBFS.\n\n",
      Sentences(Language::kMandarin).size(), Sentences(Language::kCantonese).size(),
      Sentences(Language::kEnglish).size(), kTargetDb, kEspeakPeakTargetDb);
  std::printf("%-20s | %-20s | %-5s | %-20s | %-7s | %s\n", "", "eSpeak NG, 22050 Hz", "stage",
              "stage, vol 5, raw", "engine", "recommended");
  std::printf("%-10s %-4s %4s | %7s %6s %5s | %5s | %7s %6s %5s | %7s | %4s  %6s\n", "voice",
              "lang", "amp", "active", "peak", "full", "gain", "active", "peak", "full", "active",
              "amp", "gain");
  std::vector<double> own_levels;
  std::vector<std::array<msc::SpeakingLevel, 3>> table;
  for (const msc::Voice& voice : msc::AllVoices()) {
    std::array<msc::SpeakingLevel, 3> levels{};
    for (const Language language : kLanguages) {
      levels[static_cast<std::size_t>(language)] =
          MeasureRow(engine, voice, language, options, own_levels);
    }
    table.push_back(levels);
    std::fflush(stdout);
  }
  if (!own_levels.empty()) {
    const auto [low, high] = std::minmax_element(own_levels.begin(), own_levels.end());
    std::printf(
        "\nDelivered by the engine at volume 5, each voice in its own language: %.1f to %.1f "
        "dBFS active (spread %.1f dB)\n",
        *low, *high, *high - *low);
  }
  std::printf("\nLevels as recommended, for core/voices.cpp (Mandarin, Cantonese, English):\n");
  for (std::size_t i = 0; i < table.size(); ++i) {
    std::printf("    %-10s {{", std::string(msc::AllVoices()[i].code).c_str());
    for (std::size_t k = 0; k < table[i].size(); ++k) {
      std::printf("%s{%d, %+.1f}", k == 0 ? "" : ", ", table[i][k].espeak_volume,
                  table[i][k].gain_db);
    }
    std::printf("}}\n");
  }
  if (options.codecs) {
    PrintCodecPeaks(engine, options);
  }
  engine.Fini();
  return 0;
}
