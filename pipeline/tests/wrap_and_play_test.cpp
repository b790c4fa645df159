/*
 * Checks WrapAndPlayWave with a player that records what it is given and a format list that
 * reports only a selection. Each table row builds patterned audio, wraps it and compares the
 * header with fixed bytes, the rest with the audio, the input with a copy taken before, and the
 * one played image with the returned one. Two further tests change the selection between calls and
 * make the player fail.
 */
#include "pipeline/wrap_and_play.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "testing/wave_test_support.h"

namespace sorvelin {
namespace {

using testing::FromHex;

// Records every image it is asked to play.
class FakePlayer : public WavePlayer {
 public:
  // result_ is what PlayWave returns; success by default.
  explicit FakePlayer(bool result = true) : result_(result) {}
  bool PlayWave(const WaveImage& wave) override {
    played.push_back(wave.bytes);
    return result_;
  }
  std::vector<ByteBlock> played;

 private:
  bool result_;
};

// The audio format list reduced to its selection.
class FakeFormatList : public OptionList {
 public:
  // Every member but SelectedIndex answers -1 or nothing, since only the selection is read;
  // selected is public so a test can change it between calls.
  explicit FakeFormatList(int selected) : selected(selected) {}
  int InsertItem(int, std::string_view) override { return -1; }
  int AddItem(std::string_view) override { return -1; }
  int SelectItemByText(std::string_view) override { return -1; }
  void ClearItems() override {}
  std::string ItemText(int) const override { return {}; }
  int SelectedIndex() const override { return selected; }
  int selected;
};

// Audio that is not all one value, so that a shifted or reordered copy shows.
ByteBlock Ramp(std::size_t length) {
  ByteBlock audio(length);
  for (std::size_t i = 0; i < length; ++i) {
    audio[i] = static_cast<std::uint8_t>(i * 7 + 3);
  }
  return audio;
}

struct WrapCase {
  const char* name;
  int selected_index;
  std::size_t audio_length;
  // FromHex text for the whole header.
  const char* expected_header_hex;
  friend void PrintTo(const WrapCase& c, std::ostream* os) { *os << c.name; }
};

class WrapAndPlayWaveTest : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WrapAndPlayWaveTest, PlaysAndReturnsHeaderThenAudio) {
  const WrapCase& c = GetParam();
  const ByteBlock audio = Ramp(c.audio_length);
  // A copy taken before the call, which proves the wrap only reads the audio.
  const ByteBlock audio_before = audio;
  FakeFormatList formats(c.selected_index);
  FakePlayer player;

  const ByteBlock image = WrapAndPlayWave(audio, formats, player);

  ASSERT_EQ(image.size(), kWaveHeaderSize + c.audio_length);
  EXPECT_EQ(ByteBlock(image.begin(), image.begin() + kWaveHeaderSize),
            FromHex(c.expected_header_hex));
  EXPECT_EQ(ByteBlock(image.begin() + kWaveHeaderSize, image.end()), audio);
  EXPECT_EQ(audio, audio_before);
  ASSERT_EQ(player.played.size(), 1u);
  EXPECT_EQ(player.played[0], image);
}

// Names are the row indexes because the readable names hold spaces and commas, which gtest
// rejects; the no-selection row expects the same rate fields as the second-format row.
INSTANTIATE_TEST_SUITE_P(
    Rows, WrapAndPlayWaveTest,
    ::testing::Values(
        WrapCase{"32000 bytes, second format", 1, 32000,
                 "52 49 46 46 24 7D 00 00 57 41 56 45 66 6D 74 20 10 00 00 00 01 00 01 00 "
                 "80 3E 00 00 00 7D 00 00 02 00 10 00 64 61 74 61 00 7D 00 00"},
        WrapCase{"no audio, first format", 0, 0,
                 "52 49 46 46 24 00 00 00 57 41 56 45 66 6D 74 20 10 00 00 00 01 00 01 00 "
                 "40 1F 00 00 80 3E 00 00 02 00 10 00 64 61 74 61 00 00 00 00"},
        WrapCase{"one byte, no selection", -1, 1,
                 "52 49 46 46 25 00 00 00 57 41 56 45 66 6D 74 20 10 00 00 00 01 00 01 00 "
                 "80 3E 00 00 00 7D 00 00 02 00 10 00 64 61 74 61 01 00 00 00"},
        WrapCase{"odd length, first format", 0, 4001,
                 "52 49 46 46 C5 0F 00 00 57 41 56 45 66 6D 74 20 10 00 00 00 01 00 01 00 "
                 "40 1F 00 00 80 3E 00 00 02 00 10 00 64 61 74 61 A1 0F 00 00"}),
    [](const auto& info) { return std::to_string(info.index); });

// Bytes 24 to 27 hold the rate field; three calls on one list show the selection is read at each
// wrap, not kept from the first.
TEST(WrapAndPlayWave, ReadsTheSelectionAtEachWrap) {
  const ByteBlock audio = Ramp(10);
  FakeFormatList formats(0);
  FakePlayer player;

  const ByteBlock narrow = WrapAndPlayWave(audio, formats, player);
  formats.selected = 1;
  const ByteBlock wide = WrapAndPlayWave(audio, formats, player);
  formats.selected = 0;
  const ByteBlock narrow_again = WrapAndPlayWave(audio, formats, player);

  const auto rate = [](const ByteBlock& image) {
    return ByteBlock(image.begin() + 24, image.begin() + 28);
  };
  EXPECT_EQ(rate(narrow), FromHex("40 1F 00 00"));
  EXPECT_EQ(rate(wide), FromHex("80 3E 00 00"));
  EXPECT_EQ(rate(narrow_again), FromHex("40 1F 00 00"));
  EXPECT_EQ(player.played.size(), 3u);
}

// A failing player changes nothing in the result: the image still comes back whole.
TEST(WrapAndPlayWave, ReturnsTheImageWhenThePlayerFails) {
  const ByteBlock audio = Ramp(6);
  FakeFormatList formats(1);
  FakePlayer player(/*result=*/false);

  const ByteBlock image = WrapAndPlayWave(audio, formats, player);

  ASSERT_EQ(player.played.size(), 1u);
  EXPECT_EQ(image, player.played[0]);
  EXPECT_EQ(image.size(), kWaveHeaderSize + audio.size());
}

}  // namespace
}  // namespace sorvelin
