// Turning the window's text (UTF-8 inside the program) into the bytes handed to outside
// libraries. Texts that the program passes to them are in the ANSI code page: GBK on Chinese
// Windows; elsewhere GB18030, which gives the same bytes as GBK for every GBK character and can
// represent every other character too.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "settings/option_tables.h"
#include "settings/text_encoding.h"

namespace sorvelin {

// The encoding that a text-encoding choice names: AUTO, GB2312, GBK and GB18030 go out in the
// ANSI code page, BIG5, UNICODE and UTF8 in those encodings. Unknown names use the code page.
TextEncoding TextEncodingForName(std::string_view name);

// Encodes UTF-8 text. A character that the encoding cannot represent, and every invalid UTF-8
// sequence, becomes "?".
std::string EncodeText(std::string_view utf8, TextEncoding encoding);

// The bytes that begin a GB18030 text to say what it is.
inline constexpr std::string_view kGb18030ByteOrderMark = "\x84\x31\x95\x33";

// A text as a session with that text encoding receives it: in the choice's encoding. When the
// engine works the encoding out (AUTO), code page bytes that would pass for UTF-8 go out behind
// kGb18030ByteOrderMark, 4 bytes more, so that the engine reads them right.
std::string EncodeForSession(std::string_view utf8, const TextEncodingChoice& encoding);

// The most bytes that EncodeForSession adds to a text's encoded form.
std::size_t SessionTextOverhead(const TextEncodingChoice& encoding);

// The same, for many texts in one encoding: the converter is opened once. Not thread-safe.
class TextEncoder {
 public:
  explicit TextEncoder(TextEncoding encoding);
  ~TextEncoder();
  TextEncoder(const TextEncoder&) = delete;
  TextEncoder& operator=(const TextEncoder&) = delete;

  std::string Encode(std::string_view utf8) const;

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

// UTF-8 text as ANSI code page bytes: the form of every text handed to an outside library.
inline std::string ToAnsiCodePage(std::string_view utf8) {
  return EncodeText(utf8, TextEncoding::kAnsiCodePage);
}

}  // namespace sorvelin
