// The session parameter text, as QTTSSessionBegin receives it.
#pragma once

#include <string>
#include <string_view>

#include "audio/audio_pipeline.h"
#include "core/voices.h"
#include "text/text_decoder.h"

namespace msc {

enum class TextType { kText, kSsml };

struct SessionParameters {
  const Voice* voice = nullptr;  // from ent and vcn
  int speed = 5;                 // 0..10, 5 normal
  int volume = 5;                // 0..10, 0 silent, 5 unchanged
  TextType text_type = TextType::kText;
  TextEncoding encoding = TextEncoding::kAuto;
  bool background = false;
  audio::Codec codec = audio::Codec::kSpeex;
  int level = 7;            // within 0..audio::MaxLevel(codec); 0 for raw
  int sample_rate = 16000;  // 8000 or 16000
};

enum class ParameterStatus {
  kOk,
  kMalformed,        // not key=value pairs, an unknown or repeated key, or a value out of range
  kVoiceNotOffered,  // vcn is not a voice of the engine that ent names
};

// Parses "key=value" pairs joined by ",": ssm, ent, vcn, spd, vol, ttp, tte, bgs, aue and auf,
// each at most once, in any order. Values may contain ";" and "=" (aue "speex;7", auf
// "audio/L16;rate=16000"). A missing key takes its default (ssm 1, ent intp65, vcn the engine's
// first voice, spd 5, vol 5, ttp text, tte AUTO, bgs 0, aue speex with its default level, auf
// 16000 Hz); an encoding without a level takes the default level (speex family 7, amr family 5).
// On failure `out` is unchanged and, when `why` is not null, it says what is wrong.
ParameterStatus ParseSessionParameters(std::string_view text, SessionParameters& out,
                                       std::string* why = nullptr);

}  // namespace msc
