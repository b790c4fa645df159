// The streaming sound output on Qt Multimedia: plays 16-bit samples on the default output device
// while they are still being made, so that speech is heard from its first piece on.
//
// The samples go through a bounded queue to one audio sink on a playback thread that the player
// owns, so the caller needs no running event loop (a command-line program with a
// QCoreApplication that never calls exec() can play and wait). A QCoreApplication must exist
// for as long as the player is used.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace sorvelin {

// Plays 16-bit little-endian mono samples as they are written, on the default output device.
class QtStreamPlayer {
 public:
  explicit QtStreamPlayer(int sample_rate);
  // Stops at once (as Stop does).
  ~QtStreamPlayer();
  QtStreamPlayer(const QtStreamPlayer&) = delete;
  QtStreamPlayer& operator=(const QtStreamPlayer&) = delete;

  // Opens the output device. False (and LastError says why) when there is no device, it refuses
  // the format, it does not open, or the player has already been started.
  bool Start();

  // Queues the samples; an odd trailing byte is kept for the next write. Blocks while more than
  // about two seconds of sound wait to be played, so memory stays flat however fast the samples
  // come. Writing slower than the sound plays only pauses it until more arrives. False before
  // Start, once the device failed or stalled, after Stop, and after FinishAndWait.
  bool Write(std::span<const std::uint8_t> samples);

  // Plays what is queued to its end and returns true once it has been heard, then releases the
  // device. The wait is bounded by the queued sound's duration plus an allowance: false when the
  // device failed or stalled, or Stop ran meanwhile. A lone byte left over from Write is half a
  // sample and is not played.
  bool FinishAndWait();

  // Ends the sound at once and releases the device; Write and FinishAndWait waiting in other
  // threads return false. Callable from any thread (not from a signal handler itself) and more
  // than once; it never waits longer than a few seconds.
  void Stop();

  // Why the last refused or failed call did not play; empty when none has failed.
  std::string LastError() const;

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace sorvelin
