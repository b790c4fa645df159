// How fast a long text is cut into engine-sized pieces, per encoding: prints the text's size, the
// number of pieces and the time taken. Run: build/default/tests/cli_split_benchmark [kilobytes]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "cli/text_splitter.h"
#include "pipeline/engine_connection.h"

int main(int argc, char** argv) {
  using sorvelin::TextEncoding;
  const std::size_t kilobytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1024;
  std::string text;
  for (int i = 0; text.size() < kilobytes * 1024; ++i) {
    text += "第" + std::to_string(i) + "句：天气很好，我们去公园散步吧！Then we walk home. ";
    if (i % 10 == 9)
      text += "\r\n";
  }
  const struct {
    const char* name;
    TextEncoding encoding;
  } encodings[] = {{"GB18030", TextEncoding::kAnsiCodePage},
                   {"BIG5", TextEncoding::kBig5},
                   {"UTF-16LE", TextEncoding::kUtf16Le},
                   {"UTF-8", TextEncoding::kUtf8}};
  // The worst case: no sentence, clause or word boundary at all, so every piece is cut between
  // characters.
  std::string unbroken;
  while (unbroken.size() < text.size())
    unbroken += "天气很好我们去公园散步吧";
  for (const auto& [label, sample] : {std::pair{"sentences", &text}, {"unbroken", &unbroken}}) {
    std::printf("%s: %zu bytes of UTF-8, limit %d bytes\n", label, sample->size(),
                sorvelin::kMaxTextSize);
    for (const auto& e : encodings) {
      const auto start = std::chrono::steady_clock::now();
      const auto pieces = sorvelin::say::SplitText(*sample, e.encoding, sorvelin::kMaxTextSize);
      const std::chrono::duration<double, std::milli> took =
          std::chrono::steady_clock::now() - start;
      std::printf("  %-9s %6zu pieces  %8.1f ms  %6.1f MB/s\n", e.name, pieces.size(), took.count(),
                  static_cast<double>(sample->size()) / 1e6 / (took.count() / 1000.0));
    }
  }
  return 0;
}
