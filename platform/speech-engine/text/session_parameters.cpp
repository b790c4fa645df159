/*
 * Turns the comma-joined key=value session text into a SessionParameters. ParseSessionParameters
 * first gives each key a slot in a fixed array indexed by Key, rejecting unknown or repeated keys.
 * It then checks each present value in a fixed order, writing it into a local copy. The voice is
 * resolved last, from ent and vcn. The helpers supply default codec levels, parse 0/1 flags and
 * parse the aue form.
 */
#include "text/session_parameters.h"

#include <algorithm>
#include <array>
#include <optional>

#include "text/key_values.h"
#include "text/unicode.h"

namespace msc {
namespace {

using text::ParseDecimal;
using text::Quoted;
using text::SetWhy;

// The order must match kKeyNames, because a key's position in kKeyNames is used both as its slot
// in the values array and as its Key in error messages.
enum Key { kSsm, kEnt, kVcn, kSpd, kVol, kTtp, kTte, kBgs, kAue, kAuf, kKeyCount };

constexpr std::array<std::string_view, kKeyCount> kKeyNames = {"ssm", "ent", "vcn", "spd", "vol",
                                                               "ttp", "tte", "bgs", "aue", "auf"};

constexpr int kSpeedVolumeMax = 10;
constexpr int kSpeexDefaultLevel = 7;
constexpr int kAmrDefaultLevel = 5;

// The level used when aue names no level or is absent; raw has no level, so it gets 0.
int DefaultLevel(audio::Codec codec) {
  switch (codec) {
    case audio::Codec::kRaw:
      return 0;
    case audio::Codec::kSpeex:
    case audio::Codec::kSpeexWb:
      return kSpeexDefaultLevel;
    case audio::Codec::kAmr:
    case audio::Codec::kAmrFx:
    case audio::Codec::kAmrWb:
    case audio::Codec::kAmrWbFx:
      return kAmrDefaultLevel;
  }
  return 0;
}

// Takes the first match in AllVoices() order; a null result for an engine with no voice ends in
// kVoiceNotOffered.
const Voice* FirstVoiceOf(std::string_view engine) {
  const auto voices = AllVoices();
  const auto it = std::ranges::find(voices, engine, &Voice::engine);
  return it == voices.end() ? nullptr : &*it;
}

// Only the exact strings "0" and "1" are accepted; "", " 1" or "01" give nullopt.
std::optional<bool> ParseFlag(std::string_view value) {
  if (value == "0") {
    return false;
  }
  if (value == "1") {
    return true;
  }
  return std::nullopt;
}

// "<codec>" or "<codec>;<level>"; raw takes no level.
bool ParseAudioEncoding(std::string_view value, SessionParameters& params, std::string* why) {
  // With no ';', find returns npos and substr(0, npos) keeps the whole value, so both "speex" and
  // "speex;7" name the codec "speex".
  const std::size_t semicolon = value.find(';');
  const std::string_view name = value.substr(0, semicolon);
  const std::optional<audio::Codec> codec = audio::CodecForName(name);
  if (!codec) {
    SetWhy(why, "aue: unknown audio encoding " + Quoted(name));
    return false;
  }
  params.codec = *codec;
  if (semicolon == std::string_view::npos) {
    params.level = DefaultLevel(*codec);
    return true;
  }
  const std::string_view level_text = value.substr(semicolon + 1);
  // Any semicolon counts as a level, so "raw;" is rejected as well.
  if (*codec == audio::Codec::kRaw) {
    SetWhy(why, "aue: raw takes no level, but " + Quoted(value) + " gives one");
    return false;
  }
  const int max_level = audio::MaxLevel(*codec);
  // A negative MaxLevel is raised to 0 before the cast to unsigned, so it cannot wrap around; with
  // a maximum of 10, "7" gives 7 and "11" fails.
  const std::optional<std::uint64_t> level =
      ParseDecimal(level_text, static_cast<std::uint64_t>(std::max(max_level, 0)));
  if (!level) {
    SetWhy(why, "aue: the level " + Quoted(level_text) + " of " + std::string(name) +
                    " is not a whole number from 0 to " + std::to_string(max_level));
    return false;
  }
  params.level = static_cast<int>(*level);
  return true;
}

}  // namespace

ParameterStatus ParseSessionParameters(std::string_view text, SessionParameters& out,
                                       std::string* why) {
  const auto pairs = text::SplitKeyValues(text, why);
  if (!pairs) {
    return ParameterStatus::kMalformed;
  }
  // Each slot is a view into `text`, and nullopt means the key was not given; a second occurrence
  // finds its slot already set.
  std::array<std::optional<std::string_view>, kKeyCount> values;
  for (const auto& [key, value] : *pairs) {
    const auto* it = std::ranges::find(kKeyNames, key);
    if (it == kKeyNames.end()) {
      SetWhy(why, "unknown key " + Quoted(key));
      return ParameterStatus::kMalformed;
    }
    auto& slot = values[static_cast<std::size_t>(it - kKeyNames.begin())];
    if (slot) {
      SetWhy(why, "the key " + std::string(key) + " is given twice");
      return ParameterStatus::kMalformed;
    }
    slot = value;
  }
  // This reads *values[key], so it is only called for keys that were given.
  const auto bad = [&](Key key, std::string_view expected) {
    SetWhy(why, std::string(kKeyNames[key]) + ": " + Quoted(*values[key]) + " is not " +
                    std::string(expected));
    return ParameterStatus::kMalformed;
  };

  SessionParameters params;
  // ssm is only checked for form; its value is stored nowhere in params.
  if (values[kSsm] && !ParseFlag(*values[kSsm])) {
    return bad(kSsm, "0 or 1");
  }
  const std::string_view engine = values[kEnt].value_or(kChineseEngine);
  if (!IsKnownEngine(engine)) {
    return bad(kEnt, "one of intp65, intp65_en and vivi21");
  }
  // Both keys share the 0..10 range, so "11" and "-1" are rejected.
  for (const Key key : {kSpd, kVol}) {
    if (!values[key]) {
      continue;
    }
    const std::optional<std::uint64_t> number = ParseDecimal(*values[key], kSpeedVolumeMax);
    if (!number) {
      return bad(key, "a whole number from 0 to 10");
    }
    (key == kSpd ? params.speed : params.volume) = static_cast<int>(*number);
  }
  if (values[kTtp]) {
    if (*values[kTtp] == "text") {
      params.text_type = TextType::kText;
    } else if (*values[kTtp] == "ssml") {
      params.text_type = TextType::kSsml;
    } else {
      return bad(kTtp, "text or ssml");
    }
  }
  if (values[kTte]) {
    const std::optional<TextEncoding> encoding = TextEncodingForName(*values[kTte]);
    if (!encoding) {
      return bad(kTte, "one of AUTO, GB2312, GBK, BIG5, UNICODE, GB18030 and UTF8");
    }
    params.encoding = *encoding;
  }
  if (values[kBgs]) {
    const std::optional<bool> background = ParseFlag(*values[kBgs]);
    if (!background) {
      return bad(kBgs, "0 or 1");
    }
    params.background = *background;
  }
  if (values[kAue]) {
    if (!ParseAudioEncoding(*values[kAue], params, why)) {
      return ParameterStatus::kMalformed;
    }
  } else {
    // Spelled out rather than left to the struct defaults, so that "no aue" matches "aue=speex"
    // with no level.
    params.codec = audio::Codec::kSpeex;
    params.level = DefaultLevel(params.codec);
  }
  if (values[kAuf]) {
    if (*values[kAuf] == "audio/L16;rate=8000") {
      params.sample_rate = 8000;
    } else if (*values[kAuf] == "audio/L16;rate=16000") {
      params.sample_rate = 16000;
    } else {
      return bad(kAuf, "audio/L16;rate=8000 or audio/L16;rate=16000");
    }
  }
  // The voice last, so that a malformed text is reported as such before an unknown voice.
  params.voice = values[kVcn] ? FindVoice(engine, *values[kVcn]) : FirstVoiceOf(engine);
  // When vcn is absent, the message quotes an empty name.
  if (params.voice == nullptr) {
    SetWhy(why, "vcn: the engine " + std::string(engine) + " has no voice " +
                    Quoted(values[kVcn].value_or("")));
    return ParameterStatus::kVoiceNotOffered;
  }
  // `out` is assigned only here, so every earlier return leaves it unchanged.
  out = params;
  return ParameterStatus::kOk;
}

}  // namespace msc
