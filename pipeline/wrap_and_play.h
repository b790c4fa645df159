// The window's last step of a run: the collected audio becomes a wave image, which is played and
// handed back to the run.
#pragma once

#include <cstdint>
#include <span>

#include "settings/option_list.h"
#include "wave/wave_header.h"
#include "wave/wave_player.h"

namespace sorvelin {

// Builds the wave image for `audio` (header, then the audio bytes unchanged), with the sample
// rate chosen by the audio format list's selection as it is at this call. The image is passed to
// the player, whose result is not examined, and returned. Empty audio gives the 44-byte header
// alone, and nothing is heard. `audio` is only read.
// Throws std::length_error when `audio` is longer than kMaxWaveAudioLength; nothing is played.
ByteBlock WrapAndPlayWave(std::span<const std::uint8_t> audio, const OptionList& audio_formats,
                          WavePlayer& player);

}  // namespace sorvelin
