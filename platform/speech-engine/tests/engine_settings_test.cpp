// What each session setting does to the delivered audio, measured on the PCM itself.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cmath>

#include "engine_fixture.h"
#include "text/text_decoder.h"

namespace msc::testing {
namespace {

// The one sentence the single-utterance tests speak, so each comparison differs only in the
// setting under test.
const std::string kSentence = "今天天气很好，我们一起去公园散步吧。";
// Two sentences: the pause between them is where a background sound shows.
const std::string kTwoSentences = "今天天气很好。我们一起去公园散步吧。";

// Turns an amplitude ratio into decibels, 20·log10(ratio): a ratio of 2 gives about 6.02 dB, 10
// gives 20 dB, and zero gives minus infinity.
double Decibels(double ratio) {
  return 20 * std::log10(ratio);
}

// Speeds are spoken in rising order, so each duration must be strictly shorter than the one before
// it. Index 2 is speed 5: if it lasts 3 s, speed 0 must last over 4.2 s and speed 10 under 2.1 s.
TEST_F(EngineTest, SpeedMakesSpeechSlowerOrFaster) {
  std::vector<double> seconds;
  for (const char* speed : {"0", "2", "5", "8", "10"}) {
    seconds.push_back(Speak(Params::Raw().Set("spd", speed), kSentence).Seconds());
  }
  for (std::size_t i = 1; i < seconds.size(); ++i) {
    EXPECT_LT(seconds[i], seconds[i - 1]) << "speed step " << i;
  }
  EXPECT_GT(seconds[0], 1.4 * seconds[2]);  // 0 clearly slow
  EXPECT_LT(seconds[4], 0.7 * seconds[2]);  // 10 clearly fast
}

// levels is indexed by volume, because volumes are pushed from 0 upward. Volume 0 must give an RMS
// of exactly 0 and each step a strictly higher one. Only the volume-10 speech is kept, for the
// peak check.
TEST_F(EngineTest, VolumeScalesTheLevelFromSilenceToLoudWithoutClipping) {
  std::vector<double> levels;
  Speech loudest;
  for (int volume = 0; volume <= 10; ++volume) {
    Speech speech = Speak(Params::Raw().Set("vol", std::to_string(volume)), kSentence);
    levels.push_back(speech.Rms());
    if (volume == 10)
      loudest = std::move(speech);
  }
  EXPECT_EQ(levels[0], 0);
  for (std::size_t i = 1; i < levels.size(); ++i) {
    EXPECT_GT(levels[i], levels[i - 1]) << "volume " << i;
  }
  // 3 dB is an RMS ratio of about 1.41: with an RMS of 2000 at volume 5, volume 10 must exceed
  // about 2825.
  EXPECT_GT(Decibels(levels[10] / levels[5]), 3.0);
  EXPECT_LT(loudest.Peak(), 32767);
}

// With the background sound on, volume 0 still delivers samples, yet every one of them is zero, so
// the background follows the volume as well.
TEST_F(EngineTest, VolumeZeroSilencesTheBackgroundToo) {
  const Speech speech = Speak(Params::Raw().Set("vol", "0").Set("bgs", "1"), kTwoSentences);
  EXPECT_GT(speech.samples.size(), 0u);
  EXPECT_EQ(speech.Peak(), 0);
}

// The bed may change the length by at most 3%. Its quietest window must exceed four times the
// plain one plus one, so the bound is 4 when the plain pauses are exact silence. The voice must
// sit 18 to 34 dB above that floor: a voice RMS of 3000 over a floor of 150 gives about 26 dB.
TEST_F(EngineTest, BackgroundSoundFillsThePausesWellBelowTheVoice) {
  const Speech plain = Speak(Params::Raw(), kTwoSentences);
  const Speech bed = Speak(Params::Raw().Set("bgs", "1"), kTwoSentences);
  EXPECT_NEAR(bed.Seconds(), plain.Seconds(), 0.03 * plain.Seconds());
  const double floor = bed.QuietestWindowRms();
  EXPECT_GT(floor, 4 * (plain.QuietestWindowRms() + 1));
  const double below_voice = Decibels(plain.Rms() / floor);
  EXPECT_GE(below_voice, 18.0);
  EXPECT_LE(below_voice, 34.0);
}

// The same sentence at 8 and 16 kHz must last within 20 ms of itself and hold twice the samples,
// so only the rate changes and the timing does not.
TEST_F(EngineTest, FormatSetsTheSampleRateOfTheSameSpeech) {
  const Speech narrow = Speak(Params::Raw().Set("auf", "audio/L16;rate=8000"), kSentence);
  const Speech wide = Speak(Params::Raw().Set("auf", "audio/L16;rate=16000"), kSentence);
  EXPECT_NEAR(narrow.Seconds(), wide.Seconds(), 0.02);
  EXPECT_NEAR(static_cast<double>(wide.samples.size()) / static_cast<double>(narrow.samples.size()),
              2.0, 0.01);
}

struct CodecCase {
  const char* codec;
  int highest_level;
  bool wide_band;
  friend void PrintTo(const CodecCase& c, std::ostream* out) { *out << c.codec; }
};

class CodecTest : public EngineTest, public ::testing::WithParamInterface<CodecCase> {};

// How each level sounds against the others is measured on the audio stage itself, where the same
// input can go through every level; here the whole engine delivers each family's speech.
TEST_P(CodecTest, DeliversTheSpeechInTheCodecsBand) {
  // One uncoded reference, then the codec at level 0 and at its highest level, each given as
  // "codec;level", such as "amr;7". Duration must stay within 3% of the reference, and RMS above
  // 30% of it.
  const Speech raw = Speak(Params::Raw(), kSentence);
  const std::string codec = GetParam().codec;
  for (const int level : {0, GetParam().highest_level}) {
    const Speech coded = Speak(Params().Set("aue", codec + ";" + std::to_string(level)), kSentence);
    EXPECT_NEAR(coded.Seconds(), raw.Seconds(), 0.03 * raw.Seconds()) << "level " << level;
    EXPECT_GT(coded.Rms(), 0.3 * raw.Rms()) << "level " << level;
    // Narrow-band codecs carry nothing above 4 kHz; wide-band ones keep it.
    const double high_band_below = coded.HighBandBelowLowBandDb(4200);
    if (GetParam().wide_band) {
      EXPECT_LT(high_band_below, 30) << "level " << level;
    } else {
      EXPECT_GT(high_band_below, 40) << "level " << level;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Families, CodecTest,
                         ::testing::Values(CodecCase{"speex", 10, false},
                                           CodecCase{"speex-wb", 10, true},
                                           CodecCase{"amr", 7, false},
                                           CodecCase{"amr-wb", 7, true}),
                         [](const auto& info) {
                           std::string name = info.param.codec;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

// Converts UTF-8 to the named encoding in one iconv call and records a failure to open or convert
// as a test failure. The buffer allows four bytes per input byte plus four.
std::string Encode(const std::string& utf8, const char* encoding) {
  iconv_t converter = iconv_open(encoding, "UTF-8");
  EXPECT_NE(converter, reinterpret_cast<iconv_t>(-1)) << encoding;
  std::string out(utf8.size() * 4 + 4, '\0');
  char* in = const_cast<char*>(utf8.data());
  std::size_t in_left = utf8.size();
  char* cursor = out.data();
  std::size_t out_left = out.size();
  EXPECT_NE(iconv(converter, &in, &in_left, &cursor, &out_left), static_cast<std::size_t>(-1))
      << encoding;
  iconv_close(converter);
  out.resize(out.size() - out_left);
  return out;
}

struct EncodingCase {
  const char* tte;
  const char* iconv_name;  // how the test encodes the text
  bool traditional;        // BIG5 holds traditional characters only
  friend void PrintTo(const EncodingCase& c, std::ostream* out) {
    *out << c.tte << " from " << c.iconv_name;
  }
};

class EncodingTest : public EngineTest, public ::testing::WithParamInterface<EncodingCase> {};

TEST_P(EncodingTest, TheSameSentenceInEveryEncodingGivesTheSameSpeech) {
  const std::string sentence =
      GetParam().traditional ? "今天天氣很好，我們一起去公園散步吧。" : kSentence;
  const std::string bytes = Encode(sentence, GetParam().iconv_name);
  // The decode check runs before any speech, so a wrong decoding shows as a text mismatch rather
  // than as a difference in duration or pitch.
  const auto encoding = TextEncodingForName(GetParam().tte);
  ASSERT_TRUE(encoding.has_value());
  // The engine reads the very same text...
  EXPECT_EQ(DecodeText(bytes, *encoding), sentence);
  // ...and speaks it the same way. eSpeak NG carries a little state (pitch flutter, echo) from
  // one utterance to the next, so two readings match in length and pitch, not sample by sample.
  const Speech reference = Speak(Params::Raw().Set("tte", "UTF8"), sentence);
  const Speech speech = Speak(Params::Raw().Set("tte", GetParam().tte), bytes);
  EXPECT_GT(reference.Seconds(), 2.0);
  EXPECT_NEAR(speech.Seconds(), reference.Seconds(), 0.02 * reference.Seconds());
  EXPECT_NEAR(speech.MedianPitchHz(), reference.MedianPitchHz(), 0.05 * reference.MedianPitchHz());
}

// AUTO appears twice, once fed UTF-8 bytes and once GB18030 bytes, so detection is tried on both.
INSTANTIATE_TEST_SUITE_P(
    Encodings, EncodingTest,
    ::testing::Values(EncodingCase{"GB2312", "GB2312", false}, EncodingCase{"GBK", "GBK", false},
                      EncodingCase{"GB18030", "GB18030", false}, EncodingCase{"BIG5", "BIG5", true},
                      EncodingCase{"UNICODE", "UTF-16LE", false},
                      EncodingCase{"AUTO", "UTF-8", false}, EncodingCase{"AUTO", "GB18030", false}),
    [](const auto& info) {
      // Builds names such as "UNICODE_from_UTF16LE" and "AUTO_from_GB18030". The iconv part keeps
      // the two AUTO cases apart, and its hyphens are dropped because test names cannot hold them.
      return std::string(info.param.tte) + "_from_" +
             (std::string(info.param.iconv_name) == "UTF-16LE" ? "UTF16LE"
              : std::string(info.param.iconv_name) == "UTF-8"  ? "UTF8"
                                                               : info.param.iconv_name);
    });

// The same English text spoken by two intp65_en voices and one vivi21 voice must give different
// samples, and Catherine's median pitch must be more than 40% above henry's.
TEST_F(EngineTest, TheEngineAndItsVoicesChangeTheSpeech) {
  const std::string english = "The weather is fine today.";
  const Speech catherine =
      Speak(Params::Raw().Set("ent", "intp65_en").Set("vcn", "Catherine"), english);
  const Speech henry = Speak(Params::Raw().Set("ent", "intp65_en").Set("vcn", "henry"), english);
  const Speech terry = Speak(Params::Raw().Set("ent", "vivi21").Set("vcn", "viterry"), english);
  EXPECT_NE(catherine.samples, henry.samples);
  EXPECT_NE(catherine.samples, terry.samples);
  EXPECT_GT(catherine.MedianPitchHz(), 1.4 * henry.MedianPitchHz());
}

}  // namespace
}  // namespace msc::testing
