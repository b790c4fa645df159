// Reads the samples of a 16-bit mono PCM wave file, for the tests and the benchmark.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace msc::audio::test_support {

// The samples of the file's data chunk; empty when the file cannot be read or is no wave file.
inline std::vector<std::int16_t> ReadWave(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(file),
                                std::istreambuf_iterator<char>()};
  auto byte = [&](std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at]));
  };
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
      std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
    return {};
  }
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    const std::size_t size =
        byte(at + 4) | byte(at + 5) << 8 | byte(at + 6) << 16 | byte(at + 7) << 24;
    if (std::memcmp(bytes.data() + at, "data", 4) == 0) {
      std::vector<std::int16_t> samples(std::min(size, bytes.size() - at - 8) / 2);
      for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<std::int16_t>(
            static_cast<std::uint16_t>(byte(at + 8 + 2 * i) | byte(at + 9 + 2 * i) << 8));
      }
      return samples;
    }
    at += 8 + size + (size & 1);
  }
  return {};
}

}  // namespace msc::audio::test_support
