#include "audio/frame_codec.h"

#include <opencore-amrnb/interf_dec.h>
#include <opencore-amrnb/interf_enc.h>
#include <opencore-amrwb/dec_if.h>
#include <speex/speex.h>
#include <vo-amrwbenc/enc_if.h>

#include <algorithm>
#include <array>
#include <stdexcept>

namespace msc::audio {
namespace {

// Bytes enough for the largest frame of any mode used here: speex wide band at quality 10 packs
// 106 bytes, AMR-WB's top mode 61 with its header byte, AMR-NB's 32.
constexpr std::size_t kMaxFrameBytes = 256;
// The decoders' "bad frame" flag: every frame arrives intact here.
constexpr int kGoodFrame = 0;
// Speex decodes to floats, so its overshoot can still be limited after decoding: 1 dB of
// headroom is enough. The AMR decoders round and clip to 16 bits themselves; 3 dB keeps their
// overshoot (up to about that much on eSpeak NG's speech) below full scale.
constexpr double kSpeexInputCeilingDb = -1.0;
constexpr double kAmrInputCeilingDb = -3.0;
// The largest frame: 20 ms at 16 kHz.
constexpr std::size_t kMaxFrameSize = 320;

void Widen(const std::array<std::int16_t, kMaxFrameSize>& samples, int count, float* out) {
  std::copy_n(samples.begin(), count, out);
}

class SpeexRoundTrip final : public FrameCodec {
 public:
  SpeexRoundTrip(const SpeexMode* mode, int frame_size, int quality, int complexity)
      : FrameCodec(frame_size, 0, kSpeexInputCeilingDb),
        encoder_(speex_encoder_init(mode)),
        decoder_(speex_decoder_init(mode)) {
    if (encoder_ == nullptr || decoder_ == nullptr) {
      Release();
      throw std::runtime_error("speex: cannot set up the encoder or decoder");
    }
    int off = 0;
    speex_encoder_ctl(encoder_, SPEEX_SET_VBR, &off);  // a fixed bit rate per level
    speex_encoder_ctl(encoder_, SPEEX_SET_QUALITY, &quality);
    speex_encoder_ctl(encoder_, SPEEX_SET_COMPLEXITY, &complexity);
    int size = 0;
    speex_encoder_ctl(encoder_, SPEEX_GET_FRAME_SIZE, &size);
    if (size != frame_size) {
      Release();
      throw std::runtime_error("speex: unexpected frame size");
    }
    int encoder_delay = 0;
    int decoder_delay = 0;
    speex_encoder_ctl(encoder_, SPEEX_GET_LOOKAHEAD, &encoder_delay);
    speex_decoder_ctl(decoder_, SPEEX_GET_LOOKAHEAD, &decoder_delay);
    set_delay(encoder_delay + decoder_delay);
    speex_bits_init(&encoded_);
    speex_bits_init(&received_);
  }
  ~SpeexRoundTrip() override {
    speex_bits_destroy(&encoded_);
    speex_bits_destroy(&received_);
    Release();
  }
  SpeexRoundTrip(const SpeexRoundTrip&) = delete;
  SpeexRoundTrip& operator=(const SpeexRoundTrip&) = delete;

  void RoundTrip(std::int16_t* frame, float* decoded) override {
    speex_bits_reset(&encoded_);
    speex_encode_int(encoder_, frame, &encoded_);
    const int size = speex_bits_write(&encoded_, bytes_.data(), static_cast<int>(bytes_.size()));
    speex_bits_read_from(&received_, bytes_.data(), size);
    if (speex_decode(decoder_, &received_, decoded) != 0) {
      std::fill_n(decoded, frame_size(), 0.0f);
    }
  }

 private:
  void Release() {
    if (encoder_ != nullptr) {
      speex_encoder_destroy(encoder_);
    }
    if (decoder_ != nullptr) {
      speex_decoder_destroy(decoder_);
    }
  }

  void* encoder_;
  void* decoder_;
  SpeexBits encoded_{};
  SpeexBits received_{};
  std::array<char, kMaxFrameBytes> bytes_{};
};

// AMR-NB through the opencore encoder and decoder, in the storage format (a header byte with
// the mode, then the bits), discontinuous transmission off so that pauses are coded too.
class AmrNbRoundTrip final : public FrameCodec {
 public:
  // The encoder looks 5 ms ahead; the decoder adds nothing.
  static constexpr int kDelay = 40;

  explicit AmrNbRoundTrip(int mode)
      : FrameCodec(160, kDelay, kAmrInputCeilingDb),
        mode_(mode),
        encoder_(Encoder_Interface_init(0)),
        decoder_(Decoder_Interface_init()) {
    if (encoder_ == nullptr || decoder_ == nullptr) {
      Release();
      throw std::runtime_error("amr: cannot set up the encoder or decoder");
    }
  }
  ~AmrNbRoundTrip() override { Release(); }
  AmrNbRoundTrip(const AmrNbRoundTrip&) = delete;
  AmrNbRoundTrip& operator=(const AmrNbRoundTrip&) = delete;

  void RoundTrip(std::int16_t* frame, float* decoded) override {
    const int size =
        Encoder_Interface_Encode(encoder_, static_cast<Mode>(mode_), frame, bytes_.data(), 0);
    if (size <= 0) {
      std::fill_n(decoded, frame_size(), 0.0f);
      return;
    }
    Decoder_Interface_Decode(decoder_, bytes_.data(), samples_.data(), kGoodFrame);
    Widen(samples_, frame_size(), decoded);
  }

 private:
  void Release() {
    if (encoder_ != nullptr) {
      Encoder_Interface_exit(encoder_);
    }
    if (decoder_ != nullptr) {
      Decoder_Interface_exit(decoder_);
    }
  }

  int mode_;
  void* encoder_;
  void* decoder_;
  std::array<unsigned char, kMaxFrameBytes> bytes_{};
  std::array<std::int16_t, kMaxFrameSize> samples_{};
};

// AMR-WB: the VisualOn encoder and the opencore decoder, which share the storage format.
class AmrWbRoundTrip final : public FrameCodec {
 public:
  // The encoder's 5 ms look-ahead plus the filters around its 12.8 kHz core.
  static constexpr int kDelay = 95;

  explicit AmrWbRoundTrip(int mode)
      : FrameCodec(320, kDelay, kAmrInputCeilingDb),
        mode_(mode),
        encoder_(E_IF_init()),
        decoder_(D_IF_init()) {
    if (encoder_ == nullptr || decoder_ == nullptr) {
      Release();
      throw std::runtime_error("amr-wb: cannot set up the encoder or decoder");
    }
  }
  ~AmrWbRoundTrip() override { Release(); }
  AmrWbRoundTrip(const AmrWbRoundTrip&) = delete;
  AmrWbRoundTrip& operator=(const AmrWbRoundTrip&) = delete;

  void RoundTrip(std::int16_t* frame, float* decoded) override {
    const int size = E_IF_encode(encoder_, mode_, frame, bytes_.data(), 0);
    if (size <= 0) {
      std::fill_n(decoded, frame_size(), 0.0f);
      return;
    }
    D_IF_decode(decoder_, bytes_.data(), samples_.data(), kGoodFrame);
    Widen(samples_, frame_size(), decoded);
  }

 private:
  void Release() {
    if (encoder_ != nullptr) {
      E_IF_exit(encoder_);
    }
    if (decoder_ != nullptr) {
      D_IF_exit(decoder_);
    }
  }

  int mode_;
  void* encoder_;
  void* decoder_;
  std::array<unsigned char, kMaxFrameBytes> bytes_{};
  std::array<std::int16_t, kMaxFrameSize> samples_{};
};

}  // namespace

int CodecRate(Codec codec) {
  switch (codec) {
    case Codec::kRaw:
      return 0;
    case Codec::kSpeex:
    case Codec::kAmr:
    case Codec::kAmrFx:
      return 8000;
    case Codec::kSpeexWb:
    case Codec::kAmrWb:
    case Codec::kAmrWbFx:
      return 16000;
  }
  return 0;
}

std::unique_ptr<FrameCodec> MakeFrameCodec(Codec codec, int level, int speex_complexity) {
  switch (codec) {
    case Codec::kRaw:
      return nullptr;
    case Codec::kSpeex:
      return std::make_unique<SpeexRoundTrip>(&speex_nb_mode, 160, level, speex_complexity);
    case Codec::kSpeexWb:
      return std::make_unique<SpeexRoundTrip>(&speex_wb_mode, 320, level, speex_complexity);
    case Codec::kAmr:
    case Codec::kAmrFx:
      return std::make_unique<AmrNbRoundTrip>(level);
    case Codec::kAmrWb:
    case Codec::kAmrWbFx:
      return std::make_unique<AmrWbRoundTrip>(level);
  }
  return nullptr;
}

}  // namespace msc::audio
