// sorvelin-say: speaks a text from the command line with the window's engine and settings, into
// a WAV file, to the sound output, or as raw samples to standard output.
#pragma once

namespace sorvelin::say {

// The whole program; returns its exit code (see exit_codes.h). Standard input, output and error
// are the process's own.
int SayMain(int argc, char** argv);

}  // namespace sorvelin::say
