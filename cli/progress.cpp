/*
 * Formats the progress line shown on a terminal. ClockText turns seconds into m:ss or h:mm:ss, and
 * ProgressLine joins the pieces, share, speech length, speed and time left.
 */
#include "cli/progress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace sorvelin::say {

std::string ClockText(double seconds) {
  // Negative seconds count as 0 and fractions are dropped: 3725.9 becomes 3725, which prints as
  // 1:02:05.
  const auto whole = static_cast<std::uint64_t>(std::max(0.0, std::floor(seconds)));
  char text[32];
  if (whole >= 3600) {
    std::snprintf(text, sizeof text, "%llu:%02llu:%02llu",
                  static_cast<unsigned long long>(whole / 3600),
                  static_cast<unsigned long long>(whole / 60 % 60),
                  static_cast<unsigned long long>(whole % 60));
  } else {
    std::snprintf(text, sizeof text, "%llu:%02llu", static_cast<unsigned long long>(whole / 60),
                  static_cast<unsigned long long>(whole % 60));
  }
  return text;
}

std::string ProgressLine(const Progress& progress) {
  std::string line =
      std::to_string(progress.pieces_done) + (progress.pieces_done == 1 ? " piece" : " pieces");
  std::optional<double> share;
  // The share is capped at 1, so it never shows over 100%. An unknown or zero total leaves no
  // share, and so no time left either.
  if (progress.text_bytes_total && *progress.text_bytes_total > 0) {
    share = std::min(1.0, static_cast<double>(progress.text_bytes_done) /
                              static_cast<double>(*progress.text_bytes_total));
    line += " · " + std::to_string(static_cast<int>(*share * 100)) + "% of the text";
  }
  line += " · " + ClockText(progress.audio_seconds) + " of speech";
  // Both values must be positive, which avoids dividing by zero and a meaningless "0.0×".
  if (progress.elapsed_seconds > 0 && progress.audio_seconds > 0) {
    char speed[32];
    std::snprintf(speed, sizeof speed, "%.1f", progress.audio_seconds / progress.elapsed_seconds);
    line += " · " + std::string(speed) + "× real time";
  }
  if (share && *share > 0) {
    // Scales the time so far by what is left over what is done. For example, 30 s at a share of
    // 0.6 gives 30 × 0.4 / 0.6 = 20 s, printed as 0:20.
    line += " · " + ClockText(progress.elapsed_seconds * (1 - *share) / *share) + " left";
  }
  return line;
}

}  // namespace sorvelin::say
