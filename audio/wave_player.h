// The sound output as the synthesis run sees it, so that the run can be tested with a fake.
#pragma once

#include <cstdint>
#include <span>

namespace sorvelin {

class WavePlayer {
 public:
  virtual ~WavePlayer() = default;

  // Starts playing a complete RIFF/WAVE image once on the default output device and returns at
  // once, without waiting for the sound. The player keeps its own copy of the samples, and a
  // sound still playing is not interrupted: sounds started one after another overlap.
  // False when the image cannot be read or its format cannot be played; true otherwise,
  // including an image whose data chunk is empty (nothing is heard).
  virtual bool PlayWaveBytes(std::span<const std::uint8_t> wave) = 0;
};

}  // namespace sorvelin
