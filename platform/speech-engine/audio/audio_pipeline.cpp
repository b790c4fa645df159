/*
 * Maps "aue" names to Codec values and gives each codec's highest level. AudioPipeline forwards
 * every call to an Impl that is simply a Chain, so chain.h stays out of the public header.
 */
#include "audio/audio_pipeline.h"

#include <array>
#include <utility>

#include "audio/chain.h"

namespace msc::audio {

std::optional<Codec> CodecForName(std::string_view name) {
  // This is a linear search over seven pairs. The match is exact and case-sensitive, so "Raw" or
  // "speex " gives nullopt.
  static constexpr std::array<std::pair<std::string_view, Codec>, 7> kNames{{
      {"raw", Codec::kRaw},
      {"speex", Codec::kSpeex},
      {"speex-wb", Codec::kSpeexWb},
      {"amr", Codec::kAmr},
      {"amr-fx", Codec::kAmrFx},
      {"amr-wb", Codec::kAmrWb},
      {"amr-wb-fx", Codec::kAmrWbFx},
  }};
  for (const auto& [known, codec] : kNames) {
    if (known == name) {
      return codec;
    }
  }
  return std::nullopt;
}

int MaxLevel(Codec codec) {
  switch (codec) {
    case Codec::kRaw:
      return 0;
    case Codec::kSpeex:
    case Codec::kSpeexWb:
      return 10;
    case Codec::kAmr:
    case Codec::kAmrFx:
    case Codec::kAmrWb:
    case Codec::kAmrWbFx:
      return 7;
  }
  // Reached only for a value outside the enumerators, such as one made by a cast.
  return -1;
}

class AudioPipeline::Impl : public Chain {
 public:
  using Chain::Chain;
};

AudioPipeline::AudioPipeline(const PipelineSettings& settings)
    : impl_(std::make_unique<Impl>(settings)) {}

AudioPipeline::~AudioPipeline() = default;

void AudioPipeline::Process(std::span<const std::int16_t> input, std::vector<std::int16_t>& out,
                            float gain) {
  // Chain::Process takes gain before the output vector, the reverse of this method's order.
  impl_->Process(input, gain, out);
}

void AudioPipeline::Finish(std::vector<std::int16_t>& out) {
  impl_->Finish(out);
}

}  // namespace msc::audio
