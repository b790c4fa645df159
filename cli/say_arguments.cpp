/*
 * Turns sorvelin-say's command line into SayArguments, or into an EarlyExit that carries an exit
 * code and text to print. ParseSayArguments registers the text, file, output, mode, timeout, jobs
 * and ten setting options with CLI11, then parses. It then checks what CLI11 does not: a NaN
 * timeout, options that contradict each other and, last, the settings through SaySettings::Apply.
 * Setting, file and output values are copied into their optionals only when the option was given,
 * so absent options stay unset.
 */
#include "cli/say_arguments.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>
#include <thread>
#include <utility>

#include "cli/exit_codes.h"
#include "pipeline/engine_connection.h"

namespace sorvelin::say {
namespace {

constexpr char kProgramName[] = "sorvelin-say";

// Codes 0 to 5 and 255 match the kExit constants of exit_codes.h.
constexpr char kExitCodesText[] = R"(Exit codes:
  0    the speech was written or played
  1    an unforeseen internal error, such as running out of memory
  2    usage error: an unknown option or choice, options that contradict each other, no text to
       speak, or an SSML text longer than the engine takes
  3    the input could not be read or is not UTF-8, or the output could not be written
  4    the speech engine did not start, refused a session or a text, or stopped delivering audio
  5    the sound could not be played
  130  interrupted by Ctrl-C (SIGINT); 143 by SIGTERM: what was written is a complete file
  255  the speech engine library (msc.dll next to the program) or one of its functions is missing
)";

// A setting's option: CLI11 fills the text, which becomes the choice when the option was given.
struct SettingOption {
  std::string text;
  // Points into the SettingChoices passed to AddSettingOptions, which must outlive the copy loop
  // in ParseSayArguments.
  std::optional<std::string>* choice = nullptr;
  CLI::Option* option = nullptr;
};
// Must equal the number of entries in the settings table below. With fewer initialisers, the
// remaining entries would have null names and choices.
constexpr std::size_t kSettingCount = 10;

// The settings' options, named and described as the window's lists.
void AddSettingOptions(CLI::App& app, SettingChoices& choices,
                       std::array<SettingOption, kSettingCount>& options) {
  struct Setting {
    const char* name;
    std::optional<std::string>* choice;
    const char* help;
  };
  const std::array<Setting, kSettingCount> settings = {{
      {"-e,--engine", &choices.engine,
       "Engine type: 中文合成引擎 (intp65), 英文合成引擎 (intp65_en), 个性化语音引擎 (vivi21); "
       "the list text or the code. Default 中文合成引擎"},
      {"-s,--speaker", &choices.speaker,
       "Speaker of the chosen engine: its list text (\"小宇(青年男声)\"), a unique start of it "
       "(\"小宇\") or its voice code (\"xiaoyu\"). Default: the engine's own default"},
      {"--speed", &choices.speed, "Speed, 0 to 10. Default 5"},
      {"--volume", &choices.volume, "Volume, 0 to 10. Default 5"},
      {"--text-type", &choices.text_type,
       "Text type: 普通格式文本 (text) or ssml格式文本 (ssml). Default 普通格式文本"},
      {"--encoding", &choices.text_encoding,
       "Encoding in which the text goes to the engine: AUTO, GB2312, GBK, BIG5, UNICODE, GB18030, "
       "UTF8. Default GB2312"},
      {"--background", &choices.background, "Background sound: 0 (none) or 1. Default 0"},
      {"--audio-encoding", &choices.audio_encoding,
       "Audio encoding inside the engine: raw, amr, amr-fx, amr-wb, amr-wb-fx, speex, speex-wb. "
       "Default speex"},
      {"--level", &choices.level,
       "Compression level of the audio encoding: 0-7 for the amr encodings (default 5), 0-10 for "
       "the speex encodings (default 7), 无压缩 for raw"},
      {"--format", &choices.format,
       "Audio format: audio/L16;rate=8000 or audio/L16;rate=16000 (or just 8000, 16000). Default "
       "audio/L16;rate=16000"},
  }};
  // Each option writes into its own text rather than straight into the choice, so an option not
  // given leaves its choice untouched.
  for (std::size_t i = 0; i < kSettingCount; ++i) {
    options[i].choice = settings[i].choice;
    options[i].option = app.add_option(settings[i].name, options[i].text, settings[i].help);
    options[i].option->group("Settings (see --list for every choice)")->type_name("CHOICE");
  }
}

// The result has exit code 2 and a message, and no standard output or error text.
EarlyExit UsageProblem(std::string problem) {
  EarlyExit exit;
  exit.exit_code = kExitUsage;
  exit.problem = std::move(problem);
  return exit;
}

}  // namespace

int DefaultJobs() {
  const unsigned cores = std::thread::hardware_concurrency();
  // hardware_concurrency answers 0 when the count is unknown, and that case gives one job.
  // Otherwise the core count is capped at kMaxJobs.
  return cores == 0 ? 1 : static_cast<int>(std::min<unsigned>(cores, kMaxJobs));
}

std::variant<SayArguments, EarlyExit> ParseSayArguments(int argc, const char* const* argv,
                                                        SaySettings& settings) {
  SayArguments arguments;
  // Seeded before parsing, so --timeout only overrides the engine's own timeout.
  arguments.timeout_seconds = kEngineTimeoutMs / 1000.0;
  std::string input_file;
  std::string output_file;
  bool list = false;
  CLI::App app{
      "Speaks a text with Sorvelin's speech engine and the settings of its window: into a WAV "
      "file, to the sound output, or as raw samples to standard output.\n\n"
      "The text comes from the arguments, from a file (-f), or else from standard input, as "
      "UTF-8. It is read as it is spoken, in pieces cut at sentence ends, and the speech goes out "
      "as it is made: playing, writing and piping start at once, in flat memory, however long "
      "the text.",
      kProgramName};
  app.footer(kExitCodesText);
  app.set_version_flag("--version", std::string(kProgramName) + " 1.0.0");

  app.add_option("text", arguments.words, "The text to speak; several words are joined by spaces");
  CLI::Option* file_option = app.add_option("-f,--file", input_file,
                                            "Read the text from this file (\"-\": standard input)")
                                 ->type_name("FILE");
  CLI::Option* output_option =
      app.add_option(
             "-o,--output", output_file,
             "Write the speech into this file as it is spoken: WAV, or FLAC, Ogg Vorbis, Opus or "
             "MP3 by the extension .flac, .ogg, .opus or .mp3 (\"-\": WAV on standard "
             "output)")
          ->type_name("FILE");
  app.add_flag("-p,--play", arguments.play,
               "Play the speech and wait until it has been heard (what happens when neither -o "
               "nor --raw is given)");
  app.add_flag("--raw", arguments.raw,
               "Write the samples alone (16-bit little-endian mono at the format's rate) to "
               "standard output");
  app.add_flag("--list", list, "Print every choice of every setting and stop");
  app.add_option("--timeout", arguments.timeout_seconds,
                 "Seconds to wait for an engine that neither delivers audio nor finishes "
                 "(default 10)")
      ->check(CLI::Range(0.001, 86400.0))
      ->type_name("SECONDS");
  // Set before add_option, so the default stands when -j is absent.
  arguments.jobs = DefaultJobs();
  app.add_option("-j,--jobs", arguments.jobs,
                 "Speak this many pieces at once, each in a worker process with its own engine; "
                 "the audio keeps the text's order (default: the number of processor cores, " +
                     std::to_string(DefaultJobs()) + " here)")
      ->check(CLI::Range(1, kMaxJobs))
      ->type_name("N");
  app.add_flag("-q,--quiet", arguments.quiet,
               "Print no progress line (one is kept up to date on standard error when it is a "
               "terminal)");
  std::array<SettingOption, kSettingCount> setting_options;
  AddSettingOptions(app, arguments.choices, setting_options);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    std::ostringstream out;
    std::ostringstream err;
    const int code = app.exit(error, out, err);
    EarlyExit exit;
    // --help and --version arrive here as exceptions that carry CLI11's success code, and they
    // exit 0 with their text in standard_output. Every other parse error exits 2 with CLI11's
    // message in standard_error.
    exit.exit_code = code == static_cast<int>(CLI::ExitCodes::Success) ? kExitOk : kExitUsage;
    exit.standard_output = out.str();
    exit.standard_error = err.str();
    return exit;
  }
  // CLI::Range lets "nan" through, as no comparison with a NaN holds; the program would then
  // turn it into a number of milliseconds, which is undefined.
  if (std::isnan(arguments.timeout_seconds)) {
    return UsageProblem("--timeout: \"" + app.get_option("--timeout")->as<std::string>() +
                        "\" is not a number of seconds from 0.001 to 86400");
  }
  // --list stops before the contradiction checks and the settings, so only the listing is printed.
  if (list) {
    EarlyExit exit;
    exit.standard_output = ChoicesListing();
    return exit;
  }
  for (SettingOption& setting : setting_options) {
    if (setting.option->count() > 0) {
      *setting.choice = setting.text;
    }
  }
  // count() tells an option given with an empty value apart from one not given at all.
  if (file_option->count() > 0) {
    arguments.input_file = input_file;
  }
  if (output_option->count() > 0) {
    arguments.output_file = output_file;
  }
  if (arguments.input_file && !arguments.words.empty()) {
    return UsageProblem("give the text either as arguments or with --file, not both");
  }
  if (arguments.raw && arguments.output_file == kStandardStream) {
    return UsageProblem("--raw and --output - both write to standard output; choose one of them");
  }
  // Playing is turned on only when nothing else takes the speech. A -p given together with -o
  // stays set.
  if (!arguments.output_file && !arguments.raw) {
    arguments.play = true;
  }
  // Apply returns an empty string on success and a message otherwise. It runs after the option
  // checks, so those problems are reported first.
  if (std::string error = settings.Apply(arguments.choices); !error.empty()) {
    return UsageProblem(std::move(error));
  }
  return arguments;
}

}  // namespace sorvelin::say
