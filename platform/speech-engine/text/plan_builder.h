// Builds the speech plan of a session's decoded text: plain text or SSML.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/voices.h"
#include "text/speech_plan.h"

namespace msc {

// A stretch of text in one language.
struct LanguageRun {
  std::string text;
  Language language;
  bool operator==(const LanguageRun&) const = default;
};

// Cuts text into runs that one voice can read. For a Mandarin or Cantonese voice, runs of Latin
// words ("Python", "banana", "Windows", "Hello, world") become English runs; for an English voice,
// runs of Chinese characters become Mandarin runs. Everything else stays in the voice's language.
//
// A Latin run begins at a Latin letter and takes in digits after letters ("Python3"), apostrophes
// and hyphens between letters ("don't", "e-mail"), spaces and , . ! ? : ; between words, and
// those marks right after its last word ("Hello, world!"); not the spaces after it. Digits on
// their own stay in the voice's language. A Chinese run takes in the full-width punctuation among
// and after its characters and the numbers touching them ("3个", "第3", "「北京」"), but not the
// digits that end a Latin word ("MP3"). Runs are cut only between characters (an invalid byte
// counts as one) and, laid end to end, give the text back.
std::vector<LanguageRun> SplitLanguageRuns(std::string_view utf8, Language voice_language);

// The plan of plain text spoken by `voice`: control and invisible characters dropped, tabs read
// as spaces, one item per line and per language run (a run with nothing to say, only spaces and
// punctuation, gives none), and one 400 ms pause for any number of blank lines between lines of
// text. Items of one line continue each other (joins_previous) unless sentence or clause
// punctuation stands between them. Linear in the length of the text.
SpeechPlan BuildTextPlan(std::string_view utf8, const Voice& voice);

// The plan of an SSML document spoken by `session_voice` unless markup chooses another voice.
// Returns nullopt for malformed XML, a root other than <speak>, a document type with its own
// declarations, an unknown entity, markup nested too deep, an element outside the supported set,
// or a bad value of a supported attribute; `why` then says which.
//
// A sentence ends with a 150 ms pause and a paragraph with 400 ms, except at the very start or
// end. Pauses next to each other merge into one as long as the longest of them, and the pauses
// of a plan add up to at most ten minutes.
std::optional<SpeechPlan> BuildSsmlPlan(std::string_view utf8, const Voice& session_voice,
                                        std::string* why = nullptr);

}  // namespace msc
