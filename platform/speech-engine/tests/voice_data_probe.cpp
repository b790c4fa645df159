// Loads the engine library and initialises it once; exits with 0 when QTTSInit answered with
// the result named on the command line. Run with ESPEAK_DATA_PATH pointing at a folder without
// voice data, it shows what a machine without the data gets.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s LIBRARY EXPECTED_RESULT\n", argv[0]);
    return 2;
  }
  void* library = dlopen(argv[1], RTLD_NOW);
  if (library == nullptr) {
    std::fprintf(stderr, "%s\n", dlerror());
    return 2;
  }
  auto init = reinterpret_cast<int (*)(const char*)>(dlsym(library, "QTTSInit"));
  const int result = init(
      "server_url=tts.sorvelin.example.com:80/index.htm,appid=9b0d13a5,timeout=10000,"
      "coding_libs=speex.dll,max_text_size=2048");
  std::printf("QTTSInit: %d\n", result);
  return result == std::atoi(argv[2]) ? 0 : 1;
}
