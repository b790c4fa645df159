/*
 * Builds the 44-byte little-endian RIFF/WAVE header for 16-bit PCM mono, and the wave image that
 * puts that header before the audio. WaveHeader first checks the audio length and the sample rate.
 * A HeaderWriter then fills a zeroed array field by field in file order, and each call moves a
 * cursor shared by all the calls. BuildWaveImage calls WaveHeader and copies the header, then the
 * audio, into one byte block.
 */
#include "wave/wave_header.h"

#include <algorithm>

#include <stdexcept>
#include <string>

namespace sorvelin {
namespace {

constexpr std::uint16_t kPcmFormatTag = 1;
constexpr std::uint16_t kMonoChannels = 1;
constexpr std::uint16_t kBitsPerSample = 16;
// Two bytes per frame: one channel times 16 bits, divided by 8.
constexpr std::uint16_t kBlockAlign = kMonoChannels * kBitsPerSample / 8;

// Writes front to back from position 0. The calls made in WaveHeader add up to exactly 44 bytes:
// four ids of 4 bytes, five 32-bit fields and four 16-bit fields.
class HeaderWriter {
 public:
  explicit HeaderWriter(std::array<std::uint8_t, kWaveHeaderSize>& out) : out_(out) {}

  // Copies the four characters only, not the literal's terminating null.
  void Text(const char (&text)[5]) {
    for (int i = 0; i < 4; ++i) {
      out_[pos_++] = static_cast<std::uint8_t>(text[i]);
    }
  }
  // Low byte first, so 0x0210 is written as 10 02.
  void U16(std::uint16_t value) {
    out_[pos_++] = static_cast<std::uint8_t>(value);
    out_[pos_++] = static_cast<std::uint8_t>(value >> 8);
  }
  void U32(std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
      out_[pos_++] = static_cast<std::uint8_t>(value >> shift);
    }
  }

 private:
  std::array<std::uint8_t, kWaveHeaderSize>& out_;
  std::size_t pos_ = 0;
};

}  // namespace

std::array<std::uint8_t, kWaveHeaderSize> WaveHeader(std::uint32_t sample_rate,
                                                     std::size_t audio_length) {
  if (audio_length > kMaxWaveAudioLength) {
    throw std::length_error("wave header: " + std::to_string(audio_length) +
                            " bytes of audio exceed the largest a wave image can hold (" +
                            std::to_string(kMaxWaveAudioLength) + " bytes)");
  }
  // Keeps rate times block align within 32 bits; with block align 2 the largest rate allowed is
  // 2147483647.
  if (sample_rate == 0 || sample_rate > 0xFFFFFFFFu / kBlockAlign) {
    throw std::invalid_argument("wave header: sample rate " + std::to_string(sample_rate) +
                                " is outside 1.." + std::to_string(0xFFFFFFFFu / kBlockAlign));
  }
  // The length check above makes this fit in 32 bits, with room left for the + 36 below.
  const auto data_size = static_cast<std::uint32_t>(audio_length);

  std::array<std::uint8_t, kWaveHeaderSize> header{};
  HeaderWriter writer(header);
  writer.Text("RIFF");
  // Counts everything after this field: 4 for "WAVE", 24 for the fmt chunk with its header, and 8
  // for the data chunk header, then the audio. For example, 1000 bytes of audio gives 1036.
  writer.U32(data_size + 36);
  writer.Text("WAVE");
  writer.Text("fmt ");
  // The format chunk's body length: the six fields that follow take 16 bytes.
  writer.U32(16);
  writer.U16(kPcmFormatTag);
  writer.U16(kMonoChannels);
  writer.U32(sample_rate);
  // Byte rate; for example, 22050 Hz gives 44100.
  writer.U32(sample_rate * kBlockAlign);
  writer.U16(kBlockAlign);
  writer.U16(kBitsPerSample);
  writer.Text("data");
  writer.U32(data_size);
  return header;
}

WaveImage BuildWaveImage(std::uint32_t sample_rate, std::span<const std::uint8_t> audio) {
  const auto header = WaveHeader(sample_rate, audio.size());
  WaveImage image;
  image.format = {sample_rate, 1, 16};
  image.bytes.resize(header.size() + audio.size());
  // std::copy returns the position just past the header, which is where the audio starts.
  const auto audio_start = std::copy(header.begin(), header.end(), image.bytes.begin());
  std::copy(audio.begin(), audio.end(), audio_start);
  return image;
}

}  // namespace sorvelin
