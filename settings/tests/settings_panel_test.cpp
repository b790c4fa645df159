/*
 * Tests the panel routines against the fixture's in-memory lists: SetUp fills every list, and each
 * test then checks the lists' items and selections after picks or a restore. Items and Numerals
 * build the expected item lists, and SelectedTexts reads every selection in the panel's order.
 */
#include "settings/settings_panel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/option_tables.h"
#include "testing/settings_fixture.h"

namespace sorvelin {
namespace {

using testing::MemoryPanel;

// Lists every item in order; Count is the fixture list's item count.
std::vector<std::string> Items(const MemoryOptionList& list) {
  std::vector<std::string> items;
  for (int i = 0; i < list.Count(); ++i)
    items.push_back(list.ItemText(i));
  return items;
}

// The numerals "0" … last as texts, the form in which speed, volume and levels are filled:
// Numerals(7) has eight items.
std::vector<std::string> Numerals(int last) {
  std::vector<std::string> numerals;
  for (int v = 0; v <= last; ++v)
    numerals.push_back(std::to_string(v));
  return numerals;
}

class SettingsPanelTest : public ::testing::Test {
 protected:
  void SetUp() override { FillOptionLists(m_.panel); }

  // The ten lists' selected texts, in the panel's order.
  std::vector<std::string> SelectedTexts() const {
    std::vector<std::string> texts;
    for (const MemoryOptionList* list :
         {&m_.engine_type, &m_.speaker, &m_.speed, &m_.volume, &m_.text_type, &m_.text_encoding,
          &m_.background_sound, &m_.audio_encoding, &m_.audio_format, &m_.compression_level}) {
      // An unselected list adds an empty text, so a missing default shows as "" in the comparison.
      texts.push_back(list->ItemText(list->SelectedIndex()));
    }
    return texts;
  }

  void ExpectDefaults() const {
    EXPECT_EQ(SelectedTexts(),
              (std::vector<std::string>{"中文合成引擎", "小妍(青年女声)", "5", "5", "普通格式文本",
                                        "GB2312", "0", "speex", "audio/L16;rate=16000", "7"}));
    // Indexes are checked as well as texts because selection is by prefix: index 5 proves "speex"
    // won over "speex-wb", and index 7 is the item "7" in 0 … 10.
    EXPECT_EQ(m_.audio_encoding.SelectedIndex(), 5);
    EXPECT_EQ(m_.text_encoding.SelectedIndex(), 1);
    EXPECT_EQ(m_.audio_format.SelectedIndex(), 1);
    EXPECT_EQ(m_.compression_level.SelectedIndex(), 7);
  }

  void ExpectFixedListSizes() const {
    EXPECT_EQ(Items(m_.engine_type),
              (std::vector<std::string>{"中文合成引擎", "英文合成引擎", "个性化语音引擎"}));
    EXPECT_EQ(Items(m_.speed), Numerals(10));
    EXPECT_EQ(Items(m_.volume), Numerals(10));
    EXPECT_EQ(Items(m_.text_type), (std::vector<std::string>{"普通格式文本", "ssml格式文本"}));
    EXPECT_EQ(Items(m_.text_encoding), (std::vector<std::string>{"AUTO", "GB2312", "GBK", "BIG5",
                                                                 "UNICODE", "GB18030", "UTF8"}));
    EXPECT_EQ(Items(m_.background_sound), (std::vector<std::string>{"0", "1"}));
    EXPECT_EQ(Items(m_.audio_encoding),
              (std::vector<std::string>{"raw", "amr", "amr-fx", "amr-wb", "amr-wb-fx", "speex",
                                        "speex-wb"}));
    EXPECT_EQ(Items(m_.audio_format),
              (std::vector<std::string>{"audio/L16;rate=8000", "audio/L16;rate=16000"}));
  }

  MemoryPanel m_;
};

TEST_F(SettingsPanelTest, FillingSelectsEveryDefault) {
  ExpectFixedListSizes();
  ExpectDefaults();
}

TEST_F(SettingsPanelTest, RestoringDefaultsUndoesEveryChoiceAndAddsNothing) {
  m_.Pick(m_.engine_type, "个性化语音引擎");
  m_.Pick(m_.speaker, "老孙（老年男声）");
  m_.Pick(m_.audio_encoding, "amr");
  m_.Pick(m_.compression_level, "3");
  m_.Pick(m_.speed, "9");
  m_.Pick(m_.audio_format, "audio/L16;rate=8000");
  // Repeated three times to show that the restore neither adds items to the fixed lists nor keeps
  // old items in the dependent lists, which are cleared before they are rebuilt.
  for (int i = 0; i < 3; ++i) {
    ApplyDefaults(m_.panel);
    ExpectFixedListSizes();
    ExpectDefaults();
    // The restore puts back the Chinese engine's two speakers and speex's eleven levels.
    EXPECT_EQ(Items(m_.speaker), (std::vector<std::string>{"小妍(青年女声)", "小宇(青年男声)"}));
    EXPECT_EQ(Items(m_.compression_level), Numerals(10));
  }
}

// first_speakers is compared with the start of the list only; default_index is where the engine's
// default speaker lands.
struct EngineCase {
  std::string engine;
  std::vector<std::string> first_speakers;
  int speaker_count;
  int default_index;
};

class EngineTypeTest : public SettingsPanelTest,
                       public ::testing::WithParamInterface<EngineCase> {};

TEST_P(EngineTypeTest, SpeakerListFollowsTheEngine) {
  const EngineCase& c = GetParam();
  m_.Pick(m_.engine_type, c.engine);
  const std::vector<std::string> items = Items(m_.speaker);
  ASSERT_EQ(static_cast<int>(items.size()), c.speaker_count);
  EXPECT_EQ(std::vector<std::string>(items.begin(), items.begin() + c.first_speakers.size()),
            c.first_speakers);
  EXPECT_EQ(m_.speaker.SelectedIndex(), c.default_index);
}

// The personalised default 小芹 is the eighth row, so its index is 7; both two-speaker engines
// default to their first row.
INSTANTIATE_TEST_SUITE_P(
    Engines, EngineTypeTest,
    ::testing::Values(EngineCase{"中文合成引擎", {"小妍(青年女声)", "小宇(青年男声)"}, 2, 0},
                      EngineCase{
                          "英文合成引擎", {"Catherine（英文女声）", "henry（英文男声）"}, 2, 0},
                      EngineCase{"个性化语音引擎", {"小梅（粤语）", "小莉（台湾普通话）"}, 15, 7}));

// Picking the engine that is already selected still rebuilds the list, so a changed speaker goes
// back to the default.
TEST_F(SettingsPanelTest, RepickingTheEngineResetsTheSpeaker) {
  m_.Pick(m_.speaker, "小宇(青年男声)");
  m_.Pick(m_.engine_type, "中文合成引擎");
  EXPECT_EQ(m_.speaker.ItemText(m_.speaker.SelectedIndex()), "小妍(青年女声)");
}

struct EncodingCase {
  std::string encoding;
  std::vector<std::string> levels;
  std::string default_level;
};

class AudioEncodingTest : public SettingsPanelTest,
                          public ::testing::WithParamInterface<EncodingCase> {};

TEST_P(AudioEncodingTest, LevelsFollowTheEncoding) {
  const EncodingCase& c = GetParam();
  m_.Pick(m_.compression_level, "9");  // an earlier choice is not carried over
  m_.Pick(m_.audio_encoding, c.encoding);
  EXPECT_EQ(Items(m_.compression_level), c.levels);
  // The earlier "9" must not survive: for amr it is no longer an item, and for speex it is still
  // an item but must give way to "7".
  EXPECT_EQ(m_.compression_level.ItemText(m_.compression_level.SelectedIndex()), c.default_level);
}

// amr-wb and amr-wb-fx share the "amr" prefix and speex-wb the "spe" one; raw offers the single
// "无压缩".
INSTANTIATE_TEST_SUITE_P(Encodings, AudioEncodingTest,
                         ::testing::Values(EncodingCase{"raw", {"无压缩"}, "无压缩"},
                                           EncodingCase{"amr", Numerals(7), "5"},
                                           EncodingCase{"amr-fx", Numerals(7), "5"},
                                           EncodingCase{"amr-wb", Numerals(7), "5"},
                                           EncodingCase{"amr-wb-fx", Numerals(7), "5"},
                                           EncodingCase{"speex", Numerals(10), "7"},
                                           EncodingCase{"speex-wb", Numerals(10), "7"}));

// Runs on unfilled lists: an engine text with no row and an encoding whose first three characters
// match no prefix leave both dependent lists cleared and unselected.
TEST(DependentLists, AnUnknownControllingTextLeavesTheListEmpty) {
  MemoryPanel m;
  m.engine_type.AddItem("其他引擎");
  m.engine_type.Select(0);
  m.audio_encoding.AddItem("mp3");
  m.audio_encoding.Select(0);
  OnEngineTypeSelected(m.panel);
  OnAudioEncodingSelected(m.panel);
  EXPECT_EQ(m.speaker.Count(), 0);
  EXPECT_EQ(m.speaker.SelectedIndex(), -1);
  EXPECT_EQ(m.compression_level.Count(), 0);
  EXPECT_EQ(m.compression_level.SelectedIndex(), -1);
}

}  // namespace
}  // namespace sorvelin
