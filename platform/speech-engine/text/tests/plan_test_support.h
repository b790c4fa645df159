// Writing and printing expected speech plans in the plan tests.
#pragma once

#include <ostream>
#include <string>
#include <utility>

#include "core/voices.h"
#include "text/speech_plan.h"

namespace msc {

// The language value is used as an index, so the names must follow the enum's order. A null voice
// prints as "nobody".
inline void PrintTo(const SpeechItem& item, std::ostream* os) {
  static const char* const kLanguages[] = {"Mandarin", "Cantonese", "English"};
  *os << "say \"" << item.text << "\" " << kLanguages[static_cast<int>(item.language)] << " by "
      << (item.voice != nullptr ? item.voice->code : "nobody") << " rate " << item.prosody.rate
      << " pitch " << item.prosody.pitch << " volume " << item.prosody.volume
      << (item.joins_previous ? " joining" : "");
}

inline void PrintTo(const PauseItem& pause, std::ostream* os) {
  *os << "pause " << pause.milliseconds << " ms";
}

namespace testing_plans {

// Each helper dereferences FindVoice's result, so the engine and code it names must be in the
// voice catalogue.
inline const Voice& Xiaoyan() {
  return *FindVoice(kChineseEngine, "xiaoyan");
}
inline const Voice& Henry() {
  return *FindVoice(kEnglishEngine, "henry");
}
inline const Voice& Xiaomei() {
  return *FindVoice(kPersonalisedEngine, "vixm");
}

// A named type lets a call read Say(..., kJoins) instead of a bare true among the arguments.
struct Joins {
  bool value;
};
inline constexpr Joins kJoins{true};

// The item keeps the address of voice, so the voice must outlive the plan. Prosody defaults to a
// default-constructed value.
inline PlanItem Say(std::string text, Language language, const Voice& voice, Joins joins = {false},
                    Prosody prosody = {}) {
  return SpeechItem{std::move(text), &voice, language, prosody, joins.value};
}

inline PlanItem Pause(int milliseconds) {
  return PauseItem{milliseconds};
}

}  // namespace testing_plans
}  // namespace msc
