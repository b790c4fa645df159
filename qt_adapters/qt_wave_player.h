// The sound output on Qt Multimedia: plays wave images on the system's default output device.
//
// Every sound is played by its own audio sink on a playback thread that the player owns, so the
// caller needs no running event loop: a command-line program with a QCoreApplication that never
// calls exec() can play and wait. A QCoreApplication (or QApplication) must exist for as long as
// the player is used, and StopAll() must run before it is destroyed. Sounds that are over are
// released as they end, so a player can serve any number of sounds.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "wave/wave_player.h"

namespace sorvelin {

class QtWavePlayer final : public WavePlayer {
 public:
  QtWavePlayer();
  // Stops every sound (as StopAll does).
  ~QtWavePlayer() override;
  QtWavePlayer(const QtWavePlayer&) = delete;
  QtWavePlayer& operator=(const QtWavePlayer&) = delete;

  // See WavePlayer. Also false when there is no output device or it refuses the image's format.
  // Call these and PlayAndWait from the thread that created the player.
  bool PlayWave(const WaveImage& wave) override;
  // The same for a complete RIFF/WAVE image from elsewhere, which is read first: false also when
  // it cannot be read.
  bool PlayWaveBytes(std::span<const std::uint8_t> wave);

  // Plays the image and returns once it has been heard to its end and its sink released. False
  // when PlayWaveBytes would refuse it, or the sound did not play to its end (the device failed
  // or StopAll stopped it). Other sounds keep playing meanwhile.
  bool PlayAndWait(std::span<const std::uint8_t> wave);
  bool PlayAndWait(const WaveImage& wave);

  // Returns once every sound started so far has finished and released the output device.
  void WaitUntilIdle();

  // Stops every sound still playing and returns once each has released the output device and the
  // playback thread has ended. Call it at program end, before the window and the application
  // object are destroyed. The player stays usable: a later sound starts a new playback thread.
  void StopAll();

  // How many sounds are playing or waiting to start.
  int ActiveCount() const;

  // Why the last refused or failed sound did not play; empty when none has failed.
  std::string LastError() const;

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace sorvelin
