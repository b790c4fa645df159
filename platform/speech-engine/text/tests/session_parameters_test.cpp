/*
 * Tests ParseSessionParameters, which reads the comma-separated session text into a
 * SessionParameters and returns a status. Accepted cases start from Untouched() and compare all
 * nine fields through Fields(), so a field the parser fails to write is seen. Loops over AllVoices
 * check that each voice is found through its own engine and refused under the other two. Refused
 * cases check the status and a phrase in the reason. They also check that the output is left
 * exactly as it was, both with and without a reason string.
 */
#include "text/session_parameters.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>

namespace msc {
namespace {

// A tuple compares every field in one check and prints each field on a mismatch. Any field added
// to SessionParameters must be added here too, or the tests will not compare it.
auto Fields(const SessionParameters& p) {
  return std::tuple(p.voice, p.speed, p.volume, p.text_type, p.encoding, p.background, p.codec,
                    p.level, p.sample_rate);
}

// Values no parse gives, to see that a refused text leaves them alone.
SessionParameters Untouched() {
  // Each value differs from the parse defaults (speed 5, volume 5, text, auto encoding, no
  // background, speex at level 7, 16000 Hz), so an accepted case proves that the parser wrote
  // every field.
  SessionParameters p;
  p.voice = &AllVoices().back();
  p.speed = 1;
  p.volume = 2;
  p.text_type = TextType::kSsml;
  p.encoding = TextEncoding::kBig5;
  p.background = true;
  p.codec = audio::Codec::kAmrFx;
  p.level = 3;
  p.sample_rate = 8000;
  return p;
}

struct AcceptedCase {
  const char* name;
  std::string text;
  SessionParameters expected;
  friend void PrintTo(const AcceptedCase& c, std::ostream* os) { *os << c.name; }
};

// The voice is found by engine and code; a misspelt pair gives null, which the test rejects before
// comparing.
SessionParameters Expect(std::string_view engine, std::string_view voice, int speed, int volume,
                         TextType type, TextEncoding encoding, bool background, audio::Codec codec,
                         int level, int rate) {
  SessionParameters p;
  p.voice = FindVoice(engine, voice);
  p.speed = speed;
  p.volume = volume;
  p.text_type = type;
  p.encoding = encoding;
  p.background = background;
  p.codec = codec;
  p.level = level;
  p.sample_rate = rate;
  return p;
}

class AcceptedParametersTest : public ::testing::TestWithParam<AcceptedCase> {};

TEST_P(AcceptedParametersTest, Parses) {
  const AcceptedCase& c = GetParam();
  // Because out starts from Untouched, even a text with every key missing must overwrite all
  // fields with defaults.
  SessionParameters out = Untouched();
  std::string why;
  ASSERT_EQ(ParseSessionParameters(c.text, out, &why), ParameterStatus::kOk) << why;
  ASSERT_NE(c.expected.voice, nullptr);
  EXPECT_EQ(Fields(out), Fields(c.expected)) << c.name;
}

using audio::Codec;
using enum TextType;
using enum TextEncoding;

// Defaults seen here: no ent gives intp65 with xiaoyan, and an engine given alone picks its first
// voice. vcn is matched regardless of case. A codec without a level takes 7 for the speex kinds
// and 5 for the amr kinds, and raw has level 0. The highest level is 10 for speex and 7 for amr.
INSTANTIATE_TEST_SUITE_P(
    Cases, AcceptedParametersTest,
    ::testing::Values(
        // The three texts that the window sends.
        AcceptedCase{
            "window default",
            "ssm=1,ent=intp65,vcn=xiaoyan,spd=5,vol=5,ttp=text,tte=GB2312,bgs=0,"
            "aue=speex;7,auf=audio/L16;rate=16000",
            Expect("intp65", "xiaoyan", 5, 5, kText, kGb2312, false, Codec::kSpeex, 7, 16000)},
        AcceptedCase{
            "window English ssml",
            "ssm=1,ent=intp65_en,vcn=henry,spd=10,vol=0,ttp=ssml,tte=UTF8,bgs=1,"
            "aue=amr-wb;3,auf=audio/L16;rate=8000",
            Expect("intp65_en", "henry", 10, 0, kSsml, kUtf8, true, Codec::kAmrWb, 3, 8000)},
        AcceptedCase{"window raw",
                     "ssm=1,ent=vivi21,vcn=vixq,spd=5,vol=5,ttp=text,tte=GB2312,bgs=0,aue=raw,"
                     "auf=audio/L16;rate=16000",
                     Expect("vivi21", "vixq", 5, 5, kText, kGb2312, false, Codec::kRaw, 0, 16000)},
        AcceptedCase{
            "every key missing", "",
            Expect("intp65", "xiaoyan", 5, 5, kText, kAuto, false, Codec::kSpeex, 7, 16000)},
        AcceptedCase{
            "English engine's first voice", "ent=intp65_en",
            Expect("intp65_en", "Catherine", 5, 5, kText, kAuto, false, Codec::kSpeex, 7, 16000)},
        AcceptedCase{"personalised engine's first voice", "ent=vivi21",
                     Expect("vivi21", "vixm", 5, 5, kText, kAuto, false, Codec::kSpeex, 7, 16000)},
        AcceptedCase{
            "voice code in another case", "vcn=XiaoYu,spd=0,vol=10",
            Expect("intp65", "xiaoyu", 0, 10, kText, kAuto, false, Codec::kSpeex, 7, 16000)},
        AcceptedCase{
            "speex-wb default level", "aue=speex-wb,tte=big5",
            Expect("intp65", "xiaoyan", 5, 5, kText, kBig5, false, Codec::kSpeexWb, 7, 16000)},
        AcceptedCase{
            "amr default level", "aue=amr,tte=UNICODE",
            Expect("intp65", "xiaoyan", 5, 5, kText, kUnicode, false, Codec::kAmr, 5, 16000)},
        AcceptedCase{
            "amr-wb-fx default level", "aue=amr-wb-fx",
            Expect("intp65", "xiaoyan", 5, 5, kText, kAuto, false, Codec::kAmrWbFx, 5, 16000)},
        AcceptedCase{
            "highest speex level", "aue=speex;10",
            Expect("intp65", "xiaoyan", 5, 5, kText, kAuto, false, Codec::kSpeex, 10, 16000)},
        AcceptedCase{
            "highest amr level", "aue=amr-fx;7",
            Expect("intp65", "xiaoyan", 5, 5, kText, kAuto, false, Codec::kAmrFx, 7, 16000)},
        AcceptedCase{
            "level zero", "aue=speex-wb;0,ssm=0",
            Expect("intp65", "xiaoyan", 5, 5, kText, kAuto, false, Codec::kSpeexWb, 0, 16000)}),
    [](const auto& info) { return std::to_string(info.index); });

// out.voice is compared by address, so the parser must return the catalogue entry itself, not a
// copy.
TEST(ParseSessionParameters, AcceptsEveryVoiceOfItsEngine) {
  for (const Voice& voice : AllVoices()) {
    SessionParameters out;
    const std::string text = "ent=" + std::string(voice.engine) + ",vcn=" + std::string(voice.code);
    EXPECT_EQ(ParseSessionParameters(text, out), ParameterStatus::kOk) << text;
    EXPECT_EQ(out.voice, &voice) << text;
  }
}

// Naming any voice under either of the other two engines must give kVoiceNotOffered, a reason
// naming the voice code, and untouched output.
TEST(ParseSessionParameters, RefusesEveryVoiceOfAnotherEngine) {
  for (const Voice& voice : AllVoices()) {
    for (const std::string_view engine : {kChineseEngine, kEnglishEngine, kPersonalisedEngine}) {
      if (engine == voice.engine) {
        continue;
      }
      SessionParameters out = Untouched();
      std::string why;
      const std::string text = "ent=" + std::string(engine) + ",vcn=" + std::string(voice.code);
      EXPECT_EQ(ParseSessionParameters(text, out, &why), ParameterStatus::kVoiceNotOffered) << text;
      EXPECT_NE(why.find(voice.code), std::string::npos) << why;
      EXPECT_EQ(Fields(out), Fields(Untouched())) << text;
    }
  }
}

struct RefusedCase {
  const char* name;
  std::string text;
  ParameterStatus status;
  const char* why_contains;
  friend void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }
};

class RefusedParametersTest : public ::testing::TestWithParam<RefusedCase> {};

// The second call passes no reason string and must give the same status.
TEST_P(RefusedParametersTest, LeavesTheParametersAlone) {
  const RefusedCase& c = GetParam();
  SessionParameters out = Untouched();
  std::string why;
  EXPECT_EQ(ParseSessionParameters(c.text, out, &why), c.status) << c.text;
  EXPECT_NE(why.find(c.why_contains), std::string::npos) << c.name << ": " << why;
  EXPECT_EQ(Fields(out), Fields(Untouched()));
  EXPECT_EQ(ParseSessionParameters(c.text, out), c.status) << "without a place for the reason";
}

// Short names keep each refused case on as few lines as possible.
constexpr auto kMalformed = ParameterStatus::kMalformed;
constexpr auto kNotOffered = ParameterStatus::kVoiceNotOffered;

// A malformed value wins over a voice that is not offered, even when vcn comes first
// ("vcn=henry,spd=11" under intp65). An empty vcn counts as not offered, with the engine named in
// the reason. Numbers take plain digits only, with no sign or space, and a value past the 64-bit
// range is refused. Keys match exactly, so a space after a comma makes an unknown key.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedParametersTest,
    ::testing::Values(
        RefusedCase{"unknown voice", "vcn=nobody", kNotOffered, "nobody"},
        RefusedCase{"empty voice", "ent=vivi21,vcn=", kNotOffered, "vivi21"},
        RefusedCase{"malformed before unknown voice", "ent=intp65,vcn=henry,spd=11", kMalformed,
                    "spd"},
        RefusedCase{"pair without equals sign", "ssm=1,spd", kMalformed, "key=value"},
        RefusedCase{"empty key", "=1", kMalformed, "empty key"},
        RefusedCase{"leading comma", ",ssm=1", kMalformed, "empty pair"},
        RefusedCase{"trailing comma", "ssm=1,", kMalformed, "empty pair"},
        RefusedCase{"unknown key", "ssm=1,rate=16000", kMalformed, "unknown key"},
        RefusedCase{"key with a space", "ssm=1, spd=5", kMalformed, "unknown key"},
        RefusedCase{"repeated key", "spd=5,vol=5,spd=6", kMalformed, "spd is given twice"},
        RefusedCase{"ssm 2", "ssm=2", kMalformed, "ssm"},
        RefusedCase{"unknown engine", "ent=intp66", kMalformed, "ent"},
        RefusedCase{"engine in capitals", "ent=INTP65", kMalformed, "ent"},
        RefusedCase{"speed 11", "spd=11", kMalformed, "spd"},
        RefusedCase{"speed with sign", "spd=+5", kMalformed, "spd"},
        RefusedCase{"speed with space", "spd= 5", kMalformed, "spd"},
        RefusedCase{"speed empty", "spd=", kMalformed, "spd"},
        RefusedCase{"volume negative", "vol=-1", kMalformed, "vol"},
        RefusedCase{"volume trailing space", "vol=5 ", kMalformed, "vol"},
        RefusedCase{"volume overflowing", "vol=18446744073709551621", kMalformed, "vol"},
        RefusedCase{"text type in capitals", "ttp=TEXT", kMalformed, "ttp"},
        RefusedCase{"unknown encoding", "tte=UTF-8", kMalformed, "tte"},
        RefusedCase{"background true", "bgs=true", kMalformed, "bgs"},
        RefusedCase{"unknown codec", "aue=mp3", kMalformed, "aue"},
        RefusedCase{"raw with a level", "aue=raw;0", kMalformed, "raw"},
        RefusedCase{"speex level 11", "aue=speex;11", kMalformed, "aue"},
        RefusedCase{"amr level 8", "aue=amr-wb;8", kMalformed, "aue"},
        RefusedCase{"empty level", "aue=speex;", kMalformed, "aue"},
        RefusedCase{"two levels", "aue=speex;7;1", kMalformed, "aue"},
        RefusedCase{"level with space", "aue=speex; 7", kMalformed, "aue"},
        RefusedCase{"unknown rate", "auf=audio/L16;rate=22050", kMalformed, "auf"},
        RefusedCase{"format without rate", "auf=audio/L16", kMalformed, "auf"},
        RefusedCase{"format trailing space", "auf=audio/L16;rate=16000 ", kMalformed, "auf"}),
    [](const auto& info) { return std::to_string(info.index); });

}  // namespace
}  // namespace msc
