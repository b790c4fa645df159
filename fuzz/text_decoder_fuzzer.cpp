// The bytes a caller puts into a session, decoded in every text encoding a session can name.
// Decoding never fails and always gives valid UTF-8; UTF-8 that is already valid comes through
// unchanged, and so does ASCII in every encoding but UTF-16.
#include <array>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_check.h"
#include "text/text_decoder.h"

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

constexpr std::array<msc::TextEncoding, 7> kEncodings = {
    msc::TextEncoding::kAuto, msc::TextEncoding::kGb2312,  msc::TextEncoding::kGbk,
    msc::TextEncoding::kBig5, msc::TextEncoding::kUnicode, msc::TextEncoding::kGb18030,
    msc::TextEncoding::kUtf8,
};

std::string_view WithoutUtf8Bom(std::string_view text) {
  return text.starts_with(kUtf8Bom) ? text.substr(kUtf8Bom.size()) : text;
}

std::string Utf16Le(const std::vector<char32_t>& code_points) {
  std::string out;
  const auto unit = [&out](char32_t u) {
    out.push_back(static_cast<char>(u & 0xFF));
    out.push_back(static_cast<char>(u >> 8));
  };
  for (const char32_t c : code_points) {
    if (c < 0x10000) {
      unit(c);
    } else {
      unit(0xD800 + ((c - 0x10000) >> 10));
      unit(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = sorvelin::fuzz::AsText(data, size);
  const bool valid_utf8 = sorvelin::fuzz::IsValidUtf8(bytes);
  bool ascii = true;
  for (const char c : bytes) {
    ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  }

  for (const msc::TextEncoding encoding : kEncodings) {
    const std::string decoded = msc::DecodeText(bytes, encoding);
    const std::optional<std::vector<char32_t>> code_points =
        sorvelin::fuzz::Utf8CodePoints(decoded);
    FUZZ_CHECK(code_points.has_value());
    // Decoding valid UTF-8 as UTF-8 changes nothing but a leading byte-order mark.
    FUZZ_CHECK(msc::DecodeText(decoded, msc::TextEncoding::kUtf8) == WithoutUtf8Bom(decoded));
    if (ascii && encoding != msc::TextEncoding::kUnicode) {
      FUZZ_CHECK(decoded == bytes);
    }
    if (valid_utf8 &&
        (encoding == msc::TextEncoding::kUtf8 || encoding == msc::TextEncoding::kAuto)) {
      FUZZ_CHECK(decoded == WithoutUtf8Bom(bytes));
    }
    // UTF-16 read back from its own decoding gives the same text, unless that text begins with
    // what reads as a byte-order mark.
    if (encoding == msc::TextEncoding::kUnicode && !code_points->empty() &&
        code_points->front() != 0xFEFF && code_points->front() != 0xFFFE) {
      FUZZ_CHECK(msc::DecodeText(Utf16Le(*code_points), msc::TextEncoding::kUnicode) == decoded);
    }
  }
  return 0;
}
