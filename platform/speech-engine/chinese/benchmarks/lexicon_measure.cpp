// Figures of the Chinese lexicon: polyphone accuracy on the CPP sentences kept aside (with the
// model and from the dictionary alone, and the characters read worst), the file's size, the time
// to open it and the resident memory it adds, and the reading speed on the engine benchmark's
// Mandarin text. Built with the tests, not run by them:
//   build/default/tests/lexicon_measure [lexicon file]
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "chinese/analysis.h"
#include "chinese/chinese_reader.h"
#include "chinese/lexicon.h"
#include "chinese/polyphone_split.h"
#include "text/unicode.h"

namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::string> ReadLines(const std::string& path) {
  // Reads the lines as bytes; an unreadable file gives no lines, and the loops that use them then
  // do nothing.
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    lines.push_back(line);
  }
  return lines;
}

// Resident memory of this process in KiB, from /proc.
long ResidentKib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // The VmRSS line holds the size after the colon, in KiB: stol skips the leading spaces and
    // stops at the unit. The function returns -1 when the line is absent.
    if (line.rfind("VmRSS:", 0) == 0) {
      return std::stol(line.substr(6));
    }
  }
  return -1;
}

// Resident KiB of the mappings of `file` in this process, from /proc/self/smaps.
long MappedResidentKib(const std::string& file) {
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  bool inside = false;
  long total = 0;
  while (std::getline(smaps, line)) {
    // A line counts as a header when it starts with a hex digit and has a '-' but no ':'.
    const bool header = !line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) &&
                        line.find('-') != std::string::npos && line.find(':') == std::string::npos;
    // A header line, or a line with read-only private permissions and a path, decides whether the
    // lines that follow belong to the file: it must end with `file` exactly as given.
    if (header ||
        (line.find(" r--p ") != std::string::npos && line.find('/') != std::string::npos)) {
      inside = line.size() >= file.size() &&
               line.compare(line.size() - file.size(), file.size(), file) == 0;
    } else if (inside && line.rfind("Rss:", 0) == 0) {
      // Sums the Rss lines of every matching mapping, in KiB.
      total += std::stol(line.substr(4));
    }
  }
  return total;
}

// The line cut as the normaliser would, roughly: runs of Chinese characters, and everything else
// silent.
std::vector<msc::chinese::NormalisedSpan> HanSpans(const std::string& line) {
  std::vector<msc::chinese::NormalisedSpan> spans;
  // Span bounds are counted in code points, not bytes.
  std::size_t cp = 0;
  for (std::size_t pos = 0; pos < line.size();) {
    const msc::text::CodePoint c = msc::text::ReadUtf8(line, pos);
    // Invalid bytes count as silent characters.
    const auto kind = c.valid && msc::text::IsHan(c.value) ? msc::chinese::SpanKind::kHan
                                                           : msc::chinese::SpanKind::kSilent;
    // A new span starts whenever the kind changes, so Han runs and everything else alternate.
    if (spans.empty() || spans.back().kind != kind) {
      spans.push_back({cp, cp, kind, ""});
    }
    spans.back().end = cp + 1;
    spans.back().text.append(line, pos, c.length);
    pos += c.length;
    ++cp;
  }
  return spans;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace msc::chinese;
  const std::string path = argc > 1 ? argv[1] : MSC_CHINESE_LEXICON;

  // Memory is sampled before opening, so the later difference covers both opening the lexicon and
  // reading the text.
  const long rss_before = ResidentKib();
  const auto open_start = Clock::now();
  LexiconStatus status;
  std::string why;
  const std::unique_ptr<Lexicon> lexicon = OpenLexicon(path, &status, &why);
  const double open_ms =
      std::chrono::duration<double, std::milli>(Clock::now() - open_start).count();
  if (!lexicon) {
    std::fprintf(stderr, "%s\n", why.c_str());
    return 1;
  }
  std::printf("lexicon file: %s, %.2f MiB\n", path.c_str(),
              static_cast<double>(lexicon->FileSize()) / (1024.0 * 1024.0));
  std::printf("open: %.3f ms\n", open_ms);

  // Reading speed and the memory a typical text touches.
  const std::vector<std::string> text = ReadLines(MSC_BENCHMARK_TEXT);
  std::size_t characters = 0;
  std::size_t syllables = 0;
  const auto read_start = Clock::now();
  // The text is read 20 times, and characters and syllables are summed over every round, so the
  // rate covers the whole run.
  constexpr int kRounds = 20;
  for (int round = 0; round < kRounds; ++round) {
    for (const std::string& line : text) {
      const std::vector<NormalisedSpan> spans = HanSpans(line);
      // Syllables are counted from the readings of every token that ReadChinese returns for the
      // line.
      for (const auto& t : ReadChinese(*lexicon, line, spans, msc::Language::kMandarin)) {
        syllables += t.reading.size();
      }
      for (const NormalisedSpan& s : spans) {
        characters += s.kind == SpanKind::kHan ? s.end - s.start : 0;
      }
    }
  }
  const double read_s = std::chrono::duration<double>(Clock::now() - read_start).count();
  const long rss_after = ResidentKib();
  std::printf("reading: %zu characters (%zu syllables) in %.3f s, %.0f characters/s\n", characters,
              syllables, read_s, static_cast<double>(characters) / read_s);
  std::printf(
      "resident memory added by opening and reading: %.2f MiB, of which %.2f MiB are "
      "pages of the lexicon file\n",
      static_cast<double>(rss_after - rss_before) / 1024.0,
      static_cast<double>(MappedResidentKib(path)) / 1024.0);

  // Polyphone accuracy on the held-out sentences.
  const std::vector<std::string> sentences = ReadLines(std::string(MSC_CPP_DATA) + "/dev.sent");
  const std::vector<std::string> labels = ReadLines(std::string(MSC_CPP_DATA) + "/dev.lb");
  std::size_t total = 0;
  std::size_t right = 0;
  std::size_t right_dictionary = 0;
  std::map<std::string, std::pair<int, int>> by_character;  // wrong, total
  // Sentences and labels pair by line number; extra lines in the longer file are ignored.
  for (std::size_t line = 0; line < sentences.size() && line < labels.size(); ++line) {
    PolyphoneSample sample;
    // Only held-out lines whose sample parses are scored, so total counts just those.
    if (!IsHeldOut(line) || !ParsePolyphoneSample(sentences[line], labels[line], &sample)) {
      continue;
    }
    const Analysis a = Analyse(*lexicon, {sample.sentence}, msc::Language::kMandarin);
    // The same analysis is read twice: once with the model, and once with the dictionary reading
    // alone.
    const std::uint16_t model = MandarinReading(*lexicon, a, sample.index);
    const std::uint16_t dictionary = MandarinReading(*lexicon, a, sample.index, false);
    // Having no reading at all also counts as a miss.
    const bool ok = model != kNoSyllable && lexicon->SyllableText(model) == sample.reading;
    ++total;
    right += ok ? 1 : 0;
    right_dictionary +=
        dictionary != kNoSyllable && lexicon->SyllableText(dictionary) == sample.reading ? 1 : 0;
    // by_character holds the wrong count, then the total, for each character.
    auto& [wrong, count] = by_character[sample.character];
    wrong += ok ? 0 : 1;
    ++count;
    // Any second argument prints every miss.
    if (!ok && argc > 2) {
      std::printf("  %s %s: %s, read %s\n", sample.character.c_str(), sample.sentence.c_str(),
                  sample.reading.c_str(),
                  std::string(model == kNoSyllable ? "?" : lexicon->SyllableText(model)).c_str());
    }
  }
  std::printf("polyphones kept aside: %zu sentences\n", total);
  std::printf(
      "  with the model: %.2f %%\n",
      100.0 * static_cast<double>(right) / static_cast<double>(std::max<std::size_t>(total, 1)));
  std::printf("  dictionary alone: %.2f %%\n",
              100.0 * static_cast<double>(right_dictionary) /
                  static_cast<double>(std::max<std::size_t>(total, 1)));
  std::vector<std::pair<std::string, std::pair<int, int>>> worst(by_character.begin(),
                                                                 by_character.end());
  // Sorts by wrong count, highest first; the sort is stable, so ties keep the map's order of
  // characters.
  std::stable_sort(worst.begin(), worst.end(),
                   [](const auto& a, const auto& b) { return a.second.first > b.second.first; });
  std::printf("  characters read worst (wrong/total):");
  // Lists at most 15 characters and stops at the first one with no misses.
  for (std::size_t i = 0; i < worst.size() && i < 15 && worst[i].second.first > 0; ++i) {
    std::printf(" %s %d/%d", worst[i].first.c_str(), worst[i].second.first, worst[i].second.second);
  }
  std::printf("\n");
  return 0;
}
