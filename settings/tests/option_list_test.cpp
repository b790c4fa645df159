/*
 * Checks BeginsWithIgnoringCase over a table of text, prefix and expected result: ASCII, empty
 * text or prefix, a prefix longer than the text, and letters beyond ASCII (full-width, accented,
 * Cyrillic).
 */
#include "settings/option_list.h"

#include <gtest/gtest.h>

namespace sorvelin {
namespace {

struct PrefixCase {
  const char* text;
  const char* prefix;
  bool begins;
};

class BeginsWithIgnoringCaseTest : public ::testing::TestWithParam<PrefixCase> {};

TEST_P(BeginsWithIgnoringCaseTest, Compares) {
  const PrefixCase& c = GetParam();
  EXPECT_EQ(BeginsWithIgnoringCase(c.text, c.prefix), c.begins) << c.text << " / " << c.prefix;
}

// The last two cases put a byte that is not valid UTF-8 after a folded letter: the byte must match
// exactly, so only the first of them begins.
INSTANTIATE_TEST_SUITE_P(
    Cases, BeginsWithIgnoringCaseTest,
    ::testing::Values(PrefixCase{"speex", "speex", true}, PrefixCase{"speex-wb", "SPEEX", true},
                      PrefixCase{"speex", "speex-wb", false}, PrefixCase{"raw", "", true},
                      PrefixCase{"", "a", false},
                      PrefixCase{"Catherine（英文女声）", "catherine", true},
                      PrefixCase{"小妍(青年女声)", "小妍", true}, PrefixCase{"小妍", "小宇", false},
                      PrefixCase{"ＡＢＣ", "ａｂ", true}, PrefixCase{"Élan", "él", true},
                      PrefixCase{"ПРИВЕТ", "при", true}, PrefixCase{"a\xFF", "A\xFF", true},
                      PrefixCase{"a\xFF", "a\xFE", false}));

}  // namespace
}  // namespace sorvelin
