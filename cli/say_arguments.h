// The command line of sorvelin-say, read into what the program is to do. Reading it touches
// nothing else: no file is opened or looked at, no engine is loaded, nothing is printed. What the
// program then does with the arguments (reading the text, speaking, writing) is say_program's.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "cli/say_settings.h"

namespace sorvelin::say {

// "-" names standard input for --file and standard output for --output.
inline constexpr char kStandardStream[] = "-";

// The most worker processes --jobs may ask for.
inline constexpr int kMaxJobs = 64;

// The number of processor cores, as --jobs takes it by default (1 when unknown).
int DefaultJobs();

struct SayArguments {
  std::vector<std::string> words;          // the text given as arguments
  std::optional<std::string> input_file;   // --file
  std::optional<std::string> output_file;  // --output
  bool play = false;                       // --play, or neither --output nor --raw given
  bool raw = false;                        // --raw
  double timeout_seconds = 0;              // --timeout, 0.001 to 86400
  int jobs = 1;                            // --jobs, 1 to kMaxJobs; default: the processor cores
  bool quiet = false;                      // --quiet: no progress line
  SettingChoices choices;
};

// The command line decided that the program ends here: help, version, the list of choices, or a
// usage error. `standard_output` and `standard_error` are printed as they are; `problem`, when
// not empty, is the program's own message, printed line by line after its name.
struct EarlyExit {
  int exit_code = 0;
  std::string standard_output;
  std::string standard_error;
  std::string problem;
};

// Reads argv[1] … argv[argc - 1] (argv[0] is the program's name). On success applies the setting
// choices to `settings` and returns the arguments; otherwise returns how the program ends.
std::variant<SayArguments, EarlyExit> ParseSayArguments(int argc, const char* const* argv,
                                                        SaySettings& settings);

}  // namespace sorvelin::say
