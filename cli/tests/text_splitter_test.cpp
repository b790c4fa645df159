// Cutting long texts into pieces the engine takes: where the cuts fall, in which encoding the
// limit is measured, and that nothing is lost or cut inside a character.
#include "cli/text_splitter.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace sorvelin::say {
namespace {

struct SplitCase {
  const char* name;
  std::string text;
  TextEncoding encoding;
  std::size_t limit;
  std::vector<std::string> pieces;
};

void PrintTo(const SplitCase& c, std::ostream* out) {
  *out << c.name;
}

class SplitTextTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitTextTest, CutsWhereExpected) {
  const SplitCase& c = GetParam();
  std::vector<std::string> pieces;
  for (const std::string_view piece : SplitText(c.text, c.encoding, c.limit)) {
    pieces.emplace_back(piece);
  }
  EXPECT_EQ(pieces, c.pieces);
}

constexpr TextEncoding kGb = TextEncoding::kAnsiCodePage;
constexpr TextEncoding kUtf8 = TextEncoding::kUtf8;
constexpr TextEncoding kUtf16 = TextEncoding::kUtf16Le;
constexpr TextEncoding kBig5 = TextEncoding::kBig5;

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitTextTest,
    ::testing::Values(
        SplitCase{"EmptyTextGivesNoPieces", "", kGb, 8, {}},
        SplitCase{"TextWithinTheLimitStaysWhole", "你好。世界。", kGb, 12, {"你好。世界。"}},
        // Each sentence is 8 bytes in GB18030: the second would straddle a 12-byte limit.
        SplitCase{"SentenceStraddlingTheLimitStartsTheNextPiece",
                  "一二三。四五六。",
                  kGb,
                  12,
                  {"一二三。", "四五六。"}},
        SplitCase{
            "SentencesArePackedWhileTheyFit", "Ab. Cd! Ef? Gh.", kUtf8, 8, {"Ab. Cd! ", "Ef? Gh."}},
        SplitCase{"SentenceLongerThanTheLimitIsCutAtClauses",
                  "短句。一二，三四、五六：七八。尾。",
                  kGb,
                  8,
                  {"短句。", "一二，", "三四、", "五六：", "七八。", "尾。"}},
        SplitCase{"ClauseLongerThanTheLimitIsCutAtWordGaps",
                  "one two three four, five.",
                  kUtf8,
                  10,
                  {"one two ", "three ", "four, ", "five."}},
        SplitCase{"WordLongerThanTheLimitIsCutBetweenCharacters",
                  "abcdefghij",
                  kUtf8,
                  4,
                  {"abcd", "efgh", "ij"}},
        // 你 takes three bytes in UTF-8: with two bytes used, it does not fit into a limit of 4.
        SplitCase{
            "MultiByteCharacterAtTheBoundaryMovesWhole", "ab你好", kUtf8, 4, {"ab", "你", "好"}},
        SplitCase{"MultiByteCharacterThatFitsExactlyStays", "ab你好", kUtf8, 5, {"ab你", "好"}},
        SplitCase{"SurrogatePairIsNeverCut", "a😀b", kUtf16, 4, {"a", "😀", "b"}},
        SplitCase{"SurrogatePairFitsWithItsNeighbour", "a😀b", kUtf16, 6, {"a😀", "b"}},
        // 你好。 is 6 bytes in GB18030 and 9 in UTF-8.
        SplitCase{
            "LimitIsCountedInTheSessionsEncodingGb", "你好。你好。", kGb, 12, {"你好。你好。"}},
        SplitCase{"LimitIsCountedInTheSessionsEncodingUtf8",
                  "你好。你好。",
                  kUtf8,
                  12,
                  {"你好。", "你好。"}},
        SplitCase{"LimitIsCountedInTheSessionsEncodingUtf16",
                  "你好。你好。",
                  kUtf16,
                  8,
                  {"你好。", "你好。"}},
        // A character that BIG5 lacks goes out as one "?".
        SplitCase{
            "UnrepresentableCharacterCountsAsItsReplacement", "😀😀😀😀😀", kBig5, 4, {"😀😀😀😀", "😀"}},
        SplitCase{"DotEndsASentenceOnlyBeforeWhiteSpaceOrTheEnd",
                  "Pi is 3.14 or so. Yes.",
                  kUtf8,
                  18,
                  {"Pi is 3.14 or so. ", "Yes."}},
        SplitCase{"ClosingQuotesStayWithTheirSentence",
                  "他说：“好。”然后走了。",
                  kGb,
                  14,
                  {"他说：“好。”", "然后走了。"}},
        SplitCase{"LineBreakEndsASentenceAndStaysWhole",
                  "第一行\r\n第二行",
                  kGb,
                  10,
                  {"第一行\r\n", "第二行"}},
        SplitCase{"RunOfMarksEndsOnce", "真的吗？！好。", kGb, 10, {"真的吗？！", "好。"}}),
    [](const ::testing::TestParamInfo<SplitCase>& info) { return info.param.name; });

// Whatever the text, encoding and limit: nothing is lost or reordered, every piece fits, and
// every piece is whole text in its own right (it encodes to its share of the whole).
class SplitInvariantsTest : public ::testing::TestWithParam<std::tuple<TextEncoding, std::size_t>> {
};

TEST_P(SplitInvariantsTest, PiecesJoinToTheTextAndEachFits) {
  const auto [encoding, limit] = GetParam();
  std::string text;
  for (int i = 0; i < 40; ++i) {
    text += "第" + std::to_string(i) + "句话，有点长、也有标点：还有English words and 😀 emoji；";
    text += i % 3 == 0 ? "Sentence ends here. " : "然后换行\r\n";
    text += i % 7 == 0 ? std::string(300, 'x') + " " : "";
  }
  const std::vector<std::string_view> pieces = SplitText(text, encoding, limit);
  std::string joined;
  std::size_t encoded_total = 0;
  for (const std::string_view piece : pieces) {
    const std::size_t size = EncodeText(piece, encoding).size();
    EXPECT_GT(size, 0u);
    EXPECT_LE(size, limit);
    encoded_total += size;
    joined += piece;
  }
  EXPECT_EQ(joined, text);
  EXPECT_EQ(encoded_total, EncodeText(text, encoding).size());
}

INSTANTIATE_TEST_SUITE_P(EncodingsAndLimits, SplitInvariantsTest,
                         ::testing::Combine(::testing::Values(kGb, kBig5, kUtf16, kUtf8),
                                            ::testing::Values(kMinPieceLimit, 7, 64, 2048)));

// A run of dots that ends no sentence is read once, not once for each of its dots: a megabyte of
// them is cut at once rather than in hours. The dots before "x" end nothing; ". " does.
TEST(SegmentsAt, ReadsALongRunOfDotsOnce) {
  const std::string dots(std::size_t{1} << 20, '.');
  const std::string text = dots + "x. y";
  const std::vector<std::string_view> segments = SegmentsAt(text, Boundary::kSentence);
  ASSERT_EQ(segments.size(), 2u);
  EXPECT_EQ(segments[0], dots + "x. ");
  EXPECT_EQ(segments[1], "y");
}

TEST(SplitText, RefusesALimitTooSmallForEveryCharacter) {
  EXPECT_THROW(SplitText("abc", kUtf8, kMinPieceLimit - 1), std::invalid_argument);
}

}  // namespace
}  // namespace sorvelin::say
