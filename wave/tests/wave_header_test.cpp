/*
 * Checks the 44-byte header that WaveHeader writes, field by field, against rows written as hex,
 * and the limits at which it refuses to write one. Each row gives a sample rate and an audio
 * length; the RIFF size follows as 36 more than the length and the byte rate as twice the rate.
 * Lengths the 32-bit size fields cannot hold must raise std::length_error naming the length, and
 * rates with a zero or overflowing byte rate std::invalid_argument.
 */
#include "wave/wave_header.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "testing/wave_test_support.h"

namespace sorvelin {
namespace {

using testing::FromHex;

struct HeaderCase {
  const char* name;
  std::uint32_t sample_rate;
  std::size_t audio_length;
  const char* expected_hex;
  // Lets gtest name a failing row by its text instead of dumping its fields.
  friend void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }
};

class WaveHeaderTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(WaveHeaderTest, WritesEveryField) {
  const HeaderCase& c = GetParam();
  const auto header = WaveHeader(c.sample_rate, c.audio_length);
  EXPECT_EQ(std::vector<std::uint8_t>(header.begin(), header.end()), FromHex(c.expected_hex));
}

// Rows are named by index because gtest accepts only letters, digits and underscores in parameter
// names. In the first row, 32000 bytes give a RIFF size of 32036 and 16 kHz a byte rate of 32000.
INSTANTIATE_TEST_SUITE_P(
    Rows, WaveHeaderTest,
    ::testing::Values(
        HeaderCase{"32000 bytes at 16 kHz", 16000, 32000,
                   "52 49 46 46 24 7D 00 00 57 41 56 45 66 6D 74 20 10 00 00 00 01 00 01 00 "
                   "80 3E 00 00 00 7D 00 00 02 00 10 00 64 61 74 61 00 7D 00 00"},
        HeaderCase{"no audio at 8 kHz", 8000, 0,
                   "52 49 46 46 24 00 00 00 57 41 56 45 66 6D 74 20 10 00 00 00 01 00 01 00 "
                   "40 1F 00 00 80 3E 00 00 02 00 10 00 64 61 74 61 00 00 00 00"},
        // An odd length is written as it is: no pad byte is counted.
        HeaderCase{"one byte stays odd", 16000, 1,
                   "52 49 46 46 25 00 00 00 57 41 56 45 66 6D 74 20 10 00 00 00 01 00 01 00 "
                   "80 3E 00 00 00 7D 00 00 02 00 10 00 64 61 74 61 01 00 00 00"},
        HeaderCase{"largest length fills the RIFF size", 8000, kMaxWaveAudioLength,
                   "52 49 46 46 FF FF FF FF 57 41 56 45 66 6D 74 20 10 00 00 00 01 00 01 00 "
                   "40 1F 00 00 80 3E 00 00 02 00 10 00 64 61 74 61 DB FF FF FF"}),
    [](const auto& info) { return std::to_string(info.index); });

// The largest length is 2^32 minus 37: with the header's 36 bytes it makes the RIFF size
// 0xFFFFFFFF.
TEST(WaveHeaderLimits, RefusesAudioTheSizeFieldsCannotHold) {
  // One byte more than the largest would wrap the RIFF size around to 0.
  for (const std::size_t length :
       {kMaxWaveAudioLength + 1, std::size_t{0xFFFFFFFF}, std::size_t{0x100000000},
        std::numeric_limits<std::size_t>::max()}) {
    // An exception of any other type escapes the catch and fails the test; a length_error must
    // carry the length in decimal.
    try {
      WaveHeader(16000, length);
      ADD_FAILURE() << "no error for " << length << " bytes";
    } catch (const std::length_error& error) {
      EXPECT_NE(std::string(error.what()).find(std::to_string(length)), std::string::npos)
          << error.what();
    }
  }
}

TEST(WaveHeaderLimits, RefusesSampleRatesWithoutAByteRate) {
  // A rate of 0 gives a byte rate of 0.
  EXPECT_THROW(WaveHeader(0, 10), std::invalid_argument);
  // Twice this rate does not fit in the 32-bit byte-rate field.
  EXPECT_THROW(WaveHeader(0x80000000u, 10), std::invalid_argument);
  // The largest accepted rate: its byte rate, twice 0x7FFFFFFF, is 0xFFFFFFFE, written
  // little-endian at bytes 28 to 31.
  const auto header = WaveHeader(0x7FFFFFFFu, 10);
  EXPECT_EQ(std::vector<std::uint8_t>(header.begin() + 28, header.begin() + 32),
            FromHex("FE FF FF FF"));
}

}  // namespace
}  // namespace sorvelin
