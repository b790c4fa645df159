// The exit codes of sorvelin-say, as its help text and manual page list them.
#pragma once

#include "outside/fatal_error.h"

namespace sorvelin::say {

inline constexpr int kExitOk = 0;
// Something unforeseen, such as running out of memory.
inline constexpr int kExitInternal = 1;
// An unknown option or choice, options that contradict each other, no text to speak, or an SSML
// text longer than the engine takes.
inline constexpr int kExitUsage = 2;
// The input could not be read or is not UTF-8, or the output could not be written.
inline constexpr int kExitFile = 3;
// The engine did not start, refused a session or a text, or stopped delivering audio.
inline constexpr int kExitEngine = 4;
// The sound could not be played.
inline constexpr int kExitPlayback = 5;
// The engine library or one of its functions is missing: the fatal error path ends the process
// with -1, which the system reports as 255.
inline constexpr int kExitEngineMissing = kFatalExitCode & 0xFF;

}  // namespace sorvelin::say
