// Figures of the speech engine on two fixed texts, side by side with Debian's command-line tools
// doing the same work: processor time, seconds of audio per second of processor time, the time
// from QTTSTextPut to the first and to the last piece, and peak memory.
//
//   engine_benchmark [--runs N] [--no-peers]
#include <iconv.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "audio/audio_pipeline.h"
#include "benchmark_lexicon.h"
#include "chinese/lexicon.h"
#include "core/engine.h"
#include "core/synthesizer.h"
#include "sorvelin/speech_engine_api.h"
#include "text/plan_builder.h"
#include "text/session_parameters.h"

namespace {

using Clock = std::chrono::steady_clock;

// Comma-separated key=value settings, given once to engine.Init before any session is begun.
constexpr char kConfig[] =
    "server_url=tts.sorvelin.example.com:80/index.htm,appid=9b0d13a5,timeout=10000,"
    "coding_libs=speex.dll,max_text_size=4096";

// Adds user and system time for the whole process, every thread included (RUSAGE_SELF), or for its
// finished and waited-for children (RUSAGE_CHILDREN). Callers only ever subtract two readings.
// Seconds and microseconds are summed apart before dividing, so 0.7 s plus 0.6 s gives 1,300,000
// µs, which is 1.3 s, with no carry lost.
double ProcessorSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double Seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// Binary mode keeps the bytes exactly as stored, with no newline translation, so the engine and
// espeak-ng read the same text.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// Turns the UTF-8 Mandarin text into GB18030, the encoding the Mandarin cases name with
// tte=GB18030. A GB18030 character takes two or four bytes where its UTF-8 form takes three or
// four, so twice the input length plus four bytes is always enough room.
std::string ToGb18030(const std::string& utf8) {
  iconv_t converter = iconv_open("GB18030", "UTF-8");
  std::string out(utf8.size() * 2 + 4, '\0');
  char* in = const_cast<char*>(utf8.data());
  std::size_t in_left = utf8.size();
  char* cursor = out.data();
  std::size_t out_left = out.size();
  iconv(converter, &in, &in_left, &cursor, &out_left);
  iconv_close(converter);
  // out_left is the room iconv did not use, so this keeps only the bytes written. A 300-byte input
  // gets a 604-byte buffer; if 200 bytes come out, out_left is 404 and the string ends at 200.
  out.resize(out.size() - out_left);
  return out;
}

// The figures of one RunEngine call. Main keeps one of these per run and takes the median of each
// field on its own.
struct EngineFigures {
  double processor = 0;    // seconds of processor time, all threads
  double first_piece = 0;  // seconds from QTTSTextPut to the first piece
  double last_piece = 0;   // seconds from QTTSTextPut to status 2
  double audio = 0;        // seconds of audio delivered
};

// Runs one whole session: begin, put the text, pull pieces until the engine reports done, then
// end. The processor figure covers the whole process from before SessionBegin until after
// SessionEnd. The two clock figures start only after SessionBegin, so they leave out session
// setup.
EngineFigures RunEngine(msc::Engine& engine, const std::string& params, const std::string& text,
                        int rate) {
  EngineFigures figures;
  const double processor_before = ProcessorSeconds(RUSAGE_SELF);
  const std::string id = engine.SessionBegin(params.c_str(), nullptr);
  const auto start = Clock::now();
  if (engine.TextPut(id.c_str(), text.data(), static_cast<int>(text.size())) != QTTS_OK) {
    std::fprintf(stderr, "the engine refused the text\n");
    std::exit(1);
  }
  std::size_t bytes = 0;
  for (;;) {
    const msc::AudioPiece piece = engine.AudioGet(id.c_str());
    // A piece without data neither starts the first-piece clock nor adds bytes. The loop ends only
    // on QTTS_STATUS_DONE, whether or not that last piece carries audio.
    if (piece.data != nullptr && piece.length > 0) {
      if (bytes == 0)
        figures.first_piece = Seconds(Clock::now() - start);
      bytes += static_cast<std::size_t>(piece.length);
    }
    if (piece.status == QTTS_STATUS_DONE)
      break;
  }
  figures.last_piece = Seconds(Clock::now() - start);
  engine.SessionEnd(id.c_str());
  figures.processor = ProcessorSeconds(RUSAGE_SELF) - processor_before;
  // Counts every delivered byte as half of a 16-bit sample. For example, 64,000 bytes at rate
  // 16000 give 64000 / 2 / 16000 = 2 seconds.
  figures.audio = static_cast<double>(bytes) / 2 / rate;
  return figures;
}

// The stages of a run measured apart, on one thread each: the text front end (decoding, the
// normaliser, the lexicon, tone changes: the plan), eSpeak NG over the whole plan, then the audio
// stage over the samples it made. Their sum is what a run would cost with no overlap between the
// stages.
struct StageFigures {
  double front_end = 0;
  double synthesis = 0;
  double audio_stage = 0;
};

// Times the three stages one after another on the calling thread, without a session.
// ParseSessionParameters turns the case's parameter string into the encoding, voice, rate, codec
// and level that each stage takes.
StageFigures RunStages(const std::string& params, const std::string& text,
                       const msc::chinese::Lexicon& lexicon) {
  msc::SessionParameters parameters;
  msc::ParseSessionParameters(params, parameters);
  StageFigures figures;
  double start = ProcessorSeconds(RUSAGE_SELF);
  const msc::SpeechPlan plan =
      msc::BuildTextPlan(msc::DecodeText(text, parameters.encoding), *parameters.voice, &lexicon);
  figures.front_end = ProcessorSeconds(RUSAGE_SELF) - start;
  std::vector<std::int16_t> samples;
  start = ProcessorSeconds(RUSAGE_SELF);
  // Only speech items are spoken. Any other kind of plan item is skipped here, so its cost appears
  // in none of the three figures.
  for (const msc::PlanItem& item : plan.items) {
    const auto* speech = std::get_if<msc::SpeechItem>(&item);
    if (speech == nullptr)
      continue;
    msc::Utterance utterance;
    utterance.text = speech->text;
    utterance.tokens = speech->tokens;
    utterance.voice = speech->voice;
    utterance.language = speech->language;
    msc::Synthesizer::Speak(utterance, [&](std::span<const std::int16_t> chunk) {
      samples.insert(samples.end(), chunk.begin(), chunk.end());
      return true;
    });
  }
  figures.synthesis = ProcessorSeconds(RUSAGE_SELF) - start;

  msc::audio::PipelineSettings settings;
  settings.input_rate = msc::Synthesizer::SampleRate();
  settings.output_rate = parameters.sample_rate;
  settings.codec = parameters.codec;
  settings.level = parameters.level;
  std::vector<std::int16_t> out;
  start = ProcessorSeconds(RUSAGE_SELF);
  msc::audio::AudioPipeline pipeline(settings);
  // Feeds the pipeline in blocks of 882 samples, with a shorter last block. For example, 2000
  // samples go in as 882, 882 and 236.
  for (std::size_t at = 0; at < samples.size(); at += 882) {
    pipeline.Process(
        std::span(samples).subspan(at, std::min<std::size_t>(882, samples.size() - at)), out);
  }
  // Finish comes after the last Process, so that whatever the pipeline still holds is written to
  // out and timed too.
  pipeline.Finish(out);
  figures.audio_stage = ProcessorSeconds(RUSAGE_SELF) - start;
  return figures;
}

// One peer run: the children's processor time and the wall-clock seconds of the whole shell
// pipeline.
struct PeerFigures {
  double processor = 0;
  double wall = 0;
};

// Runs a shell pipeline of Debian's tools; its processor time is that of the children.
PeerFigures RunPeer(const std::string& command) {
  // RUSAGE_CHILDREN counts only children that have ended and been waited for. std::system waits,
  // so the shell and every tool in the pipeline are counted by the second reading.
  const double before = ProcessorSeconds(RUSAGE_CHILDREN);
  const auto start = Clock::now();
  const int status = std::system(command.c_str());
  PeerFigures figures{ProcessorSeconds(RUSAGE_CHILDREN) - before, Seconds(Clock::now() - start)};
  if (status != 0) {
    std::fprintf(stderr, "peer failed (%d): %s\n", status, command.c_str());
    std::exit(1);
  }
  return figures;
}

// Sorts a copy of the runs by one field and returns the whole entry at the middle. With an even
// count it takes the upper middle, so four runs give index 2. values must not be empty; main's
// runs is at least 1. Because each field is sorted on its own, the medians shown for one case may
// come from different runs.
template <typename T>
T Median(std::vector<T> values, double T::*field) {
  std::sort(values.begin(), values.end(),
            [&](const T& a, const T& b) { return a.*field < b.*field; });
  return values[values.size() / 2];
}

// Peers are measured only when all four tools are found on PATH. Otherwise main turns them off
// without a message.
bool HavePeers() {
  return std::system(
             "command -v espeak-ng >/dev/null && command -v sox >/dev/null && "
             "command -v speexenc >/dev/null && command -v speexdec >/dev/null") == 0;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  bool peers = true;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      // atoi gives 0 for a value that is not a number, and std::max then raises it to one run.
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--no-peers") == 0) {
      peers = false;
    } else {
      std::fprintf(stderr, "usage: %s [--runs N] [--no-peers]\n", argv[0]);
      return 2;
    }
  }
  peers = peers && HavePeers();

  const std::filesystem::path data = MSC_BENCHMARK_DATA;
  const std::string mandarin_utf8 = ReadFile(data / "mandarin.txt");
  const std::string english = ReadFile(data / "english.txt");
  // The engine gets the GB18030 bytes, while the work folder gets the UTF-8 original for
  // espeak-ng.
  const std::string mandarin = ToGb18030(mandarin_utf8);

  // The process id in the folder name keeps runs going at the same time from writing over each
  // other's files.
  const std::filesystem::path work =
      std::filesystem::temp_directory_path() / ("sorvelin-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(work);
  std::ofstream(work / "mandarin.txt", std::ios::binary) << mandarin_utf8;
  std::ofstream(work / "english.txt", std::ios::binary) << english;

  msc::Engine engine{MSC_DATA_FOLDER};
  if (engine.Init(kConfig) != QTTS_OK) {
    std::fprintf(stderr, "QTTSInit failed\n");
    return 1;
  }
  const std::unique_ptr<msc::chinese::Lexicon> lexicon = OpenLexiconOfTheBuild();

  struct Case {
    const char* text_name;
    const std::string* text;
    const char* espeak_voice;
    const char* text_file;
    const char* params;
    bool coded;
  };
  // Each text appears twice, raw and as speex at quality 7, both delivered at 16 kHz. The coded
  // peer below mirrors this: it resamples to 8 kHz, encodes narrowband at quality 7, decodes, then
  // resamples back to 16 kHz.
  const Case cases[] = {
      {"Mandarin", &mandarin, "cmn-latn-pinyin+f2", "mandarin.txt",
       "ent=intp65,vcn=xiaoyan,tte=GB18030,aue=raw,auf=audio/L16;rate=16000", false},
      {"Mandarin", &mandarin, "cmn-latn-pinyin+f2", "mandarin.txt",
       "ent=intp65,vcn=xiaoyan,tte=GB18030,aue=speex;7,auf=audio/L16;rate=16000", true},
      {"English", &english, "en+f4", "english.txt",
       "ent=intp65_en,vcn=Catherine,tte=UTF8,aue=raw,auf=audio/L16;rate=16000", false},
      {"English", &english, "en+f4", "english.txt",
       "ent=intp65_en,vcn=Catherine,tte=UTF8,aue=speex;7,auf=audio/L16;rate=16000", true},
  };

  std::printf(
      "Speech engine benchmark: median of %d runs; texts of %zu bytes (Mandarin, GB18030) "
      "and %zu bytes (English)\n\n",
      runs, mandarin.size(), english.size());
  std::printf("%-9s %-13s %8s %9s %8s %10s %10s | %8s %8s %8s %6s | %8s %8s %7s\n", "text", "audio",
              "audio s", "cpu s", "x real", "first ms", "last ms", "front s", "synth s", "stage s",
              "front", "peer cpu", "peer s", "cpu ratio");
  // The engine's own runs come first, so that the peak memory below is the engine's.
  std::vector<std::vector<EngineFigures>> engine_runs(std::size(cases));
  // Warm-up: voices, dictionaries and the process's memory in place before anything counts.
  for (int i = 0; i < 2; ++i) {
    // The warm-up results are thrown away. Only the runs below are kept.
    for (const Case& c : cases)
      RunEngine(engine, c.params, *c.text, 16000);
  }
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    for (int i = 0; i < runs; ++i) {
      engine_runs[k].push_back(RunEngine(engine, cases[k].params, *cases[k].text, 16000));
    }
  }
  // Read before RunStages and the peers run. RUSAGE_SELF never counts children anyway. On Linux
  // ru_maxrss is in kilobytes, so 204,800 gives 200.0 MiB.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const double peak_mib = static_cast<double>(usage.ru_maxrss) / 1024.0;

  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const Case& c = cases[k];
    // The entry with the median processor time also supplies the audio seconds printed for the
    // case.
    const EngineFigures figures = Median(engine_runs[k], &EngineFigures::processor);
    const double first = Median(engine_runs[k], &EngineFigures::first_piece).first_piece;
    const double last = Median(engine_runs[k], &EngineFigures::last_piece).last_piece;

    std::vector<StageFigures> stage_runs;
    for (int i = 0; i < runs; ++i)
      stage_runs.push_back(RunStages(c.params, *c.text, *lexicon));
    const double front_end = Median(stage_runs, &StageFigures::front_end).front_end;
    const double synthesis = Median(stage_runs, &StageFigures::synthesis).synthesis;
    const double audio_stage = Median(stage_runs, &StageFigures::audio_stage).audio_stage;

    // Dashes of the same widths as the formatted peer cell keep the columns aligned when peers are
    // off.
    std::string peer_cell = "        -        -       -";
    if (peers) {
      const std::string in = (work / c.text_file).string();
      const std::string wav = (work / "peer.wav").string();
      std::string command =
          "espeak-ng -v " + std::string(c.espeak_voice) + " -f '" + in + "' -w '" + wav + "'";
      if (c.coded) {
        const std::string base = (work / "peer").string();
        command += " && sox -q '" + wav + "' -r 8000 '" + base + "-8k.wav'" +
                   " && speexenc -n --quality 7 '" + base + "-8k.wav' '" + base +
                   ".spx' 2>/dev/null" + " && speexdec '" + base + ".spx' '" + base +
                   "-dec.wav' 2>/dev/null" + " && sox -q '" + base + "-dec.wav' -r 16000 '" + base +
                   "-16k.wav'";
      } else {
        command += " && sox -q '" + wav + "' -r 16000 '" + (work / "peer-16k.wav").string() + "'";
      }
      std::vector<PeerFigures> peer_runs;
      for (int i = 0; i < runs; ++i)
        peer_runs.push_back(RunPeer(command));
      // A cpu ratio above 1 means the peer pipeline took more processor time than the engine. The
      // 1e-6 floor keeps the division finite when the engine's time reads zero.
      const PeerFigures peer = Median(peer_runs, &PeerFigures::processor);
      char cell[96];
      std::snprintf(cell, sizeof cell, "%8.3f %8.3f %6.2fx", peer.processor,
                    Median(peer_runs, &PeerFigures::wall).wall,
                    peer.processor / std::max(figures.processor, 1e-6));
      peer_cell = cell;
    }
    // x real is audio seconds per processor second; for example, 12 s of audio over 0.3 s gives
    // 40. front is the front end's median time as a percentage of the engine's median processor
    // time for the same case.
    std::printf("%-9s %-13s %8.1f %9.3f %8.0f %10.1f %10.1f | %8.3f %8.3f %8.3f %5.1f%% | %s\n",
                c.text_name, c.coded ? "speex 7, 16k" : "raw, 16k", figures.audio,
                figures.processor, figures.audio / std::max(figures.processor, 1e-6), first * 1000,
                last * 1000, front_end, synthesis, audio_stage,
                100.0 * front_end / std::max(figures.processor, 1e-6), peer_cell.c_str());
  }
  std::printf("\npeak memory (resident) of the engine process after its runs: %.1f MiB\n",
              peak_mib);
  std::printf(
      "front s, synth s, stage s: the three stages alone, one after the other on one thread; "
      "front: the front end's share of the engine's processor time\n");
  std::printf(
      "cpu ratio: peer processor time / engine processor time (above 1: the engine is cheaper)\n");
  engine.Fini();
  // Removed only after Fini, once the engine is done, taking the copied texts and every peer audio
  // file with it.
  std::filesystem::remove_all(work);
  return 0;
}
