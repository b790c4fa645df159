// Turns the bytes a caller put into UTF-8, from the text encoding the session names.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace msc {

enum class TextEncoding { kAuto, kGb2312, kGbk, kBig5, kUnicode, kGb18030, kUtf8 };

// The encoding a "tte" value names ("AUTO", "GB2312", "GBK", "BIG5", "UNICODE", "GB18030",
// "UTF8", ASCII case ignored); nullopt for any other value.
std::optional<TextEncoding> TextEncodingForName(std::string_view name);

// Decodes `bytes` into UTF-8. GB2312, GBK and GB18030 are all read as GB18030; UNICODE is UTF-16,
// little-endian unless a byte-order mark says otherwise; AUTO takes a byte-order mark, else valid
// UTF-8, else GB18030. A leading byte-order mark is dropped. Every invalid or truncated sequence
// becomes U+FFFD; decoding never fails.
std::string DecodeText(std::string_view bytes, TextEncoding encoding);

}  // namespace msc
