// Builds the speech plan of a session's decoded text: plain text or SSML.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chinese/lexicon.h"
#include "core/voices.h"
#include "text/language_runs.h"
#include "text/speech_plan.h"

namespace msc {

// The plan of plain text spoken by `voice`: control and invisible characters dropped, tabs read
// as spaces, one item per line and per language run (a run with nothing to say, only spaces and
// punctuation, gives none), and one 400 ms pause for any number of blank lines between lines of
// text. Items of one line continue each other (joins_previous) unless sentence or clause
// punctuation stands between them. Numbers, symbols and units are normalised for the voice; with
// a lexicon, Chinese items carry the tokens they are read as. Linear in the length of the text.
SpeechPlan BuildTextPlan(std::string_view utf8, const Voice& voice,
                         const chinese::Lexicon* lexicon = nullptr);

// The plan of an SSML document spoken by `session_voice` unless markup chooses another voice.
// Returns nullopt for malformed XML, a root other than <speak>, a document type with its own
// declarations, an unknown entity, markup nested too deep, an element outside the supported set,
// or a bad value of a supported attribute; `why` then says which.
//
// A sentence ends with a 150 ms pause and a paragraph with 400 ms, except at the very start or
// end. Pauses next to each other merge into one as long as the longest of them, and the pauses
// of a plan add up to at most ten minutes.
std::optional<SpeechPlan> BuildSsmlPlan(std::string_view utf8, const Voice& session_voice,
                                        std::string* why = nullptr,
                                        const chinese::Lexicon* lexicon = nullptr);

}  // namespace msc
