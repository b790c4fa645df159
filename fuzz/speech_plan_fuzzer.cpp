// A session's text turned into a speech plan, as SSML and as plain text, for one of the voices
// (chosen by the input's length, so that every voice and language gets its turn), read with the
// Chinese lexicon of the build as the engine reads it. A document that is refused says why;
// every plan keeps what the synthesizer relies on: items of valid, printable, trimmed UTF-8,
// voices from the table, prosody within its ranges, pauses that are positive, never next to each
// other and at most ten minutes together, and tokens in order whose syllables are pinyin or
// jyutping with a tone digit, whatever <phoneme> or <say-as> asked for.
#include <algorithm>
#include <cstdint>
#include <string>
#include <variant>

#include "fuzz/built_lexicon.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/token_checks.h"
#include "text/plan_builder.h"

namespace {

constexpr int kMaxTotalPauseMs = 600'000;
constexpr int kLinePauseMs = 400;

bool IsFromVoiceTable(const msc::Voice* voice) {
  const auto voices = msc::AllVoices();
  return voice != nullptr && voice >= voices.data() && voice < voices.data() + voices.size();
}

void CheckItemText(const std::string& text) {
  FUZZ_CHECK(!text.empty());
  const std::optional<std::vector<char32_t>> code_points = sorvelin::fuzz::Utf8CodePoints(text);
  FUZZ_CHECK(code_points.has_value());
  for (const char32_t c : *code_points) {
    FUZZ_CHECK(c >= 0x20 && !(c >= 0x7F && c <= 0x9F));  // no controls, no line breaks
    FUZZ_CHECK(c != 0xFFFD && c != 0xFEFF && c != 0x2028 && c != 0x2029);
  }
  // Spaces are collapsed and trimmed.
  FUZZ_CHECK(text.front() != ' ' && text.back() != ' ');
  FUZZ_CHECK(text.find("  ") == std::string::npos);
}

// An item's tokens count code points from the start of the item's stretch of the text, which
// may be longer than the item's text (spaces collapsed): only their order is promised.
void CheckTokens(const msc::SpeechItem& item) {
  std::size_t after = 0;
  for (const msc::reading::Token& token : item.tokens) {
    FUZZ_CHECK(token.start >= after && token.end >= token.start);
    after = token.end;
    sorvelin::fuzz::CheckSyllables(token, sorvelin::fuzz::kStrictSyllables);
  }
}

void CheckProsody(const msc::Prosody& prosody) {
  // Written so that a NaN fails too.
  FUZZ_CHECK(prosody.rate >= 0.25 && prosody.rate <= 4.0);
  FUZZ_CHECK(prosody.pitch >= 0.5 && prosody.pitch <= 2.0);
  FUZZ_CHECK(prosody.volume >= 0.0 && prosody.volume <= 4.0);
}

void CheckPlan(const msc::SpeechPlan& plan) {
  long long total_pause = 0;
  bool after_pause_or_start = true;
  for (std::size_t i = 0; i < plan.items.size(); ++i) {
    if (const auto* pause = std::get_if<msc::PauseItem>(&plan.items[i])) {
      FUZZ_CHECK(pause->milliseconds > 0);
      FUZZ_CHECK(i == 0 || !std::holds_alternative<msc::PauseItem>(plan.items[i - 1]));
      total_pause += pause->milliseconds;
      after_pause_or_start = true;
      continue;
    }
    const auto& item = std::get<msc::SpeechItem>(plan.items[i]);
    CheckItemText(item.text);
    FUZZ_CHECK(IsFromVoiceTable(item.voice));
    CheckProsody(item.prosody);
    CheckTokens(item);
    // Nothing to continue at the start or after a pause.
    FUZZ_CHECK(!(after_pause_or_start && item.joins_previous));
    after_pause_or_start = false;
  }
  FUZZ_CHECK(total_pause <= kMaxTotalPauseMs);
}

// Plain text: the session's voice and prosody throughout, and only line pauses, each between two
// stretches of speech.
void CheckTextPlan(const msc::SpeechPlan& plan, const msc::Voice& voice) {
  CheckPlan(plan);
  for (std::size_t i = 0; i < plan.items.size(); ++i) {
    if (const auto* pause = std::get_if<msc::PauseItem>(&plan.items[i])) {
      FUZZ_CHECK(pause->milliseconds == kLinePauseMs);
      FUZZ_CHECK(i > 0 && i + 1 < plan.items.size());
    } else {
      const auto& item = std::get<msc::SpeechItem>(plan.items[i]);
      FUZZ_CHECK(item.voice == &voice);
      FUZZ_CHECK(item.prosody == msc::Prosody{});
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  sorvelin::fuzz::BuiltLexicon();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = sorvelin::fuzz::AsText(data, size);
  const auto voices = msc::AllVoices();
  const msc::Voice& voice = voices[size % voices.size()];

  std::string why;
  const std::optional<msc::SpeechPlan> ssml =
      msc::BuildSsmlPlan(text, voice, &why, &sorvelin::fuzz::BuiltLexicon());
  if (ssml) {
    CheckPlan(*ssml);
  } else {
    FUZZ_CHECK(!why.empty());
  }
  CheckTextPlan(msc::BuildTextPlan(text, voice, &sorvelin::fuzz::BuiltLexicon()), voice);
  return 0;
}
