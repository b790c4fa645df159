// The progress line that sorvelin-say keeps up to date on a terminal while it speaks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace sorvelin::say {

struct Progress {
  std::uint64_t pieces_done = 0;
  std::uint64_t text_bytes_done = 0;              // of the input, in the pieces done
  std::optional<std::uint64_t> text_bytes_total;  // known for a file, not for a pipe
  double audio_seconds = 0;                       // of speech written so far
  double elapsed_seconds = 0;                     // since the start
};

// One line: pieces done, the share of the text (when its size is known), the seconds of audio,
// the speed as a multiple of real time and the time left (when the share is known), e.g.
// "12 pieces · 34% of the text · 5:12 of speech · 41× real time · 0:20 left".
std::string ProgressLine(const Progress& progress);

// "m:ss", or "h:mm:ss" from an hour on.
std::string ClockText(double seconds);

}  // namespace sorvelin::say
