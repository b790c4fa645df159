// The RIFF/WAVE container for the synthesised speech: a 44-byte header describing 16-bit PCM mono
// at a given sample rate, followed by the audio bytes unchanged. Qt-free, so that command-line
// programs can use it as well as the window.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace sorvelin {

// A block of bytes: collected audio, a wave image, a file's contents.
using ByteBlock = std::vector<std::uint8_t>;

inline constexpr std::size_t kWaveHeaderSize = 44;
// The RIFF size field holds the audio length plus 36 in 32 bits, so this is the most audio a
// wave image can describe: 4 GiB - 37 bytes.
inline constexpr std::size_t kMaxWaveAudioLength = 0xFFFFFFFFu - 36u;

// The header for `audio_length` bytes of 16-bit PCM mono at `sample_rate`. No pad byte is counted
// or added for an odd length: the data size is the length itself.
// Throws std::length_error when the audio is longer than kMaxWaveAudioLength, and
// std::invalid_argument for a sample rate of 0 or one whose byte rate (rate x 2) does not fit in
// 32 bits: either would otherwise be written as a wrapped-around, wrong number.
std::array<std::uint8_t, kWaveHeaderSize> WaveHeader(std::uint32_t sample_rate,
                                                     std::size_t audio_length);

struct WaveFormat {
  std::uint32_t sample_rate = 0;
  std::uint16_t channels = 0;
  std::uint16_t bits_per_sample = 0;

  std::uint32_t BytesPerFrame() const { return channels * (bits_per_sample / 8u); }
  friend bool operator==(const WaveFormat&, const WaveFormat&) = default;
};

// A wave image and the format it describes, as built here: whoever plays it needs not read the
// header again.
struct WaveImage {
  WaveFormat format;
  ByteBlock bytes;  // the 44-byte header, then the samples

  std::span<const std::uint8_t> Samples() const {
    return std::span<const std::uint8_t>(bytes).subspan(kWaveHeaderSize);
  }
};

// The image of `audio` (16-bit PCM mono at `sample_rate`): the header, then the audio bytes
// unchanged. Empty audio gives the header alone. Throws as WaveHeader does.
WaveImage BuildWaveImage(std::uint32_t sample_rate, std::span<const std::uint8_t> audio);

}  // namespace sorvelin
