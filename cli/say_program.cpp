#include "cli/say_program.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include <QByteArrayView>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "audio/qt_wave_player.h"
#include "audio/wrap_and_play.h"
#include "cli/exit_codes.h"
#include "cli/say_settings.h"
#include "cli/speech_pieces.h"
#include "cli/text_splitter.h"
#include "engine/engine_connection.h"
#include "engine/outside_functions.h"
#include "engine/qt_file_saver.h"
#include "engine/run_directory.h"
#include "engine/text_codec.h"

namespace sorvelin::say {
namespace {

constexpr char kProgramName[] = "sorvelin-say";
constexpr char kStandardStream[] = "-";

constexpr char kExitCodesText[] = R"(Exit codes:
  0    the speech was written or played
  1    an unforeseen internal error, such as running out of memory
  2    usage error: an unknown option or choice, options that contradict each other, no text to
       speak, or an SSML text longer than the engine takes
  3    the input could not be read or is not UTF-8, or the output could not be written
  4    the speech engine did not start, refused a session or a text, or stopped delivering audio
  5    the sound could not be played
  255  the speech engine library (msc.dll next to the program) or one of its functions is missing
)";

class Failure {
 public:
  Failure(int exit_code, std::string message)
      : exit_code_(exit_code), message_(std::move(message)) {}
  int exit_code() const { return exit_code_; }
  const std::string& message() const { return message_; }

 private:
  int exit_code_;
  std::string message_;
};

struct Arguments {
  std::vector<std::string> words;
  std::string input_file;
  bool input_file_given = false;
  std::string output_file;
  bool output_file_given = false;
  bool play = false;
  bool raw = false;
  bool list = false;
  double timeout_seconds = kEngineTimeoutMs / 1000.0;
  SettingChoices choices;
};

// A WavePlayer that plays nothing: the wave image is built by the window's own routine, and the
// command line decides afterwards whether and how to play it.
class SilentPlayer : public WavePlayer {
 public:
  bool PlayWaveBytes(std::span<const std::uint8_t>) override { return true; }
};

std::string ErrnoText() {
  return std::strerror(errno);
}

std::string ReadStream(std::istream& in, const std::string& name) {
  std::string text{std::istreambuf_iterator<char>(in), {}};
  if (in.bad()) {
    throw Failure(kExitFile, "cannot read " + name + ": " + ErrnoText());
  }
  return text;
}

std::string ReadFile(const std::string& path) {
  std::error_code error;
  if (std::filesystem::is_directory(path, error)) {
    throw Failure(kExitFile, "cannot read \"" + path + "\": it is a folder");
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    throw Failure(kExitFile, "cannot read \"" + path + "\": " + ErrnoText());
  }
  return ReadStream(file, "\"" + path + "\"");
}

std::string ReadInput(const Arguments& arguments) {
  if (arguments.input_file_given && arguments.input_file != kStandardStream) {
    return ReadFile(arguments.input_file);
  }
  if (!arguments.words.empty()) {
    std::string text;
    for (const std::string& word : arguments.words) {
      text += (text.empty() ? "" : " ") + word;
    }
    return text;
  }
  return ReadStream(std::cin, "standard input");
}

// The text as the window's text box would hold it: UTF-8 without a byte-order mark, with line
// breaks as carriage return and line feed.
std::string PrepareText(std::string bytes, const std::string& source) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (std::string_view(bytes).starts_with(kByteOrderMark)) {
    bytes.erase(0, kByteOrderMark.size());
  }
  QStringDecoder decoder(QStringDecoder::Utf8);
  // The decoder works when its result is taken as a text, and only then knows of errors.
  const QString decoded =
      decoder(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
  if (decoder.hasError()) {
    throw Failure(kExitFile, source + " is not UTF-8 text; save it as UTF-8 and try again");
  }
  std::string text;
  text.reserve(bytes.size() + bytes.size() / 16);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) {
      text += '\r';
    }
    text += bytes[i];
    if (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')) {
      text += '\n';
    }
  }
  return text;
}

bool NothingToSpeak(std::string_view text) {
  constexpr std::string_view kFullWidthSpace = "\u3000";
  while (!text.empty()) {
    if (text.front() == ' ' || text.front() == '\t' || text.front() == '\r' ||
        text.front() == '\n') {
      text.remove_prefix(1);
    } else if (text.starts_with(kFullWidthSpace)) {
      text.remove_prefix(kFullWidthSpace.size());
    } else {
      return false;
    }
  }
  return true;
}

std::string EncodingName(const SaySettings& settings) {
  const OptionList& list = settings.Panel().text_encoding;
  return list.ItemText(list.SelectedIndex());
}

// The text in pieces that the engine takes, each already in the session's encoding. Pieces of
// nothing but white space are left out: they carry nothing to speak.
std::vector<std::string> EncodedPieces(const std::string& text, const SaySettings& settings) {
  const TextEncoding encoding = settings.Encoding();
  std::vector<std::string> pieces;
  if (settings.IsSsml()) {
    std::string encoded = EncodeText(text, encoding);
    if (encoded.size() > static_cast<std::size_t>(kMaxTextSize)) {
      throw Failure(kExitUsage, "an SSML text is sent whole, and this one is " +
                                    std::to_string(encoded.size()) + " bytes in " +
                                    EncodingName(settings) + ", more than the engine's limit of " +
                                    std::to_string(kMaxTextSize) +
                                    " bytes; split it into several SSML documents");
    }
    pieces.push_back(std::move(encoded));
    return pieces;
  }
  for (const std::string_view piece : SplitText(text, encoding, kMaxTextSize)) {
    if (!NothingToSpeak(piece)) {
      pieces.push_back(EncodeText(piece, encoding));
    }
  }
  return pieces;
}

// Fails early, before minutes of speaking, when the output file plainly cannot be written. The
// write itself still decides.
void CheckOutputPath(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code error;
  if (fs::is_directory(path, error)) {
    throw Failure(kExitFile, "cannot write \"" + path + "\": it is a folder");
  }
  const fs::path folder = fs::path(path).parent_path();
  const fs::path checked = folder.empty() ? fs::path(".") : folder;
  if (!fs::is_directory(checked, error)) {
    throw Failure(kExitFile, "cannot write \"" + path + "\": the folder \"" + checked.string() +
                                 "\" does not exist");
  }
  if (!QFileInfo(QString::fromStdString(checked.string())).isWritable()) {
    throw Failure(kExitFile, "cannot write \"" + path + "\": the folder \"" + checked.string() +
                                 "\" is not writable");
  }
}

void WriteToStandardOutput(std::span<const std::uint8_t> bytes) {
#if defined(_WIN32)
  // Samples are bytes: no line-ending translation on the way out.
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() ||
      std::fflush(stdout) != 0) {
    throw Failure(kExitFile, "cannot write to standard output: " + ErrnoText());
  }
}

// A setting's option: CLI11 fills the text, which becomes the choice when the option was given.
struct SettingOption {
  std::string text;
  std::optional<std::string>* choice = nullptr;
  CLI::Option* option = nullptr;
};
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
  for (std::size_t i = 0; i < kSettingCount; ++i) {
    options[i].choice = settings[i].choice;
    options[i].option = app.add_option(settings[i].name, options[i].text, settings[i].help);
    options[i].option->group("Settings (see --list for every choice)")->type_name("CHOICE");
  }
}

int Run(int argc, char** argv) {
  Arguments arguments;
  CLI::App app{
      "Speaks a text with Sorvelin's speech engine and the settings of its window: into a WAV "
      "file, to the sound output, or as raw samples to standard output.\n\n"
      "The text comes from the arguments, from a file (-f), or else from standard input, as "
      "UTF-8. Texts longer than the engine takes at once are spoken in pieces, cut at sentence "
      "ends, into one file.",
      kProgramName};
  app.footer(kExitCodesText);
  app.set_version_flag("--version", std::string(kProgramName) + " 1.0.0");

  app.add_option("text", arguments.words, "The text to speak; several words are joined by spaces");
  CLI::Option* file_option = app.add_option("-f,--file", arguments.input_file,
                                            "Read the text from this file (\"-\": standard input)")
                                 ->type_name("FILE");
  CLI::Option* output_option =
      app.add_option("-o,--output", arguments.output_file,
                     "Write the speech as a WAV file (\"-\": standard output)")
          ->type_name("FILE");
  app.add_flag("-p,--play", arguments.play,
               "Play the speech and wait until it has been heard (what happens when neither -o "
               "nor --raw is given)");
  app.add_flag("--raw", arguments.raw,
               "Write the samples alone (16-bit little-endian mono at the format's rate) to "
               "standard output");
  app.add_flag("--list", arguments.list, "Print every choice of every setting and stop");
  app.add_option("--timeout", arguments.timeout_seconds,
                 "Seconds to wait for an engine that neither delivers audio nor finishes "
                 "(default 10)")
      ->check(CLI::Range(0.001, 86400.0))
      ->type_name("SECONDS");
  std::array<SettingOption, kSettingCount> setting_options;
  AddSettingOptions(app, arguments.choices, setting_options);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    const int code = app.exit(error, std::cout, std::cerr);
    return code == static_cast<int>(CLI::ExitCodes::Success) ? kExitOk : kExitUsage;
  }
  if (arguments.list) {
    std::cout << ChoicesListing();
    return kExitOk;
  }
  for (SettingOption& setting : setting_options) {
    if (setting.option->count() > 0) {
      *setting.choice = setting.text;
    }
  }
  arguments.input_file_given = file_option->count() > 0;
  arguments.output_file_given = output_option->count() > 0;
  if (arguments.input_file_given && !arguments.words.empty()) {
    throw Failure(kExitUsage, "give the text either as arguments or with --file, not both");
  }
  const bool wave_to_standard_output =
      arguments.output_file_given && arguments.output_file == kStandardStream;
  if (arguments.raw && wave_to_standard_output) {
    throw Failure(kExitUsage,
                  "--raw and --output - both write to standard output; choose one of them");
  }
  if (!arguments.output_file_given && !arguments.raw) {
    arguments.play = true;
  }

  SaySettings settings;
  if (const std::string error = settings.Apply(arguments.choices); !error.empty()) {
    throw Failure(kExitUsage, error);
  }

  const std::string source = arguments.input_file_given && arguments.input_file != kStandardStream
                                 ? "\"" + arguments.input_file + "\""
                             : arguments.words.empty() ? "standard input"
                                                       : "the text";
  const std::string text = PrepareText(ReadInput(arguments), source);
  if (NothingToSpeak(text)) {
    throw Failure(kExitUsage, "nothing to speak: " + source + " is empty or holds only spaces");
  }
  const std::vector<std::string> pieces = EncodedPieces(text, settings);

  std::string output_path;
  if (arguments.output_file_given && !wave_to_standard_output) {
    // The program works in its own folder, like the window; the user's paths are taken first.
    output_path = std::filesystem::absolute(arguments.output_file).string();
    CheckOutputPath(output_path);
  }

  int qt_argc = 1;
  char* qt_argv[] = {argv[0], nullptr};
  QCoreApplication application(qt_argc, qt_argv);
  const std::string run_directory = RunDirectoryOf(
      QDir::toNativeSeparators(QCoreApplication::applicationFilePath()).toStdString());
  QDir::setCurrent(QString::fromStdString(run_directory.empty() ? "/" : run_directory));
  OutsideFunctionTable::Instance().SetRunDirectory(run_directory);

  EngineConnection engine;
  if (!engine.InitEngine()) {
    engine.ShutdownEngine();
    throw Failure(kExitEngine, "the speech engine did not start (QTTSInit failed)");
  }
  SpeechOptions options;
  options.timeout = std::chrono::milliseconds(
      static_cast<std::int64_t>(arguments.timeout_seconds * 1000.0 + 0.5));
  if (arguments.raw && !arguments.play && !arguments.output_file_given) {
    options.max_audio = std::numeric_limits<std::size_t>::max();
  }
  const SpeechResult speech =
      SpeakPieces(engine, ToAnsiCodePage(settings.ParameterText()), pieces, options);
  engine.ShutdownEngine();
  engine.ReleaseSessionId();
  if (speech.status != SpeechStatus::kOk) {
    throw Failure(kExitEngine, SpeechErrorMessage(speech, pieces.size()));
  }

  if (arguments.raw) {
    WriteToStandardOutput(speech.audio);
  }
  if (!arguments.output_file_given && !arguments.play) {
    return kExitOk;
  }
  SilentPlayer silent;
  const ByteBlock wave = WrapAndPlayWave(speech.audio, settings.Panel().audio_format, silent);
  if (wave_to_standard_output) {
    WriteToStandardOutput(wave);
  } else if (!output_path.empty()) {
    QtFileSaver saver;
    if (const SaveResult saved = saver.Save(output_path, wave); !saved.ok()) {
      throw Failure(kExitFile, "cannot write \"" + output_path + "\": " + saved.detail);
    }
  }
  if (arguments.play) {
    QtWavePlayer player;
    const bool heard = player.PlayAndWait(wave);
    player.StopAll();
    if (!heard) {
      throw Failure(kExitPlayback, "the speech could not be played: " + player.LastError());
    }
  }
  return kExitOk;
}

}  // namespace

int SayMain(int argc, char** argv) {
  // A closed pipe is reported as a write error with its exit code rather than ending the program
  // without a word.
#if defined(SIGPIPE)
  std::signal(SIGPIPE, SIG_IGN);
#endif
  int exit_code = kExitOk;
  try {
    exit_code = Run(argc, argv);
  } catch (const Failure& failure) {
    // One line per problem, each naming the program, as several settings may be wrong at once.
    std::string_view message = failure.message();
    while (!message.empty()) {
      const std::size_t end = std::min(message.find('\n'), message.size());
      std::cerr << kProgramName << ": " << message.substr(0, end) << "\n";
      message.remove_prefix(std::min(end + 1, message.size()));
    }
    exit_code = failure.exit_code();
  } catch (const std::bad_alloc&) {
    std::cerr << kProgramName << ": out of memory\n";
    exit_code = kExitInternal;
  } catch (const std::exception& error) {
    std::cerr << kProgramName << ": internal error: " << error.what() << "\n";
    exit_code = kExitInternal;
  }
  // Every object the engine made is gone by now, so the library may go.
  OutsideFunctionTable::Instance().ReleaseLibraries();
  return exit_code;
}

}  // namespace sorvelin::say
