#include "audio/resampler.h"

#include <soxr.h>

#include <cmath>
#include <stdexcept>
#include <string>

namespace msc::audio {
namespace {

unsigned long Recipe(ResamplerQuality quality) {
  switch (quality) {
    case ResamplerQuality::kQuick:
      return SOXR_QQ;
    case ResamplerQuality::kLow:
      return SOXR_LQ;
    case ResamplerQuality::kMedium:
      return SOXR_MQ;
    case ResamplerQuality::kSixteenBit:
      return SOXR_16_BITQ;
    case ResamplerQuality::kHigh:
      return SOXR_HQ;
  }
  return SOXR_16_BITQ;
}

// Room for a few samples more than the ratio promises, for what libsoxr held back last time.
constexpr std::size_t kOutputSlack = 64;
// Room per call for the tail given out at the end of the stream.
constexpr std::size_t kFlushRoom = 1024;

}  // namespace

std::int64_t ConvertedCount(std::int64_t count, int from_rate, int to_rate) {
  if (from_rate == to_rate) {
    return count;
  }
  // libsoxr rounds to the nearest sample, halves away from zero; done in integers so that no
  // length of input can be off by one.
  return (2 * count * to_rate + from_rate) / (2 * static_cast<std::int64_t>(from_rate));
}

Resampler::Resampler(int input_rate, int output_rate, ResamplerQuality quality)
    : ratio_(static_cast<double>(output_rate) / input_rate) {
  const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
  const soxr_quality_spec_t recipe = soxr_quality_spec(Recipe(quality), 0);
  const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
  soxr_error_t error = nullptr;
  soxr_ = soxr_create(input_rate, output_rate, 1, &error, &io, &recipe, &runtime);
  if (error != nullptr || soxr_ == nullptr) {
    soxr_delete(soxr_);
    throw std::runtime_error(std::string("resampler: ") + soxr_strerror(error));
  }
}

Resampler::~Resampler() {
  soxr_delete(soxr_);
}

void Resampler::Process(std::span<const float> input, std::vector<float>& out) {
  if (!input.empty()) {
    Run(input.data(), input.size(), out);
  }
}

void Resampler::Flush(std::vector<float>& out) {
  Run(nullptr, 0, out);
}

void Resampler::Run(const float* input, std::size_t count, std::vector<float>& out) {
  // libsoxr writes straight into the tail of `out`. It is called again while it leaves input
  // unread or fills all the room it was given; at the end of the stream, until it gives nothing.
  std::size_t consumed = 0;
  const std::size_t room =
      input == nullptr
          ? kFlushRoom
          : static_cast<std::size_t>(std::ceil(static_cast<double>(count) * ratio_)) + kOutputSlack;
  for (;;) {
    const std::size_t old_size = out.size();
    out.resize(old_size + room);
    std::size_t used = 0;
    std::size_t produced = 0;
    const soxr_error_t error =
        soxr_process(soxr_, input == nullptr ? nullptr : input + consumed, count - consumed, &used,
                     out.data() + old_size, room, &produced);
    out.resize(old_size + produced);
    if (error != nullptr) {
      throw std::runtime_error(std::string("resampler: ") + error);
    }
    consumed += used;
    if (input == nullptr ? produced == 0 : consumed >= count && produced < room) {
      return;
    }
  }
}

const void* AddressInResamplingLibrary() {
  return reinterpret_cast<const void*>(&soxr_create);
}

}  // namespace msc::audio
