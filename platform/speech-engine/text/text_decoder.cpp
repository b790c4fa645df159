#include "text/text_decoder.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>
#include <utility>

#include "text/unicode.h"

namespace msc {
namespace {

using text::AppendUtf8;
using text::kReplacementCharacter;

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";
constexpr std::string_view kGb18030Bom = "\x84\x31\x95\x33";  // U+FEFF in GB18030

void AppendReplacement(std::string& out) {
  AppendUtf8(out, kReplacementCharacter);
}

// Valid stretches are copied as they are; every byte that starts no valid sequence becomes
// U+FFFD, and reading goes on with the next byte.
void DecodeUtf8(std::string_view bytes, std::string& out) {
  std::size_t copied = 0;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const text::CodePoint cp = text::ReadUtf8(bytes, pos);
    if (cp.valid) {
      pos += cp.length;
      continue;
    }
    out.append(bytes.substr(copied, pos - copied));
    AppendReplacement(out);
    copied = ++pos;
  }
  out.append(bytes.substr(copied));
}

// A surrogate without its partner becomes U+FFFD on its own, and the next code unit is read
// afresh; an odd byte at the end becomes one U+FFFD.
void DecodeUtf16(std::string_view bytes, bool big_endian, std::string& out) {
  const std::size_t units = bytes.size() / 2;
  const auto unit = [&](std::size_t i) -> char32_t {
    const auto first = static_cast<unsigned char>(bytes[2 * i]);
    const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
    return big_endian ? (char32_t{first} << 8) | second : (char32_t{second} << 8) | first;
  };
  const auto is_high = [](char32_t u) { return u >= 0xD800 && u <= 0xDBFF; };
  const auto is_low = [](char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; };
  for (std::size_t i = 0; i < units;) {
    const char32_t u = unit(i);
    if (!is_high(u) && !is_low(u)) {
      AppendUtf8(out, u);
      ++i;
    } else if (is_high(u) && i + 1 < units && is_low(unit(i + 1))) {
      AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (unit(i + 1) - 0xDC00));
      i += 2;
    } else {
      AppendReplacement(out);
      ++i;
    }
  }
  if (bytes.size() % 2 != 0) {
    AppendReplacement(out);
  }
}

class IconvHandle {
 public:
  explicit IconvHandle(const char* from) : handle_(iconv_open("UTF-8", from)) {}
  ~IconvHandle() {
    if (ok()) {
      iconv_close(handle_);
    }
  }
  IconvHandle(const IconvHandle&) = delete;
  IconvHandle& operator=(const IconvHandle&) = delete;

  bool ok() const { return handle_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return handle_; }

 private:
  iconv_t handle_;
};

// Decodes one two-byte character of `bytes` (which has at least two) with `handle`; true and the
// character appended when both bytes make exactly one character.
bool DecodePair(iconv_t handle, std::string_view bytes, std::string& out) {
  iconv(handle, nullptr, nullptr, nullptr, nullptr);
  std::array<char, 2> in_bytes = {bytes[0], bytes[1]};
  std::array<char, 16> buffer{};
  char* in = in_bytes.data();
  std::size_t in_left = in_bytes.size();
  char* out_ptr = buffer.data();
  std::size_t out_left = buffer.size();
  if (iconv(handle, &in, &in_left, &out_ptr, &out_left) == static_cast<std::size_t>(-1) ||
      in_left != 0) {
    return false;
  }
  out.append(buffer.data(), static_cast<std::size_t>(out_ptr - buffer.data()));
  return true;
}

// Decodes a multi-byte legacy encoding with iconv. iconv stops at an invalid sequence (EILSEQ)
// or at one cut short by the end (EINVAL); either becomes U+FFFD and decoding resumes one byte
// later, so that an ASCII byte after a broken lead byte is kept. A pair that the charset refuses
// is tried with the fallback charset when there is one. Without a converter (no gconv modules),
// ASCII is kept and every other byte becomes U+FFFD.
class LegacyDecoder {
 public:
  LegacyDecoder(const char* charset, const char* fallback) : primary_(charset) {
    if (fallback != nullptr) {
      secondary_.emplace(fallback);
    }
  }

  void Decode(std::string_view bytes, std::string& out) {
    if (!primary_.ok()) {
      for (const char c : bytes) {
        if (static_cast<unsigned char>(c) < 0x80) {
          out.push_back(c);
        } else {
          AppendReplacement(out);
        }
      }
      return;
    }
    iconv(primary_.get(), nullptr, nullptr, nullptr, nullptr);
    // iconv's input is `char**` though it never writes through it.
    char* in = const_cast<char*>(bytes.data());
    std::size_t in_left = bytes.size();
    while (in_left > 0) {
      char* out_ptr = buffer_.data();
      std::size_t out_left = buffer_.size();
      const std::size_t result = iconv(primary_.get(), &in, &in_left, &out_ptr, &out_left);
      const int error = errno;
      out.append(buffer_.data(), static_cast<std::size_t>(out_ptr - buffer_.data()));
      if (result != static_cast<std::size_t>(-1) || error == E2BIG) {
        continue;
      }
      if (secondary_ && secondary_->ok() && in_left >= 2 &&
          DecodePair(secondary_->get(), std::string_view(in, 2), out)) {
        in += 2;
        in_left -= 2;
      } else {
        AppendReplacement(out);
        ++in;
        --in_left;
      }
      iconv(primary_.get(), nullptr, nullptr, nullptr, nullptr);
    }
  }

 private:
  IconvHandle primary_;
  std::optional<IconvHandle> secondary_;
  std::array<char, 4096> buffer_{};
};

void DecodeGb18030(std::string_view bytes, std::string& out) {
  if (bytes.starts_with(kGb18030Bom)) {
    bytes.remove_prefix(kGb18030Bom.size());
  }
  LegacyDecoder("GB18030", nullptr).Decode(bytes, out);
}

// Hong Kong's supplementary characters (written Cantonese: 嘅, 咗, 啲) are only in BIG5-HKSCS;
// the euro sign and a few symbols only in glibc's plain BIG5 table. Byte 0x80 is neither a lead
// nor a trail byte in Big5, yet glibc passes it through as U+0080; it is cut out here and
// replaced like any other invalid byte.
void DecodeBig5(std::string_view bytes, std::string& out) {
  LegacyDecoder decoder("BIG5-HKSCS", "BIG5");
  while (true) {
    const std::size_t stray = bytes.find('\x80');
    decoder.Decode(bytes.substr(0, stray), out);
    if (stray == std::string_view::npos) {
      return;
    }
    AppendReplacement(out);
    bytes.remove_prefix(stray + 1);
  }
}

void DecodeUnicode(std::string_view bytes, std::string& out) {
  if (bytes.starts_with(kUtf16BeBom)) {
    DecodeUtf16(bytes.substr(2), true, out);
  } else if (bytes.starts_with(kUtf16LeBom)) {
    DecodeUtf16(bytes.substr(2), false, out);
  } else {
    DecodeUtf16(bytes, false, out);
  }
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  const auto lower = [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  return std::ranges::equal(a, b, [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

std::optional<TextEncoding> TextEncodingForName(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, TextEncoding>, 7> kNames = {{
      {"AUTO", TextEncoding::kAuto},
      {"GB2312", TextEncoding::kGb2312},
      {"GBK", TextEncoding::kGbk},
      {"BIG5", TextEncoding::kBig5},
      {"UNICODE", TextEncoding::kUnicode},
      {"GB18030", TextEncoding::kGb18030},
      {"UTF8", TextEncoding::kUtf8},
  }};
  for (const auto& [text, encoding] : kNames) {
    if (EqualsIgnoringAsciiCase(text, name)) {
      return encoding;
    }
  }
  return std::nullopt;
}

std::string DecodeText(std::string_view bytes, TextEncoding encoding) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  switch (encoding) {
    case TextEncoding::kGb2312:
    case TextEncoding::kGbk:
    case TextEncoding::kGb18030:
      DecodeGb18030(bytes, out);
      break;
    case TextEncoding::kBig5:
      DecodeBig5(bytes, out);
      break;
    case TextEncoding::kUnicode:
      DecodeUnicode(bytes, out);
      break;
    case TextEncoding::kUtf8:
      if (bytes.starts_with(kUtf8Bom)) {
        bytes.remove_prefix(kUtf8Bom.size());
      }
      DecodeUtf8(bytes, out);
      break;
    case TextEncoding::kAuto:
      if (bytes.starts_with(kUtf8Bom)) {
        DecodeUtf8(bytes.substr(kUtf8Bom.size()), out);
      } else if (bytes.starts_with(kUtf16LeBom) || bytes.starts_with(kUtf16BeBom)) {
        DecodeUnicode(bytes, out);
      } else if (text::IsValidUtf8(bytes)) {
        out.append(bytes);
      } else {
        DecodeGb18030(bytes, out);
      }
      break;
  }
  return out;
}

}  // namespace msc
