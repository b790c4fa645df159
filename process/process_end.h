// How a program that has played sound ends its process.
#pragma once

namespace sorvelin {

// Ends the process with `exit_code` once the program has shut down everything of its own (the
// player stopped, windows and the application object destroyed, outside libraries released).
// Output streams are flushed; static destructors do not run. Qt Multimedia's PulseAudio back end
// tears its server connection down in a static destructor while its own mainloop thread may
// still be dispatching, which now and then aborts a program that has finished its work
// ("Assertion 'pa_atomic_load(&(pd)->_ref) >= 1' failed"). Nothing of ours is left to destroy.
[[noreturn]] void EndProcess(int exit_code);

}  // namespace sorvelin
