/*
 * Starts a number of copies of a program as worker processes, each joined to the parent by two
 * pipes, hands them pieces in turn and reads their results back in the order the pieces were sent.
 * The constructor spawns every worker and writes its one-time header; Send writes a piece and
 * queues that worker's index in outstanding_; Receive reads the front worker's start result once,
 * then its frames up to an end frame. Reap, EndOf, Stop and Kill share each Worker's pid,
 * descriptors and reaped flag, so a worker is waited for only once. RunPieceWorker is the same
 * protocol's other end, run inside each worker.
 */
#include "cli/worker_pool.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "outside/outside_functions.h"
#include "process/run_directory.h"

// Passed to posix_spawn so that every worker gets the parent's environment.
extern char** environ;

namespace sorvelin::say {
namespace {

constexpr char kAudioFrame = 'A';
constexpr char kEndFrame = 'E';
// How long ReadAll waits for data before it asks `interrupted` again.
constexpr int kPollMs = 100;

// Writes every byte; false when the other end has gone.
bool WriteAll(int descriptor, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  // write may take fewer bytes than asked, so the loop advances past what was written; a signal is
  // retried, and any other failure, such as a pipe whose reader has gone, ends the write.
  while (size > 0) {
    const ssize_t written = ::write(descriptor, bytes, size);
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// The value's raw bytes go out in the machine's byte order, which works only because both ends are
// the same program on the same machine.
template <typename T>
bool WriteValue(int descriptor, const T& value) {
  return WriteAll(descriptor, &value, sizeof value);
}

// Reads exactly `size` bytes; false at the end of the input (or a failed read) before them.
// `interrupted`, when given, is asked every kPollMs without data.
bool ReadAll(int descriptor, void* data, std::size_t size,
             const std::function<bool()>* interrupted = nullptr) {
  auto* bytes = static_cast<std::uint8_t*>(data);
  while (size > 0) {
    // Polling first means a read never blocks longer than kPollMs before `interrupted` is asked;
    // it is asked even when data is ready, so an interruption wins over waiting data.
    if (interrupted != nullptr) {
      pollfd ready{descriptor, POLLIN, 0};
      const int polled = ::poll(&ready, 1, kPollMs);
      if ((*interrupted)()) {
        throw WorkerWaitInterrupted{};
      }
      if (polled <= 0) {
        continue;  // nothing yet, or a signal
      }
    }
    const ssize_t read = ::read(descriptor, bytes, size);
    if (read < 0 && errno == EINTR) {
      continue;
    }
    // A read of 0 is the end of the pipe: the writer closed it, or ended, before all `size` bytes
    // came, and the bytes read so far are dropped.
    if (read <= 0) {
      return false;
    }
    bytes += read;
    size -= static_cast<std::size_t>(read);
  }
  return true;
}

template <typename T>
bool ReadValue(int descriptor, T& value, const std::function<bool()>* interrupted = nullptr) {
  return ReadAll(descriptor, &value, sizeof value, interrupted);
}

// Setting -1 makes a second close harmless, which Stop followed by Kill relies on.
void CloseDescriptor(int& descriptor) {
  if (descriptor >= 0) {
    ::close(descriptor);
    descriptor = -1;
  }
}

}  // namespace

WorkerPool::WorkerPool(const std::string& program, int count, const std::string& parameters,
                       std::chrono::milliseconds timeout) {
  workers_.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    int to_worker[2];
    int from_worker[2];
    // Close-on-exec keeps each later worker from inheriting earlier workers' pipe ends; otherwise
    // closing a worker's input in Stop would not reach it as an end of input. dup2 clears the flag
    // on the copies made as the child's standard input and output.
    if (::pipe2(to_worker, O_CLOEXEC) != 0) {
      throw std::runtime_error(std::string("cannot start a worker process: ") +
                               std::strerror(errno));
    }
    if (::pipe2(from_worker, O_CLOEXEC) != 0) {
      ::close(to_worker[0]);
      ::close(to_worker[1]);
      throw std::runtime_error(std::string("cannot start a worker process: ") +
                               std::strerror(errno));
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, to_worker[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, from_worker[1], STDOUT_FILENO);
    // argv needs writable strings, so the program and argument are copied.
    std::string program_copy = program;
    std::string argument = kWorkerArgument;
    char* argv[] = {program_copy.data(), argument.data(), nullptr};
    Worker worker;
    const int spawned =
        ::posix_spawn(&worker.pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(to_worker[0]);
    ::close(from_worker[1]);
    // Once the child's ends are closed here, only the worker holds the write end of from_worker,
    // so a read returns 0 once it ends.
    worker.to_worker = to_worker[1];
    worker.from_worker = from_worker[0];
    // A constructor that throws runs no destructor, so Kill stops the workers already started
    // before the error is thrown.
    if (spawned != 0) {
      CloseDescriptor(worker.to_worker);
      CloseDescriptor(worker.from_worker);
      Kill();
      throw std::runtime_error("cannot start a worker process (" + program +
                               "): " + std::strerror(spawned));
    }
    workers_.push_back(worker);
    Worker& started = workers_.back();
    // The header is the timeout (u64), then the parameters' length (u32) and bytes; a worker
    // refuses a length over 1 MiB and exits with code 2, which Receive then reports.
    const auto timeout_ms = static_cast<std::uint64_t>(timeout.count());
    const auto length = static_cast<std::uint32_t>(parameters.size());
    // A worker that ended at once is found out by Receive, which reads its end.
    (void)(WriteValue(started.to_worker, timeout_ms) && WriteValue(started.to_worker, length) &&
           WriteAll(started.to_worker, parameters.data(), parameters.size()));
  }
}

WorkerPool::~WorkerPool() {
  Stop();
}

void WorkerPool::Send(const std::string& encoded_piece) {
  // With 3 workers, pieces 0, 1, 2 and 3 go to workers 0, 1, 2 and 0, and outstanding_ becomes 0,
  // 1, 2, 0.
  const std::size_t index = next_;
  next_ = (next_ + 1) % workers_.size();
  Worker& worker = workers_[index];
  const auto length = static_cast<std::uint32_t>(encoded_piece.size());
  // A worker that has gone cannot take the piece; Receive reports how it ended.
  (void)(WriteValue(worker.to_worker, length) &&
         WriteAll(worker.to_worker, encoded_piece.data(), encoded_piece.size()));
  // The index is queued even when the write failed, so Receive still reads that worker and reports
  // how it ended.
  outstanding_.push_back(index);
  ++pieces_sent_;
}

SpeechResult WorkerPool::Receive(const std::function<void(std::span<const std::uint8_t>)>& audio,
                                 const std::function<bool()>& interrupted) {
  SpeechResult result;
  if (outstanding_.empty()) {
    return result;
  }
  Worker& worker = workers_[outstanding_.front()];
  const int in = worker.from_worker;
  // A lost worker's piece is not removed from outstanding_; only a complete end frame removes it.
  const auto lost = [&](std::string detail) {
    result.status = SpeechStatus::kWorkerFailed;
    result.detail = std::move(detail);
    return result;
  };
  // The engine's start result is read on the first Receive from this worker rather than in the
  // constructor, so the engines of all workers start at the same time.
  if (!worker.started) {
    std::int32_t started = 0;
    if (!ReadValue(in, started, &interrupted)) {
      return lost(EndOf(worker));
    }
    if (started != 0) {
      return lost("could not start the speech engine (QTTSInit failed)");
    }
    worker.started = true;
  }
  std::vector<std::uint8_t> buffer;
  for (;;) {
    char frame = 0;
    if (!ReadValue(in, frame, &interrupted)) {
      return lost(EndOf(worker));
    }
    if (frame == kAudioFrame) {
      std::uint32_t length = 0;
      if (!ReadValue(in, length, &interrupted)) {
        return lost(EndOf(worker));
      }
      // One buffer is reused for every frame; the `audio` callback sees it only during the call.
      buffer.resize(length);
      if (!ReadAll(in, buffer.data(), length, &interrupted)) {
        return lost(EndOf(worker));
      }
      audio(buffer);
    } else if (frame == kEndFrame) {
      std::int32_t status = 0;
      std::int32_t answer = 0;
      if (!ReadValue(in, status, &interrupted) || !ReadValue(in, answer, &interrupted)) {
        return lost(EndOf(worker));
      }
      outstanding_.pop_front();
      // The status comes back as the worker's own SpeechStatus value, sent as an i32.
      result.status = static_cast<SpeechStatus>(status);
      result.engine_answer = answer;
      return result;
    } else {
      return lost("sent something that is not audio (frame " + std::to_string(frame) + ")");
    }
  }
}

// Polls without blocking every 5 ms until the process has ended or `wait` has passed; a failure
// other than a signal also marks the worker reaped, so it is never waited for again.
void WorkerPool::Reap(Worker& worker, std::chrono::milliseconds wait) {
  if (worker.reaped || worker.pid <= 0) {
    return;
  }
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    const pid_t ended = ::waitpid(worker.pid, &worker.wait_status, WNOHANG);
    if (ended == worker.pid || (ended < 0 && errno != EINTR)) {
      worker.reaped = true;
      return;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

std::string WorkerPool::EndOf(Worker& worker) {
  Reap(worker, std::chrono::seconds(1));
  // Still running after a second: its pipe failed while the process lives.
  if (!worker.reaped) {
    return "stopped answering";
  }
  if (WIFSIGNALED(worker.wait_status)) {
    const int signal = WTERMSIG(worker.wait_status);
    const char* name = ::strsignal(signal);
    return "was ended by signal " + std::to_string(signal) + " (" +
           (name != nullptr ? name : "unknown") + ")";
  }
  return "ended early with exit code " + std::to_string(WEXITSTATUS(worker.wait_status));
}

// Every input is closed before any wait, so all workers end at the same time; each is then given
// up to 2 seconds, and Kill ends whatever is left and closes the remaining descriptors.
void WorkerPool::Stop() {
  for (Worker& worker : workers_) {
    CloseDescriptor(worker.to_worker);
  }
  // An idle worker ends on its own once its input is closed: its engine is shut down properly.
  for (Worker& worker : workers_) {
    Reap(worker, std::chrono::seconds(2));
  }
  Kill();
}

// Signals every worker first and only then waits, so the waits of up to 5 seconds each overlap.
void WorkerPool::Kill() {
  for (Worker& worker : workers_) {
    if (!worker.reaped && worker.pid > 0) {
      ::kill(worker.pid, SIGKILL);
    }
  }
  for (Worker& worker : workers_) {
    Reap(worker, std::chrono::seconds(5));
    CloseDescriptor(worker.to_worker);
    CloseDescriptor(worker.from_worker);
  }
}

// On Linux the kernel kills the worker when its parent dies. SIGPIPE is ignored so that a write to
// a parent that has gone fails instead of ending the process. Exit codes: 2 for a bad header, 3
// when the start result could not be written, 4 when the engine did not start, 0 after the end of
// input.
int RunPieceWorker() {
#if defined(__linux__)
  // A worker never outlives the program that started it.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
  // Ctrl-C reaches the whole process group; the parent decides how the run ends.
  ::signal(SIGINT, SIG_IGN);
  ::signal(SIGPIPE, SIG_IGN);
  std::uint64_t timeout_ms = 0;
  std::uint32_t length = 0;
  if (!ReadValue(STDIN_FILENO, timeout_ms) || !ReadValue(STDIN_FILENO, length) ||
      length > 1024 * 1024) {
    return 2;
  }
  std::string parameters(length, '\0');
  if (!ReadAll(STDIN_FILENO, parameters.data(), length)) {
    return 2;
  }

  std::error_code error;
  // The worker finds its own executable's path through /proc; on failure the path is empty, and a
  // failed chdir is ignored.
  const std::string program = std::filesystem::read_symlink("/proc/self/exe", error).string();
  const std::string run_directory = RunDirectoryOf(program);
  if (::chdir(run_directory.empty() ? "/" : run_directory.c_str()) != 0) {
    // The engine is found by its path all the same.
  }
  OutsideFunctionTable::Instance().SetRunDirectory(run_directory);

  EngineConnection engine;
  const bool started = engine.InitEngine();
  // The start result is always the first thing written; on either failure the engine is shut down
  // before returning.
  if (!WriteValue(STDOUT_FILENO, static_cast<std::int32_t>(started ? 0 : 1)) || !started) {
    engine.ShutdownEngine();
    return started ? 3 : 4;
  }
  SpeechOptions options;
  options.timeout = std::chrono::milliseconds(timeout_ms);
  bool parent_there = true;
  // A failed write marks the parent gone, and that ends the piece loop below.
  const AudioReceiver send_audio = [&](std::span<const std::uint8_t> audio) {
    const auto size = static_cast<std::uint32_t>(audio.size());
    parent_there = WriteValue(STDOUT_FILENO, kAudioFrame) && WriteValue(STDOUT_FILENO, size) &&
                   WriteAll(STDOUT_FILENO, audio.data(), audio.size());
    return parent_there;
  };
  const std::function<bool()> keep_waiting;
  std::string piece;
  // The loop ends at the end of input (the parent closed it, as Stop does), when the parent has
  // gone, or on a length over 1 MiB; every piece read is answered with one end frame.
  while (parent_there && ReadValue(STDIN_FILENO, length) && length <= 1024 * 1024) {
    piece.resize(length);
    if (!ReadAll(STDIN_FILENO, piece.data(), length)) {
      break;
    }
    const SpeechResult spoken =
        SpeakPiece(engine, parameters, piece, send_audio, keep_waiting, options);
    parent_there = parent_there && WriteValue(STDOUT_FILENO, kEndFrame) &&
                   WriteValue(STDOUT_FILENO, static_cast<std::int32_t>(spoken.status)) &&
                   WriteValue(STDOUT_FILENO, static_cast<std::int32_t>(spoken.engine_answer));
  }
  engine.ShutdownEngine();
  engine.ReleaseSessionId();
  OutsideFunctionTable::Instance().ReleaseLibraries();
  return 0;
}

}  // namespace sorvelin::say
