// The reading tool's output: one JSON object per line of input.
#pragma once

#include <span>
#include <string>

#include "reading/tokens.h"

namespace msc::reading {

// {"tokens":[{"start":0,"end":2,"lang":"cmn","reading":"yin2 hang2","spoken":"yin2 hang2"},…]}
// on one line, without a line break: lang is cmn, yue or en; reading and spoken are the
// syllables or words joined by single spaces.
std::string TokensToJson(std::span<const Token> tokens);

// The code the JSON gives a language: cmn, yue or en.
std::string_view LanguageCode(Language language);

}  // namespace msc::reading
