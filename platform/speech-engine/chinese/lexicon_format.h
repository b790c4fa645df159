// The layout of the compiled Chinese lexicon file (msc-chinese.lex), shared by the compiler that
// writes it at build time and the reader that maps it. All numbers are little-endian; every
// section starts on an 8-byte boundary. The reader checks the header and the section bounds when
// it opens the file and every index when it follows one, so a damaged file is never read out of
// bounds.
#pragma once

#include <cstdint>

namespace msc::chinese::format {

inline constexpr char kMagic[8] = {'M', 'S', 'C', 'L', 'E', 'X', '\r', '\n'};
inline constexpr std::uint32_t kVersion = 1;

// The sections, in the order of the header's table.
enum Section : std::uint32_t {
  kWordText,      // UTF-8 bytes of every entry's text, back to back
  kEntries,       // Entry[], sorted by their text's bytes
  kSyllables,     // Syllable[]: pinyin and jyutping syllables with their tone digit
  kReadings,      // std::uint16_t[]: reading lists, each a count followed by syllable numbers
  kTags,          // Tag[]: part-of-speech tags of jieba's tag set
  kModelKeys,     // std::uint64_t[], sorted: hashed polyphone features joined with a reading
  kModelWeights,  // float[], one per key
  kInitials,      // Initial[], sorted by code point: where the entries of each first character lie
  kSectionCount,
};

struct SectionRef {
  std::uint64_t offset = 0;  // from the start of the file
  std::uint64_t size = 0;    // in bytes
};

struct Header {
  char magic[8];
  std::uint32_t version = kVersion;
  std::uint32_t section_count = kSectionCount;
  std::uint64_t file_size = 0;
  // Natural logarithm of the sum of all word frequencies; a word's cost is log(freq) minus it.
  double log_total_frequency = 0;
  SectionRef sections[kSectionCount];
};

// Entry flags.
inline constexpr std::uint8_t kSegmentationWord = 1;  // a word of the segmentation dictionary
inline constexpr std::uint8_t kPolyphoneModel = 2;    // a character the polyphone model reads
inline constexpr std::uint8_t kCurated = 4;  // a reading from our own list, never overridden

struct Entry {
  std::uint32_t text_offset = 0;  // into kWordText
  std::uint16_t text_size = 0;    // in bytes
  std::uint8_t tag = 0;           // into kTags
  std::uint8_t flags = 0;
  float log_frequency = 0;  // natural logarithm of the word's frequency (0 for no frequency)
  // Into kReadings; 0 for none (the list at 0 is empty). A word of several characters has one
  // syllable per character; a single character lists its readings, the usual one first.
  std::uint32_t mandarin = 0;
  std::uint32_t cantonese = 0;
};
static_assert(sizeof(Entry) == 20);

// The entries whose text begins with one character: a search looks only there, so that reading
// a text touches few pages of the file.
struct Initial {
  std::uint32_t code_point = 0;
  std::uint32_t first = 0;  // entry indices, [first, last)
  std::uint32_t last = 0;
};

struct Syllable {
  char text[8];  // NUL-padded ASCII, at least one letter and a final tone digit
};

struct Tag {
  char text[4];  // NUL-padded ASCII
};

}  // namespace msc::chinese::format
