#include "pipeline/wrap_and_play.h"

#include <utility>

#include "settings/run_request.h"

namespace sorvelin {

ByteBlock WrapAndPlayWave(std::span<const std::uint8_t> audio, const OptionList& audio_formats,
                          WavePlayer& player) {
  WaveImage image = BuildWaveImage(SampleRateForFormatIndex(audio_formats.SelectedIndex()), audio);
  // Playing is best effort: a sound the output cannot take must not cost the run its result.
  static_cast<void>(player.PlayWave(image));
  return std::move(image.bytes);
}

}  // namespace sorvelin
