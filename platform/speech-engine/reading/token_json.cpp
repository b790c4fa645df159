/*
 * Builds one line of JSON from a list of tokens: an object whose "tokens" array holds each token's
 * start and end, its language code, and its reading and spoken syllables, each joined by single
 * spaces into one string. Both the language code and the joined syllables go through the same
 * string escaping.
 */
#include "reading/token_json.h"

#include <cstdio>

namespace msc::reading {
namespace {

// A JSON string: quotes, backslashes and control characters escaped; everything else, UTF-8
// included, as it is.
void AppendString(std::string& out, std::string_view value) {
  out.push_back('"');
  for (const char c : value) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
          out += escaped;
        } else {
          out.push_back(c);
        }
    }
  }
  out.push_back('"');
}

// The parts are joined first and escaped once, so an empty vector gives "".
void AppendJoined(std::string& out, const std::vector<std::string>& parts) {
  std::string joined;
  for (const std::string& part : parts) {
    if (!joined.empty()) {
      joined.push_back(' ');
    }
    joined += part;
  }
  AppendString(out, joined);
}

}  // namespace

std::string_view LanguageCode(Language language) {
  switch (language) {
    case Language::kCantonese:
      return "yue";
    case Language::kEnglish:
      return "en";
    case Language::kMandarin:
      break;
  }
  // Mandarin, and any value not named above, gives "cmn".
  return "cmn";
}

std::string TokensToJson(std::span<const Token> tokens) {
  std::string out = "{\"tokens\":[";
  bool first = true;
  for (const Token& token : tokens) {
    // A comma goes before every element but the first, so an empty span gives {"tokens":[]}.
    if (!first) {
      out.push_back(',');
    }
    first = false;
    out += "{\"start\":" + std::to_string(token.start) + ",\"end\":" + std::to_string(token.end) +
           ",\"lang\":";
    AppendString(out, LanguageCode(token.language));
    out += ",\"reading\":";
    AppendJoined(out, token.reading);
    out += ",\"spoken\":";
    AppendJoined(out, token.spoken);
    out.push_back('}');
  }
  out += "]}";
  return out;
}

}  // namespace msc::reading
