// msc-reading: what the speech engine says for each line of text. Reads UTF-8 text on standard
// input, one utterance per line, and writes one JSON object per line, in order, each flushed as
// soon as it is written, so that another program can hold a conversation with it.
//
//   msc-reading [--voice CODE] [--lexicon FILE]
//
// Token offsets count the code points of the input line. A byte that is not part of valid
// UTF-8 counts as one code point (read as U+FFFD), and control characters as one each (read as
// spaces), so that offsets always point into the line as it was given.
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

#include "chinese/lexicon.h"
#include "core/voices.h"
#include "reading/reader.h"
#include "reading/token_json.h"

namespace {

constexpr int kExitUsage = 2;
constexpr int kExitData = 3;

constexpr char kUsage[] =
    "Usage: msc-reading [--voice CODE] [--lexicon FILE]\n"
    "Reads UTF-8 text on standard input, one utterance per line, and writes for each line a JSON\n"
    "object with the tokens the speech engine says: their place in the line (code points),\n"
    "language, citation reading and the syllables or words spoken.\n"
    "  --voice CODE    the speaker's code (vcn), xiaoyan unless given\n"
    "  --lexicon FILE  the compiled Chinese lexicon, msc-chinese.lex beside this program unless\n"
    "                  given\n";

const msc::Voice* FindVoiceByCode(std::string_view code) {
  for (const msc::Voice& voice : msc::AllVoices()) {
    if (const msc::Voice* found = msc::FindVoice(voice.engine, code)) {
      return found;
    }
  }
  return nullptr;
}

std::filesystem::path ProgramFolder(const char* argv0) {
  std::error_code error;
#if defined(__linux__)
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    return self.parent_path();
  }
#endif
  return std::filesystem::absolute(argv0, error).parent_path();
}

}  // namespace

int main(int argc, char** argv) {
#if defined(SIGPIPE)
  // A reader that goes away ends the program with a message, not with the signal.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  std::string voice_code = "xiaoyan";
  std::filesystem::path lexicon_path;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--help" || argument == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (argument == "--voice" && i + 1 < argc) {
      voice_code = argv[++i];
      continue;
    }
    if (argument == "--lexicon" && i + 1 < argc) {
      lexicon_path = argv[++i];
      continue;
    }
    std::fprintf(stderr, "msc-reading: %s %.*s\n%s",
                 argument.starts_with("-") ? "unknown option or missing value:" : "unexpected",
                 static_cast<int>(argument.size()), argument.data(), kUsage);
    return kExitUsage;
  }
  const msc::Voice* voice = FindVoiceByCode(voice_code);
  if (voice == nullptr) {
    std::string codes;
    for (const msc::Voice& v : msc::AllVoices()) {
      codes += codes.empty() ? "" : ", ";
      codes += v.code;
    }
    std::fprintf(stderr, "msc-reading: no voice has the code \"%s\"; the codes are %s\n",
                 voice_code.c_str(), codes.c_str());
    return kExitUsage;
  }
  if (lexicon_path.empty()) {
    lexicon_path = ProgramFolder(argv[0]) / msc::chinese::kLexiconFileName;
  }
  msc::chinese::LexiconStatus status = msc::chinese::LexiconStatus::kOk;
  std::string why;
  const std::unique_ptr<msc::chinese::Lexicon> lexicon =
      msc::chinese::OpenLexicon(lexicon_path, &status, &why);
  if (lexicon == nullptr) {
    std::fprintf(stderr, "msc-reading: %s\n", why.c_str());
    return kExitData;
  }

  std::string raw;
  while (std::getline(std::cin, raw)) {
    if (!raw.empty() && raw.back() == '\r') {
      raw.pop_back();
    }
    const std::string line = msc::reading::LineForReading(raw);
    const std::string json =
        msc::reading::TokensToJson(msc::reading::ReadLine(*lexicon, line, voice->language));
    if (std::fwrite(json.data(), 1, json.size(), stdout) != json.size() ||
        std::fputc('\n', stdout) == EOF || std::fflush(stdout) != 0) {
      std::fputs("msc-reading: cannot write to standard output\n", stderr);
      return 1;
    }
  }
  return 0;
}
