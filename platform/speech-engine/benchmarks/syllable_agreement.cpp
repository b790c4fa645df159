// How the engine's phonemes for Chinese syllables agree with eSpeak NG's own readings:
// - every Mandarin syllable in every tone, against eSpeak NG reading the same pinyin;
// - every character of Rime's Cantonese character dictionary that has one reading, against
//   eSpeak NG reading the character with its yue voice.
// The figures say where the tables of phonemes stand; the engine never calls eSpeak NG to learn
// them.
//
//   syllable_agreement [path of jyut6ping3.chars.dict.yaml]
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "chinese/jyutping.h"
#include "chinese/pinyin.h"
#include "core/phoneme_text.h"
#include "core/synthesizer.h"

namespace {

using msc::Language;
using msc::Synthesizer;
using msc::ToneNumbers;
using msc::WithoutTones;
using msc::reading::Token;

std::vector<Token> OneToken(const std::string& syllable, Language language) {
  Token token;
  token.language = language;
  token.spoken = {syllable};
  return {token};
}

int Syllables(const std::string& phonemes) {
  return static_cast<int>(ToneNumbers(phonemes).size());
}

void Mandarin(const msc::Voice& voice) {
  int same = 0, total = 0;
  std::vector<std::string> different;
  for (const std::string_view base : msc::chinese::PinyinSyllables()) {
    for (int tone = 1; tone <= 5; ++tone) {
      const std::string spelling = std::string(base) + std::to_string(tone);
      const std::string ours =
          Synthesizer::Phonemes(OneToken(spelling, Language::kMandarin), voice);
      const std::string theirs = Synthesizer::Phonemes(spelling, voice, Language::kMandarin);
      ++total;
      if (ours == theirs) {
        ++same;
      } else {
        different.push_back(spelling + " " + ours + " (eSpeak NG: " + theirs + ")");
      }
    }
  }
  std::printf("Mandarin: %d syllables in their tones, %d said as eSpeak NG reads their pinyin\n",
              total, same);
  for (const std::string& line : different) {
    std::printf("  %s\n", line.c_str());
  }
}

void Cantonese(const msc::Voice& voice, const char* path) {
  std::ifstream in(path);
  if (!in) {
    std::printf("Cantonese: cannot read %s\n", path);
    return;
  }
  // The readings of each character, after the dictionary's header.
  std::map<std::string, std::vector<std::string>> readings;
  std::string line;
  bool body = false;
  while (std::getline(in, line)) {
    if (line == "...") {
      body = true;
      continue;
    }
    const std::size_t tab = line.find('\t');
    if (!body || line.empty() || line[0] == '#' || tab == std::string::npos) {
      continue;
    }
    const std::size_t end = line.find('\t', tab + 1);
    readings[line.substr(0, tab)].push_back(line.substr(tab + 1, end - tab - 1));
  }
  int characters = 0, one_syllable = 0, same = 0, other_tone = 0, other_syllable = 0;
  for (const auto& [character, jyutping] : readings) {
    if (jyutping.size() != 1 || !msc::chinese::ParseJyutpingSyllable(jyutping[0])) {
      continue;
    }
    ++characters;
    const std::string theirs = Synthesizer::Phonemes(character, voice, Language::kCantonese);
    if (Syllables(theirs) != 1) {
      continue;  // a character eSpeak NG does not know, and spells
    }
    ++one_syllable;
    const std::string ours =
        Synthesizer::Phonemes(OneToken(jyutping[0], Language::kCantonese), voice);
    if (ours == theirs) {
      ++same;
    } else if (WithoutTones(ours) == WithoutTones(theirs)) {
      ++other_tone;
    } else {
      ++other_syllable;
    }
  }
  std::printf(
      "Cantonese: %d characters with one reading; eSpeak NG reads %d of them as one syllable:\n"
      "  %d (%.1f %%) with the phonemes of their jyutping, %d with its sounds in another tone,\n"
      "  %d as another syllable\n",
      characters, one_syllable, same, one_syllable > 0 ? 100.0 * same / one_syllable : 0.0,
      other_tone, other_syllable);
}

}  // namespace

int main(int argc, char** argv) {
  std::string why;
  if (Synthesizer::Initialise(&why) != msc::SynthesizerStatus::kOk) {
    std::fprintf(stderr, "eSpeak NG: %s\n", why.c_str());
    return 1;
  }
  Mandarin(*msc::FindVoice(msc::kChineseEngine, "xiaoyan"));
  Cantonese(*msc::FindVoice(msc::kPersonalisedEngine, "vixm"),
            argc > 1 ? argv[1] : "/usr/share/rime-data/jyut6ping3.chars.dict.yaml");
  return 0;
}
