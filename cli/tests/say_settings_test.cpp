// The command line's settings: every accepted way of naming a choice reaches the engine as the
// window's parameter text, and every refused one says what is valid.
#include "cli/say_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "settings/option_tables.h"

namespace sorvelin::say {
namespace {

using Field = std::optional<std::string> SettingChoices::*;
using Given = std::vector<std::pair<Field, std::string>>;

// Builds the choices by assigning each value through its pointer to member. Only the last value
// given for a field is kept, and fields not named stay disengaged optionals. The order of the
// pairs therefore never reaches Apply, which is why a speaker given before its engine in
// SpeakerOfTheChosenEngine must still be looked up among that engine's speakers.
SettingChoices ChoicesOf(const Given& given) {
  SettingChoices choices;
  for (const auto& [field, value] : given) {
    // Assigning even an empty string engages the optional, so EmptySpeaker passes "" as a given
    // choice rather than leaving the speaker unset.
    choices.*field = value;
  }
  return choices;
}

// The exact text ParameterText must produce when nothing is chosen. Every accepted case expects
// this text with one or two "key=value" parts swapped, so the order of the keys is part of each
// expectation.
constexpr char kDefaults[] =
    "ssm=1,ent=intp65,vcn=xiaoyan,spd=5,vol=5,ttp=text,tte=GB2312,bgs=0,aue=speex;7,"
    "auf=audio/L16;rate=16000";

// One accepted case. The name becomes the test's name through the instantiation's lambda, and the
// parameters are compared with ParameterText as a whole.
struct AcceptedCase {
  const char* name;
  Given given;
  std::string parameters;  // the whole parameter text
};

// Found by gtest through argument-dependent lookup, this makes failure messages show the case's
// name instead of a dump of the struct's bytes.
void PrintTo(const AcceptedCase& c, std::ostream* out) {
  *out << c.name;
}

// The defaults with one part replaced: "key=old" by "key=new".
std::string DefaultsWith(const std::string& from, const std::string& to) {
  // Copies the defaults, then replaces one part of the copy.
  std::string text = kDefaults;
  // Only the first match is replaced, so `from` must occur once in kDefaults. For example,
  // DefaultsWith("spd=5", "spd=0") finds "spd=5" and overwrites its 5 characters with "spd=0".
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  // When `from` is not found, the expectation above fails and the unchanged defaults are returned.
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

class AcceptedChoiceTest : public ::testing::TestWithParam<AcceptedCase> {};

TEST_P(AcceptedChoiceTest, BuildsTheWindowsParameterText) {
  SaySettings settings;
  // An empty string from Apply means every choice was accepted. The refused cases read the same
  // return value as the error text.
  EXPECT_EQ(settings.Apply(ChoicesOf(GetParam().given)), "");
  EXPECT_EQ(settings.ParameterText(), GetParam().parameters);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AcceptedChoiceTest,
    ::testing::Values(
        AcceptedCase{"NothingGivenIsTheWindowsDefaults", {}, kDefaults},
        AcceptedCase{"EngineByListText",
                     {{&SettingChoices::engine, "英文合成引擎"}},
                     DefaultsWith("ent=intp65,vcn=xiaoyan", "ent=intp65_en,vcn=Catherine")},
        AcceptedCase{"EngineByCodeInAnyCase",
                     {{&SettingChoices::engine, "INTP65_en"}},
                     DefaultsWith("ent=intp65,vcn=xiaoyan", "ent=intp65_en,vcn=Catherine")},
        AcceptedCase{"SpeakerByListText",
                     {{&SettingChoices::speaker, "小宇(青年男声)"}},
                     DefaultsWith("vcn=xiaoyan", "vcn=xiaoyu")},
        AcceptedCase{"SpeakerByUniqueStart",
                     {{&SettingChoices::speaker, "小宇"}},
                     DefaultsWith("vcn=xiaoyan", "vcn=xiaoyu")},
        AcceptedCase{"SpeakerByVoiceCode",
                     {{&SettingChoices::speaker, "XiaoYu"}},
                     DefaultsWith("vcn=xiaoyan", "vcn=xiaoyu")},
        // The speaker is looked up among the chosen engine's, whichever option came first.
        AcceptedCase{"SpeakerOfTheChosenEngine",
                     {{&SettingChoices::speaker, "老孙"}, {&SettingChoices::engine, "vivi21"}},
                     DefaultsWith("ent=intp65,vcn=xiaoyan", "ent=vivi21,vcn=vils")},
        AcceptedCase{"EnglishSpeakerByStartIgnoringCase",
                     {{&SettingChoices::engine, "intp65_en"}, {&SettingChoices::speaker, "HEN"}},
                     DefaultsWith("ent=intp65,vcn=xiaoyan", "ent=intp65_en,vcn=henry")},
        AcceptedCase{
            "SpeedLowest", {{&SettingChoices::speed, "0"}}, DefaultsWith("spd=5", "spd=0")},
        AcceptedCase{
            "SpeedHighest", {{&SettingChoices::speed, "10"}}, DefaultsWith("spd=5", "spd=10")},
        AcceptedCase{"Volume", {{&SettingChoices::volume, "7"}}, DefaultsWith("vol=5", "vol=7")},
        AcceptedCase{"TextTypeByCode",
                     {{&SettingChoices::text_type, "ssml"}},
                     DefaultsWith("ttp=text", "ttp=ssml")},
        AcceptedCase{"TextTypeByListText",
                     {{&SettingChoices::text_type, "SSML格式文本"}},
                     DefaultsWith("ttp=text", "ttp=ssml")},
        AcceptedCase{"TextEncodingInAnyCase",
                     {{&SettingChoices::text_encoding, "utf8"}},
                     DefaultsWith("tte=GB2312", "tte=UTF8")},
        AcceptedCase{"BackgroundSound",
                     {{&SettingChoices::background, "1"}},
                     DefaultsWith("bgs=0", "bgs=1")},
        AcceptedCase{"RawAudioHasNoLevel",
                     {{&SettingChoices::audio_encoding, "raw"}},
                     DefaultsWith("aue=speex;7", "aue=raw")},
        AcceptedCase{"RawAudioWithItsOnlyLevel",
                     {{&SettingChoices::audio_encoding, "raw"}, {&SettingChoices::level, "无压缩"}},
                     DefaultsWith("aue=speex;7", "aue=raw")},
        AcceptedCase{"AmrAudioTakesItsDefaultLevel",
                     {{&SettingChoices::audio_encoding, "amr-wb"}},
                     DefaultsWith("aue=speex;7", "aue=amr-wb;5")},
        AcceptedCase{"LevelOfTheChosenEncoding",
                     {{&SettingChoices::level, "7"}, {&SettingChoices::audio_encoding, "amr"}},
                     DefaultsWith("aue=speex;7", "aue=amr;7")},
        AcceptedCase{"LevelOfTheDefaultEncoding",
                     {{&SettingChoices::level, "10"}},
                     DefaultsWith("aue=speex;7", "aue=speex;10")},
        AcceptedCase{"FormatByRate",
                     {{&SettingChoices::format, "8000"}},
                     DefaultsWith("rate=16000", "rate=8000")},
        AcceptedCase{"FormatByListText",
                     {{&SettingChoices::format, "audio/L16;rate=8000"}},
                     DefaultsWith("rate=16000", "rate=8000")}),
    [](const ::testing::TestParamInfo<AcceptedCase>& info) { return info.param.name; });

// One refused case. Each entry of message_parts must appear somewhere in the error; their order
// and the wording around them are not checked.
struct RefusedCase {
  const char* name;
  Given given;
  std::vector<std::string> message_parts;
};

void PrintTo(const RefusedCase& c, std::ostream* out) {
  *out << c.name;
}

class RefusedChoiceTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedChoiceTest, SaysWhatIsValid) {
  SaySettings settings;
  // If Apply accepts the choices it returns "", every non-empty part is then missing, and the case
  // fails.
  const std::string error = settings.Apply(ChoicesOf(GetParam().given));
  for (const std::string& part : GetParam().message_parts) {
    // The parts are matched by containment. EveryWrongChoiceAtOnce therefore asks for "\n--volume"
    // to prove that a second refusal follows the first on a line of its own.
    EXPECT_NE(error.find(part), std::string::npos) << "missing \"" << part << "\" in: " << error;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedChoiceTest,
    ::testing::Values(
        RefusedCase{
            "UnknownEngine",
            {{&SettingChoices::engine, "klingon"}},
            {"--engine", "\"klingon\"", "中文合成引擎, 英文合成引擎, 个性化语音引擎", "intp65_en"}},
        RefusedCase{"SpeakerOfAnotherEngine",
                    {{&SettingChoices::speaker, "henry"}},
                    {"--speaker", "not a speaker of 中文合成引擎", "小妍(青年女声) (xiaoyan)",
                     "belongs to 英文合成引擎"}},
        RefusedCase{"AmbiguousSpeakerStart",
                    {{&SettingChoices::engine, "vivi21"}, {&SettingChoices::speaker, "小"}},
                    {"fits more than one speaker", "小梅（粤语）", "小佳（少年女声）"}},
        RefusedCase{"EmptySpeaker", {{&SettingChoices::speaker, ""}}, {"--speaker", "xiaoyu"}},
        RefusedCase{"SpeedAboveTheRange",
                    {{&SettingChoices::speed, "11"}},
                    {"--speed", "0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10"}},
        RefusedCase{"SpeedNotAsListed", {{&SettingChoices::speed, "5.0"}}, {"--speed", "\"5.0\""}},
        RefusedCase{"UnknownTextType", {{&SettingChoices::text_type, "html"}}, {"text, ssml"}},
        RefusedCase{"UnknownEncoding",
                    {{&SettingChoices::text_encoding, "UTF-16"}},
                    {"--encoding", "AUTO, GB2312, GBK, BIG5, UNICODE, GB18030, UTF8"}},
        RefusedCase{"UnknownBackground", {{&SettingChoices::background, "2"}}, {"0, 1"}},
        RefusedCase{"UnknownAudioEncoding",
                    {{&SettingChoices::audio_encoding, "mp3"}},
                    {"raw, amr, amr-fx, amr-wb, amr-wb-fx, speex, speex-wb"}},
        RefusedCase{"LevelAboveTheEncodingsRange",
                    {{&SettingChoices::audio_encoding, "amr"}, {&SettingChoices::level, "8"}},
                    {"--level", "amr", "0, 1, 2, 3, 4, 5, 6, 7"}},
        RefusedCase{"NumberedLevelForRaw",
                    {{&SettingChoices::audio_encoding, "raw"}, {&SettingChoices::level, "0"}},
                    {"raw", "its levels: 无压缩"}},
        RefusedCase{
            "NoCompressionForSpeex", {{&SettingChoices::level, "无压缩"}}, {"speex", "0, 1, 2"}},
        RefusedCase{"UnknownFormat",
                    {{&SettingChoices::format, "44100"}},
                    {"audio/L16;rate=8000, audio/L16;rate=16000", "8000, 16000"}},
        RefusedCase{"EveryWrongChoiceAtOnce",
                    {{&SettingChoices::speed, "11"}, {&SettingChoices::volume, "x"}},
                    {"--speed", "\n--volume"}}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return info.param.name; });

// Before Apply, the encoding is the ANSI code page and the text is not SSML. Choosing "UNICODE"
// and "ssml" must switch both, to kUtf16Le and to SSML.
TEST(SaySettings, EncodingAndTextTypeFollowTheChoices) {
  SaySettings settings;
  EXPECT_EQ(settings.Encoding(), TextEncoding::kAnsiCodePage);
  EXPECT_FALSE(settings.IsSsml());
  // ASSERT rather than EXPECT, so that a refused Apply stops the test before the checks below
  // report misleading results.
  ASSERT_EQ(settings.Apply(ChoicesOf({{&SettingChoices::text_encoding, "UNICODE"},
                                      {&SettingChoices::text_type, "ssml"}})),
            "");
  EXPECT_EQ(settings.Encoding(), TextEncoding::kUtf16Le);
  EXPECT_TRUE(settings.IsSsml());
}

// The expected parts are built from the option tables themselves, so any row added to a table must
// also show up in the listing. Engines and speakers appear as text, a tab and then the code; text
// encodings, audio encodings and formats appear by their text alone.
TEST(ChoicesListing, NamesEveryChoiceOfEverySetting) {
  const std::string listing = ChoicesListing();
  std::vector<std::string> expected;
  for (const EngineType& engine : kEngineTypes) {
    expected.emplace_back(std::string(engine.text) + "\t" + std::string(engine.code));
    for (const Speaker& speaker : engine.speakers) {
      expected.emplace_back(std::string(speaker.text) + "\t" + std::string(speaker.voice_code));
    }
  }
  for (const TextType& type : kTextTypes) {
    expected.emplace_back(std::string(type.text) + "\t" + std::string(type.code));
  }
  for (const TextEncodingChoice& choice : kTextEncodings)
    expected.emplace_back(choice.text);
  for (const std::string_view text : kAudioEncodings)
    expected.emplace_back(text);
  for (const AudioFormat& format : kAudioFormats)
    expected.emplace_back(format.text);
  expected.emplace_back(kNoCompression);
  // The layout is checked exactly: a header naming the option and its default, then each value on
  // its own line, indented by two spaces.
  expected.emplace_back(
      "--speed (default 5)\n  0\n  1\n  2\n  3\n  4\n  5\n  6\n  7\n  8\n  9\n  10\n");
  expected.emplace_back("--background (default 0)\n  0\n  1\n");
  // Encodings that share a level range share one line, with their default level. This matches
  // AmrAudioTakesItsDefaultLevel giving 5 and the defaults' speex level of 7.
  expected.emplace_back("amr, amr-fx, amr-wb, amr-wb-fx (default 5)");
  expected.emplace_back("speex, speex-wb (default 7)");
  // Only containment is checked. The order of the parts and any extra text in the listing are not.
  for (const std::string& part : expected) {
    EXPECT_NE(listing.find(part), std::string::npos) << "missing: " << part;
  }
}

}  // namespace
}  // namespace sorvelin::say
