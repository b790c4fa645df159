#include "cli/text_stream.h"

#include <string_view>
#include <utility>
#include <vector>

#include "cli/text_splitter.h"
#include "settings/utf8.h"

namespace sorvelin::say {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The bytes that a sequence with this lead byte takes: 0 for a byte that leads none.
std::size_t SequenceLength(unsigned char lead) {
  if (lead < 0x80) {
    return 1;
  }
  if (lead >= 0xC2 && lead <= 0xDF) {
    return 2;
  }
  if (lead >= 0xE0 && lead <= 0xEF) {
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    return 4;
  }
  return 0;
}

// Whether a complete sequence is a character: not an overlong form, a surrogate or beyond
// U+10FFFF.
bool IsCharacter(const CodePoint& c) {
  switch (c.length) {
    case 2:
      return c.value >= 0x80;
    case 3:
      return c.value >= 0x800 && (c.value < 0xD800 || c.value > 0xDFFF);
    case 4:
      return c.value >= 0x10000 && c.value <= 0x10FFFF;
    default:
      return c.value < 0x80;
  }
}

}  // namespace

PieceStream::PieceStream(ChunkReader reader, StreamOptions options, std::string source)
    : reader_(std::move(reader)), options_(options), source_(std::move(source)) {
  if (options_.limit < kMinPieceLimit) {
    throw std::invalid_argument("piece stream: a limit of " + std::to_string(options_.limit) +
                                " bytes cannot hold every character");
  }
  if (options_.look_ahead == 0) {
    options_.look_ahead = 16 * options_.limit;
  }
  if (options_.chunk_size == 0) {
    options_.chunk_size = 64 * 1024;
  }
}

std::optional<std::string> PieceStream::Next() {
  while (ready_.empty()) {
    if (!at_end_ && held_.size() < options_.look_ahead) {
      ReadChunk();
      continue;
    }
    if (held_.empty()) {
      return std::nullopt;
    }
    const std::size_t held_before = held_.size();
    Cut();
    if (ready_.empty() && held_.size() == held_before && !at_end_) {
      // Nothing could be cut yet (a look-ahead of text that encodes very short): read on.
      ReadChunk();
    }
  }
  std::string piece = std::move(ready_.front());
  ready_.pop_front();
  return piece;
}

void PieceStream::Cut() {
  const std::string_view held = held_;
  if (at_end_) {
    for (const std::string_view piece : SplitText(held, options_.encoding, options_.limit)) {
      ready_.emplace_back(piece);
    }
    held_.clear();
    return;
  }
  const TextEncoder encoder(options_.encoding);
  const auto too_long = [&](std::string_view text) {
    return encoder.Encode(text).size() > options_.limit;
  };
  // Sentences before the last one are complete; the last may go on in text not yet read.
  const std::vector<std::string_view> sentences = SegmentsAt(held, Boundary::kSentence);
  const std::size_t complete = held.size() - sentences.back().size();
  std::size_t keep_from = complete;
  std::vector<std::string_view> pieces;
  if (complete == 0) {
    // One sentence fills the look-ahead: it is cut as it stands, keeping its last piece back.
    pieces = SplitText(held, options_.encoding, options_.limit);
    if (pieces.size() < 2) {
      return;
    }
    pieces.pop_back();
    keep_from = static_cast<std::size_t>(pieces.back().data() + pieces.back().size() - held.data());
  } else {
    pieces = SplitText(held.substr(0, complete), options_.encoding, options_.limit);
    // The whole text's last piece here may still take the sentences that follow, unless it is
    // the end of a sentence too long for one piece (such a sentence is cut on its own) or what
    // follows is itself too long to join it. Such a piece is held back with its whole sentence,
    // which is cut again, in the same way, with what follows.
    const std::size_t last_start = static_cast<std::size_t>(pieces.back().data() - held.data());
    std::size_t sentence_start = 0;
    std::string_view last_sentence;
    for (const std::string_view sentence : sentences) {
      if (sentence_start + sentence.size() > last_start) {
        last_sentence = sentence;
        break;
      }
      sentence_start += sentence.size();
    }
    if (!too_long(last_sentence) && !too_long(sentences.back())) {
      keep_from = sentence_start;
      while (!pieces.empty() &&
             static_cast<std::size_t>(pieces.back().data() - held.data()) >= keep_from) {
        pieces.pop_back();
      }
    }
  }
  for (const std::string_view piece : pieces) {
    ready_.emplace_back(piece);
  }
  held_.erase(0, keep_from);
}

bool PieceStream::ReadChunk() {
  std::string chunk(options_.chunk_size, '\0');
  const std::size_t read = reader_(chunk.data(), chunk.size());
  if (read == 0) {
    at_end_ = true;
    Prepare({});
    return false;
  }
  chunk.resize(read);
  bytes_read_ += read;
  Prepare(chunk);
  return true;
}

void PieceStream::Prepare(std::string_view chunk) {
  raw_tail_.append(chunk);
  std::string_view bytes = raw_tail_;
  if (at_start_) {
    if (bytes.size() < kByteOrderMark.size() && !at_end_ && kByteOrderMark.starts_with(bytes)) {
      return;  // too few bytes yet to tell a byte-order mark
    }
    if (bytes.starts_with(kByteOrderMark)) {
      bytes.remove_prefix(kByteOrderMark.size());
      bytes_checked_ += kByteOrderMark.size();
    }
    at_start_ = false;
  }
  const std::size_t valid = ValidUtf8Length(bytes);
  held_.reserve(held_.size() + valid + valid / 16);
  for (const char byte : bytes.substr(0, valid)) {
    if (byte == '\n') {
      if (!after_cr_) {
        held_ += "\r\n";
      }
      after_cr_ = false;
    } else if (byte == '\r') {
      held_ += "\r\n";
      after_cr_ = true;
    } else {
      held_ += byte;
      after_cr_ = false;
    }
  }
  bytes_checked_ += valid;
  raw_tail_ = std::string(bytes.substr(valid));
}

std::size_t PieceStream::ValidUtf8Length(std::string_view bytes) const {
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[pos]);
    if (lead < 0x80) {
      ++pos;
      continue;
    }
    const std::size_t length = SequenceLength(lead);
    if (length != 0 && pos + length > bytes.size() && !at_end_) {
      // The chunk ends inside this character, if it is one: its bytes so far must fit.
      bool fits = true;
      for (std::size_t i = pos + 1; i < bytes.size(); ++i) {
        fits = fits && (static_cast<unsigned char>(bytes[i]) & 0xC0) == 0x80;
      }
      if (fits) {
        return pos;
      }
    }
    const CodePoint c = DecodeCodePoint(bytes, pos);
    if (length == 0 || c.length != length || !IsCharacter(c)) {
      throw TextStreamError(source_ + " is not UTF-8 text (byte " +
                            std::to_string(bytes_checked_ + pos + 1) +
                            " is not part of a character); save it as UTF-8 and try again");
    }
    pos += c.length;
  }
  return pos;
}

}  // namespace sorvelin::say
