// Mutation testing of the skin parser: thousands of damaged copies of the program's real skins,
// and the kept inputs of the crash-inputs folder. Every image must get an answer, and an image
// that is accepted must hold a theme within the format's limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/skin-library/skin_format.h"
#include "platform/skin-library/tests/skin_test_images.h"

namespace sorvelin::skin {
namespace {

using Bytes = std::vector<unsigned char>;

// Parses the bytes from a block of exactly their size, so that a sanitizer build catches any
// read past the end, and checks what an accepted image promises.
SkinStatus ParseAndCheck(const Bytes& bytes) {
  const auto block = std::make_unique<unsigned char[]>(std::max<std::size_t>(bytes.size(), 1));
  std::copy(bytes.begin(), bytes.end(), block.get());
  const SkinParseResult result = ParseSkinImage(block.get(), static_cast<long long>(bytes.size()));
  const int code = static_cast<int>(result.status);
  EXPECT_GE(code, 0);
  EXPECT_LE(code, static_cast<int>(SkinStatus::kTrailingData));
  if (result.status == SkinStatus::kApplied) {
    EXPECT_FALSE(result.theme.name.empty());
    EXPECT_LE(result.theme.name.size(), kMaxSkinNameLength);
    EXPECT_LE(result.theme.radius, kMaxSkinRadius);
    EXPECT_GE(result.theme.radius, 0);
    EXPECT_LE(result.theme.relief, kMaxSkinRelief);
    EXPECT_GE(result.theme.relief, 0);
    EXPECT_LE(result.theme.tints.size(), kMaxSkinTints);
  } else {
    EXPECT_FALSE(result.detail.empty());
  }
  return result.status;
}

// Bytes that make parsers stumble: separators, digits, signs, hex marks, UTF-8 lead and
// continuation bytes, controls.
constexpr unsigned char kInterestingBytes[] = {'\n', '\r', '=',  '#',  ' ',  '\t', '-',  '+',
                                               '0',  '9',  'F',  'e',  0x00, 0x01, 0x7F, 0x80,
                                               0xBF, 0xC0, 0xE4, 0xED, 0xF0, 0xF4, 0xFF};
const char* const kInterestingTexts[] = {
    "end\n",   "tint #FF00FF = #000000\n", "radius = 999\n", "\nname = ",
    "#FFFFFF", "99999999999999999999",     "\xe4\xb8\xad",   "=\n="};

class Mutator {
 public:
  explicit Mutator(unsigned seed) : random_(seed) {}

  Bytes Mutate(Bytes bytes, const std::vector<Bytes>& others) {
    const int steps = 1 + Below(4);
    for (int i = 0; i < steps; ++i) {
      MutateOnce(bytes, others);
    }
    return bytes;
  }

 private:
  int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
  std::size_t Position(const Bytes& bytes) {
    return bytes.empty() ? 0 : static_cast<std::size_t>(Below(static_cast<int>(bytes.size())));
  }

  void MutateOnce(Bytes& bytes, const std::vector<Bytes>& others) {
    const std::size_t at = Position(bytes);
    switch (Below(9)) {
      case 0:  // flip one bit
        if (!bytes.empty())
          bytes[at] ^= static_cast<unsigned char>(1u << Below(8));
        break;
      case 1:  // overwrite with a byte that matters
        if (!bytes.empty())
          bytes[at] = kInterestingBytes[Below(sizeof kInterestingBytes)];
        break;
      case 2:  // insert a byte that matters
        bytes.insert(bytes.begin() + at, kInterestingBytes[Below(sizeof kInterestingBytes)]);
        break;
      case 3:  // delete a run
        bytes.erase(bytes.begin() + at, bytes.begin() + std::min(bytes.size(), at + 1 + Below(16)));
        break;
      case 4:  // truncate
        bytes.resize(at);
        break;
      case 5: {  // insert a text that matters
        const std::string text = kInterestingTexts[Below(std::size(kInterestingTexts))];
        bytes.insert(bytes.begin() + at, text.begin(), text.end());
        break;
      }
      case 6: {  // duplicate a run in place
        const std::size_t end = std::min(bytes.size(), at + 1 + Below(64));
        const Bytes run(bytes.begin() + at, bytes.begin() + end);
        bytes.insert(bytes.begin() + at, run.begin(), run.end());
        break;
      }
      case 7: {  // splice in part of another skin
        const Bytes& other = others[Below(static_cast<int>(others.size()))];
        const std::size_t from = Position(other);
        const std::size_t end = std::min(other.size(), from + 1 + Below(80));
        bytes.insert(bytes.begin() + at, other.begin() + from, other.begin() + end);
        break;
      }
      default:  // random byte
        if (!bytes.empty())
          bytes[at] = static_cast<unsigned char>(Below(256));
        break;
    }
  }

  std::mt19937 random_;
};

unsigned SeedFromEnvironment() {
  const char* text = std::getenv("SORVELIN_FUZZ_SEED");
  return text != nullptr ? static_cast<unsigned>(std::strtoul(text, nullptr, 10)) : 20240611u;
}

int IterationsFromEnvironment() {
  const char* text = std::getenv("SORVELIN_FUZZ_ITERATIONS");
  return text != nullptr ? std::atoi(text) : 3000;
}

TEST(SkinFuzzTest, DamagedSkinsAlwaysGetAnAnswer) {
  std::vector<Bytes> seeds;
  for (const std::string& path : testing::SkinFilePaths()) {
    seeds.push_back(testing::ReadFileBytes(path));
    ASSERT_EQ(ParseAndCheck(seeds.back()), SkinStatus::kApplied) << path;
  }
  ASSERT_FALSE(seeds.empty());
  const unsigned seed = SeedFromEnvironment();
  const int iterations = IterationsFromEnvironment();
  SCOPED_TRACE("SORVELIN_FUZZ_SEED=" + std::to_string(seed));
  Mutator mutator(seed);
  std::vector<int> counts(static_cast<int>(SkinStatus::kTrailingData) + 1);
  for (const Bytes& original : seeds) {
    for (int i = 0; i < iterations; ++i) {
      const SkinStatus status = ParseAndCheck(mutator.Mutate(original, seeds));
      ++counts[static_cast<int>(status)];
      if (::testing::Test::HasFailure()) {
        return;
      }
    }
  }
  // The mutations reach deep into the description, not only the header.
  EXPECT_GT(counts[static_cast<int>(SkinStatus::kBadValue)], 0);
  EXPECT_GT(counts[static_cast<int>(SkinStatus::kBadText)], 0);
  EXPECT_GT(counts[static_cast<int>(SkinStatus::kApplied)], 0);
}

// Inputs that once broke a parser or that probe its limits, kept so that they stay handled.
TEST(SkinFuzzTest, KeptCrashInputsAreRefused) {
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(SORVELIN_CRASH_INPUT_DIR)) {
    if (!entry.is_regular_file() || entry.path().filename() == "README.md") {
      continue;
    }
    SCOPED_TRACE(entry.path().filename().string());
    EXPECT_NE(ParseAndCheck(testing::ReadFileBytes(entry.path().string())), SkinStatus::kApplied);
    ++files;
  }
  EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace sorvelin::skin
