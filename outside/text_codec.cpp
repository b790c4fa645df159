#include "outside/text_codec.h"

#include <iconv.h>

#include <array>
#include <cerrno>

#include "settings/run_request.h"
#include "settings/utf8.h"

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

// How many bytes at the start of `rest` one question mark stands for: the byte there and the
// continuation bytes that its lead promises, as far as they go. A whole character that the
// encoding cannot represent is one question mark, and so is a sequence cut short; a byte that
// breaks a sequence off is read afresh, so that an invalid byte never takes the character after
// it along. Every character, as the text splitter counts them, is at most one question mark.
std::size_t ReplacedLength(const char* rest, std::size_t size) {
  const auto lead = static_cast<unsigned char>(rest[0]);
  std::size_t length = 1;
  if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  }
  std::size_t taken = 1;
  while (taken < length && taken < size &&
         (static_cast<unsigned char>(rest[taken]) & 0xC0) == 0x80) {
    ++taken;
  }
  return taken;
}

}  // namespace

class TextEncoder::Impl {
 public:
  explicit Impl(TextEncoding encoding)
      : handle_(iconv_open(IconvName(encoding), "UTF-8")), encoding_(encoding) {}
  ~Impl() {
    if (handle_ != reinterpret_cast<iconv_t>(-1))
      iconv_close(handle_);
  }
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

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
      // question mark in its place and go on after what it stands for.
      AppendQuestionMark(output);
      const std::size_t skip = ReplacedLength(in, in_left);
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

TextEncoder::TextEncoder(TextEncoding encoding) : impl_(std::make_unique<Impl>(encoding)) {}
TextEncoder::~TextEncoder() = default;

std::string TextEncoder::Encode(std::string_view utf8) const {
  return impl_->Convert(utf8);
}

TextEncoding TextEncodingForName(std::string_view name) {
  return TextEncodingChoiceNamed(name).encoding;
}

std::string EncodeText(std::string_view utf8, TextEncoding encoding) {
  return TextEncoder(encoding).Encode(utf8);
}

namespace {

// Whether a detecting reader could take the bytes for UTF-8: they read as UTF-8 throughout and
// hold at least one character beyond ASCII (ASCII alone reads the same in every encoding). The
// shared reader accepts everything a strict UTF-8 reader does, so no such text slips through.
bool PassesForUtf8(std::string_view bytes) {
  bool beyond_ascii = false;
  for (std::size_t pos = 0; pos < bytes.size();) {
    const CodePoint c = DecodeCodePoint(bytes, pos);
    if (c.length == 1 && c.value >= 0x80) {
      return false;
    }
    beyond_ascii = beyond_ascii || c.length > 1;
    pos += c.length;
  }
  return beyond_ascii;
}

}  // namespace

std::size_t SessionTextOverhead(const TextEncodingChoice& encoding) {
  return encoding.detected_by_engine ? kGb18030ByteOrderMark.size() : 0;
}

std::string EncodeForSession(std::string_view utf8, const TextEncodingChoice& encoding) {
  std::string text = EncodeText(utf8, encoding.encoding);
  if (!encoding.detected_by_engine) {
    return text;
  }
  // With AUTO the engine works the encoding out: a byte-order mark, else UTF-8 when the bytes are
  // valid UTF-8, else GB18030. Code page bytes of a short Chinese text can be valid UTF-8 ("一"
  // is D2 BB, which reads as a Cyrillic letter), so such a text goes out behind the GB18030
  // byte-order mark, which tells the engine what it is. Every other text goes out as it is.
  if (!PassesForUtf8(text)) {
    return text;
  }
  return std::string(kGb18030ByteOrderMark) + text;
}

}  // namespace sorvelin
