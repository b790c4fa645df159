#include "cli/say_program.h"

int main(int argc, char** argv) {
  return sorvelin::say::SayMain(argc, argv);
}
