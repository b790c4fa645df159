/*
 * Reads a RIFF/WAVE image in place. ReadWave checks the "RIFF" and "WAVE" ids, then walks chunk
 * headers up to the smaller of the declared RIFF end and the image end. The walk stops early once
 * both a format chunk and a data chunk have been seen. ReadFormat checks the first fmt chunk
 * against the accepted PCM subset. Its result, or its error, is held until the walk ends and
 * decides the status. The samples returned are a view into the caller's image, so they are usable
 * only while that image lives.
 */
#include "wave/wave_image_reader.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>

namespace sorvelin {
namespace {

constexpr std::size_t kChunkHeaderSize = 8;
constexpr std::size_t kRiffHeaderSize = 12;
constexpr std::size_t kMinFormatChunkSize = 16;
constexpr std::uint16_t kPcmFormatTag = 1;

std::uint16_t ReadU16(const std::uint8_t* p) {
  // Little-endian: p[0] is the low byte.
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t ReadU32(const std::uint8_t* p) {
  // Each byte is widened to 32 bits before shifting, so the shift by 24 works on an unsigned
  // value.
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Compares only the four id bytes and ignores the literal's null; p needs four readable bytes.
bool HasId(const std::uint8_t* p, const char (&id)[5]) {
  return std::memcmp(p, id, 4) == 0;
}

WaveStatus ReadFormat(std::span<const std::uint8_t> chunk, WaveFormat& format) {
  // Only the first 16 bytes are read, so a longer chunk, such as one with extra bytes after these
  // fields, is accepted.
  if (chunk.size() < kMinFormatChunkSize) {
    return WaveStatus::kFormatChunkTruncated;
  }
  const std::uint8_t* p = chunk.data();
  const std::uint16_t tag = ReadU16(p);
  const std::uint16_t channels = ReadU16(p + 2);
  const std::uint32_t sample_rate = ReadU32(p + 4);
  // The byte rate at p + 8 is redundant (rate x block align) and often wrong in the wild, so it
  // is not checked.
  const std::uint16_t block_align = ReadU16(p + 12);
  const std::uint16_t bits = ReadU16(p + 14);
  // The checks run in this order, so a chunk wrong in several ways reports the first: a non-PCM
  // tag is reported before a bad channel count.
  if (tag != kPcmFormatTag) {
    return WaveStatus::kNotPcm;
  }
  if (channels != 1 && channels != 2) {
    return WaveStatus::kUnsupportedChannels;
  }
  if (bits != 16) {
    return WaveStatus::kUnsupportedSampleSize;
  }
  // With 16-bit samples, a frame is 2 bytes per channel: 2 for mono, 4 for stereo.
  if (block_align != channels * 2) {
    return WaveStatus::kBadBlockAlign;
  }
  if (sample_rate == 0) {
    return WaveStatus::kBadSampleRate;
  }
  // Written only on success, so the caller's value is untouched on any error.
  format = WaveFormat{sample_rate, channels, bits};
  return WaveStatus::kOk;
}

}  // namespace

const char* WaveStatusMessage(WaveStatus status) {
  switch (status) {
    case WaveStatus::kOk:
      return "the wave image is readable";
    case WaveStatus::kNotRiff:
      return "the image does not start with a RIFF header";
    case WaveStatus::kNotWave:
      return "the RIFF form type is not WAVE";
    case WaveStatus::kNoFormatChunk:
      return "the wave image has no format chunk";
    case WaveStatus::kFormatChunkTruncated:
      return "the wave image's format chunk is truncated";
    case WaveStatus::kNotPcm:
      return "the wave image is not integer PCM";
    case WaveStatus::kUnsupportedChannels:
      return "only mono and stereo wave images can be played";
    case WaveStatus::kUnsupportedSampleSize:
      return "only 16-bit wave images can be played";
    case WaveStatus::kBadBlockAlign:
      return "the wave image's block align does not match its channels and sample size";
    case WaveStatus::kBadSampleRate:
      return "the wave image's sample rate is 0";
    case WaveStatus::kNoDataChunk:
      return "the wave image has no data chunk";
  }
  // Reached only for a value outside the enumerators, such as one cast from an integer.
  return "unknown wave status";
}

WaveStatus ReadWave(std::span<const std::uint8_t> image, WaveContents& out) {
  if (image.size() < kRiffHeaderSize || !HasId(image.data(), "RIFF")) {
    return WaveStatus::kNotRiff;
  }
  if (!HasId(image.data() + 8, "WAVE")) {
    return WaveStatus::kNotWave;
  }
  // The RIFF size counts the form type and the chunks; walk no further than it or the image.
  const std::size_t riff_end =
      std::min<std::size_t>(image.size(), std::size_t{ReadU32(image.data() + 4)} + 8);

  std::optional<WaveFormat> format;
  std::optional<WaveStatus> format_error;
  std::optional<std::span<const std::uint8_t>> data;
  // The first chunk starts after "RIFF", the size field and "WAVE".
  std::size_t pos = kRiffHeaderSize;
  while (riff_end - pos >= kChunkHeaderSize && !(format && data)) {
    const std::uint8_t* header = image.data() + pos;
    const std::size_t declared = ReadU32(header + 4);
    const std::size_t body = pos + kChunkHeaderSize;
    // A chunk claiming more than remains is cut to the bytes present. For example, with riff_end
    // 1044 and pos 36, a data chunk that declares 0xFFFFFFFF yields 1000 bytes.
    const std::size_t present = std::min(declared, riff_end - body);
    const auto chunk = image.subspan(body, present);
    // Only the first fmt chunk is examined, whether it parses or fails; later ones are skipped.
    if (HasId(header, "fmt ") && !format && !format_error) {
      WaveFormat parsed;
      // A fmt chunk cut short by the end is reported as truncated even when 16 or more of its
      // bytes are present.
      const WaveStatus status =
          present < declared ? WaveStatus::kFormatChunkTruncated : ReadFormat(chunk, parsed);
      if (status == WaveStatus::kOk) {
        format = parsed;
      } else {
        format_error = status;
      }
    } else if (HasId(header, "data") && !data) {
      data = chunk;
    }
    // Skip the chunk and its pad byte; stop once that passes the end.
    const std::size_t advance = kChunkHeaderSize + declared + (declared & 1u);
    if (advance > riff_end - pos) {
      break;
    }
    pos += advance;
  }

  // A format error is reported before a missing data chunk.
  if (format_error) {
    return *format_error;
  }
  if (!format) {
    return WaveStatus::kNoFormatChunk;
  }
  if (!data) {
    return WaveStatus::kNoDataChunk;
  }
  const std::size_t frame = format->BytesPerFrame();
  out.format = *format;
  // frame is 2 or 4 here, never 0. Drops a trailing partial frame: 1001 bytes of stereo keep 1000.
  out.samples = data->first(data->size() - data->size() % frame);
  return WaveStatus::kOk;
}

}  // namespace sorvelin
