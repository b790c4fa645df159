// The compiled Chinese lexicon: words with frequencies and part-of-speech tags for segmentation,
// Mandarin and Cantonese readings of words and characters, and the polyphone model's weights.
// The file is mapped read-only and used in place; opening it checks the header and the section
// bounds only, and every lookup checks the indices it follows, so the file is untrusted bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "chinese/lexicon_format.h"

namespace msc::chinese {

inline constexpr std::string_view kLexiconFileName = "msc-chinese.lex";

enum class LexiconStatus {
  kOk,
  kMissing,       // no file at that path
  kUnreadable,    // the file exists but cannot be opened or mapped
  kNotALexicon,   // too short for a header, or another kind of file
  kWrongVersion,  // a lexicon of another version
  kDamaged,       // sizes or offsets that do not fit the file
};

// What a status means, in a sentence, for error messages.
std::string_view LexiconStatusMessage(LexiconStatus status);

// One entry of the lexicon: a word, or a single character that may not be a word of the
// segmentation dictionary but has a reading.
struct LexiconEntry {
  std::string_view text;
  std::string_view tag;     // jieba's tag; empty when the file's tag is out of range
  float log_frequency = 0;  // 0 for no frequency
  bool segmentation_word = false;
  bool polyphone_model = false;
  bool curated = false;        // its reading comes from our own Mainland list: the model keeps it
  std::uint32_t mandarin = 0;  // reading list offsets; use Lexicon::Reading
  std::uint32_t cantonese = 0;
};

class Lexicon {
 public:
  ~Lexicon();
  Lexicon(const Lexicon&) = delete;
  Lexicon& operator=(const Lexicon&) = delete;

  // Number of entries; entries are sorted by their text's bytes.
  std::size_t EntryCount() const { return entry_count_; }
  LexiconEntry Entry(std::size_t index) const;  // index < EntryCount()

  // Entries whose text begins with `prefix`, as the half-open range [first, last) of indices.
  // `within` narrows a search that extends a shorter prefix: pass the range found for it.
  struct Range {
    std::size_t first = 0;
    std::size_t last = 0;
    bool empty() const { return first >= last; }
  };
  Range PrefixRange(std::string_view prefix, Range within) const;
  Range AllEntries() const { return {0, entry_count_}; }
  // The entries whose text begins with the character `first`: where to start a prefix search.
  Range EntriesStartingWith(char32_t first) const;
  // The entry whose text is exactly `text`, or -1.
  std::ptrdiff_t Find(std::string_view text) const;

  // The syllables of a reading list (empty for 0 or a list that does not fit the file). Each is
  // a syllable number; SyllableText turns it into text ("" when out of range, or when the file's
  // text is not lower-case letters with a final tone digit).
  std::span<const std::uint16_t> Reading(std::uint32_t offset) const;
  std::string_view SyllableText(std::uint16_t syllable) const;
  // The number of a syllable's text, or -1 when the lexicon has no such syllable.
  int FindSyllable(std::string_view text) const;

  double LogTotalFrequency() const { return log_total_frequency_; }

  // The polyphone model's weight for a hashed feature key, 0 when it has none.
  float ModelWeight(std::uint64_t key) const;
  bool HasModel() const { return model_size_ > 0; }

  std::size_t FileSize() const { return size_; }

 private:
  friend std::unique_ptr<Lexicon> OpenLexicon(const std::filesystem::path&, LexiconStatus*,
                                              std::string*);
  friend std::unique_ptr<Lexicon> LexiconFromBytes(std::span<const std::byte>, LexiconStatus*,
                                                   std::string*);
  Lexicon() = default;
  // Checks the header and the sections of the bytes at base_ and points the views at them.
  bool Attach(const std::string& name, LexiconStatus* status, std::string* why);
  std::string_view TextAt(std::size_t index) const;

  const std::byte* base_ = nullptr;
  std::size_t size_ = 0;
  bool mapped_ = false;
  std::unique_ptr<std::byte[]> copy_;  // for lexicons made from bytes in memory

  std::string_view word_text_;
  const format::Entry* entries_ = nullptr;
  std::size_t entry_count_ = 0;
  const format::Syllable* syllables_ = nullptr;
  std::size_t syllable_count_ = 0;
  const std::uint16_t* readings_ = nullptr;
  std::size_t reading_count_ = 0;
  const format::Tag* tags_ = nullptr;
  std::size_t tag_count_ = 0;
  const std::uint64_t* model_keys_ = nullptr;
  const float* model_weights_ = nullptr;
  std::size_t model_size_ = 0;
  const format::Initial* initials_ = nullptr;
  std::size_t initial_count_ = 0;
  double log_total_frequency_ = 0;
};

// Maps the lexicon file at `path`. On failure returns null, sets `*status` (when given) and puts
// a message naming the file and the fault into `*why` (when given).
std::unique_ptr<Lexicon> OpenLexicon(const std::filesystem::path& path,
                                     LexiconStatus* status = nullptr, std::string* why = nullptr);

// The same checks on a copy of `bytes`: for tests and for tools that build a lexicon in memory.
std::unique_ptr<Lexicon> LexiconFromBytes(std::span<const std::byte> bytes,
                                          LexiconStatus* status = nullptr,
                                          std::string* why = nullptr);

}  // namespace msc::chinese
