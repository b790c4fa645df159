// Figures of the text normaliser: characters (code points) per second on the engine benchmark's
// Mandarin and English texts, line by line as the front end reads them, and on long lines of
// numbers and signs, whose time should grow in step with their length.
//
//   build/default/tests/msc_normaliser_benchmark [seconds per figure, 1 unless given]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "chinese/normaliser.h"

namespace {

using Clock = std::chrono::steady_clock;
using msc::Language;

std::size_t CodePoints(const std::string& text) {
  std::size_t count = 0;
  for (const char c : text) {
    count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }
  return count;
}

std::vector<std::string> Lines(const std::string& path) {
  std::ifstream file(path);
  if (!file) {
    std::fprintf(stderr, "normaliser_benchmark: cannot read %s\n", path.c_str());
    std::exit(1);
  }
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) {
    if (!line.empty()) {
      lines.push_back(line);
    }
  }
  return lines;
}

// Normalises the lines over and over for about `seconds`; prints code points per second.
void Measure(const char* name, const std::vector<std::string>& lines, Language language,
             double seconds) {
  std::size_t characters = 0;
  for (const std::string& line : lines) {
    characters += CodePoints(line);
  }
  std::size_t rounds = 0;
  std::size_t spans = 0;
  const Clock::time_point start = Clock::now();
  double elapsed = 0;
  do {
    for (const std::string& line : lines) {
      spans += msc::chinese::NormaliseLine(line, language).size();
    }
    ++rounds;
    elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  } while (elapsed < seconds);
  std::printf("%-34s %9zu chars  %10.0f chars/s  %6zu spans per round\n", name, characters,
              static_cast<double>(characters * rounds) / elapsed, spans / rounds);
}

std::string Repeated(const std::string& piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) {
    out += piece;
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 1.0;
  if (!(seconds > 0)) {
    std::fprintf(stderr, "usage: msc_normaliser_benchmark [seconds per figure]\n");
    return 2;
  }
  const std::string data = MSC_BENCHMARK_DATA;
  const std::vector<std::string> mandarin = Lines(data + "/mandarin.txt");
  const std::vector<std::string> english = Lines(data + "/english.txt");
  Measure("mandarin.txt, Mandarin voice", mandarin, Language::kMandarin, seconds);
  Measure("mandarin.txt, Cantonese voice", mandarin, Language::kCantonese, seconds);
  Measure("english.txt, English voice", english, Language::kEnglish, seconds);
  Measure("english.txt, Mandarin voice", english, Language::kMandarin, seconds);
  const std::string everyday =
      "2026年12月12日下午3点15分，房间302的客人付了¥128.50，气温-5°C，GDP增长3.5%，"
      "电话010-12345678，比分1:0。";
  Measure("numbers and symbols, Mandarin", {everyday}, Language::kMandarin, seconds);
  for (const std::size_t length : {10'000u, 100'000u}) {
    const std::string digits = Repeated("9", length);
    const std::string ranges = Repeated("1-", length / 2);
    Measure(("digits, " + std::to_string(length)).c_str(), {digits}, Language::kMandarin, seconds);
    Measure(("ranges 1-1-…, " + std::to_string(length)).c_str(), {ranges}, Language::kMandarin,
            seconds);
  }
  return 0;
}
