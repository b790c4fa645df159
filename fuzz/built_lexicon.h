// The Chinese lexicon of the build (SORVELIN_FUZZ_LEXICON), for the targets that read text as the
// engine does. It is opened once for every input: the file is large and the same for all of them.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "chinese/lexicon.h"

namespace sorvelin::fuzz {

inline const msc::chinese::Lexicon& BuiltLexicon() {
  static const std::unique_ptr<msc::chinese::Lexicon> lexicon = [] {
    std::string why;
    std::unique_ptr<msc::chinese::Lexicon> opened =
        msc::chinese::OpenLexicon(SORVELIN_FUZZ_LEXICON, nullptr, &why);
    if (opened == nullptr) {
      std::fprintf(stderr, "the lexicon of the build does not open: %s\n", why.c_str());
      std::abort();
    }
    return opened;
  }();
  return *lexicon;
}

}  // namespace sorvelin::fuzz
