/*
 * Feeds ReadWave RIFF images built with WaveBuilder and checks the status it returns and, on kOk,
 * the format and sample bytes it finds. The accepted rows cover chunk order, skipping of unknown
 * and padded chunks, the first of repeated chunks winning, and trimming the samples to whole
 * frames and to the bytes that the image and the RIFF chunk really hold. The refused rows give one
 * image per reason for refusal. A sweep over cut and corrupted images checks that every read that
 * succeeds stays inside the image, and a last test reads back a header that WaveHeader wrote.
 */
#include "wave/wave_image_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "testing/wave_test_support.h"
#include "wave/wave_header.h"

namespace sorvelin {
namespace {

using testing::WaveBuilder;
using Bytes = std::vector<std::uint8_t>;

// Eight bytes are whole frames both for 16-bit mono at 2 bytes a frame and for stereo at 4, so no
// row using them loses a trailing part.
const Bytes kSamples = {1, 2, 3, 4, 5, 6, 7, 8};

struct ReadCase {
  const char* name;
  // Built when the test runs and kept there as a local, so the sample view ReadWave returns points
  // into bytes still alive for the bounds checks.
  std::function<Bytes()> image;
  WaveStatus status;
  WaveFormat format = {};  // checked when the status is kOk
  Bytes samples = {};      // checked when the status is kOk
  friend void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }
};

class ReadWaveTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadWaveTest, FindsFormatAndSamplesOrSaysWhy) {
  const ReadCase& c = GetParam();
  const Bytes image = c.image();
  WaveContents contents;
  // The failure message runs ReadWave again to print the text for the status it actually returned.
  ASSERT_EQ(ReadWave(image, contents), c.status) << WaveStatusMessage(ReadWave(image, contents));
  if (c.status == WaveStatus::kOk) {
    EXPECT_EQ(contents.format, c.format);
    EXPECT_EQ(Bytes(contents.samples.begin(), contents.samples.end()), c.samples);
    // The samples are a view into the image, never past its end.
    EXPECT_GE(contents.samples.data(), image.data());
    EXPECT_LE(contents.samples.data() + contents.samples.size(), image.data() + image.size());
  }
}

constexpr WaveFormat kMono16k{16000, 1, 16};

INSTANTIATE_TEST_SUITE_P(
    Accepted, ReadWaveTest,
    ::testing::Values(
        ReadCase{"plain mono", [] { return WaveBuilder().Pcm16(1, 16000).Data(kSamples).Image(); },
                 WaveStatus::kOk, kMono16k, kSamples},
        ReadCase{"stereo at 44.1 kHz",
                 [] { return WaveBuilder().Pcm16(2, 44100).Data(kSamples).Image(); },
                 WaveStatus::kOk, WaveFormat{44100, 2, 16}, kSamples},
        ReadCase{"unknown chunks are skipped",
                 [] {
                   // LIST before the format chunk and fact between format and data must both be
                   // stepped over by their sizes.
                   return WaveBuilder()
                       .Chunk("LIST", Bytes(10, 0xAA))
                       .Pcm16(1, 16000)
                       .Chunk("fact", Bytes(4, 0xBB))
                       .Data(kSamples)
                       .Image();
                 },
                 WaveStatus::kOk, kMono16k, kSamples},
        ReadCase{"an odd-sized chunk is followed by a pad byte",
                 [] {
                   // Chunk pads the 3-byte body to 4; a reader stepping only 3 bytes would look
                   // for the next chunk id one byte early.
                   return WaveBuilder()
                       .Chunk("junk", Bytes(3, 0xCC))
                       .Pcm16(1, 16000)
                       .Data(kSamples)
                       .Image();
                 },
                 WaveStatus::kOk, kMono16k, kSamples},
        ReadCase{"a longer format chunk is fine",
                 [] {
                   // Pcm16's image has 20 bytes of RIFF header, form type and chunk header before
                   // the 16-byte format body; cutting there and adding a zero extension size gives
                   // an 18-byte format chunk.
                   Bytes fmt = WaveBuilder().Pcm16(1, 8000).Image();
                   fmt = Bytes(fmt.begin() + 20, fmt.end());  // the format chunk's body
                   fmt.insert(fmt.end(), {0, 0});             // cbSize
                   return WaveBuilder().Chunk("fmt ", fmt).Data(kSamples).Image();
                 },
                 WaveStatus::kOk, WaveFormat{8000, 1, 16}, kSamples},
        ReadCase{"data before format",
                 [] { return WaveBuilder().Data(kSamples).Pcm16(1, 16000).Image(); },
                 WaveStatus::kOk, kMono16k, kSamples},
        ReadCase{"the first data chunk counts",
                 [] {
                   // The second data chunk's bytes must not reach the samples.
                   return WaveBuilder().Pcm16(1, 16000).Data(kSamples).Data({9, 9}).Image();
                 },
                 WaveStatus::kOk, kMono16k, kSamples},
        ReadCase{"empty data chunk", [] { return WaveBuilder().Pcm16(1, 16000).Data({}).Image(); },
                 WaveStatus::kOk, kMono16k, Bytes{}},
        ReadCase{"a trailing half sample is left out",
                 [] {
                   // Three bytes at 2 bytes a frame keep 2; the pad byte Chunk adds after the odd
                   // body is not counted either.
                   return WaveBuilder().Pcm16(1, 16000).Data({1, 2, 3}).Image();
                 },
                 WaveStatus::kOk, kMono16k, Bytes{1, 2}},
        ReadCase{"a trailing partial stereo frame is left out",
                 [] {
                   // Six bytes at 4 bytes a stereo frame keep 4.
                   return WaveBuilder().Pcm16(2, 16000).Data({1, 2, 3, 4, 5, 6}).Image();
                 },
                 WaveStatus::kOk, WaveFormat{16000, 2, 16}, Bytes{1, 2, 3, 4}},
        ReadCase{"a data chunk longer than the image yields what is there",
                 [] {
                   // Both sizes claim 0xFFFFFFFF; only the 8 bytes present come back, 4 whole
                   // frames.
                   return WaveBuilder()
                       .Pcm16(1, 16000)
                       .ChunkWithSize("data", 0xFFFFFFFF, kSamples)
                       .RiffSize(0xFFFFFFFF)
                       .Image();
                 },
                 WaveStatus::kOk, kMono16k, kSamples},
        ReadCase{"bytes past the RIFF chunk are not audio",
                 [] {
                   // The layout is 12 bytes of RIFF header, a 24-byte format chunk and the data
                   // chunk header from byte 36, so the data size starts at byte 40. Raising it
                   // from 8 to 100 while the RIFF size still ends the chunk at byte 52 means the 4
                   // bytes appended after that must be left out.
                   Bytes image = WaveBuilder().Pcm16(1, 16000).Data(kSamples).Image();
                   image[40] = 100;  // the data size claims more than the RIFF chunk holds
                   image.insert(image.end(), {7, 7, 7, 7});
                   return image;
                 },
                 WaveStatus::kOk, kMono16k, kSamples}),
    [](const auto& info) { return std::to_string(info.index); });

// Among formats only tag 1, one or two channels, 16 bits, a block align of 2 bytes per channel and
// a nonzero rate pass; each row below breaks one thing. RiffSize(28) covers only the form type and
// the 24-byte format chunk, so the data chunk after it falls outside the RIFF chunk.
INSTANTIATE_TEST_SUITE_P(
    Refused, ReadWaveTest,
    ::testing::Values(
        ReadCase{"empty image", [] { return Bytes{}; }, WaveStatus::kNotRiff},
        ReadCase{"eleven bytes",
                 [] {
                   // A bare builder gives exactly 12 bytes: tag, size and form type; one short is
                   // reported as not RIFF at all rather than as a wrong form.
                   Bytes image = WaveBuilder().Image();
                   image.pop_back();
                   return image;
                 },
                 WaveStatus::kNotRiff},
        ReadCase{"big-endian RIFX",
                 [] {
                   Bytes image = WaveBuilder().Pcm16(1, 16000).Data(kSamples).Image();
                   // Byte 3 is the last letter of the RIFF tag.
                   image[3] = 'X';
                   return image;
                 },
                 WaveStatus::kNotRiff},
        ReadCase{"another RIFF form",
                 [] { return WaveBuilder("AVI ").Pcm16(1, 16000).Data(kSamples).Image(); },
                 WaveStatus::kNotWave},
        ReadCase{"no format chunk", [] { return WaveBuilder().Data(kSamples).Image(); },
                 WaveStatus::kNoFormatChunk},
        ReadCase{"a huge unknown chunk hides the rest",
                 [] {
                   // A size of 0xFFFFFFFF sends the next chunk past the image's end, so the format
                   // and data chunks after it are never reached.
                   return WaveBuilder()
                       .ChunkWithSize("junk", 0xFFFFFFFF, {})
                       .Pcm16(1, 16000)
                       .Data(kSamples)
                       .Image();
                 },
                 WaveStatus::kNoFormatChunk},
        ReadCase{"format chunk of 14 bytes",
                 [] { return WaveBuilder().Chunk("fmt ", Bytes(14, 1)).Data(kSamples).Image(); },
                 WaveStatus::kFormatChunkTruncated},
        ReadCase{"format chunk cut by the image's end",
                 [] {
                   // The 36 bytes cut to 32 leave 12 of the 16 body bytes the chunk declares: a
                   // truncated format, not a missing one.
                   Bytes image = WaveBuilder().Pcm16(1, 16000).Image();
                   image.resize(image.size() - 4);
                   return image;
                 },
                 WaveStatus::kFormatChunkTruncated},
        ReadCase{"floating point",
                 [] { return WaveBuilder().Format(3, 1, 16000, 32, 4).Data(kSamples).Image(); },
                 WaveStatus::kNotPcm},
        ReadCase{
            "extensible format",
            [] { return WaveBuilder().Format(0xFFFE, 1, 16000, 16, 2).Data(kSamples).Image(); },
            WaveStatus::kNotPcm},
        ReadCase{"no channels",
                 [] { return WaveBuilder().Format(1, 0, 16000, 16, 0).Data(kSamples).Image(); },
                 WaveStatus::kUnsupportedChannels},
        ReadCase{"three channels",
                 [] { return WaveBuilder().Format(1, 3, 16000, 16, 6).Data(kSamples).Image(); },
                 WaveStatus::kUnsupportedChannels},
        ReadCase{"8-bit",
                 [] { return WaveBuilder().Format(1, 1, 16000, 8, 1).Data(kSamples).Image(); },
                 WaveStatus::kUnsupportedSampleSize},
        ReadCase{"24-bit",
                 [] { return WaveBuilder().Format(1, 1, 16000, 24, 3).Data(kSamples).Image(); },
                 WaveStatus::kUnsupportedSampleSize},
        ReadCase{"block align of stereo on mono",
                 [] { return WaveBuilder().Format(1, 1, 16000, 16, 4).Data(kSamples).Image(); },
                 WaveStatus::kBadBlockAlign},
        ReadCase{"sample rate 0",
                 [] { return WaveBuilder().Format(1, 1, 0, 16, 2).Data(kSamples).Image(); },
                 WaveStatus::kBadSampleRate},
        ReadCase{
            "the first format chunk counts",
            [] {
              // The 8-bit format chunk comes first, so the valid one after it is never consulted.
              return WaveBuilder().Format(1, 1, 16000, 8, 1).Pcm16(1, 16000).Data(kSamples).Image();
            },
            WaveStatus::kUnsupportedSampleSize},
        ReadCase{"no data chunk", [] { return WaveBuilder().Pcm16(1, 16000).Image(); },
                 WaveStatus::kNoDataChunk},
        ReadCase{"data chunk header cut in half",
                 [] {
                   // Cutting 4 bytes leaves the data chunk's id without its size field.
                   Bytes image = WaveBuilder().Pcm16(1, 16000).Data({}).Image();
                   image.resize(image.size() - 4);
                   return image;
                 },
                 WaveStatus::kNoDataChunk},
        ReadCase{"data chunk outside the declared RIFF chunk",
                 [] { return WaveBuilder().Pcm16(1, 16000).Data(kSamples).RiffSize(28).Image(); },
                 WaveStatus::kNoDataChunk}),
    [](const auto& info) { return std::to_string(info.index); });

// Every prefix of a readable image, and the image with any one size byte set to its extremes,
// is either refused or read within the image's bounds.
TEST(ReadWave, StaysWithinBoundsForCutAndCorruptedImages) {
  // Odd-sized LIST and data bodies bring pad bytes and a trailing half sample into every cut and
  // corruption; the 21 data bytes read as 20.
  const Bytes image =
      WaveBuilder().Chunk("LIST", Bytes(5, 1)).Pcm16(1, 16000).Data(Bytes(21, 9)).Image();
  // An ASSERT here returns only from the lambda, so the sweep goes on after a failure and reports
  // each bad candidate.
  const auto check = [](const Bytes& candidate) {
    WaveContents contents;
    if (ReadWave(candidate, contents) == WaveStatus::kOk) {
      ASSERT_GE(contents.samples.data(), candidate.data());
      ASSERT_LE(contents.samples.data() + contents.samples.size(),
                candidate.data() + candidate.size());
      ASSERT_EQ(contents.samples.size() % contents.format.BytesPerFrame(), 0u);
    }
  };
  // Lengths run up to and including the full image, so the intact image is checked too.
  for (std::size_t length = 0; length <= image.size(); ++length) {
    check(Bytes(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(length)));
  }
  for (std::size_t i = 0; i < image.size(); ++i) {
    // Every byte takes each of these values, so each size field, tag and format field also meets
    // zero, sign-bit and all-ones bytes.
    for (const std::uint8_t value : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
      Bytes corrupted = image;
      corrupted[i] = value;
      check(corrupted);
    }
  }
}

TEST(ReadWave, ReadsWhatWaveHeaderWrites) {
  const Bytes audio = {10, 20, 30, 40, 50};
  // The header declares 5 data bytes and no pad, so its RIFF size of 41 ends exactly at the
  // 49-byte image's end.
  const auto header = WaveHeader(8000, audio.size());
  Bytes image(header.begin(), header.end());
  image.insert(image.end(), audio.begin(), audio.end());

  WaveContents contents;
  ASSERT_EQ(ReadWave(image, contents), WaveStatus::kOk);
  EXPECT_EQ(contents.format, (WaveFormat{8000, 1, 16}));
  // The odd fifth byte is half a sample: it is kept in the image but cannot be played.
  EXPECT_EQ(Bytes(contents.samples.begin(), contents.samples.end()), (Bytes{10, 20, 30, 40}));
}

}  // namespace
}  // namespace sorvelin
