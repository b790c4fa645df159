// What a session's text turns into before any sound is made: an ordered list of plain-text
// pieces to speak, each in one language with one voice and one prosody, and of pauses. Both plain
// text and SSML end up here; the synthesizer sees nothing else, never markup.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "core/voices.h"
#include "reading/tokens.h"

namespace msc {

// Changes against the session's own settings; nested markup multiplies them.
struct Prosody {
  double rate = 1.0;    // speaking-rate factor, kept within [0.25, 4]
  double pitch = 1.0;   // pitch factor (frequency ratio), kept within [0.5, 2]
  double volume = 1.0;  // amplitude factor, kept within [0, 4]; 0 is silent
  bool operator==(const Prosody&) const = default;
};

struct SpeechItem {
  std::string text;              // UTF-8 plain text without control characters; never empty
  const Voice* voice = nullptr;  // who speaks (the session's voice, or one chosen by markup)
  Language language = Language::kMandarin;  // the language of this text; may differ from voice's
  Prosody prosody;
  // True when this item continues the previous one inside the same sentence (a run of another
  // language cut out of it), so that no pause is put between the two.
  bool joins_previous = false;
  // What the front end read `text` as; when not empty, these are spoken instead of `text`
  // (Synthesizer's Utterance::tokens).
  std::vector<reading::Token> tokens = {};
  bool operator==(const SpeechItem&) const = default;
};

struct PauseItem {
  int milliseconds = 0;  // > 0
  bool operator==(const PauseItem&) const = default;
};

using PlanItem = std::variant<SpeechItem, PauseItem>;

struct SpeechPlan {
  std::vector<PlanItem> items;
};

}  // namespace msc
