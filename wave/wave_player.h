// The sound output as the synthesis run sees it, so that the run can be tested with a fake.
#pragma once

#include <cstdint>
#include <span>

#include "wave/wave_header.h"

namespace sorvelin {

class WavePlayer {
 public:
  virtual ~WavePlayer() = default;

  // Starts playing the image's samples once, in the image's format, on the default output device
  // and returns at once, without waiting for the sound. The player keeps its own copy of the
  // samples, and a sound still playing is not interrupted: sounds started one after another
  // overlap. False when the format cannot be played; true otherwise, including an image without
  // samples (nothing is heard).
  virtual bool PlayWave(const WaveImage& wave) = 0;
};

}  // namespace sorvelin
