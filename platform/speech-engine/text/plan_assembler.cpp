#include "text/plan_assembler.h"

#include <algorithm>
#include <utility>

#include "text/plan_builder.h"
#include "text/unicode.h"

namespace msc::text {
namespace {

bool IsPrivateUse(char32_t c) {
  return (c >= 0xE000 && c <= 0xF8FF) || c >= 0xF0000;
}

}  // namespace

std::string CleanText(std::string_view utf8, bool keep_line_breaks) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    const CodePoint cp = ReadUtf8(utf8, pos);
    pos += cp.length;
    if (!cp.valid) {
      continue;
    }
    if (IsLineBreak(cp.value)) {
      if (cp.value == '\r' && pos < utf8.size() && utf8[pos] == '\n') {
        ++pos;
      }
      out.push_back(keep_line_breaks ? '\n' : ' ');
    } else if (IsSpaceLike(cp.value)) {
      out.push_back(' ');
    } else if (cp.length == 1) {
      if (!IsInvisible(cp.value)) {
        out.push_back(static_cast<char>(cp.value));
      }
    } else if (!IsInvisible(cp.value) && !IsPrivateUse(cp.value)) {
      out.append(utf8.substr(pos - cp.length, cp.length));
    }
  }
  return out;
}

void PlanAssembler::AddText(std::string_view clean, const Voice& voice, const Prosody& prosody) {
  if (!pending_.empty() && (&voice != pending_voice_ || prosody != pending_prosody_)) {
    Flush();
  }
  pending_voice_ = &voice;
  pending_prosody_ = prosody;
  pending_.append(clean);
}

void PlanAssembler::EndSentence() {
  Flush();
  sentence_has_item_ = false;
  punctuation_since_speech_ = false;
}

void PlanAssembler::AddStructuralPause(int milliseconds) {
  EndSentence();
  if (any_speech_) {
    pending_pause_ = std::max(pending_pause_, milliseconds);
  }
}

void PlanAssembler::AddBreak(int milliseconds) {
  if (milliseconds <= 0) {
    return;
  }
  EndSentence();
  EmitPause(std::max(milliseconds, pending_pause_));
  pending_pause_ = 0;
}

SpeechPlan PlanAssembler::Finish() && {
  Flush();
  return std::move(plan_);
}

void PlanAssembler::Flush() {
  if (pending_.empty()) {
    return;
  }
  for (LanguageRun& run : SplitLanguageRuns(pending_, pending_voice_->language)) {
    SpeechItem item;
    bool space_before_next = false;
    bool speakable = false;
    for (std::size_t pos = 0; pos < run.text.size();) {
      const CodePoint cp = ReadUtf8(run.text, pos);
      const std::string_view bytes = std::string_view(run.text).substr(pos, cp.length);
      pos += cp.length;
      if (bytes == " " || bytes == "\n") {
        space_before_next = !item.text.empty();
        continue;
      }
      if (space_before_next) {
        item.text.push_back(' ');
        space_before_next = false;
      }
      item.text.append(bytes);
      if (IsSentenceOrClausePunctuation(cp.value)) {
        punctuation_since_speech_ = true;
      } else if (!IsPunctuation(cp.value)) {
        if (!speakable) {
          speakable = true;
          item.joins_previous = sentence_has_item_ && !punctuation_since_speech_;
        }
        punctuation_since_speech_ = false;
      }
    }
    if (speakable) {
      item.voice = pending_voice_;
      item.language = run.language;
      item.prosody = pending_prosody_;
      EmitItem(std::move(item));
    }
  }
  pending_.clear();
}

void PlanAssembler::EmitItem(SpeechItem item) {
  if (pending_pause_ > 0) {
    EmitPause(pending_pause_);
    pending_pause_ = 0;
  }
  plan_.items.emplace_back(std::move(item));
  sentence_has_item_ = true;
  any_speech_ = true;
}

void PlanAssembler::EmitPause(int milliseconds) {
  const int budget = kMaxTotalPauseMs - total_pause_;
  if (!plan_.items.empty()) {
    if (auto* last = std::get_if<PauseItem>(&plan_.items.back())) {
      const int growth = std::min(std::max(milliseconds - last->milliseconds, 0), budget);
      last->milliseconds += growth;
      total_pause_ += growth;
      return;
    }
  }
  const int length = std::min(milliseconds, budget);
  if (length > 0) {
    plan_.items.emplace_back(PauseItem{length});
    total_pause_ += length;
  }
}

}  // namespace msc::text
