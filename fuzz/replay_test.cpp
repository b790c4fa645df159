// Replays a fuzz target's inputs as an ordinary test: the seed corpus and every kept finding go
// through the target's LLVMFuzzerTestOneInput, whose checks abort on a broken promise. The build
// names the test suite after the target (SORVELIN_FUZZ_REPLAY_SUITE) and gives the folders:
// SORVELIN_FUZZ_CORPUS_DIRS (several, joined by "|") and SORVELIN_FUZZ_REGRESSION_DIR; a folder
// that does not exist holds nothing yet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> InputFiles(std::string_view dirs) {
  std::vector<fs::path> files;
  while (!dirs.empty()) {
    const std::size_t bar = std::min(dirs.find('|'), dirs.size());
    const fs::path dir(dirs.substr(0, bar));
    dirs.remove_prefix(std::min(bar + 1, dirs.size()));
    if (!fs::is_directory(dir)) {
      continue;
    }
    for (const auto& entry : fs::directory_iterator(dir)) {
      const std::string name = entry.path().filename().string();
      if (entry.is_regular_file() && name != "README.md" && !name.starts_with(".")) {
        files.push_back(entry.path());
      }
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

void Replay(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  ASSERT_TRUE(file) << path;
  const std::string bytes{std::istreambuf_iterator<char>(file), {}};
  // A block of exactly the input's size, so that a sanitizer build catches a read past its end.
  const auto block = std::make_unique<std::uint8_t[]>(std::max<std::size_t>(bytes.size(), 1));
  std::copy(bytes.begin(), bytes.end(), block.get());
  // Named before it runs: a failed check aborts the test, and the last name is the culprit.
  std::fprintf(stderr, "replaying %s\n", path.string().c_str());
  LLVMFuzzerTestOneInput(block.get(), bytes.size());
}

TEST(SORVELIN_FUZZ_REPLAY_SUITE, SeedCorpus) {
  const std::vector<fs::path> files = InputFiles(SORVELIN_FUZZ_CORPUS_DIRS);
  ASSERT_FALSE(files.empty()) << "no seed corpus in " << SORVELIN_FUZZ_CORPUS_DIRS;
  for (const fs::path& path : files) {
    Replay(path);
  }
}

TEST(SORVELIN_FUZZ_REPLAY_SUITE, KeptFindings) {
  for (const fs::path& path : InputFiles(SORVELIN_FUZZ_REGRESSION_DIR)) {
    Replay(path);
  }
}

}  // namespace
