/*
 * Runs sorvelin-say and ends the process with SayMain's exit code.
 */
#include "cli/say_program.h"
#include "process/process_end.h"

int main(int argc, char** argv) {
  sorvelin::EndProcess(sorvelin::say::SayMain(argc, argv));
}
