// Helpers shared by the wave tests: byte rows written as hex, and small wave images built chunk
// by chunk.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace sorvelin::testing {

// "52 49 46 46" -> {0x52, 0x49, 0x46, 0x46}.
inline std::vector<std::uint8_t> FromHex(std::string_view hex) {
  std::vector<std::uint8_t> bytes;
  std::istringstream in{std::string(hex)};
  unsigned value = 0;
  while (in >> std::hex >> value) {
    bytes.push_back(static_cast<std::uint8_t>(value));
  }
  return bytes;
}

inline void PutU16(std::vector<std::uint8_t>& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

inline void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) {
    out.push_back(static_cast<std::uint8_t>(value >> shift));
  }
}

inline void PutText(std::vector<std::uint8_t>& out, std::string_view text) {
  out.insert(out.end(), text.begin(), text.end());
}

// Builds a RIFF image chunk by chunk; the RIFF size is filled in by Image() unless overridden.
class WaveBuilder {
 public:
  explicit WaveBuilder(std::string_view form_type = "WAVE") { PutText(body_, form_type); }

  // A chunk whose size field is the body's length, plus a pad byte when that is odd.
  WaveBuilder& Chunk(std::string_view id, const std::vector<std::uint8_t>& chunk_body) {
    return ChunkWithSize(id, static_cast<std::uint32_t>(chunk_body.size()), chunk_body, true);
  }

  // A chunk with a size field that need not match its body; no pad byte unless asked for.
  WaveBuilder& ChunkWithSize(std::string_view id, std::uint32_t size,
                             const std::vector<std::uint8_t>& chunk_body, bool pad = false) {
    PutText(body_, id);
    PutU32(body_, size);
    body_.insert(body_.end(), chunk_body.begin(), chunk_body.end());
    if (pad && chunk_body.size() % 2 != 0) {
      body_.push_back(0);
    }
    return *this;
  }

  WaveBuilder& Format(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate,
                      std::uint16_t bits, std::uint16_t block_align) {
    std::vector<std::uint8_t> fmt;
    PutU16(fmt, tag);
    PutU16(fmt, channels);
    PutU32(fmt, rate);
    PutU32(fmt, rate * block_align);
    PutU16(fmt, block_align);
    PutU16(fmt, bits);
    return Chunk("fmt ", fmt);
  }

  WaveBuilder& Pcm16(std::uint16_t channels, std::uint32_t rate) {
    return Format(1, channels, rate, 16, static_cast<std::uint16_t>(channels * 2));
  }

  WaveBuilder& Data(const std::vector<std::uint8_t>& samples) { return Chunk("data", samples); }

  WaveBuilder& RiffSize(std::uint32_t size) {
    riff_size_ = size;
    has_riff_size_ = true;
    return *this;
  }

  std::vector<std::uint8_t> Image() const {
    std::vector<std::uint8_t> image;
    PutText(image, "RIFF");
    PutU32(image, has_riff_size_ ? riff_size_ : static_cast<std::uint32_t>(body_.size()));
    image.insert(image.end(), body_.begin(), body_.end());
    return image;
  }

 private:
  std::vector<std::uint8_t> body_;
  std::uint32_t riff_size_ = 0;
  bool has_riff_size_ = false;
};

}  // namespace sorvelin::testing
