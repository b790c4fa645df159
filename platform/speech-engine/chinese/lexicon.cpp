/*
 * Gives read-only access to a lexicon file laid out as a header and eight sections. The bytes are
 * either memory-mapped by OpenLexicon or copied into an owned buffer by LexiconFromBytes, and
 * Attach then checks the header and section bounds and points typed arrays at each section.
 * Lookups work on those arrays in place: entries sorted by text are found by binary search
 * narrowed by a first-code-point index, readings are count-prefixed runs of syllable numbers, and
 * model weights sit beside sorted 64-bit keys. Offsets and numbers read from entries are checked
 * against their sections, and ones that do not fit give empty or zero results.
 */
#include "chinese/lexicon.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "text/unicode.h"

namespace msc::chinese {

namespace {

// Text fields are fixed-size arrays padded with NULs; a field that fills its whole capacity has no
// terminator, so the scan also stops at the capacity.
std::string_view FixedText(const char* text, std::size_t capacity) {
  std::size_t size = 0;
  while (size < capacity && text[size] != '\0') {
    ++size;
  }
  return {text, size};
}

// Both outputs are optional and are set independently.
void Fail(LexiconStatus code, std::string message, LexiconStatus* status, std::string* why) {
  if (status != nullptr) {
    *status = code;
  }
  if (why != nullptr) {
    *why = std::move(message);
  }
}

// A syllable as the file keeps it: lower-case ASCII letters and one final tone digit (1-5 for
// pinyin, 1-6 for jyutping).
bool IsSyllableText(std::string_view text) {
  // "ma1" and "jyut6" pass; "m" is too short, and "Ma1" and "ma7" fail. Only the last byte may be
  // a digit, so "ma1a1" fails the letter test.
  if (text.size() < 2 || text.back() < '1' || text.back() > '6') {
    return false;
  }
  return std::all_of(text.begin(), text.end() - 1, [](char c) { return c >= 'a' && c <= 'z'; });
}

// Orders an entry's text against a prefix, looking only at as many bytes as the prefix has.
int ComparePrefix(std::string_view text, std::string_view prefix) {
  // Text "中国人" against prefix "中国" compares only the prefix's byte count and gives 0, so every
  // entry beginning with the prefix compares equal and they form one run for PrefixRange.
  return text.substr(0, prefix.size()).compare(prefix);
}

}  // namespace

std::string_view LexiconStatusMessage(LexiconStatus status) {
  switch (status) {
    case LexiconStatus::kOk:
      return "the lexicon is ready";
    case LexiconStatus::kMissing:
      return "the lexicon file is missing";
    case LexiconStatus::kUnreadable:
      return "the lexicon file cannot be read";
    case LexiconStatus::kNotALexicon:
      return "the file is not a Chinese lexicon";
    case LexiconStatus::kWrongVersion:
      return "the lexicon file is of another version";
    case LexiconStatus::kDamaged:
      return "the lexicon file is damaged";
  }
  // Reached only for a value outside the enumeration.
  return "unknown lexicon status";
}

// Only mapped bytes are unmapped; a copy from LexiconFromBytes is freed by copy_ itself.
Lexicon::~Lexicon() {
  if (mapped_) {
    munmap(const_cast<std::byte*>(base_), size_);
  }
}

bool Lexicon::Attach(const std::string& name, LexiconStatus* status, std::string* why) {
  // Checks run in order: size, magic, version, section count with total size, the frequency, each
  // section's bounds, then sizes across sections. The first failure sets the status and message,
  // and the member pointers are then never set.
  if (size_ < sizeof(format::Header)) {
    Fail(LexiconStatus::kNotALexicon,
         name + ": too short for a lexicon header (" + std::to_string(size_) + " bytes)", status,
         why);
    return false;
  }
  format::Header header;
  std::memcpy(&header, base_, sizeof header);
  if (std::memcmp(header.magic, format::kMagic, sizeof format::kMagic) != 0) {
    Fail(LexiconStatus::kNotALexicon, name + ": not a Chinese lexicon (wrong magic bytes)", status,
         why);
    return false;
  }
  if (header.version != format::kVersion) {
    Fail(LexiconStatus::kWrongVersion,
         name + ": lexicon version " + std::to_string(header.version) + ", this engine reads " +
             std::to_string(format::kVersion),
         status, why);
    return false;
  }
  // file_size must equal the real size, which catches a file cut short or padded.
  if (header.section_count != format::kSectionCount || header.file_size != size_) {
    Fail(LexiconStatus::kDamaged,
         name + ": the header gives " + std::to_string(header.file_size) + " bytes in " +
             std::to_string(header.section_count) + " sections, the file has " +
             std::to_string(size_) + " bytes (cut short?)",
         status, why);
    return false;
  }
  if (!std::isfinite(header.log_total_frequency)) {
    Fail(LexiconStatus::kDamaged, name + ": the total frequency is not a number", status, why);
    return false;
  }
  // Bytes per element of each section in section order, matching the element types cast below; a
  // section must hold a whole number of them.
  static constexpr std::size_t kElementSize[format::kSectionCount] = {
      1, sizeof(format::Entry),  sizeof(format::Syllable), 2, sizeof(format::Tag), 8,
      4, sizeof(format::Initial)};
  for (std::uint32_t i = 0; i < format::kSectionCount; ++i) {
    const format::SectionRef& s = header.sections[i];
    // Offsets are multiples of 8 so the typed pointers below are aligned. offset <= size_ is
    // tested first, so size_ - offset cannot wrap, and writing the size test as a subtraction
    // keeps offset + size from overflowing.
    if (s.offset % 8 != 0 || s.offset < sizeof(format::Header) || s.offset > size_ ||
        s.size > size_ - s.offset || s.size % kElementSize[i] != 0) {
      Fail(LexiconStatus::kDamaged,
           name + ": section " + std::to_string(i) + " (offset " + std::to_string(s.offset) + ", " +
               std::to_string(s.size) + " bytes) does not fit the file",
           status, why);
      return false;
    }
  }
  const auto& sec = header.sections;
  // Keys and weights are parallel arrays, weight i belonging to key i, so their counts must match.
  if (sec[format::kModelKeys].size / 8 != sec[format::kModelWeights].size / 4) {
    Fail(LexiconStatus::kDamaged, name + ": the model's keys and weights differ in number", status,
         why);
    return false;
  }
  // Reading treats index 0 as no reading, so a list needs at least one element after it; the word
  // texts must fit in UINT32_MAX bytes.
  if (sec[format::kReadings].size < 2 || sec[format::kWordText].size > UINT32_MAX) {
    Fail(LexiconStatus::kDamaged, name + ": the reading lists or the word texts do not fit", status,
         why);
    return false;
  }
  // From here every section is in bounds, and each member becomes a pointer into the bytes with
  // its element count.
  auto at = [&](format::Section s) { return base_ + sec[s].offset; };
  word_text_ = {reinterpret_cast<const char*>(at(format::kWordText)), sec[format::kWordText].size};
  entries_ = reinterpret_cast<const format::Entry*>(at(format::kEntries));
  entry_count_ = sec[format::kEntries].size / sizeof(format::Entry);
  syllables_ = reinterpret_cast<const format::Syllable*>(at(format::kSyllables));
  syllable_count_ = sec[format::kSyllables].size / sizeof(format::Syllable);
  readings_ = reinterpret_cast<const std::uint16_t*>(at(format::kReadings));
  reading_count_ = sec[format::kReadings].size / 2;
  tags_ = reinterpret_cast<const format::Tag*>(at(format::kTags));
  tag_count_ = sec[format::kTags].size / sizeof(format::Tag);
  model_keys_ = reinterpret_cast<const std::uint64_t*>(at(format::kModelKeys));
  model_weights_ = reinterpret_cast<const float*>(at(format::kModelWeights));
  model_size_ = sec[format::kModelKeys].size / 8;
  initials_ = reinterpret_cast<const format::Initial*>(at(format::kInitials));
  initial_count_ = sec[format::kInitials].size / sizeof(format::Initial);
  log_total_frequency_ = header.log_total_frequency;
  if (status != nullptr) {
    *status = LexiconStatus::kOk;
  }
  return true;
}

std::unique_ptr<Lexicon> OpenLexicon(const std::filesystem::path& path, LexiconStatus* status,
                                     std::string* why) {
  const std::string name = path.string();
  // O_CLOEXEC keeps the descriptor from passing to child processes.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // errno is copied at once, before later calls can overwrite it.
    const int error = errno;
    Fail(error == ENOENT ? LexiconStatus::kMissing : LexiconStatus::kUnreadable,
         name + ": " + std::strerror(error), status, why);
    return nullptr;
  }
  struct stat info {};
  // Only regular files are accepted, since the size from fstat is what gets mapped.
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    Fail(LexiconStatus::kUnreadable, name + ": not a regular file", status, why);
    return nullptr;
  }
  const auto size = static_cast<std::size_t>(info.st_size);
  // Checked before Attach as well, so an empty file never reaches mmap, which refuses a zero
  // length.
  if (size < sizeof(format::Header)) {
    ::close(fd);
    Fail(LexiconStatus::kNotALexicon,
         name + ": too short for a lexicon header (" + std::to_string(size) + " bytes)", status,
         why);
    return nullptr;
  }
  void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  // Saved before close, which may change errno.
  const int error = errno;
  ::close(fd);
  if (map == MAP_FAILED) {
    Fail(LexiconStatus::kUnreadable, name + ": cannot be mapped: " + std::strerror(error), status,
         why);
    return nullptr;
  }
  // Lookups jump about the file: reading ahead would only make pages resident that no text
  // needs.
  madvise(map, size, MADV_RANDOM);
  // mapped_ is set before Attach, so when Attach fails and the unique_ptr drops the object, the
  // destructor still unmaps.
  std::unique_ptr<Lexicon> lexicon(new Lexicon());
  lexicon->base_ = static_cast<const std::byte*>(map);
  lexicon->size_ = size;
  lexicon->mapped_ = true;
  if (!lexicon->Attach(name, status, why)) {
    return nullptr;
  }
  return lexicon;
}

std::unique_ptr<Lexicon> LexiconFromBytes(std::span<const std::byte> bytes, LexiconStatus* status,
                                          std::string* why) {
  std::unique_ptr<Lexicon> lexicon(new Lexicon());
  // operator new aligns the copy for every element type of the file.
  lexicon->copy_ = std::make_unique<std::byte[]>(std::max<std::size_t>(bytes.size(), 1));
  std::copy(bytes.begin(), bytes.end(), lexicon->copy_.get());
  lexicon->base_ = lexicon->copy_.get();
  lexicon->size_ = bytes.size();
  if (!lexicon->Attach("lexicon in memory", status, why)) {
    return nullptr;
  }
  return lexicon;
}

// Callers must pass index < entry_count_; only the text bounds are checked here, without adding
// offset and size, and an entry that does not fit reads as empty text.
std::string_view Lexicon::TextAt(std::size_t index) const {
  const format::Entry& e = entries_[index];
  if (e.text_offset > word_text_.size() || e.text_size > word_text_.size() - e.text_offset) {
    return {};
  }
  return word_text_.substr(e.text_offset, e.text_size);
}

// An out-of-range index gives a default LexiconEntry, a tag number past the tag table gives an
// empty tag, and a non-finite frequency reads as 0.
LexiconEntry Lexicon::Entry(std::size_t index) const {
  LexiconEntry out;
  if (index >= entry_count_) {
    return out;
  }
  const format::Entry& e = entries_[index];
  out.text = TextAt(index);
  out.tag = e.tag < tag_count_ ? FixedText(tags_[e.tag].text, sizeof tags_[e.tag].text)
                               : std::string_view();
  out.log_frequency = std::isfinite(e.log_frequency) ? e.log_frequency : 0.0f;
  out.segmentation_word = (e.flags & format::kSegmentationWord) != 0;
  out.polyphone_model = (e.flags & format::kPolyphoneModel) != 0;
  out.curated = (e.flags & format::kCurated) != 0;
  out.mandarin = e.mandarin;
  out.cantonese = e.cantonese;
  return out;
}

// Two lower-bound searches over [first, last): the first finds the first entry not before the
// prefix, the second the first entry after it. Example: entries 中, 中国, 中国人, 也 with prefix 中国 give
// the range of 中国 and 中国人.
Lexicon::Range Lexicon::PrefixRange(std::string_view prefix, Range within) const {
  within.last = std::min(within.last, entry_count_);
  within.first = std::min(within.first, within.last);
  // Entries are sorted by their text, so those that begin with `prefix` are contiguous. A damaged
  // file may be out of order: the search still ends and stays in bounds, it only finds less.
  std::size_t lo = within.first;
  std::size_t hi = within.last;
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (ComparePrefix(TextAt(mid), prefix) < 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  const std::size_t first = lo;
  // The second search starts at `first`, because everything before it compares less.
  hi = within.last;
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (ComparePrefix(TextAt(mid), prefix) <= 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return {first, lo};
}

// The initial index is sorted by code point and maps each one to the range of entries that begin
// with it. A code point not listed gives an empty range, so Find then finds nothing.
Lexicon::Range Lexicon::EntriesStartingWith(char32_t first) const {
  const format::Initial* end = initials_ + initial_count_;
  const format::Initial* found = std::lower_bound(
      initials_, end, first, [](const format::Initial& i, char32_t c) { return i.code_point < c; });
  if (found == end || found->code_point != first) {
    return {};
  }
  // Bounds from the file are clamped; a range that lies only narrows the search.
  Range range{found->first, found->last};
  range.last = std::min<std::size_t>(range.last, entry_count_);
  range.first = std::min(range.first, range.last);
  return range;
}

// The prefix range of the whole text holds the text and its longer extensions; if the word itself
// is present, it is the first of them.
std::ptrdiff_t Lexicon::Find(std::string_view text) const {
  if (text.empty()) {
    return -1;
  }
  const text::CodePoint first = text::ReadUtf8(text, 0);
  if (!first.valid) {
    return -1;
  }
  const Range range = PrefixRange(text, EntriesStartingWith(first.value));
  // The text itself sorts before every longer text that begins with it. The comparison is whole:
  // in a damaged file out of order, the range may start at another word of the same length.
  if (!range.empty() && TextAt(range.first) == text) {
    return static_cast<std::ptrdiff_t>(range.first);
  }
  return -1;
}

std::span<const std::uint16_t> Lexicon::Reading(std::uint32_t offset) const {
  // readings_[offset] holds a count, followed by that many syllable numbers. Example: with
  // readings_ = {0, 2, 7, 9}, Reading(1) gives {7, 9}; a count of 3 would run past the end and
  // give an empty span.
  if (offset == 0 || offset >= reading_count_) {
    return {};
  }
  const std::size_t count = readings_[offset];
  if (count > reading_count_ - offset - 1) {
    return {};
  }
  return {readings_ + offset + 1, count};
}

std::string_view Lexicon::SyllableText(std::uint16_t syllable) const {
  // A syllable number past the table gives empty text.
  if (syllable >= syllable_count_) {
    return {};
  }
  // A damaged table's bytes never reach the readings: the synthesizer, the tone stage and the
  // reading tool's JSON all expect a syllable's spelling.
  const std::string_view text =
      FixedText(syllables_[syllable].text, sizeof syllables_[syllable].text);
  return IsSyllableText(text) ? text : std::string_view();
}

int Lexicon::FindSyllable(std::string_view text) const {
  // The syllable table is small and sorted by text; a damaged order only misses.
  std::size_t lo = 0;
  std::size_t hi = syllable_count_;
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    const int c = SyllableText(static_cast<std::uint16_t>(mid)).compare(text);
    if (c == 0) {
      return static_cast<int>(mid);
    }
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return -1;
}

// lower_bound needs model_keys_ in ascending order; a missing key gives weight 0, the same as a
// non-finite stored weight.
float Lexicon::ModelWeight(std::uint64_t key) const {
  const std::uint64_t* end = model_keys_ + model_size_;
  const std::uint64_t* found = std::lower_bound(model_keys_, end, key);
  if (found == end || *found != key) {
    return 0.0f;
  }
  const float w = model_weights_[found - model_keys_];
  return std::isfinite(w) ? w : 0.0f;
}

}  // namespace msc::chinese
