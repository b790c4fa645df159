// What plain text and SSML have in common on their way to a speech plan: cleaning text of what
// cannot be spoken, cutting it into items by language, deciding which items continue a sentence,
// and placing pauses. Private to the text library.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "chinese/lexicon.h"
#include "chinese/normalised_text.h"
#include "core/voices.h"
#include "text/speech_plan.h"

namespace msc::text {

// A blank line between lines of plain text, and the end of an SSML paragraph.
inline constexpr int kParagraphPauseMs = 400;
// The end of an SSML sentence.
inline constexpr int kSentencePauseMs = 150;
// All pauses of one plan together; pauses beyond are shortened or left out.
inline constexpr int kMaxTotalPauseMs = 600'000;

// Drops every character a synthesizer must never see (invalid UTF-8, controls, U+FFFD, format
// characters, private-use characters, which have no reading) and turns tabs and other spaces into
// " ". Line breaks (CRLF, CR, LF and the rest) become "\n" when `keep_line_breaks`, else " ".
std::string CleanText(std::string_view utf8, bool keep_line_breaks);

// Builds a plan from text handed over piece by piece, in reading order.
//
// Text of one voice and prosody that arrives in several pieces is spoken as one whole; a change
// of voice or prosody starts new items. The text is normalised for the voice (numbers, symbols
// and units become the words said; Latin words in Chinese text go to the English voice, Chinese
// characters in English text to the Mandarin one) and cut into items by language, one item per
// run of one language; punctuation between runs goes with the Chinese run beside it, except for
// the ASCII marks right after English words. Runs without anything to say give no item. With a
// lexicon, a Chinese item carries the tokens it is read as (the synthesizer says those); an
// English item's text holds the words said. An item continues the previous one (joins_previous)
// when both belong to one sentence and no sentence or clause punctuation stands between the last
// spoken character of the one and the first of the other. Spaces in an item are collapsed to one
// and trimmed.
//
// Pauses: a pause next to another pause merges with it into one pause as long as the longer of
// the two (two marks of one boundary are one boundary, not two). Structural pauses (between
// paragraphs, sentences or lines) stand only between speech: one at the start or the end of the
// plan is left out. Breaks asked for explicitly are kept wherever they are. The total is capped
// at kMaxTotalPauseMs.
class PlanAssembler {
 public:
  // Without a lexicon, items carry no tokens and eSpeak NG reads Chinese items as written.
  explicit PlanAssembler(const chinese::Lexicon* lexicon = nullptr) : lexicon_(lexicon) {}

  // Adds text already cleaned by CleanText(…, false) or holding no line breaks.
  void AddText(std::string_view clean, const Voice& voice, const Prosody& prosody);
  // Adds text, cleaned as for AddText, already cut into spans (SSML say-as): offsets in its own
  // code points.
  void AddSpans(std::string_view clean, std::vector<chinese::NormalisedSpan> spans,
                const Voice& voice, const Prosody& prosody);
  // Adds text that is said as exactly these syllables (SSML phoneme) in `language`: Mandarin
  // pinyin or Cantonese jyutping in the engine's spelling. It is an item of its own, which
  // continues the sentence.
  void AddSyllables(std::string_view clean, std::vector<std::string> syllables, Language language,
                    const Voice& voice, const Prosody& prosody);
  // The next item starts a sentence of its own.
  void EndSentence();
  // A pause between two stretches of speech; ends the sentence.
  void AddStructuralPause(int milliseconds);
  // A pause asked for; ends the sentence. Zero or less is no pause and changes nothing.
  void AddBreak(int milliseconds);
  SpeechPlan Finish() &&;

 private:
  // Text waiting to be cut into items: plain text, normalised when the items are made, or text
  // with its spans.
  struct Piece {
    std::string text;
    std::vector<chinese::NormalisedSpan> spans;
    bool has_spans = false;
  };
  void Pend(const Voice& voice, const Prosody& prosody);
  void Flush();
  // Emits an item unless it has nothing to say; decides whether it joins the previous one.
  void EmitSpeech(SpeechItem item);
  void EmitItem(SpeechItem item);
  void EmitPause(int milliseconds);

  const chinese::Lexicon* lexicon_;
  std::vector<Piece> pending_;
  const Voice* pending_voice_ = nullptr;
  Prosody pending_prosody_;
  bool sentence_has_item_ = false;
  bool punctuation_since_speech_ = false;
  bool any_speech_ = false;
  int pending_pause_ = 0;
  int total_pause_ = 0;
  SpeechPlan plan_;
};

}  // namespace msc::text
