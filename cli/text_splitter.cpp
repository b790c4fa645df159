#include "cli/text_splitter.h"

#include <stdexcept>
#include <string>

#include "settings/utf8.h"

namespace sorvelin::say {
namespace {

bool IsLineBreak(char32_t c) {
  return c == U'\n' || c == U'\r';
}

bool IsGap(char32_t c) {
  return c == U' ' || c == U'\t' || c == U'\u3000';
}

bool IsWhiteSpace(char32_t c) {
  return IsGap(c) || IsLineBreak(c);
}

// Marks that end a sentence wherever they stand; "." ends one only before white space or the end.
bool IsSentenceEnd(char32_t c) {
  return c == U'。' || c == U'！' || c == U'？' || c == U'!' || c == U'?' || c == U'；' ||
         c == U';';
}

bool IsClauseMark(char32_t c) {
  return c == U'，' || c == U'、' || c == U',' || c == U'：' || c == U':';
}

// Quotes and brackets that close a sentence belong to it: 「好。」 ends after the bracket.
bool IsCloser(char32_t c) {
  return c == U'”' || c == U'’' || c == U'」' || c == U'』' || c == U'）' || c == U')' ||
         c == U']' || c == U'】' || c == U'》' || c == U'"' || c == U'\'';
}

template <typename Predicate>
std::size_t Skip(std::string_view text, std::size_t pos, Predicate predicate) {
  while (pos < text.size()) {
    const CodePoint c = DecodeCodePoint(text, pos);
    if (!predicate(c.value)) {
      break;
    }
    pos += c.length;
  }
  return pos;
}

std::size_t SkipWhiteSpace(std::string_view text, std::size_t pos) {
  return Skip(text, pos, IsWhiteSpace);
}

// Where the sentence that has a sentence mark or a "." at `pos` ends, or npos when a lone "." does
// not end one ("3.14", "www.example"). `marks_end` is set to the end of the run of marks that
// begins at `pos`.
std::size_t SentenceEndAfterMark(std::string_view text, std::size_t pos, std::size_t& marks_end) {
  bool strong = false;
  marks_end = Skip(text, pos, [&strong](char32_t c) {
    strong = strong || IsSentenceEnd(c);
    return IsSentenceEnd(c) || c == U'.';
  });
  const std::size_t closers_end = Skip(text, marks_end, IsCloser);
  if (!strong && closers_end < text.size() &&
      !IsWhiteSpace(DecodeCodePoint(text, closers_end).value)) {
    return std::string_view::npos;
  }
  return SkipWhiteSpace(text, closers_end);
}

// Where the segment that contains the character at `pos` ends when it ends at that character; npos
// when it goes on, with `next` set to where to look on (after the character, or after characters
// already known not to end it).
std::size_t SegmentEndAt(std::string_view text, std::size_t pos, const CodePoint& c,
                         Boundary boundary, std::size_t& next) {
  next = pos + c.length;
  switch (boundary) {
    case Boundary::kSentence:
      if (IsLineBreak(c.value)) {
        return SkipWhiteSpace(text, next);
      }
      if (IsSentenceEnd(c.value) || c.value == U'.') {
        // When a run of marks does not end a sentence, no later mark of the run does either: it
        // sees fewer of the same marks before the same character. Looking on after the run keeps
        // a long run of dots linear.
        return SentenceEndAfterMark(text, pos, next);
      }
      return std::string_view::npos;
    case Boundary::kClause:
      return IsClauseMark(c.value) ? SkipWhiteSpace(text, next) : std::string_view::npos;
    case Boundary::kWord:
      return IsGap(c.value) ? SkipWhiteSpace(text, next) : std::string_view::npos;
    case Boundary::kCharacter:
      return next;
  }
  return std::string_view::npos;
}

Boundary Finer(Boundary boundary) {
  switch (boundary) {
    case Boundary::kSentence:
      return Boundary::kClause;
    case Boundary::kClause:
      return Boundary::kWord;
    case Boundary::kWord:
    case Boundary::kCharacter:
      break;
  }
  return Boundary::kCharacter;
}

// Gathers consecutive segments of the text into pieces of at most `limit` encoded bytes.
class Packer {
 public:
  Packer(TextEncoding encoding, std::size_t limit) : encoder_(encoding), limit_(limit) {}

  // Packs the text's segments at this boundary. `too_long` says the text is already known not to
  // fit, so that a text without a boundary of this kind goes on to the next without being
  // measured again.
  void Pack(std::string_view text, Boundary boundary, bool too_long = false) {
    const std::vector<std::string_view> segments = SegmentsAt(text, boundary);
    if (too_long && segments.size() == 1) {
      Pack(text, Finer(boundary), true);
      return;
    }
    for (const std::string_view segment : segments) {
      const std::size_t size = encoder_.Encode(segment).size();
      if (size <= limit_) {
        Add(segment, size);
      } else {
        // One character always fits (the limit holds the longest), so this stops at characters.
        Flush();
        Pack(segment, Finer(boundary), true);
        Flush();
      }
    }
  }

  void Flush() {
    if (length_ > 0) {
      pieces_.emplace_back(start_, length_);
    }
    length_ = 0;
    bytes_ = 0;
  }

  std::vector<std::string_view> TakePieces() { return std::move(pieces_); }

 private:
  void Add(std::string_view segment, std::size_t size) {
    if (length_ > 0 && bytes_ + size > limit_) {
      Flush();
    }
    if (length_ == 0) {
      start_ = segment.data();
    }
    length_ += segment.size();
    bytes_ += size;
  }

  TextEncoder encoder_;  // one converter for every segment measured
  std::size_t limit_;
  std::vector<std::string_view> pieces_;
  const char* start_ = nullptr;
  std::size_t length_ = 0;
  std::size_t bytes_ = 0;
};

}  // namespace

std::vector<std::string_view> SegmentsAt(std::string_view utf8, Boundary boundary) {
  std::vector<std::string_view> segments;
  std::size_t start = 0;
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const CodePoint c = DecodeCodePoint(utf8, pos);
    std::size_t next = pos;
    const std::size_t end = SegmentEndAt(utf8, pos, c, boundary, next);
    if (end == std::string_view::npos) {
      pos = next;
      continue;
    }
    segments.push_back(utf8.substr(start, end - start));
    start = end;
    pos = end;
  }
  if (start < utf8.size()) {
    segments.push_back(utf8.substr(start));
  }
  return segments;
}

std::vector<std::string_view> SplitText(std::string_view utf8, TextEncoding encoding,
                                        std::size_t limit) {
  if (limit < kMinPieceLimit) {
    throw std::invalid_argument("text splitter: a limit of " + std::to_string(limit) +
                                " bytes cannot hold every character; the least is " +
                                std::to_string(kMinPieceLimit));
  }
  Packer packer(encoding, limit);
  packer.Pack(utf8, Boundary::kSentence);
  packer.Flush();
  return packer.TakePieces();
}

}  // namespace sorvelin::say
