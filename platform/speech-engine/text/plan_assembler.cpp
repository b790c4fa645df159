#include "text/plan_assembler.h"

#include <algorithm>
#include <utility>

#include "chinese/normaliser.h"
#include "reading/reader.h"
#include "text/plan_builder.h"
#include "text/unicode.h"

namespace msc::text {
namespace {

bool IsPrivateUse(char32_t c) {
  return (c >= 0xE000 && c <= 0xF8FF) || c >= 0xF0000;
}

std::size_t CountCodePoints(std::string_view utf8) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < utf8.size(); ++count) {
    pos += ReadUtf8(utf8, pos).length;
  }
  return count;
}

// The byte offset of every code point of `utf8`, and its length at the end.
std::vector<std::size_t> ByteOffsets(std::string_view utf8) {
  std::vector<std::size_t> offsets;
  for (std::size_t pos = 0; pos < utf8.size();) {
    offsets.push_back(pos);
    pos += ReadUtf8(utf8, pos).length;
  }
  offsets.push_back(utf8.size());
  return offsets;
}

// Spaces and line breaks collapsed to one space, none at either end.
std::string CollapseSpaces(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool space = false;
  for (const char c : text) {
    if (c == ' ' || c == '\n') {
      space = !out.empty();
      continue;
    }
    if (space) {
      out.push_back(' ');
      space = false;
    }
    out.push_back(c);
  }
  return out;
}

// ASCII sentence and clause marks: after English words they belong to the English run, so that
// the English voice reads "How are you?" as a question.
// Marks that close what comes before them: stops, commas, closing quotes and brackets.
bool IsAsciiClosingMark(char c) {
  return c == '.' || c == ',' || c == '!' || c == '?' || c == ';' || c == ':' || c == '"' ||
         c == '\'' || c == ')' || c == ']';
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

void PlanAssembler::Pend(const Voice& voice, const Prosody& prosody) {
  if (!pending_.empty() && (&voice != pending_voice_ || prosody != pending_prosody_)) {
    Flush();
  }
  pending_voice_ = &voice;
  pending_prosody_ = prosody;
}

void PlanAssembler::AddText(std::string_view clean, const Voice& voice, const Prosody& prosody) {
  Pend(voice, prosody);
  // Neighbouring plain text is normalised as one, so that a number or a word cut by markup
  // is still read whole.
  if (pending_.empty() || pending_.back().has_spans) {
    pending_.emplace_back();
  }
  pending_.back().text.append(clean);
}

void PlanAssembler::AddSpans(std::string_view clean, std::vector<chinese::NormalisedSpan> spans,
                             const Voice& voice, const Prosody& prosody) {
  Pend(voice, prosody);
  pending_.push_back({std::string(clean), std::move(spans), true});
}

void PlanAssembler::AddSyllables(std::string_view clean, std::vector<std::string> syllables,
                                 Language language, const Voice& voice, const Prosody& prosody) {
  Flush();
  if (syllables.empty()) {
    return;
  }
  SpeechItem item;
  item.text = CollapseSpaces(clean);
  if (item.text.empty()) {
    item.text = syllables.front();
  }
  item.voice = &voice;
  item.language = language;
  item.prosody = prosody;
  reading::Token token;
  token.end = CountCodePoints(clean);
  token.language = language;
  token.reading = syllables;
  token.spoken = std::move(syllables);
  item.tokens.push_back(std::move(token));
  EmitSpeech(std::move(item));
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
  const Voice& voice = *pending_voice_;
  const Language chinese_language = reading::ChineseLanguageFor(voice.language);

  // The pending text as one line, with its spans.
  std::string line;
  std::vector<chinese::NormalisedSpan> spans;
  std::size_t code_points = 0;
  for (Piece& piece : pending_) {
    std::vector<chinese::NormalisedSpan> piece_spans =
        piece.has_spans ? std::move(piece.spans)
                        : chinese::NormaliseLine(piece.text, voice.language);
    for (chinese::NormalisedSpan& span : piece_spans) {
      span.start += code_points;
      span.end += code_points;
      spans.push_back(std::move(span));
    }
    code_points += CountCodePoints(piece.text);
    line += piece.text;
  }
  pending_.clear();
  const std::vector<std::size_t> byte_of = ByteOffsets(line);
  const auto written = [&](std::size_t start, std::size_t end) {
    start = std::min(start, byte_of.size() - 1);
    end = std::clamp(end, start, byte_of.size() - 1);
    return std::string_view(line).substr(byte_of[start], byte_of[end] - byte_of[start]);
  };

  // Runs of spans in one language; the punctuation between two runs goes to the Chinese one,
  // but for the ASCII marks right after English words.
  struct Run {
    bool english = false;
    std::vector<chinese::NormalisedSpan> spans;
  };
  std::vector<Run> runs;
  std::vector<chinese::NormalisedSpan> silent;  // punctuation and spaces not yet placed
  for (chinese::NormalisedSpan& span : spans) {
    if (span.kind == chinese::SpanKind::kSilent) {
      silent.push_back(std::move(span));
      continue;
    }
    const bool english = span.kind == chinese::SpanKind::kEnglish;
    if (runs.empty() || runs.back().english != english) {
      if (!runs.empty() && runs.back().english) {
        // The ASCII marks right after the last English word stay with it.
        std::size_t taken = 0;
        while (taken < silent.size()) {
          chinese::NormalisedSpan& gap = silent[taken];
          std::size_t marks = 0;
          while (marks < gap.text.size() && IsAsciiClosingMark(gap.text[marks])) {
            ++marks;
          }
          if (marks == 0) {
            break;
          }
          if (marks < gap.text.size()) {
            chinese::NormalisedSpan rest = gap;
            rest.start += marks;
            rest.text.erase(0, marks);
            gap.end = gap.start + marks;
            gap.text.resize(marks);
            runs.back().spans.push_back(std::move(gap));
            gap = std::move(rest);
            break;
          }
          runs.back().spans.push_back(std::move(gap));
          ++taken;
        }
        silent.erase(silent.begin(), silent.begin() + static_cast<std::ptrdiff_t>(taken));
        runs.push_back({english, std::move(silent)});
      } else if (!runs.empty()) {
        // After Chinese, the punctuation is the Chinese run's.
        runs.back().spans.insert(runs.back().spans.end(), std::make_move_iterator(silent.begin()),
                                 std::make_move_iterator(silent.end()));
        runs.push_back({english, {}});
      } else {
        runs.push_back({english, std::move(silent)});
      }
      silent.clear();
    } else {
      runs.back().spans.insert(runs.back().spans.end(), std::make_move_iterator(silent.begin()),
                               std::make_move_iterator(silent.end()));
      silent.clear();
    }
    runs.back().spans.push_back(std::move(span));
  }
  if (!runs.empty()) {
    runs.back().spans.insert(runs.back().spans.end(), std::make_move_iterator(silent.begin()),
                             std::make_move_iterator(silent.end()));
  }

  for (Run& run : runs) {
    SpeechItem item;
    item.voice = &voice;
    item.prosody = pending_prosody_;
    if (run.english) {
      item.language = Language::kEnglish;
      // The words said, a space between two words even where the written text had none (R&D
      // is "R and D"); punctuation as written.
      std::string said;
      bool word_before = false;
      for (const chinese::NormalisedSpan& span : run.spans) {
        const bool word = span.kind != chinese::SpanKind::kSilent;
        if (word && word_before) {
          said += ' ';
        }
        said += span.text;
        word_before = word;
      }
      item.text = CollapseSpaces(said);
    } else {
      item.language = chinese_language;
      // The text as written, but for digits and symbols, which are the words said: without a
      // lexicon eSpeak NG reads it as it stands.
      std::string said;
      for (const chinese::NormalisedSpan& span : run.spans) {
        said += span.kind == chinese::SpanKind::kRewritten ? std::string_view(span.text)
                                                           : written(span.start, span.end);
      }
      item.text = CollapseSpaces(said);
      if (lexicon_ != nullptr) {
        // The tokens' places count from the start of the item's own stretch of the line.
        const std::size_t first = run.spans.front().start;
        for (chinese::NormalisedSpan& span : run.spans) {
          span.start -= first;
          span.end -= first;
        }
        item.tokens = reading::ReadSpans(*lexicon_, written(first, run.spans.back().end + first),
                                         run.spans, chinese_language);
        if (item.tokens.empty()) {
          continue;  // nothing in it has a reading
        }
      }
    }
    EmitSpeech(std::move(item));
  }
}

void PlanAssembler::EmitSpeech(SpeechItem item) {
  bool speakable = false;
  for (std::size_t pos = 0; pos < item.text.size();) {
    const CodePoint cp = ReadUtf8(item.text, pos);
    pos += cp.length;
    if (cp.value == ' ') {
      continue;
    }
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
  if (speakable || !item.tokens.empty()) {
    EmitItem(std::move(item));
  }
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
