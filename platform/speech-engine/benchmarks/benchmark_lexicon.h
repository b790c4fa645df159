// The Chinese lexicon of the build, beside the engine library (MSC_DATA_FOLDER), for benchmarks
// that read Chinese as the engine does; a benchmark cannot go on without it.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "chinese/lexicon.h"

inline std::unique_ptr<msc::chinese::Lexicon> OpenLexiconOfTheBuild() {
  std::string why;
  std::unique_ptr<msc::chinese::Lexicon> lexicon = msc::chinese::OpenLexicon(
      std::filesystem::path(MSC_DATA_FOLDER) / "msc-chinese.lex", nullptr, &why);
  if (lexicon == nullptr) {
    std::fprintf(stderr, "%s\n", why.c_str());
    std::exit(1);
  }
  return lexicon;
}
