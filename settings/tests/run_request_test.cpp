/*
 * Tests the run request in three table-driven suites: whole parameter texts for chosen selections,
 * errors for selections outside their tables, and the meanings a request carries besides the text.
 * Each case starts from filled lists with their defaults, changes some through the fixture's
 * MemoryPanel, and only then builds, so a case states just what differs from the defaults.
 */
#include "settings/run_request.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "testing/settings_fixture.h"

namespace sorvelin {
namespace {

using testing::MemoryPanel;

// One expected parameter text; choose changes the defaults before the build. PrintTo makes gtest
// show a case by its name, since std::function has no operator<<.
struct ParameterCase {
  std::string name;
  std::function<void(MemoryPanel&)> choose;
  std::string expected;
  friend void PrintTo(const ParameterCase& c, std::ostream* os) { *os << c.name; }
};

class SessionParametersTest : public ::testing::TestWithParam<ParameterCase> {};

TEST_P(SessionParametersTest, BuildsTheText) {
  MemoryPanel m;
  FillOptionLists(m.panel);
  GetParam().choose(m);
  const SessionParameters parameters = BuildSessionParameters(m.panel);
  // ok is checked first so that a failing case prints the error rather than only an empty text.
  EXPECT_TRUE(parameters.ok()) << parameters.error;
  EXPECT_EQ(parameters.text, GetParam().expected);
}

// Cases are named by index because gtest accepts only letters, digits and underscores in a
// parameter name, and these names have spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, SessionParametersTest,
    ::testing::Values(
        ParameterCase{"defaults", [](MemoryPanel&) {},
                      "ssm=1,ent=intp65,vcn=xiaoyan,spd=5,vol=5,ttp=text,tte=GB2312,bgs=0,"
                      "aue=speex;7,auf=audio/L16;rate=16000"},
        ParameterCase{"english engine, every list changed",
                      [](MemoryPanel& m) {
                        // The engine is picked before the speaker and the audio encoding before
                        // the level, since each pick of the first rebuilds the second list and
                        // resets its selection.
                        m.Pick(m.engine_type, "英文合成引擎");
                        m.Pick(m.speaker, "henry（英文男声）");
                        m.Pick(m.speed, "10");
                        m.Pick(m.volume, "0");
                        m.Pick(m.text_type, "ssml格式文本");
                        m.Pick(m.text_encoding, "UTF8");
                        m.Pick(m.background_sound, "1");
                        m.Pick(m.audio_encoding, "amr-wb");
                        // amr-wb's levels run 0 … 7, so "3" is among them.
                        m.Pick(m.compression_level, "3");
                        m.Pick(m.audio_format, "audio/L16;rate=8000");
                      },
                      "ssm=1,ent=intp65_en,vcn=henry,spd=10,vol=0,ttp=ssml,tte=UTF8,bgs=1,"
                      "aue=amr-wb;3,auf=audio/L16;rate=8000"},
        ParameterCase{"personalised default speaker, raw",
                      [](MemoryPanel& m) {
                        // No speaker is picked, so the engine's default 小芹 goes out as vixq; raw
                        // drops the level suffix.
                        m.Pick(m.engine_type, "个性化语音引擎");
                        m.Pick(m.audio_encoding, "raw");
                      },
                      "ssm=1,ent=vivi21,vcn=vixq,spd=5,vol=5,ttp=text,tte=GB2312,bgs=0,aue=raw,"
                      "auf=audio/L16;rate=16000"},
        ParameterCase{"speex-wb at the highest level",
                      [](MemoryPanel& m) {
                        // "speex-wb" is the last encoding and "10" the top speex level.
                        m.Pick(m.audio_encoding, "speex-wb");
                        m.Pick(m.compression_level, "10");
                      },
                      "ssm=1,ent=intp65,vcn=xiaoyan,spd=5,vol=5,ttp=text,tte=GB2312,bgs=0,"
                      "aue=speex-wb;10,auf=audio/L16;rate=16000"},
        ParameterCase{"terry keeps its code, unicode goes out as named",
                      [](MemoryPanel& m) {
                        // Terry's code viterry is kept as written, while UNICODE goes out under
                        // its list name although it is written as UTF-16LE.
                        m.Pick(m.engine_type, "个性化语音引擎");
                        m.Pick(m.speaker, "Terry（青年女英文）");
                        m.Pick(m.text_encoding, "UNICODE");
                      },
                      "ssm=1,ent=vivi21,vcn=viterry,spd=5,vol=5,ttp=text,tte=UNICODE,bgs=0,"
                      "aue=speex;7,auf=audio/L16;rate=16000"},
        ParameterCase{"catherine is capitalised",
                      [](MemoryPanel& m) {
                        // The English default is Catherine, whose code keeps its capital.
                        m.Pick(m.engine_type, "英文合成引擎");
                        m.Pick(m.text_encoding, "AUTO");
                      },
                      "ssm=1,ent=intp65_en,vcn=Catherine,spd=5,vol=5,ttp=text,tte=AUTO,bgs=0,"
                      "aue=speex;7,auf=audio/L16;rate=16000"},
        ParameterCase{"the last personalised speaker",
                      [](MemoryPanel& m) {
                        m.Pick(m.engine_type, "个性化语音引擎");
                        m.Pick(m.speaker, "艳萍（带语气）");
                        // amr-fx shares the amr levels, so its default 5 is appended.
                        m.Pick(m.audio_encoding, "amr-fx");
                      },
                      "ssm=1,ent=vivi21,vcn=viyping,spd=5,vol=5,ttp=text,tte=GB2312,bgs=0,"
                      "aue=amr-fx;5,auf=audio/L16;rate=16000"}),
    [](const auto& info) { return std::to_string(info.index); });

// A selection that BuildSessionParameters must reject; list is the list name that the error has to
// contain.
struct BadSelectionCase {
  std::string name;
  std::function<void(MemoryPanel&)> choose;
  std::string list;
  friend void PrintTo(const BadSelectionCase& c, std::ostream* os) { *os << c.name; }
};

class SelectionOutsideTableTest : public ::testing::TestWithParam<BadSelectionCase> {};

TEST_P(SelectionOutsideTableTest, IsAnErrorNamingTheList) {
  MemoryPanel m;
  FillOptionLists(m.panel);
  GetParam().choose(m);
  const SessionParameters parameters = BuildSessionParameters(m.panel);
  EXPECT_FALSE(parameters.ok());
  EXPECT_TRUE(parameters.text.empty());
  // Only the list name is required to appear, not the whole message.
  EXPECT_NE(parameters.error.find(GetParam().list), std::string::npos) << parameters.error;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SelectionOutsideTableTest,
    ::testing::Values(BadSelectionCase{"no engine",
                                       [](MemoryPanel& m) { m.engine_type.Select(-1); },
                                       "组合框_引擎类型"},
                      BadSelectionCase{"a fourth engine",
                                       [](MemoryPanel& m) {
                                         // The list gets a fourth item at index 3, one past the
                                         // three engine rows.
                                         m.engine_type.AddItem("第四引擎");
                                         m.engine_type.Select(3);
                                       },
                                       "组合框_引擎类型"},
                      BadSelectionCase{"speaker beyond the engine's table",
                                       [](MemoryPanel& m) {
                                         // The Chinese engine has two speakers, so the added third
                                         // item at index 2 is outside its table.
                                         m.speaker.AddItem("多余的发音人");
                                         m.speaker.Select(2);
                                       },
                                       "组合框_发音人"},
                      BadSelectionCase{"no text type",
                                       [](MemoryPanel& m) { m.text_type.Select(-1); },
                                       "组合框_文本类型"}),
    [](const auto& info) { return std::to_string(info.index); });

// What the request carries besides the parameter text, for the choices whose meaning is not
// their own list text.
struct MeaningCase {
  std::string name;
  std::function<void(MemoryPanel&)> choose;
  TextEncoding encoding;
  bool detected_by_engine;
  bool ssml;
  std::uint32_t sample_rate;
  friend void PrintTo(const MeaningCase& c, std::ostream* os) { *os << c.name; }
};

class RunRequestMeaningTest : public ::testing::TestWithParam<MeaningCase> {};

TEST_P(RunRequestMeaningTest, CarriesTheRowsMeanings) {
  const MeaningCase& c = GetParam();
  MemoryPanel m;
  FillOptionLists(m.panel);
  c.choose(m);
  const RunRequestResult built = BuildRunRequest(m.panel);
  ASSERT_TRUE(built.ok()) << built.error;
  // The request's text must be the very text that BuildSessionParameters makes from the same
  // selections.
  EXPECT_EQ(built.request.parameter_text, BuildSessionParameters(m.panel).text);
  EXPECT_EQ(built.request.text_encoding.encoding, c.encoding);
  EXPECT_EQ(built.request.text_encoding.detected_by_engine, c.detected_by_engine);
  EXPECT_EQ(built.request.ssml, c.ssml);
  EXPECT_EQ(built.request.sample_rate, c.sample_rate);
}

// Named by each case's name, which is why these names use underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunRequestMeaningTest,
    ::testing::Values(
        MeaningCase{"defaults", [](MemoryPanel&) {}, TextEncoding::kAnsiCodePage, false, false,
                    16000},
        // AUTO goes out in the code page like GB18030, but only AUTO lets the engine detect it.
        MeaningCase{"auto", [](MemoryPanel& m) { m.Pick(m.text_encoding, "AUTO"); },
                    TextEncoding::kAnsiCodePage, true, false, 16000},
        MeaningCase{"gb18030", [](MemoryPanel& m) { m.Pick(m.text_encoding, "GB18030"); },
                    TextEncoding::kAnsiCodePage, false, false, 16000},
        MeaningCase{"unicode_ssml_narrowband",
                    [](MemoryPanel& m) {
                      // Three lists changed at once, each feeding a different field: UTF-16LE,
                      // ssml true, 8000.
                      m.Pick(m.text_encoding, "UNICODE");
                      m.Pick(m.text_type, "ssml格式文本");
                      m.Pick(m.audio_format, "audio/L16;rate=8000");
                    },
                    TextEncoding::kUtf16Le, false, true, 8000},
        MeaningCase{"big5", [](MemoryPanel& m) { m.Pick(m.text_encoding, "BIG5"); },
                    TextEncoding::kBig5, false, false, 16000},
        MeaningCase{"utf8", [](MemoryPanel& m) { m.Pick(m.text_encoding, "UTF8"); },
                    TextEncoding::kUtf8, false, false, 16000},
        // Nothing selected in the format list: the wave still gets a rate.
        MeaningCase{"no_format", [](MemoryPanel& m) { m.audio_format.Select(-1); },
                    TextEncoding::kAnsiCodePage, false, false, 16000}),
    [](const auto& info) { return info.param.name; });

// Text type index 2 lies outside the two text types; BuildRunRequest passes the error on
// unchanged.
TEST(RunRequest, ASelectionOutsideItsTableIsAnErrorAndNoRequest) {
  MemoryPanel m;
  FillOptionLists(m.panel);
  m.text_type.AddItem("第三种文本");
  m.text_type.Select(2);
  const RunRequestResult built = BuildRunRequest(m.panel);
  EXPECT_FALSE(built.ok());
  EXPECT_NE(built.error.find("组合框_文本类型"), std::string::npos);
}

TEST(TextEncodingChoiceNamed, ANameOutsideTheListGoesOutInTheCodePage) {
  // EBCDIC is not a row, so the fallback row with an empty text comes back.
  const TextEncodingChoice choice = TextEncodingChoiceNamed("EBCDIC");
  EXPECT_EQ(choice.encoding, TextEncoding::kAnsiCodePage);
  EXPECT_FALSE(choice.detected_by_engine);
}

TEST(SampleRateForFormatIndex, FirstFormatIsNarrowbandEverythingElseWideband) {
  EXPECT_EQ(SampleRateForFormatIndex(0), 8000u);
  EXPECT_EQ(SampleRateForFormatIndex(1), 16000u);
  // 7 is past the two formats and -1 is no selection; both fall back to 16000.
  EXPECT_EQ(SampleRateForFormatIndex(7), 16000u);
  EXPECT_EQ(SampleRateForFormatIndex(-1), 16000u);
}

}  // namespace
}  // namespace sorvelin
