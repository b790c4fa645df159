#include "engine/text_codec.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace sorvelin {
namespace {

const char* IconvName(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::kAnsiCodePage:
      return "GB18030";
    case TextEncoding::kBig5:
      return "BIG5";
    case TextEncoding::kUtf16Le:
      return "UTF-16LE";
    case TextEncoding::kUtf8:
      return "UTF-8";
  }
  return "UTF-8";
}

// Length of the UTF-8 sequence that starts with this byte; 1 for a byte that starts none, so
// that an invalid byte is skipped on its own.
std::size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xF0 && lead <= 0xF4)
    return 4;
  if (lead >= 0xE0)
    return lead <= 0xEF ? 3 : 1;
  if (lead >= 0xC2)
    return 2;
  return 1;
}

class Converter {
 public:
  explicit Converter(TextEncoding encoding)
      : handle_(iconv_open(IconvName(encoding), "UTF-8")), encoding_(encoding) {}
  ~Converter() {
    if (handle_ != reinterpret_cast<iconv_t>(-1))
      iconv_close(handle_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  std::string Convert(std::string_view input) const {
    std::string output;
    output.reserve(input.size() * 2);
    if (handle_ == reinterpret_cast<iconv_t>(-1)) {
      return output;
    }
    iconv(handle_, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(input.data());
    std::size_t in_left = input.size();
    std::array<char, 4096> buffer;
    while (in_left > 0) {
      char* out = buffer.data();
      std::size_t out_left = buffer.size();
      const std::size_t result = iconv(handle_, &in, &in_left, &out, &out_left);
      output.append(buffer.data(), buffer.size() - out_left);
      if (result != static_cast<std::size_t>(-1)) {
        continue;
      }
      if (errno == E2BIG) {
        continue;
      }
      // EILSEQ (not representable, or invalid UTF-8) or EINVAL (truncated at the end): put a
      // question mark in its place and go on after that one sequence.
      AppendQuestionMark(output);
      const std::size_t skip = std::min(in_left, SequenceLength(static_cast<unsigned char>(*in)));
      in += skip;
      in_left -= skip;
    }
    return output;
  }

 private:
  void AppendQuestionMark(std::string& output) const {
    output += '?';
    if (encoding_ == TextEncoding::kUtf16Le)
      output += '\0';
  }

  iconv_t handle_;
  TextEncoding encoding_;
};

}  // namespace

TextEncoding TextEncodingForName(std::string_view name) {
  if (name == "BIG5")
    return TextEncoding::kBig5;
  if (name == "UNICODE")
    return TextEncoding::kUtf16Le;
  if (name == "UTF8")
    return TextEncoding::kUtf8;
  return TextEncoding::kAnsiCodePage;
}

std::string EncodeText(std::string_view utf8, TextEncoding encoding) {
  return Converter(encoding).Convert(utf8);
}

}  // namespace sorvelin
