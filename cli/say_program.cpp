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

#include <algorithm>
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
#include <variant>
#include <vector>

#include "cli/exit_codes.h"
#include "cli/say_arguments.h"
#include "cli/say_settings.h"
#include "cli/speech_pieces.h"
#include "cli/text_splitter.h"
#include "outside/outside_functions.h"
#include "outside/text_codec.h"
#include "pipeline/engine_connection.h"
#include "pipeline/session_pipeline.h"
#include "process/run_directory.h"
#include "qt_adapters/qt_file_saver.h"
#include "qt_adapters/qt_wave_player.h"
#include "wave/wave_header.h"

namespace sorvelin::say {
namespace {

constexpr char kProgramName[] = "sorvelin-say";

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

std::string ReadInput(const SayArguments& arguments) {
  if (arguments.input_file && *arguments.input_file != kStandardStream) {
    return ReadFile(*arguments.input_file);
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

// The text in pieces that the engine takes, each already in the session's encoding. Pieces of
// nothing but white space are left out: they carry nothing to speak.
std::vector<std::string> EncodedPieces(const std::string& text, const RunRequest& request) {
  std::vector<std::string> pieces;
  if (request.ssml) {
    std::string encoded = TextBytes(text, request);
    if (encoded.size() > static_cast<std::size_t>(kMaxTextSize)) {
      throw Failure(kExitUsage, "an SSML text is sent whole, and this one is " +
                                    std::to_string(encoded.size()) + " bytes in " +
                                    std::string(request.text_encoding.text) +
                                    ", more than the engine's limit of " +
                                    std::to_string(kMaxTextSize) +
                                    " bytes; split it into several SSML documents");
    }
    pieces.push_back(std::move(encoded));
    return pieces;
  }
  // A piece may go out behind a byte-order mark (AUTO), which the limit leaves room for.
  const std::size_t limit =
      static_cast<std::size_t>(kMaxTextSize) - SessionTextOverhead(request.text_encoding);
  for (const std::string_view piece : SplitText(text, request.text_encoding.encoding, limit)) {
    if (!NothingToSpeak(piece, Blanks::kWhiteSpace)) {
      pieces.push_back(TextBytes(piece, request));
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

int Run(int argc, char** argv) {
  SaySettings settings;
  const std::variant<SayArguments, EarlyExit> parsed = ParseSayArguments(argc, argv, settings);
  if (const auto* exit = std::get_if<EarlyExit>(&parsed)) {
    if (!exit->problem.empty()) {
      throw Failure(exit->exit_code, exit->problem);
    }
    std::cout << exit->standard_output << std::flush;
    std::cerr << exit->standard_error << std::flush;
    return exit->exit_code;
  }
  const SayArguments& arguments = std::get<SayArguments>(parsed);
  const bool wave_to_standard_output = arguments.output_file == kStandardStream;

  const std::string source = arguments.input_file && *arguments.input_file != kStandardStream
                                 ? "\"" + *arguments.input_file + "\""
                             : arguments.words.empty() ? "standard input"
                                                       : "the text";
  const std::string text = PrepareText(ReadInput(arguments), source);
  if (NothingToSpeak(text, Blanks::kWhiteSpace)) {
    throw Failure(kExitUsage, "nothing to speak: " + source + " is empty or holds only spaces");
  }
  // The arguments were checked against the lists, so every selection is in its table.
  const RunRequest request = settings.Request().request;
  const std::vector<std::string> pieces = EncodedPieces(text, request);

  std::string output_path;
  if (arguments.output_file && !wave_to_standard_output) {
    // The program works in its own folder, like the window; the user's paths are taken first.
    output_path = std::filesystem::absolute(*arguments.output_file).string();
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
  if (arguments.raw && !arguments.play && !arguments.output_file) {
    options.max_audio = std::numeric_limits<std::size_t>::max();
  }
  const SpeechResult speech = SpeakPieces(engine, ParameterBytes(request), pieces, options);
  engine.ShutdownEngine();
  engine.ReleaseSessionId();
  if (speech.status != SpeechStatus::kOk) {
    throw Failure(kExitEngine, SpeechErrorMessage(speech, pieces.size()));
  }

  if (arguments.raw) {
    WriteToStandardOutput(speech.audio);
  }
  if (!arguments.output_file && !arguments.play) {
    return kExitOk;
  }
  const WaveImage wave = BuildWaveImage(request.sample_rate, speech.audio);
  if (wave_to_standard_output) {
    WriteToStandardOutput(wave.bytes);
  } else if (!output_path.empty()) {
    QtFileSaver saver;
    if (const SaveResult saved = saver.Save(output_path, wave.bytes); !saved.ok()) {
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
