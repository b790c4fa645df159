#include "audio/process_end.h"
#include "cli/say_program.h"

int main(int argc, char** argv) {
  sorvelin::EndProcess(sorvelin::say::SayMain(argc, argv));
}
