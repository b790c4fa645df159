// Reading a text as it streams in. The first byte chooses the encoding (its low two bits) and the
// piece limit (4 plus its other six bits); the second the size of the chunks read (1 to 256
// bytes); the text is what follows. Text that is UTF-8 (after a byte-order mark) is never refused
// and comes out whole, prepared (no byte-order mark, line breaks as CR LF), each piece within the
// limit, and, as long as no sentence outgrows the look-ahead, in exactly the pieces that the whole
// text gives. Anything else is refused with TextStreamError, never with another exception.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "cli/text_splitter.h"
#include "cli/text_stream.h"
#include "fuzz/fuzz_check.h"

namespace {

using sorvelin::TextEncoding;

constexpr std::array<TextEncoding, 4> kEncodings = {
    TextEncoding::kAnsiCodePage, TextEncoding::kBig5, TextEncoding::kUtf16Le, TextEncoding::kUtf8};

// The text as the window holds it, worked out here on its own.
std::string Prepared(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) {
    text.remove_prefix(3);
  }
  std::string prepared;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      prepared += "\r\n";
      if (i + 1 < text.size() && text[i + 1] == '\n') {
        ++i;
      }
    } else if (text[i] == '\n') {
      prepared += "\r\n";
    } else {
      prepared += text[i];
    }
  }
  return prepared;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) {
    return 0;
  }
  sorvelin::say::StreamOptions options;
  options.encoding = kEncodings[data[0] & 3];
  options.limit = sorvelin::say::kMinPieceLimit + (data[0] >> 2);
  options.chunk_size = 1 + data[1];
  const std::string text(sorvelin::fuzz::AsText(data + 2, size - 2));
  std::string_view unmarked = text;
  if (unmarked.starts_with("\xEF\xBB\xBF")) {
    unmarked.remove_prefix(3);
  }
  const bool valid = sorvelin::fuzz::IsValidUtf8(unmarked);

  std::size_t offset = 0;
  sorvelin::say::PieceStream stream(
      [&](char* buffer, std::size_t wanted) {
        const std::size_t count = std::min(wanted, text.size() - offset);
        std::copy_n(text.data() + offset, count, buffer);
        offset += count;
        return count;
      },
      options, "the text");
  std::vector<std::string> pieces;
  try {
    while (std::optional<std::string> piece = stream.Next()) {
      FUZZ_CHECK(!piece->empty());
      FUZZ_CHECK(sorvelin::EncodeText(*piece, options.encoding).size() <= options.limit);
      pieces.push_back(std::move(*piece));
    }
  } catch (const sorvelin::say::TextStreamError&) {
    FUZZ_CHECK(!valid);
    return 0;
  }
  FUZZ_CHECK(valid);
  FUZZ_CHECK(stream.BytesRead() == text.size());

  const std::string prepared = Prepared(text);
  std::string joined;
  for (const std::string& piece : pieces) {
    joined += piece;
  }
  FUZZ_CHECK(joined == prepared);

  std::size_t longest_sentence = 0;
  for (const std::string_view sentence :
       sorvelin::say::SegmentsAt(prepared, sorvelin::say::Boundary::kSentence)) {
    longest_sentence = std::max(longest_sentence, sentence.size());
  }
  // The stream holds 16 limits of text: only a sentence that fills them is cut as it stands.
  if (longest_sentence < 16 * options.limit) {
    const std::vector<std::string_view> whole =
        sorvelin::say::SplitText(prepared, options.encoding, options.limit);
    FUZZ_CHECK(whole.size() == pieces.size());
    for (std::size_t i = 0; i < whole.size(); ++i) {
      FUZZ_CHECK(whole[i] == pieces[i]);
    }
  }
  return 0;
}
