// The plan of plain text: every line is a sentence stretch of its own, and blank lines between
// lines of text are one paragraph pause however many there are.
#include "text/plan_assembler.h"
#include "text/plan_builder.h"

namespace msc {

SpeechPlan BuildTextPlan(std::string_view utf8, const Voice& voice,
                         const chinese::Lexicon* lexicon) {
  const std::string clean = text::CleanText(utf8, /*keep_line_breaks=*/true);
  const std::string_view rest_of_text = clean;
  text::PlanAssembler plan(lexicon);
  bool blank_line_before = false;
  for (std::size_t start = 0; start <= rest_of_text.size();) {
    std::size_t end = rest_of_text.find('\n', start);
    if (end == std::string_view::npos) {
      end = rest_of_text.size();
    }
    const std::string_view line = rest_of_text.substr(start, end - start);
    if (line.find_first_not_of(' ') == std::string_view::npos) {
      blank_line_before = true;
    } else {
      if (blank_line_before) {
        plan.AddStructuralPause(text::kParagraphPauseMs);
        blank_line_before = false;
      }
      plan.AddText(line, voice, Prosody{});
      plan.EndSentence();
    }
    start = end + 1;
  }
  return std::move(plan).Finish();
}

}  // namespace msc
