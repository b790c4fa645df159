#include "cli/say_program.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "cli/exit_codes.h"
#include "cli/progress.h"
#include "cli/say_arguments.h"
#include "cli/say_settings.h"
#include "cli/speech_output.h"
#include "cli/speech_pieces.h"
#include "cli/text_stream.h"
#include "cli/worker_pool.h"
#include "outside/outside_functions.h"
#include "outside/text_codec.h"
#include "pipeline/engine_connection.h"
#include "pipeline/session_pipeline.h"
#include "process/run_directory.h"
#include "qt_adapters/qt_stream_player.h"

namespace sorvelin::say {
namespace {

constexpr char kProgramName[] = "sorvelin-say";
// An SSML document is read whole; more than this is far beyond what the engine takes at once.
constexpr std::size_t kMaxSsmlInput = 1024 * 1024;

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

// The signal that interrupted the run (SIGINT or SIGTERM), or 0.
volatile std::sig_atomic_t g_interruption = 0;

extern "C" void OnInterruption(int signal) {
  g_interruption = signal;
}

// Ctrl-C and SIGTERM stop the run where it is; what was written is then completed. Without
// SA_RESTART, a blocking read returns at once.
void CatchInterruptions() {
  struct sigaction action {};
  action.sa_handler = OnInterruption;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

bool Interrupted() {
  return g_interruption != 0;
}

std::string ErrnoText() {
  return std::strerror(errno);
}

// Reads a file or standard input as it is needed.
class InputFile {
 public:
  InputFile(int descriptor, std::string name, bool owned)
      : descriptor_(descriptor), name_(std::move(name)), owned_(owned) {}
  ~InputFile() {
    if (owned_) {
      ::close(descriptor_);
    }
  }
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  std::size_t Read(char* buffer, std::size_t size) {
    for (;;) {
      const ssize_t read = ::read(descriptor_, buffer, size);
      if (read >= 0) {
        return static_cast<std::size_t>(read);
      }
      if (errno == EINTR) {
        if (Interrupted()) {
          return 0;
        }
        continue;
      }
      throw TextStreamError("cannot read " + name_ + ": " + ErrnoText());
    }
  }

  // The size of a regular file, for the share of the text done.
  std::optional<std::uint64_t> Size() const {
    struct stat status {};
    if (::fstat(descriptor_, &status) == 0 && S_ISREG(status.st_mode)) {
      return static_cast<std::uint64_t>(status.st_size);
    }
    return std::nullopt;
  }

 private:
  int descriptor_;
  std::string name_;
  bool owned_;
};

struct TextSource {
  std::string name;  // for messages
  ChunkReader reader;
  std::optional<std::uint64_t> size;
  std::shared_ptr<InputFile> file;
  std::shared_ptr<std::string> words;
};

TextSource OpenText(const SayArguments& arguments) {
  TextSource source;
  if (arguments.input_file && *arguments.input_file != kStandardStream) {
    const std::string& path = *arguments.input_file;
    source.name = "\"" + path + "\"";
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
      throw Failure(kExitFile, "cannot read " + source.name + ": it is a folder");
    }
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
      throw Failure(kExitFile, "cannot read " + source.name + ": " + ErrnoText());
    }
    source.file = std::make_shared<InputFile>(descriptor, source.name, true);
  } else if (!arguments.words.empty()) {
    source.name = "the text";
    source.words = std::make_shared<std::string>();
    for (const std::string& word : arguments.words) {
      *source.words += (source.words->empty() ? "" : " ") + word;
    }
    source.size = source.words->size();
    source.reader = [words = source.words, offset = std::size_t{0}](char* buffer,
                                                                    std::size_t size) mutable {
      const std::size_t count = std::min(size, words->size() - offset);
      std::copy_n(words->data() + offset, count, buffer);
      offset += count;
      return count;
    };
    return source;
  } else {
    source.name = "standard input";
    source.file = std::make_shared<InputFile>(STDIN_FILENO, source.name, false);
  }
  source.size = source.file->Size();
  source.reader = [file = source.file](char* buffer, std::size_t size) {
    return file->Read(buffer, size);
  };
  return source;
}

// An SSML document goes to the engine whole, so it is read whole, within the engine's limit.
std::string ReadSsmlDocument(TextSource& source, const RunRequest& request) {
  StreamOptions options;
  options.limit = kMaxSsmlInput;
  options.encoding = request.text_encoding.encoding;
  PieceStream stream(source.reader, options, source.name);
  std::string text;
  while (std::optional<std::string> piece = stream.Next()) {
    text += *piece;
    if (text.size() > kMaxSsmlInput) {
      break;
    }
  }
  const std::string encoded = TextBytes(text, request);
  if (text.size() > kMaxSsmlInput || encoded.size() > static_cast<std::size_t>(kMaxTextSize)) {
    throw Failure(
        kExitUsage,
        "an SSML text is sent whole, and this one is " +
            (text.size() > kMaxSsmlInput ? "more than " + std::to_string(kMaxSsmlInput) + " bytes"
                                         : std::to_string(encoded.size()) + " bytes in " +
                                               std::string(request.text_encoding.text)) +
            ", more than the engine's limit of " + std::to_string(kMaxTextSize) +
            " bytes; split it into several SSML documents");
  }
  return text;
}

// The pieces of a plain text, read as they are needed; pieces of nothing but white space are
// left out, as they carry nothing to speak.
class Pieces {
 public:
  Pieces(TextSource& source, const RunRequest& request) {
    if (request.ssml) {
      ssml_ = ReadSsmlDocument(source, request);
      return;
    }
    StreamOptions options;
    // A piece may go out behind a byte-order mark (AUTO), which the limit leaves room for.
    options.limit =
        static_cast<std::size_t>(kMaxTextSize) - SessionTextOverhead(request.text_encoding);
    options.encoding = request.text_encoding.encoding;
    stream_.emplace(source.reader, options, source.name);
  }

  // The next piece to speak, or nothing at the end of the text.
  std::optional<std::string> Next() {
    if (!stream_) {
      std::optional<std::string> whole;
      if (ssml_ && !NothingToSpeak(*ssml_, Blanks::kWhiteSpace)) {
        whole = std::move(ssml_);
      }
      ssml_.reset();
      ended_ = true;
      text_done_ += whole ? whole->size() : 0;
      return whole;
    }
    while (std::optional<std::string> piece = stream_->Next()) {
      text_done_ += piece->size();
      if (!NothingToSpeak(*piece, Blanks::kWhiteSpace)) {
        return piece;
      }
    }
    ended_ = true;
    return std::nullopt;
  }

  bool Ended() const { return ended_; }
  // Bytes of the prepared text handed out so far.
  std::uint64_t TextDone() const { return text_done_; }

 private:
  std::optional<PieceStream> stream_;
  std::optional<std::string> ssml_;
  bool ended_ = false;
  std::uint64_t text_done_ = 0;
};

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

// The sound output as one more place for the speech to go.
class PlayerOutput final : public SpeechOutput {
 public:
  explicit PlayerOutput(int sample_rate) : player_(sample_rate) {
    if (!player_.Start()) {
      throw OutputError(kExitPlayback, "the speech could not be played: " + player_.LastError());
    }
  }
  void Write(std::span<const std::uint8_t> samples) override {
    if (!player_.Write(samples)) {
      throw OutputError(kExitPlayback, "the speech could not be played: " + player_.LastError());
    }
  }
  void Finish() override {
    if (Interrupted()) {
      player_.Stop();
      return;
    }
    if (!player_.FinishAndWait()) {
      throw OutputError(kExitPlayback, "the speech could not be played: " + player_.LastError());
    }
  }
  void Stop() { player_.Stop(); }

 private:
  QtStreamPlayer player_;
};

// Every place the speech goes, written in turn, and the progress line.
class Outputs {
 public:
  Outputs(const SayArguments& arguments, const std::string& output_path, std::uint32_t sample_rate,
          bool show_progress)
      : arguments_(arguments),
        output_path_(output_path),
        sample_rate_(sample_rate),
        show_progress_(show_progress) {}

  // Opens the outputs once there is speech to write: a file is made only then.
  void Open() {
    if (!output_path_.empty()) {
      outputs_.push_back(MakeFileOutput(output_path_, FormatOfPath(output_path_), sample_rate_));
    }
    if (arguments_.output_file == kStandardStream) {
      outputs_.push_back(MakeWaveStreamOutput(STDOUT_FILENO, "to standard output", sample_rate_));
    }
    if (arguments_.raw) {
      outputs_.push_back(MakeRawOutput(STDOUT_FILENO, "to standard output"));
    }
    if (arguments_.play) {
      outputs_.push_back(std::make_unique<PlayerOutput>(static_cast<int>(sample_rate_)));
    }
  }

  void Write(std::span<const std::uint8_t> samples) {
    for (const auto& output : outputs_) {
      output->Write(samples);
    }
    audio_bytes_ += samples.size();
  }

  void PieceDone(std::uint64_t text_done) {
    for (const auto& output : outputs_) {
      output->PieceDone();
    }
    ++pieces_done_;
    text_done_ = text_done;
    ShowProgress(false);
  }

  // Completes every output, also after a failure, so that what was written stays valid; the
  // first failure to complete is thrown. A run that failed before any speech makes no file.
  void Finish(bool succeeded) {
    if (!succeeded && audio_bytes_ == 0) {
      StopPlaying();
      return;
    }
    std::optional<OutputError> first;
    for (const auto& output : outputs_) {
      try {
        output->Finish();
      } catch (const OutputError& error) {
        if (!first) {
          first = error;
        }
      }
    }
    ShowProgress(true);
    if (first) {
      throw *first;
    }
  }

  // Stops playing at once (an interruption).
  void StopPlaying() {
    for (const auto& output : outputs_) {
      if (auto* player = dynamic_cast<PlayerOutput*>(output.get())) {
        player->Stop();
      }
    }
  }

  void SetTextSize(std::optional<std::uint64_t> size) { text_size_ = size; }
  std::uint64_t AudioBytes() const { return audio_bytes_; }
  bool WroteAFile() const { return !output_path_.empty() && audio_bytes_ > 0; }

 private:
  void ShowProgress(bool last) {
    if (!show_progress_) {
      return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (!last && now - last_shown_ < std::chrono::milliseconds(200)) {
      return;
    }
    last_shown_ = now;
    Progress progress;
    progress.pieces_done = pieces_done_;
    progress.text_bytes_done = text_done_;
    progress.text_bytes_total = text_size_;
    progress.audio_seconds = static_cast<double>(audio_bytes_) / (2.0 * sample_rate_);
    progress.elapsed_seconds = std::chrono::duration<double>(now - start_).count();
    std::cerr << "\r" << ProgressLine(progress) << "\x1b[K" << (last ? "\n" : "") << std::flush;
  }

  const SayArguments& arguments_;
  std::string output_path_;
  std::uint32_t sample_rate_;
  bool show_progress_;
  std::vector<std::unique_ptr<SpeechOutput>> outputs_;
  std::uint64_t audio_bytes_ = 0;
  std::uint64_t pieces_done_ = 0;
  std::uint64_t text_done_ = 0;
  std::optional<std::uint64_t> text_size_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point last_shown_{};
};

// How a run of pieces ended.
struct RunEnd {
  SpeechResult speech;  // kOk when every piece was spoken
  std::size_t pieces = 0;
};

// Speaks every piece in this process, with its own engine.
RunEnd SpeakHere(EngineConnection& engine, const std::string& parameters, const RunRequest& request,
                 std::string first, std::optional<std::string> second, Pieces& pieces,
                 Outputs& outputs, const SpeechOptions& options) {
  RunEnd end;
  const AudioReceiver write = [&](std::span<const std::uint8_t> samples) {
    if (Interrupted()) {
      return false;
    }
    outputs.Write(samples);
    return true;
  };
  const std::function<bool()> keep_waiting = [] { return !Interrupted(); };
  std::optional<std::string> piece = std::move(first);
  std::optional<std::string> next = std::move(second);
  while (piece && !Interrupted()) {
    end.speech =
        SpeakPiece(engine, parameters, TextBytes(*piece, request), write, keep_waiting, options);
    end.speech.piece = end.pieces;
    if (end.speech.status != SpeechStatus::kOk) {
      return end;
    }
    ++end.pieces;
    outputs.PieceDone(pieces.TextDone());
    piece = std::move(next);
    next = piece ? pieces.Next() : std::nullopt;
  }
  return end;
}

// Speaks the pieces in worker processes, several at once, writing their audio in order.
RunEnd SpeakInWorkers(WorkerPool& pool, const RunRequest& request, std::string first,
                      std::optional<std::string> second, Pieces& pieces, Outputs& outputs) {
  RunEnd end;
  std::deque<std::uint64_t> text_done;  // of each piece sent, for the progress line
  const auto send = [&](const std::string& piece) {
    pool.Send(TextBytes(piece, request));
    text_done.push_back(pieces.TextDone());
  };
  send(first);
  if (second) {
    send(*second);
  }
  // Each worker has its next piece waiting while it speaks one, so none of them idles.
  const std::size_t queued = 2 * static_cast<std::size_t>(pool.Count());
  const auto write = [&](std::span<const std::uint8_t> samples) { outputs.Write(samples); };
  while (pool.Outstanding() > 0) {
    while (!pieces.Ended() && pool.Outstanding() < queued) {
      if (std::optional<std::string> piece = pieces.Next()) {
        send(*piece);
      }
    }
    end.speech = pool.Receive(write, Interrupted);
    end.speech.piece = end.pieces;
    if (end.speech.status != SpeechStatus::kOk) {
      return end;
    }
    ++end.pieces;
    outputs.PieceDone(text_done.front());
    text_done.pop_front();
  }
  return end;
}

std::string ProgramPath() {
  return QDir::toNativeSeparators(QCoreApplication::applicationFilePath()).toStdString();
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
  // The arguments were checked against the lists, so every selection is in its table.
  const RunRequest request = settings.Request().request;

  std::string output_path;
  if (arguments.output_file && *arguments.output_file != kStandardStream) {
    // The program works in its own folder, like the window; the user's paths are taken first.
    output_path = std::filesystem::absolute(*arguments.output_file).string();
    CheckOutputPath(output_path);
  }

  CatchInterruptions();
  TextSource source = OpenText(arguments);
  Outputs outputs(arguments, output_path, request.sample_rate,
                  !arguments.quiet && ::isatty(STDERR_FILENO) == 1);
  outputs.SetTextSize(source.size);
  std::optional<Pieces> pieces;
  std::optional<std::string> first;
  std::optional<std::string> second;
  try {
    pieces.emplace(source, request);
    first = pieces->Next();
    if (first) {
      second = pieces->Next();
    }
  } catch (const TextStreamError& error) {
    throw Failure(kExitFile, error.what());
  }
  if (Interrupted()) {
    return 128 + g_interruption;
  }
  const bool single_piece = first && !second;
  if (!first) {
    throw Failure(kExitUsage,
                  "nothing to speak: " + source.name + " is empty or holds only spaces");
  }

  int qt_argc = 1;
  char* qt_argv[] = {argv[0], nullptr};
  QCoreApplication application(qt_argc, qt_argv);
  const std::string run_directory = RunDirectoryOf(ProgramPath());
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
  const std::string parameters = ParameterBytes(request);

  RunEnd end;
  std::optional<Failure> failure;
  std::optional<WorkerPool> pool;
  try {
    outputs.Open();
    if (second && arguments.jobs > 1) {
      // The text has more than one piece: it is spoken in worker processes, each with its own
      // engine; this process's engine only checked that the engine starts.
      engine.ShutdownEngine();
      pool.emplace(ProgramPath(), arguments.jobs, parameters, options.timeout);
      end = SpeakInWorkers(*pool, request, std::move(*first), std::move(second), *pieces, outputs);
    } else {
      end = SpeakHere(engine, parameters, request, std::move(*first), std::move(second), *pieces,
                      outputs, options);
    }
  } catch (const WorkerWaitInterrupted&) {
  } catch (const TextStreamError& error) {
    failure.emplace(kExitFile, error.what());
  } catch (const OutputError& error) {
    failure.emplace(error.exit_code(), error.what());
  } catch (const std::runtime_error& error) {
    failure.emplace(kExitInternal, error.what());
  }
  if (!pool) {
    engine.ShutdownEngine();
  }
  engine.ReleaseSessionId();
  if (Interrupted()) {
    outputs.StopPlaying();
  }
  if (pool) {
    if (Interrupted() || failure || end.speech.status != SpeechStatus::kOk) {
      pool->Kill();
    } else {
      pool->Stop();
    }
  }
  try {
    outputs.Finish(!Interrupted() && !failure && end.speech.status == SpeechStatus::kOk);
  } catch (const OutputError& error) {
    if (!failure) {
      failure.emplace(error.exit_code(), error.what());
    }
  }
  if (Interrupted()) {
    std::cerr << kProgramName << ": interrupted"
              << (outputs.WroteAFile() ? "; \"" + output_path + "\" holds the speech so far" : "")
              << "\n";
    return 128 + g_interruption;
  }
  if (failure) {
    throw *failure;
  }
  if (end.speech.status != SpeechStatus::kOk) {
    // A text of one piece is "the text" in the message; a longer one is still streaming in.
    std::string message = SpeechErrorMessage(end.speech, single_piece ? 1 : 0);
    if (outputs.WroteAFile()) {
      message += "\n\"" + output_path + "\" holds the speech of the pieces before it";
    }
    throw Failure(kExitEngine, message);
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
  if (argc == 2 && std::string_view(argv[1]) == kWorkerArgument) {
    return RunPieceWorker();
  }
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
