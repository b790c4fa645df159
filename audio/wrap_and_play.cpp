#include "audio/wrap_and_play.h"

#include <algorithm>

namespace sorvelin {

std::uint32_t SampleRateForFormatIndex(int selected_index) {
  return selected_index == 0 ? 8000u : 16000u;
}

ByteBlock WrapAndPlayWave(std::span<const std::uint8_t> audio, const OptionList& audio_formats,
                          WavePlayer& player) {
  const std::uint32_t sample_rate = SampleRateForFormatIndex(audio_formats.SelectedIndex());
  const auto header = WaveHeader(sample_rate, audio.size());

  ByteBlock image(header.size() + audio.size());
  const auto audio_start = std::copy(header.begin(), header.end(), image.begin());
  std::copy(audio.begin(), audio.end(), audio_start);

  // Playing is best effort: a sound the output cannot take must not cost the run its result.
  static_cast<void>(player.PlayWaveBytes(image));
  return image;
}

}  // namespace sorvelin
