// Reading a text as it streams in, from a file or standard input, and handing it out in pieces
// that the engine takes, so that speaking can begin before the text has been read to its end and
// memory does not grow with the text's length.
//
// The text is read in chunks. It must be UTF-8: a byte-order mark at its start is dropped, and
// line breaks become carriage return and line feed, as the window's text box holds them. Pieces
// are cut as SplitText cuts the whole text: at sentence ends where possible. Only sentences that
// are known to be complete are cut, and a piece that the sentences after it might still join is
// held back with its sentence, so the pieces are those of the whole text; a sentence that
// outgrows the look-ahead is cut at clauses, words or characters as it stands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "outside/text_codec.h"

namespace sorvelin::say {

// The input could not be read, or is not UTF-8. The message says which and where.
class TextStreamError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads up to `size` bytes into `buffer` and returns how many it read: 0 at the end of the input.
// Throws TextStreamError when reading fails.
using ChunkReader = std::function<std::size_t(char* buffer, std::size_t size)>;

struct StreamOptions {
  // The most bytes a piece may take in `encoding` (at least kMinPieceLimit).
  std::size_t limit = 0;
  TextEncoding encoding = TextEncoding::kUtf8;
  // Bytes asked of the reader at a time.
  std::size_t chunk_size = 64 * 1024;
  // How much text is held to find where its sentences end; a multiple of the limit.
  std::size_t look_ahead = 0;  // 0: 16 times the limit
};

class PieceStream {
 public:
  // `source` names the input in messages ("standard input", "\"book.txt\"").
  PieceStream(ChunkReader reader, StreamOptions options, std::string source);

  // The next piece, in UTF-8 with the line breaks made uniform, or nothing at the end of the
  // text. Joined, the pieces give the whole prepared text. Throws TextStreamError.
  std::optional<std::string> Next();

  // Bytes read from the input so far (before any change to them).
  std::uint64_t BytesRead() const { return bytes_read_; }

 private:
  // Reads one chunk and appends it, prepared, to the held text. False at the end of the input.
  bool ReadChunk();
  // Appends the prepared form of these bytes to the held text: the byte-order mark dropped, line
  // breaks made uniform. A character cut by the chunk's end waits for the next chunk.
  void Prepare(std::string_view chunk);
  // The length of the valid UTF-8 at the start of `bytes`, short of a character that the end cuts
  // (unless the input ends there too). Throws TextStreamError at the first invalid byte.
  std::size_t ValidUtf8Length(std::string_view bytes) const;
  // Cuts the held text into pieces that are known to be those of the whole text.
  void Cut();

  ChunkReader reader_;
  StreamOptions options_;
  std::string source_;
  std::string held_;               // prepared text not yet handed out
  std::string raw_tail_;           // bytes of a character cut by the chunk's end
  std::deque<std::string> ready_;  // pieces cut and not yet handed out
  bool at_start_ = true;           // before the first byte: a byte-order mark may follow
  bool after_cr_ = false;          // the last prepared byte was a carriage return
  bool at_end_ = false;            // the reader has nothing more
  std::uint64_t bytes_read_ = 0;
  std::uint64_t bytes_checked_ = 0;  // for the position in a "not UTF-8" message
};

}  // namespace sorvelin::say
