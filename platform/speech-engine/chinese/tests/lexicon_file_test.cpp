// Opening the lexicon file: a missing, foreign, truncated, outdated or damaged file is refused
// with its status and a message naming the fault; a file whose offsets lie, or random bytes
// behind a valid header, is read without ever leaving its bounds (the sanitize preset checks).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "chinese/chinese_reader.h"
#include "chinese/lexicon.h"
#include "chinese/lexicon_format.h"

namespace msc::chinese {
namespace {

// Reads the whole built file as bytes; a file that cannot be opened gives an empty vector.
std::vector<std::byte> RealFile() {
  std::ifstream in(MSC_CHINESE_LEXICON, std::ios::binary);
  std::vector<char> chars((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::byte> bytes(chars.size());
  std::memcpy(bytes.data(), chars.data(), chars.size());
  return bytes;
}

// Read once and kept; each test that alters the bytes takes its own copy.
const std::vector<std::byte>& Real() {
  static const std::vector<std::byte> bytes = RealFile();
  return bytes;
}

// Copies the header out of the file's first bytes, so `bytes` must hold at least a full header.
format::Header HeaderOf(const std::vector<std::byte>& bytes) {
  format::Header h;
  std::memcpy(&h, bytes.data(), sizeof h);
  return h;
}

// Writes a header back over the first bytes, which is how the damage cases change fields such as
// the version and section offsets.
void PutHeader(std::vector<std::byte>* bytes, const format::Header& h) {
  std::memcpy(bytes->data(), &h, sizeof h);
}

// Reads a few lines through every part of the lexicon: none may crash or read out of bounds.
void ReadSome(const Lexicon& lexicon) {
  // Each line is read in Mandarin and in Cantonese, and every token must end inside the span and
  // carry one syllable per code point. A damaged lexicon may read wrongly but must not crash.
  for (const std::string text : {"我们去银行取钱了", "他得到长大的机会", "重庆的音乐好听"}) {
    const std::vector<NormalisedSpan> spans = {{0, 8, SpanKind::kHan, text}};
    for (const Language language : {Language::kMandarin, Language::kCantonese}) {
      for (const reading::Token& t : ReadChinese(lexicon, text, spans, language)) {
        EXPECT_LE(t.end, 8u);
        EXPECT_EQ(t.reading.size(), t.end - t.start);
      }
    }
  }
}

TEST(LexiconFileTest, TheBuiltFileOpensAndReads) {
  // The status starts at a failing value, so the check below proves that OpenLexicon wrote kOk
  // itself.
  LexiconStatus status = LexiconStatus::kDamaged;
  std::string why;
  const auto lexicon = OpenLexicon(MSC_CHINESE_LEXICON, &status, &why);
  ASSERT_NE(lexicon, nullptr) << why;
  EXPECT_EQ(status, LexiconStatus::kOk);
  EXPECT_TRUE(lexicon->HasModel());
  ReadSome(*lexicon);
}

TEST(LexiconFileTest, MissingFileIsRefusedWithItsName) {
  LexiconStatus status = LexiconStatus::kOk;
  std::string why;
  // A name inside the temp folder that nothing creates, so the open must fail as missing.
  const std::filesystem::path path = std::filesystem::path(testing::TempDir()) / "no-such.lex";
  EXPECT_EQ(OpenLexicon(path, &status, &why), nullptr);
  EXPECT_EQ(status, LexiconStatus::kMissing);
  EXPECT_NE(why.find("no-such.lex"), std::string::npos) << why;
  EXPECT_FALSE(LexiconStatusMessage(status).empty());
}

TEST(LexiconFileTest, FolderIsRefused) {
  LexiconStatus status = LexiconStatus::kOk;
  // The temp folder exists but is a directory, which gets a status other than missing:
  // kUnreadable.
  EXPECT_EQ(OpenLexicon(testing::TempDir(), &status), nullptr);
  EXPECT_EQ(status, LexiconStatus::kUnreadable);
}

// Each case names a fault, a function that applies it to a copy of the real bytes, and the status
// it must produce.
struct DamageCase {
  const char* name;
  void (*damage)(std::vector<std::byte>*);
  LexiconStatus expected;
  friend void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }
};

class DamagedLexiconTest : public ::testing::TestWithParam<DamageCase> {};

// Each fault is tried twice, from memory and from a file on disk, and both routes must refuse it
// with the same status.
TEST_P(DamagedLexiconTest, IsRefusedWithItsStatus) {
  std::vector<std::byte> bytes = Real();
  GetParam().damage(&bytes);
  LexiconStatus status = LexiconStatus::kOk;
  std::string why;
  EXPECT_EQ(LexiconFromBytes(bytes, &status, &why), nullptr);
  EXPECT_EQ(status, GetParam().expected) << why;
  EXPECT_FALSE(why.empty());

  // The same through a file on disk.
  // A name of its own: the cases may run side by side in separate processes.
  const std::filesystem::path path = std::filesystem::path(testing::TempDir()) /
                                     ("damaged-lexicon-" + std::to_string(::getpid()) + ".lex");
  // The temporary stream is closed at the end of this statement, so the whole file is on disk
  // before it is opened below.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  // Reset so that the result of the in-memory check cannot satisfy the file check.
  status = LexiconStatus::kOk;
  EXPECT_EQ(OpenLexicon(path, &status, &why), nullptr);
  EXPECT_EQ(status, GetParam().expected) << why;
  std::filesystem::remove(path);
}

// An empty file and a 40-byte one are too short for a header, and "RIFF" overwrites the magic, so
// all three are not lexicons. Only a version above the current one is a version fault; a bad size
// or bad section is damage.
INSTANTIATE_TEST_SUITE_P(Faults, DamagedLexiconTest,
                         ::testing::Values(DamageCase{"empty",
                                                      [](std::vector<std::byte>* b) { b->clear(); },
                                                      LexiconStatus::kNotALexicon},
                                           DamageCase{
                                               "half a header",
                                               [](std::vector<std::byte>* b) { b->resize(40); },
                                               LexiconStatus::kNotALexicon},
                                           DamageCase{"another kind of file",
                                                      [](std::vector<std::byte>* b) {
                                                        std::memcpy(b->data(), "RIFF", 4);
                                                      },
                                                      LexiconStatus::kNotALexicon},
                                           DamageCase{"newer version",
                                                      [](std::vector<std::byte>* b) {
                                                        format::Header h = HeaderOf(*b);
                                                        h.version = format::kVersion + 1;
                                                        PutHeader(b, h);
                                                      },
                                                      LexiconStatus::kWrongVersion},
                                           DamageCase{"cut short",
                                                      [](std::vector<std::byte>* b) {
                                                        b->resize(b->size() / 2);
                                                      },
                                                      LexiconStatus::kDamaged},
                                           DamageCase{
                                               "cut by one byte",
                                               [](std::vector<std::byte>* b) { b->pop_back(); },
                                               LexiconStatus::kDamaged},
                                           DamageCase{"section past the end",
                                                      [](std::vector<std::byte>* b) {
                                                        format::Header h = HeaderOf(*b);
                                                        // A section as long as the whole file cannot fit
                                                        // after its offset.
                                                        h.sections[format::kEntries].size =
                                                            b->size();
                                                        PutHeader(b, h);
                                                      },
                                                      LexiconStatus::kDamaged},
                                           DamageCase{"offset that wraps around",
                                                      [](std::vector<std::byte>* b) {
                                                        format::Header h = HeaderOf(*b);
                                                        // The offset becomes 2^64 − 8, so offset + size
                                                        // wraps to a small number for any size of 8 or more;
                                                        // a check on the sum alone would let it pass.
                                                        h.sections[format::kReadings].offset =
                                                            ~std::uint64_t{7};
                                                        PutHeader(b, h);
                                                      },
                                                      LexiconStatus::kDamaged},
                                           DamageCase{"misaligned section",
                                                      [](std::vector<std::byte>* b) {
                                                        format::Header h = HeaderOf(*b);
                                                        // Moving the offset by 4 breaks the section's
                                                        // alignment while keeping it inside the file.
                                                        h.sections[format::kModelKeys].offset += 4;
                                                        PutHeader(b, h);
                                                      },
                                                      LexiconStatus::kDamaged},
                                           DamageCase{"model keys without weights",
                                                      [](std::vector<std::byte>* b) {
                                                        format::Header h = HeaderOf(*b);
                                                        // The model keys keep their size while their weights
                                                        // become empty.
                                                        h.sections[format::kModelWeights].size = 0;
                                                        PutHeader(b, h);
                                                      },
                                                      LexiconStatus::kDamaged},
                                           DamageCase{"section inside the header",
                                                      [](std::vector<std::byte>* b) {
                                                        format::Header h = HeaderOf(*b);
                                                        // An offset of 0 puts the section on top of the
                                                        // header.
                                                        h.sections[format::kTags].offset = 0;
                                                        PutHeader(b, h);
                                                      },
                                                      LexiconStatus::kDamaged}));

// Offsets inside the sections that point anywhere: entries whose text, tag and readings lie, a
// first-character index that lies. The file opens (its sections fit) and reads in bounds.
TEST(LexiconFileTest, LyingOffsetsInsideSectionsStayInBounds) {
  std::vector<std::byte> bytes = Real();
  const format::Header h = HeaderOf(bytes);
  std::mt19937 random(12);
  // In every `every`-th element of a section, overwrites 4 bytes at a 4-aligned position inside
  // the element with a random value, or with 0xFFFFFFFF one time in three; `at + 4 <= end` keeps
  // each write inside the section. For readings (stride 2, every 50) this means one write per 100
  // bytes, always at the element's start.
  const auto scribble = [&](format::Section s, std::size_t stride, std::size_t every) {
    const format::SectionRef& ref = h.sections[s];
    for (std::size_t at = ref.offset; at + 4 <= ref.offset + ref.size; at += stride * every) {
      const std::uint32_t value = random() % 3 == 0 ? 0xFFFFFFFFu : random();
      std::memcpy(bytes.data() + at + (random() % stride) / 4 * 4, &value, 4);
    }
  };
  scribble(format::kEntries, sizeof(format::Entry), 3);
  scribble(format::kInitials, sizeof(format::Initial), 2);
  scribble(format::kReadings, 2, 50);
  // The header is untouched, so the file must still open; only reading it can meet the bad
  // offsets.
  const auto lexicon = LexiconFromBytes(bytes);
  ASSERT_NE(lexicon, nullptr);
  ReadSome(*lexicon);
}

// Entries out of order (the words of one first character swapped in pairs): a lookup may miss,
// but what it finds is the word asked for, never its neighbour of the same length.
TEST(LexiconFileTest, EntriesOutOfOrderAreNeverFoundForAnotherWord) {
  std::vector<std::byte> bytes = Real();
  const auto sorted = LexiconFromBytes(bytes);
  ASSERT_NE(sorted, nullptr);
  // More than two entries are needed so that at least one pair gets swapped.
  const Lexicon::Range range = sorted->EntriesStartingWith(U'银');
  ASSERT_GT(range.last - range.first, 2u);
  std::vector<std::string> words;
  for (std::size_t i = range.first; i < range.last; ++i) {
    words.emplace_back(sorted->Entry(i).text);
  }
  // The entries are swapped in place inside the byte copy, so the second lexicon built from it
  // sees them out of order; the `sorted` lexicon keeps its own words list from before the swap.
  auto* entries = reinterpret_cast<format::Entry*>(
      bytes.data() + HeaderOf(bytes).sections[format::kEntries].offset);
  // Pairs run from the first entry; with an odd count the last one stays where it is.
  for (std::size_t i = range.first; i + 1 < range.last; i += 2) {
    std::swap(entries[i], entries[i + 1]);
  }

  const auto lexicon = LexiconFromBytes(bytes);
  ASSERT_NE(lexicon, nullptr);
  for (const std::string& word : words) {
    // A negative result means not found, which is allowed; a found entry must hold exactly the
    // word that was asked for.
    const std::ptrdiff_t found = lexicon->Find(word);
    if (found >= 0) {
      EXPECT_EQ(lexicon->Entry(static_cast<std::size_t>(found)).text, word);
    }
  }
}

// Syllables of the file's table that are not letters with a tone digit are never read: the word
// that needs one gets no reading rather than bytes that no synthesizer or JSON reader expects.
TEST(LexiconFileTest, DamagedSyllablesAreNeverRead) {
  std::vector<std::byte> bytes = Real();
  // The slot of "hang2" in the syllable table; 银行 needs it, so reading that word reaches the
  // damaged slot.
  const int hang = LexiconFromBytes(bytes)->FindSyllable("hang2");
  ASSERT_GE(hang, 0);
  const struct {
    const char* name;
    const char text[8];
  } damages[] = {{"not UTF-8", "hang\xCE"}, {"no tone", "hang"},     {"tone 0", "hang0"},
                 {"a quote", "ha\"g2"},     {"upper case", "HANG2"}, {"only a tone", "2"}};
  // Each damage is written over the same slot, replacing the one before, and a fresh lexicon is
  // built from the bytes every time.
  for (const auto& damage : damages) {
    SCOPED_TRACE(damage.name);
    const std::size_t at = HeaderOf(bytes).sections[format::kSyllables].offset +
                           static_cast<std::size_t>(hang) * sizeof(format::Syllable);
    std::memcpy(bytes.data() + at, damage.text, sizeof(format::Syllable));
    const auto lexicon = LexiconFromBytes(bytes);
    ASSERT_NE(lexicon, nullptr);
    // A damaged syllable reads as empty, not as its bytes.
    EXPECT_EQ(lexicon->SyllableText(static_cast<std::uint16_t>(hang)), "");
    const std::string text = "我们去银行";
    const std::vector<NormalisedSpan> spans = {{0, 5, SpanKind::kHan, text}};
    for (const reading::Token& t : ReadChinese(*lexicon, text, spans, Language::kMandarin)) {
      for (const std::string& syllable : t.reading) {
        // Every syllable that comes out must be at least two bytes, lowercase a to z, ending in a
        // tone digit 1 to 5.
        EXPECT_TRUE(syllable.size() >= 2 && syllable.back() >= '1' && syllable.back() <= '5' &&
                    std::all_of(syllable.begin(), syllable.end() - 1,
                                [](char c) { return c >= 'a' && c <= 'z'; }))
            << syllable;
      }
    }
  }
}

// Random bytes behind a valid header with sections laid over them.
TEST(LexiconFileTest, RandomBytesBehindAValidHeaderStayInBounds) {
  // Twenty rounds with a fixed seed, so every run repeats the same bytes; the sizes are 4096 plus
  // a multiple of 8 up to 4088.
  std::mt19937 random(7);
  for (int round = 0; round < 20; ++round) {
    std::vector<std::byte> bytes(4096 + 8 * (random() % 512));
    for (std::byte& b : bytes) {
      b = static_cast<std::byte>(random());
    }
    format::Header h;
    std::memcpy(h.magic, format::kMagic, sizeof h.magic);
    h.file_size = bytes.size();
    h.log_total_frequency = 17.0;
    const std::uint64_t body = bytes.size() - sizeof h;
    for (std::uint32_t s = 0; s < format::kSectionCount; ++s) {
      // Every section starts right after the header and covers the same bytes, so the checks on
      // section bounds and alignment pass and only the reading of the contents is tested.
      h.sections[s] = {sizeof h, body / 240 * 240};  // every element size divides it
    }
    // Gives the weights half the size of the keys, so keys never come without weights, unlike the
    // damage case that sets the weights' size to 0.
    h.sections[format::kModelWeights].size = h.sections[format::kModelKeys].size / 2;
    PutHeader(&bytes, h);
    const auto lexicon = LexiconFromBytes(bytes);
    ASSERT_NE(lexicon, nullptr);
    ReadSome(*lexicon);
  }
}

TEST(LexiconFileTest, RandomBytesAreRefused) {
  std::mt19937 random(3);
  for (int round = 0; round < 50; ++round) {
    // Sizes from 0 to 2047 bytes of noise; every round must be refused as not a lexicon.
    std::vector<std::byte> bytes(random() % 2048);
    for (std::byte& b : bytes) {
      b = static_cast<std::byte>(random());
    }
    LexiconStatus status = LexiconStatus::kOk;
    EXPECT_EQ(LexiconFromBytes(bytes, &status), nullptr);
    EXPECT_EQ(status, LexiconStatus::kNotALexicon);
  }
}

}  // namespace
}  // namespace msc::chinese
