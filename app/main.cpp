/*
 * Runs ProgramMain and passes its result to EndProcess rather than returning it from main.
 */
#include "app/program_main.h"
#include "process/process_end.h"

int main(int argc, char** argv) {
  sorvelin::EndProcess(sorvelin::ProgramMain(argc, argv));
}
