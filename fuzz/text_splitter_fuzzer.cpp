// Cutting a long text into pieces for the engine. The first byte chooses the encoding (its low
// two bits) and the limit in bytes (4 plus its other six bits, or the engine's own 2048 when they
// are all set); the text is what follows. The pieces lie end to end over the whole text, each fits
// the limit in its encoding and ends between characters, and valid text encodes piece by piece to
// as many bytes as whole; the segments at every kind of boundary cover the text too.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "cli/text_splitter.h"
#include "fuzz/fuzz_check.h"
#include "pipeline/engine_connection.h"
#include "settings/utf8.h"

namespace {

using sorvelin::TextEncoding;
using sorvelin::say::Boundary;

constexpr std::array<TextEncoding, 4> kEncodings = {
    TextEncoding::kAnsiCodePage, TextEncoding::kBig5, TextEncoding::kUtf16Le, TextEncoding::kUtf8};

// Checks that the parts lie end to end, without gaps or empty parts, over the whole text, and
// returns where they end.
std::vector<std::size_t> CheckCover(std::string_view text,
                                    const std::vector<std::string_view>& parts) {
  std::vector<std::size_t> ends;
  std::size_t at = 0;
  for (const std::string_view part : parts) {
    FUZZ_CHECK(!part.empty());
    FUZZ_CHECK(part.data() == text.data() + at);
    at += part.size();
    FUZZ_CHECK(at <= text.size());
    ends.push_back(at);
  }
  FUZZ_CHECK(at == text.size());
  return ends;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  const TextEncoding encoding = kEncodings[data[0] & 3];
  const std::size_t step = data[0] >> 2;
  const std::size_t limit = step == 63 ? static_cast<std::size_t>(sorvelin::kMaxTextSize)
                                       : sorvelin::say::kMinPieceLimit + step;
  const std::string_view text = sorvelin::fuzz::AsText(data + 1, size - 1);

  // Where characters begin, as the splitter reads them (an invalid byte is a character of its own).
  std::vector<bool> starts(text.size() + 1, false);
  for (std::size_t pos = 0; pos < text.size(); pos += sorvelin::DecodeCodePoint(text, pos).length) {
    starts[pos] = true;
  }
  starts[text.size()] = true;

  for (const Boundary boundary :
       {Boundary::kSentence, Boundary::kClause, Boundary::kWord, Boundary::kCharacter}) {
    for (const std::size_t end : CheckCover(text, sorvelin::say::SegmentsAt(text, boundary))) {
      FUZZ_CHECK(starts[end]);
    }
  }

  const std::vector<std::string_view> pieces = sorvelin::say::SplitText(text, encoding, limit);
  for (const std::size_t end : CheckCover(text, pieces)) {
    FUZZ_CHECK(starts[end]);
  }
  std::size_t encoded_total = 0;
  for (const std::string_view piece : pieces) {
    const std::size_t encoded = sorvelin::EncodeText(piece, encoding).size();
    FUZZ_CHECK(encoded <= limit);
    encoded_total += encoded;
  }
  // Valid text loses nothing to the cuts: the pieces encode to exactly the whole text's bytes.
  if (sorvelin::fuzz::IsValidUtf8(text)) {
    FUZZ_CHECK(encoded_total == sorvelin::EncodeText(text, encoding).size());
  }
  return 0;
}
