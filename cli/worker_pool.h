// Speaking consecutive pieces in several worker processes at once, each a copy of sorvelin-say
// with its own engine (an engine speaks one text at a time per process), while the audio comes
// back in the text's order.
//
// Pieces go to the workers in turn, so piece i is spoken by worker i mod N; the parent reads the
// audio of the oldest piece sent from its worker's pipe as the worker delivers it, which keeps the
// order and, since a pipe holds little, keeps memory flat: a worker whose audio is not yet wanted
// waits at its pipe. POSIX only.
//
// The protocol on a worker's pipes (numbers in the machine's byte order; parent and worker are
// the same program on the same machine):
//   parent → worker: once, the timeout in milliseconds (u64), the parameter bytes' length (u32)
//                    and bytes; then per piece its length (u32) and bytes; end of input: no more.
//   worker → parent: once, the engine's start: a result (i32), 0 when it started; then per
//                    piece any number of audio frames ('A', length u32, bytes) and one end frame
//                    ('E', status i32, engine answer i32).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "cli/speech_pieces.h"

namespace sorvelin::say {

// The argument that makes sorvelin-say a worker.
inline constexpr char kWorkerArgument[] = "--piece-worker";

// The run was interrupted (a signal) while waiting for a worker.
struct WorkerWaitInterrupted {};

class WorkerPool {
 public:
  // Starts `count` workers from `program` and tells each the session's parameters and timeout.
  // Throws std::runtime_error when a worker cannot be started.
  WorkerPool(const std::string& program, int count, const std::string& parameters,
             std::chrono::milliseconds timeout);
  // Stops every worker that is still running and waits for it (as Stop).
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  int Count() const { return static_cast<int>(workers_.size()); }
  // Pieces sent whose outcome has not been received.
  std::size_t Outstanding() const { return outstanding_.size(); }

  // Hands the next piece (engine bytes) to the worker whose turn it is.
  void Send(const std::string& encoded_piece);

  // Receives the oldest outstanding piece: its audio goes to `audio` as it arrives. Every 100 ms
  // without data `interrupted` is asked, and when it says so, WorkerWaitInterrupted is thrown.
  // A worker whose engine did not start, or that ends without finishing the piece, gives
  // SpeechStatus::kWorkerFailed with what is known in `detail`.
  SpeechResult Receive(const std::function<void(std::span<const std::uint8_t>)>& audio,
                       const std::function<bool()>& interrupted);

  // Lets idle workers end (their input is closed) and waits a short while; kills the others.
  // Idempotent.
  void Stop();
  // Kills every worker at once and waits for them.
  void Kill();

 private:
  struct Worker {
    pid_t pid = -1;
    int to_worker = -1;
    int from_worker = -1;
    bool started = false;  // its engine's start has been read
    bool reaped = false;
    int wait_status = 0;
  };
  // Why a worker ended: an exit code or a signal; waits up to a second for it to end.
  std::string EndOf(Worker& worker);
  void Reap(Worker& worker, std::chrono::milliseconds wait);

  std::vector<Worker> workers_;
  std::deque<std::size_t> outstanding_;  // the worker of each piece sent, oldest first
  std::size_t next_ = 0;                 // the worker whose turn is next
  std::size_t pieces_sent_ = 0;
};

// The worker's side: reads the protocol on standard input, speaks with the engine of its run
// directory, answers on standard output. Returns the process's exit code.
int RunPieceWorker();

}  // namespace sorvelin::say
