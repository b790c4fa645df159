// The plan of an SSML document. pugixml parses it without expanding anything; this file then
// walks the tree with an explicit stack (never recursion, however deep the markup), checks every
// element, attribute and entity reference, and hands the text to the plan assembler with the
// voice and prosody that the markup around it asks for.
#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "chinese/jyutping.h"
#include "chinese/pinyin.h"
#include "chinese/say_as.h"
#include "text/plan_assembler.h"
#include "text/plan_builder.h"
#include "text/ssml_values.h"
#include "text/unicode.h"

namespace msc {
namespace {

using text::Quoted;
using text::ssml::AgeGroup;
using text::ssml::ChooseVoice;
using text::ssml::ExpandReferences;
using text::ssml::LanguageOfTag;
using text::ssml::Multiply;
using text::ssml::ParseBreakStrength;
using text::ssml::ParseBreakTime;
using text::ssml::ParseEmphasis;
using text::ssml::ParsePitch;
using text::ssml::ParseRate;
using text::ssml::ParseVolume;
using text::ssml::VoiceWish;

// An element's name in angle brackets, shortened for a message.
std::string Tag(std::string_view name) {
  // Shortening the name stops a very long element name from making the message equally long.
  return "<" + text::Shortened(name) + ">";
}

// The limit counts frames on the walk's stack and is checked before each push, so at most 64
// elements are open at once, the root included.
constexpr std::size_t kMaxDepth = 64;  // <speak> is at depth 1
// CheckRoot compares the declared namespace of <speak> with this after trimming XML whitespace; a
// <speak> with no declaration at all is accepted.
constexpr std::string_view kSsmlNamespace = "http://www.w3.org/2001/10/synthesis";

// How the walk treats each supported element; Start decides for each kind whether it changes the
// context, adds to the plan or reads its own text.
enum class Kind {
  kSpeak,
  kParagraph,
  kSentence,
  kBreak,
  kProsody,
  kEmphasis,
  kSayAs,
  kSub,
  kVoice,
  kPhoneme,
  kDropped,      // left out with everything inside
  kTransparent,  // its content is read as if the element were not there
};

// Looked up by local name only, so any prefix is accepted; a name missing from this table makes
// Read refuse the document, unless it sits inside left-out content.
constexpr std::array<std::pair<std::string_view, Kind>, 17> kElements = {{
    {"speak", Kind::kSpeak},
    {"p", Kind::kParagraph},
    {"s", Kind::kSentence},
    {"break", Kind::kBreak},
    {"prosody", Kind::kProsody},
    {"emphasis", Kind::kEmphasis},
    {"say-as", Kind::kSayAs},
    {"sub", Kind::kSub},
    {"voice", Kind::kVoice},
    {"mark", Kind::kDropped},
    {"lexicon", Kind::kDropped},
    {"meta", Kind::kDropped},
    {"metadata", Kind::kDropped},
    {"desc", Kind::kDropped},
    {"phoneme", Kind::kPhoneme},
    {"audio", Kind::kTransparent},
    {"lang", Kind::kTransparent},
}};

// Linear search over the table; nullopt means the element is not supported.
std::optional<Kind> KindOf(std::string_view local_name) {
  for (const auto& [name, kind] : kElements) {
    if (name == local_name) {
      return kind;
    }
  }
  return std::nullopt;
}

// The element name without its namespace prefix.
std::string_view LocalName(std::string_view name) {
  // rfind takes the last colon, so "a:b:speak" gives "speak" here and "a:b" from Prefix.
  const std::size_t colon = name.rfind(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Empty when there is no colon, which CheckRoot maps to the plain xmlns declaration.
std::string_view Prefix(std::string_view name) {
  const std::size_t colon = name.rfind(':');
  return colon == std::string_view::npos ? std::string_view() : name.substr(0, colon);
}

// Only the four whitespace characters of XML; other Unicode spaces are not trimmed.
bool IsXmlSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view TrimXmlSpace(std::string_view s) {
  while (!s.empty() && IsXmlSpace(s.front())) {
    s.remove_prefix(1);
  }
  while (!s.empty() && IsXmlSpace(s.back())) {
    s.remove_suffix(1);
  }
  return s;
}

// The voice and prosody applied to text; voice points either at the session voice or at a voice
// returned by ChooseVoice.
struct Context {
  const Voice* voice;
  Prosody prosody;
};

// One open element on the walk's stack; node is kept so the walk can continue with its next
// sibling once its children are done.
struct Frame {
  pugi::xml_node node;
  Kind kind;
  Context saved;  // the context around the element, restored at its end
};

// Holds the walk's state: context_ is the current voice and prosody, changed by the Start
// functions and restored by End from a frame; plan_ gathers the output; scratch_ holds the latest
// expansion. Read must run before Finish, which consumes the reader.
class SsmlReader {
 public:
  SsmlReader(const Voice& session_voice, const chinese::Lexicon* lexicon)
      : session_voice_(session_voice), context_{&session_voice, Prosody{}}, plan_(lexicon) {}

  // Walks the document; false (with problem()) when something in it is refused.
  bool Read(const pugi::xml_document& document);
  const std::string& problem() const { return problem_; }
  // Callable only on an rvalue, so the plan is moved out once and the reader is not used
  // afterwards.
  SpeechPlan Finish() && { return std::move(plan_).Finish(); }

 private:
  // Records the message and returns false so that callers can write return Fail(...); every caller
  // returns at once, so the first refusal is the one reported.
  bool Fail(std::string message) {
    problem_ = std::move(message);
    return false;
  }
  bool CheckRoot(pugi::xml_node root);
  bool CheckAttributes(pugi::xml_node element);
  bool ExpandOrFail(std::string_view raw);
  // Reads the text directly inside an element that may hold only text into `out`.
  bool TextOnlyContent(pugi::xml_node element, std::string_view name, std::string& out);
  // The value of a supported attribute, references expanded; nullopt when it is absent.
  std::optional<std::string> Attribute(pugi::xml_node element, const char* name);
  bool Start(pugi::xml_node element, Kind kind, bool& enter);
  void End(const Frame& frame);
  bool StartBreak(pugi::xml_node element);
  bool StartProsody(pugi::xml_node element);
  bool StartEmphasis(pugi::xml_node element);
  bool StartSayAs(pugi::xml_node element);
  bool StartSub(pugi::xml_node element);
  bool StartVoice(pugi::xml_node element);
  bool StartPhoneme(pugi::xml_node element, bool& enter);
  void AddText(std::string_view expanded);

  const Voice& session_voice_;
  Context context_;
  text::PlanAssembler plan_;
  std::string problem_;
  // Output of ExpandOrFail; valid only until the next expansion, so callers use or copy it
  // straight away.
  std::string scratch_;
};

// Expands the references in raw into scratch_; on failure the expander's message becomes
// problem().
bool SsmlReader::ExpandOrFail(std::string_view raw) {
  std::string problem;
  if (!ExpandReferences(raw, scratch_, problem)) {
    return Fail(std::move(problem));
  }
  return true;
}

// Each value is refused if it holds a raw '<' and is expanded only to check its references; that
// expansion is thrown away. The names are then sorted so that a duplicate sits next to its twin:
// {lang, a, lang} sorts to {a, lang, lang}, and adjacent_find stops at the first lang.
bool SsmlReader::CheckAttributes(pugi::xml_node element) {
  std::vector<std::string_view> names;
  for (const pugi::xml_attribute attribute : element.attributes()) {
    names.emplace_back(attribute.name());
    const std::string_view value = attribute.value();
    if (value.find('<') != std::string_view::npos) {
      return Fail("a \"<\" in the value of the attribute " + text::Shortened(attribute.name()) +
                  " of " + Tag(element.name()));
    }
    if (!ExpandOrFail(value)) {
      return false;
    }
  }
  std::ranges::sort(names);
  if (const auto twice = std::ranges::adjacent_find(names); twice != names.end()) {
    return Fail("the attribute " + text::Shortened(*twice) + " is given twice on " +
                Tag(element.name()));
  }
  return true;
}

// Looks the attribute up by its full name, prefix included, as with "xml:lang". The expansion's
// result is not checked because every element reaches this only after passing CheckAttributes.
std::optional<std::string> SsmlReader::Attribute(pugi::xml_node element, const char* name) {
  const pugi::xml_attribute attribute = element.attribute(name);
  if (!attribute) {
    return std::nullopt;
  }
  std::string expanded;
  std::string ignored;  // CheckAttributes has already expanded every value once
  ExpandReferences(attribute.value(), expanded, ignored);
  return expanded;
}

// Accepts a prefixed root such as <s:speak> and then looks for the declaration of that same
// prefix, here xmlns:s; when that declaration is missing, the namespace is not checked.
bool SsmlReader::CheckRoot(pugi::xml_node root) {
  if (LocalName(root.name()) != "speak") {
    return Fail("the root element is " + Tag(root.name()) + ", not <speak>");
  }
  const std::string_view prefix = Prefix(root.name());
  const std::string declaration = prefix.empty() ? "xmlns" : "xmlns:" + std::string(prefix);
  if (const auto ns = Attribute(root, declaration.c_str());
      ns && TrimXmlSpace(*ns) != kSsmlNamespace) {
    return Fail("<speak> is in the namespace " + Quoted(*ns) + ", not in SSML's");
  }
  return true;
}

// The top level is checked first: exactly one root element, a doctype only before it and without
// an internal subset, and no text but whitespace. The root's attributes are checked before
// CheckRoot reads its xmlns through Attribute.
bool SsmlReader::Read(const pugi::xml_document& document) {
  pugi::xml_node root;
  for (pugi::xml_node node = document.first_child(); node; node = node.next_sibling()) {
    switch (node.type()) {
      case pugi::node_doctype:
        if (root) {
          return Fail("a document type declaration after the root element");
        }
        // A '[' in the doctype marks an internal subset, where entities could be declared;
        // refusing it keeps references limited to the five predefined entities and character
        // references.
        if (std::string_view(node.value()).find('[') != std::string_view::npos) {
          return Fail("a document type with declarations of its own");
        }
        break;
      case pugi::node_element:
        if (root) {
          return Fail("more than one root element");
        }
        root = node;
        break;
      case pugi::node_pcdata:
      case pugi::node_cdata:
        // Whitespace-only text is kept by parse_ws_pcdata, so it is allowed here; anything else
        // outside the root is refused.
        if (TrimXmlSpace(node.value()).size() != 0) {
          return Fail("text outside the root element");
        }
        break;
      default:
        break;
    }
  }
  if (!root) {
    return Fail("no root element");
  }
  if (!CheckAttributes(root) || !CheckRoot(root)) {
    return false;
  }

  // Depth-first walk. The stack holds the open elements; `dropped` counts those open elements
  // whose content is left out, so that inside them only well-formedness is checked.
  std::vector<Frame> stack;
  // The root frame saves the initial context and is popped last, which ends the loop.
  stack.push_back({root, Kind::kSpeak, context_});
  std::size_t dropped = 0;
  pugi::xml_node node = root.first_child();
  while (!stack.empty()) {
    // No more siblings: close the innermost element and continue after it. The frame is copied
    // because pop_back destroys it.
    if (!node) {
      const Frame frame = stack.back();
      stack.pop_back();
      // A left-out frame never reaches End. Every frame pushed inside left-out content is itself
      // kDropped, so End runs only for frames that have nothing left out around them.
      if (frame.kind == Kind::kDropped) {
        --dropped;
      } else if (dropped == 0) {
        End(frame);
      }
      node = frame.node.next_sibling();
      continue;
    }
    const pugi::xml_node current = node;
    // The next sibling is taken before the switch, so a node that is not entered (text, or an
    // element with enter false) moves straight on to it.
    node = current.next_sibling();
    switch (current.type()) {
      case pugi::node_pcdata:
        // Text is expanded, and so checked, even inside left-out content, but it is added to the
        // plan only outside it.
        if (!ExpandOrFail(current.value())) {
          return false;
        }
        if (dropped == 0) {
          AddText(scratch_);
        }
        break;
      // CDATA is added as written; references inside it are not expanded.
      case pugi::node_cdata:
        if (dropped == 0) {
          AddText(current.value());
        }
        break;
      case pugi::node_element: {
        // Checked before the push, so with the root at depth 1 a 65th nested element is refused.
        if (stack.size() >= kMaxDepth) {
          return Fail("markup nested deeper than " + std::to_string(kMaxDepth) + " elements");
        }
        if (!CheckAttributes(current)) {
          return false;
        }
        // Saved before Start changes context_, so End of this element restores the context that
        // was around it.
        const Context around = context_;
        bool enter = true;
        // Inside left-out content every element becomes kDropped without a lookup, so unknown
        // names are allowed there and no Start runs.
        Kind kind = Kind::kDropped;
        if (dropped == 0) {
          const std::optional<Kind> known = KindOf(LocalName(current.name()));
          if (!known) {
            return Fail("the element " + Tag(current.name()) + " is not supported");
          }
          kind = *known;
          if (!Start(current, kind, enter)) {
            return false;
          }
        }
        // Elements that read their own text (say-as, sub, a phoneme in a spoken alphabet) set
        // enter false: no frame is pushed, End does not run for them, and their children are not
        // walked again.
        if (enter) {
          stack.push_back({current, kind, around});
          if (kind == Kind::kDropped) {
            ++dropped;
          }
          node = current.first_child();
        }
        break;
      }
      default:
        break;
    }
  }
  return true;
}

// Called at the start of a supported element outside any left-out content. `enter` says whether
// the walk goes into the element's children; elements that hold only text read them here.
bool SsmlReader::Start(pugi::xml_node element, Kind kind, bool& enter) {
  enter = true;
  switch (kind) {
    // Reached only for a nested <speak>, since the root is pushed without Start.
    case Kind::kSpeak:
      return Fail("<speak> inside <speak>");
    case Kind::kParagraph:
    case Kind::kSentence:
      // Both <p> and <s> close any open sentence at their start; the pause at their end comes from
      // End.
      plan_.EndSentence();
      return true;
    case Kind::kBreak:
      return StartBreak(element);
    case Kind::kProsody:
      return StartProsody(element);
    case Kind::kEmphasis:
      return StartEmphasis(element);
    case Kind::kSayAs:
      enter = false;
      return StartSayAs(element);
    case Kind::kSub:
      enter = false;
      return StartSub(element);
    case Kind::kVoice:
      return StartVoice(element);
    case Kind::kPhoneme:
      return StartPhoneme(element, enter);
    case Kind::kDropped:
    case Kind::kTransparent:
      return true;
  }
  return true;
}

// Only paragraphs and sentences add a pause, but every kind restores the saved context, undoing
// whatever its Start changed in prosody or voice.
void SsmlReader::End(const Frame& frame) {
  if (frame.kind == Kind::kParagraph) {
    plan_.AddStructuralPause(text::kParagraphPauseMs);
  } else if (frame.kind == Kind::kSentence) {
    plan_.AddStructuralPause(text::kSentencePauseMs);
  }
  context_ = frame.saved;
}

// strength is read first and time after it, so time wins when both are given: strength="x-strong"
// time="250ms" adds 250 ms.
bool SsmlReader::StartBreak(pugi::xml_node element) {
  int milliseconds = 400;  // a break without attributes is of medium strength
  if (const auto strength = Attribute(element, "strength")) {
    const auto ms = ParseBreakStrength(TrimXmlSpace(*strength));
    if (!ms) {
      return Fail("<break> strength " + Quoted(*strength) +
                  " is not none, x-weak, weak, medium, strong or x-strong");
    }
    milliseconds = *ms;
  }
  if (const auto time = Attribute(element, "time")) {
    const auto ms = ParseBreakTime(TrimXmlSpace(*time));
    if (!ms) {
      return Fail("<break> time " + Quoted(*time) + " is not a number of ms or s");
    }
    milliseconds = *ms;
  }
  plan_.AddBreak(milliseconds);
  return true;
}

// Each attribute that is given becomes a factor, and unset ones keep Prosody's defaults. The
// factors multiply the current prosody, so nested elements compound within Multiply's limits.
bool SsmlReader::StartProsody(pugi::xml_node element) {
  Prosody factors;
  if (const auto rate = Attribute(element, "rate")) {
    const auto factor = ParseRate(TrimXmlSpace(*rate));
    if (!factor) {
      return Fail("<prosody> rate " + Quoted(*rate) + " is not a rate");
    }
    factors.rate = *factor;
  }
  if (const auto pitch = Attribute(element, "pitch")) {
    const auto factor = ParsePitch(TrimXmlSpace(*pitch));
    if (!factor) {
      return Fail("<prosody> pitch " + Quoted(*pitch) + " is not a pitch");
    }
    factors.pitch = *factor;
  }
  if (const auto volume = Attribute(element, "volume")) {
    const auto factor = ParseVolume(TrimXmlSpace(*volume));
    if (!factor) {
      return Fail("<prosody> volume " + Quoted(*volume) + " is not a volume");
    }
    factors.volume = *factor;
  }
  context_.prosody = Multiply(context_.prosody, factors);
  return true;
}

bool SsmlReader::StartEmphasis(pugi::xml_node element) {
  const auto level = Attribute(element, "level");
  // A missing level means moderate. That keyword always parses, so the failure branch is reached
  // only when a level is present and *level is set.
  const auto factors = ParseEmphasis(level ? TrimXmlSpace(*level) : "moderate");
  if (!factors) {
    return Fail("<emphasis> level " + Quoted(*level) + " is not strong, moderate, reduced or none");
  }
  context_.prosody = Multiply(context_.prosody, *factors);
  return true;
}

// Only direct children are looked at, because any child element is refused; comments and other
// node kinds are skipped. PCDATA is expanded through scratch_, while CDATA is appended as written.
bool SsmlReader::TextOnlyContent(pugi::xml_node element, std::string_view name, std::string& out) {
  out.clear();
  for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
    if (child.type() == pugi::node_element) {
      return Fail(Tag(name) + " may hold only text, not " + Tag(child.name()));
    }
    if (child.type() == pugi::node_pcdata) {
      if (!ExpandOrFail(child.value())) {
        return false;
      }
      out += scratch_;
    } else if (child.type() == pugi::node_cdata) {
      out += child.value();
    }
  }
  return true;
}

// The content is cleaned and then normalised by interpret-as and format for the current voice's
// language; the spans are added against the cleaned text.
bool SsmlReader::StartSayAs(pugi::xml_node element) {
  const auto interpret_as = Attribute(element, "interpret-as");
  if (!interpret_as || TrimXmlSpace(*interpret_as).empty()) {
    return Fail("<say-as> without interpret-as");
  }
  std::string content;
  if (!TextOnlyContent(element, "say-as", content)) {
    return false;
  }
  const std::string format = Attribute(element, "format").value_or("");
  // Content that does not fit its interpretation is read as plain text, as a reader would.
  const std::string clean = text::CleanText(content, /*keep_line_breaks=*/false);
  chinese::SayAsResult said = chinese::NormaliseSayAs(
      clean, TrimXmlSpace(*interpret_as), TrimXmlSpace(format), context_.voice->language);
  plan_.AddSpans(clean, std::move(said.spans), *context_.voice, context_.prosody);
  return true;
}

// The alphabet is compared after trimming and ASCII lowering, so alphabet=" Pinyin" counts. For
// pinyin and jyutping, ph must parse into syllables, and each syllable's Spelling goes to the plan
// with the cleaned content; for any other alphabet, ph is neither read nor checked.
bool SsmlReader::StartPhoneme(pugi::xml_node element, bool& enter) {
  const auto alphabet = Attribute(element, "alphabet");
  const auto lower = [](std::string_view value) {
    std::string out(value);
    for (char& c : out) {
      c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return out;
  };
  const std::string name = alphabet ? lower(TrimXmlSpace(*alphabet)) : std::string();
  if (name != "pinyin" && name != "jyutping") {
    // An alphabet the engine does not speak: the content is read as it is written.
    enter = true;
    return true;
  }
  enter = false;
  const auto ph = Attribute(element, "ph");
  if (!ph) {
    return Fail("<phoneme> without ph");
  }
  std::string content;
  if (!TextOnlyContent(element, "phoneme", content)) {
    return false;
  }
  std::vector<std::string> syllables;
  std::string why;
  if (name == "pinyin") {
    const auto read = chinese::ReadPinyin(*ph, &why);
    if (!read) {
      return Fail("<phoneme> with ph " + Quoted(*ph) + ", which is not pinyin: " + why);
    }
    for (const chinese::PinyinSyllable& syllable : *read) {
      syllables.push_back(syllable.Spelling());
    }
  } else {
    const auto read = chinese::ReadJyutping(*ph, &why);
    if (!read) {
      return Fail("<phoneme> with ph " + Quoted(*ph) + ", which is not jyutping: " + why);
    }
    for (const chinese::JyutpingSyllable& syllable : *read) {
      syllables.push_back(syllable.Spelling());
    }
  }
  plan_.AddSyllables(text::CleanText(content, /*keep_line_breaks=*/false), std::move(syllables),
                     name == "pinyin" ? Language::kMandarin : Language::kCantonese, *context_.voice,
                     context_.prosody);
  return true;
}

// The content must be text only but is not used; the alias, already expanded by Attribute, is read
// in its place with the current voice and prosody.
bool SsmlReader::StartSub(pugi::xml_node element) {
  const auto alias = Attribute(element, "alias");
  if (!alias) {
    return Fail("<sub> without alias");
  }
  std::string ignored_content;
  if (!TextOnlyContent(element, "sub", ignored_content)) {
    return false;
  }
  AddText(*alias);
  return true;
}

// Builds a wish from the attributes and switches context_.voice only when wish.any() holds and
// ChooseVoice finds a match; otherwise the voice around the element stays. A blank name or a blank
// xml:lang sets nothing.
bool SsmlReader::StartVoice(pugi::xml_node element) {
  VoiceWish wish;
  std::optional<std::string> name = Attribute(element, "name");
  if (name && !TrimXmlSpace(*name).empty()) {
    wish.name = TrimXmlSpace(*name);
  }
  if (const auto gender = Attribute(element, "gender")) {
    const std::string_view value = TrimXmlSpace(*gender);
    if (value == "male") {
      wish.gender = Gender::kMale;
    } else if (value == "female") {
      wish.gender = Gender::kFemale;
    } else if (value != "neutral") {  // no voice is neutral: it narrows nothing
      return Fail("<voice> gender " + Quoted(*gender) + " is not male, female or neutral");
    }
  }
  if (const auto age = Attribute(element, "age")) {
    const std::string_view value = TrimXmlSpace(*age);
    // Digits only, with leading zeros allowed; a sign or a fraction is refused.
    if (value.empty() || !std::ranges::all_of(value, [](char c) { return c >= '0' && c <= '9'; })) {
      return Fail("<voice> age " + Quoted(*age) + " is not a whole number of years");
    }
    std::uint64_t years = 0;
    for (const char c : value) {
      // Capped at 1000 at every step, so no number of digits can overflow: "0045" gives 45 and a
      // 30-digit age gives 1000, and AgeGroup then places either one.
      years = std::min<std::uint64_t>(years * 10 + static_cast<std::uint64_t>(c - '0'), 1000);
    }
    wish.age = AgeGroup(years);
  }
  if (const auto lang = Attribute(element, "xml:lang")) {
    const std::string_view value = TrimXmlSpace(*lang);
    if (!value.empty()) {
      wish.language = LanguageOfTag(value);
      // An unrecognised tag such as "fr" marks the language unknown, which makes ChooseVoice
      // return nullptr and so keeps the current voice.
      wish.unknown_language = !wish.language;
    }
  }
  if (wish.any()) {
    if (const Voice* chosen = ChooseVoice(wish, session_voice_)) {
      context_.voice = chosen;
    }
  }
  return true;
}

// Text is cleaned with line breaks dropped before it reaches the assembler under the current voice
// and prosody.
void SsmlReader::AddText(std::string_view expanded) {
  plan_.AddText(text::CleanText(expanded, /*keep_line_breaks=*/false), *context_.voice,
                context_.prosody);
}

}  // namespace

// Returns the plan, or nullopt with the reason written to why when why is not null.
std::optional<SpeechPlan> BuildSsmlPlan(std::string_view utf8, const Voice& session_voice,
                                        std::string* why, const chinese::Lexicon* lexicon) {
  const auto fail = [&](std::string message) -> std::optional<SpeechPlan> {
    if (why != nullptr) {
      *why = std::move(message);
    }
    return std::nullopt;
  };
  // pugixml ends its text at a NUL character; XML has no place for one anyway.
  if (utf8.find('\0') != std::string_view::npos) {
    return fail("a NUL character in the document");
  }
  pugi::xml_document document;
  // Without parse_escapes, pugixml leaves references as written for ExpandReferences to check.
  // parse_ws_pcdata keeps whitespace between elements so it still reaches AddText, parse_doctype
  // keeps the doctype node for Read to inspect, and parse_fragment lets top-level text through to
  // Read's own checks. Comments and processing instructions are not kept.
  constexpr unsigned kParseOptions = pugi::parse_cdata | pugi::parse_wconv_attribute |
                                     pugi::parse_eol | pugi::parse_ws_pcdata | pugi::parse_doctype |
                                     pugi::parse_fragment;
  const pugi::xml_parse_result parsed =
      document.load_buffer(utf8.data(), utf8.size(), kParseOptions, pugi::encoding_utf8);
  if (!parsed) {
    return fail(std::string("XML error at byte ") + std::to_string(parsed.offset) + ": " +
                parsed.description());
  }
  SsmlReader reader(session_voice, lexicon);
  if (!reader.Read(document)) {
    return fail(reader.problem());
  }
  return std::move(reader).Finish();
}

}  // namespace msc
