// Reading a text as it streams in: whatever the cut of the chunks, the pieces are those of the
// whole text, the text is prepared as the window holds it, bad bytes are found where they are,
// and the held text stays bounded however long the input.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cli/progress.h"
#include "cli/text_splitter.h"
#include "cli/text_stream.h"

namespace sorvelin::say {
namespace {

// Gives a reader that copies its own captured copy of the text into each buffer it is handed, at
// most `size` bytes per call, and gives 0 once every byte has been copied.
ChunkReader ReaderOf(const std::string& text) {
  return [text, offset = std::size_t{0}](char* buffer, std::size_t size) mutable {
    // The last read takes what is left: with a 10-byte text, offset 8 and a buffer of 5, it copies
    // 2 bytes.
    const std::size_t count = std::min(size, text.size() - offset);
    std::copy_n(text.data() + offset, count, buffer);
    offset += count;
    return count;
  };
}

// Drains a stream over the text, read `chunk_size` bytes at a time, until Next gives no value. Its
// defaults match WholeTextPieces so that the two results can be compared.
std::vector<std::string> AllPieces(const std::string& text, std::size_t chunk_size,
                                   std::size_t limit = 64,
                                   TextEncoding encoding = TextEncoding::kAnsiCodePage) {
  StreamOptions options;
  options.limit = limit;
  options.encoding = encoding;
  options.chunk_size = chunk_size;
  PieceStream stream(ReaderOf(text), options, "the text");
  std::vector<std::string> pieces;
  while (std::optional<std::string> piece = stream.Next()) {
    pieces.push_back(*piece);
  }
  return pieces;
}

// The reference: the whole text cut in one call. It is only comparable when `prepared` is already
// in the window's form, with no byte-order mark and only CR LF breaks, as Sentences gives it.
std::vector<std::string> WholeTextPieces(const std::string& prepared, std::size_t limit = 64,
                                         TextEncoding encoding = TextEncoding::kAnsiCodePage) {
  std::vector<std::string> pieces;
  for (const std::string_view piece : SplitText(prepared, encoding, limit)) {
    pieces.emplace_back(piece);
  }
  return pieces;
}

// Sentence 0, 11, 22 and so on is over 64 bytes and is cut on its own. Other multiples of 7 are
// English, the rest Chinese with a comma. A CR LF follows sentences 4, 9, 14 and so on.
std::string Sentences(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (i % 11 == 0) {
      // Longer than a piece: cut at its clauses and words, on its own.
      text += "A long sentence of many words that no piece can hold, cut at its gaps, and more. ";
    } else {
      text += i % 7 == 0 ? "A sentence in English, with a clause. "
                         : "第" + std::to_string(i) + "句话，有一个逗号。";
    }
    if (i % 5 == 4) {
      text += "\r\n";
    }
  }
  return text;
}

// Cut anywhere, in chunks of any size (inside characters, line breaks and the byte-order mark),
// the text gives the pieces that the whole text gives.
TEST(PieceStreamTest, GivesThePiecesOfTheWholeTextWhateverTheChunks) {
  const std::string text = Sentences(300);
  const std::vector<std::string> expected = WholeTextPieces(text);
  // Makes sure the text spans many pieces, so that chunk ends really fall inside and between them.
  ASSERT_GT(expected.size(), 40U);
  // A chunk of 1 cuts every multi-byte character and every CR LF across reads; 1 << 20 takes the
  // whole text in one read.
  for (const std::size_t chunk : {1, 2, 3, 5, 64, 1000, 1 << 20}) {
    SCOPED_TRACE("chunk " + std::to_string(chunk));
    EXPECT_EQ(AllPieces(text, chunk), expected);
  }
}

TEST(PieceStreamTest, CutsASentenceLongerThanTheLookAheadAsItStands) {
  // Words of ten letters with a space at 10, 21, 32 and so on, and no sentence mark anywhere: the
  // one sentence is far longer than any piece, so it must be cut at word gaps as it streams.
  std::string text(5000, 'a');
  for (std::size_t i = 10; i < text.size(); i += 11) {
    text[i] = ' ';
  }
  std::string joined;
  for (const std::string& piece : AllPieces(text, 100)) {
    EXPECT_LE(piece.size(), 64U);
    joined += piece;
  }
  EXPECT_EQ(joined, text);
}

// The text as the window holds it: no byte-order mark, every line break as CR LF.
struct PreparedCase {
  const char* name;
  std::string input;
  std::string prepared;
};

void PrintTo(const PreparedCase& c, std::ostream* out) {
  *out << c.name;
}

class PreparedTest : public ::testing::TestWithParam<PreparedCase> {};

// A limit of 4096 keeps the piece cuts out of the way. Chunks of 1 and 2 split the three-byte mark
// and CR LF across reads.
TEST_P(PreparedTest, PreparesTheTextAcrossChunkEnds) {
  for (const std::size_t chunk : {1, 2, 4096}) {
    SCOPED_TRACE("chunk " + std::to_string(chunk));
    std::string joined;
    for (const std::string& piece : AllPieces(GetParam().input, chunk, 4096)) {
      joined += piece;
    }
    EXPECT_EQ(joined, GetParam().prepared);
  }
}

// "Mixed" reads LF, CR, CR LF, LF, so it becomes four CR LF. A lone CR becomes CR LF rather than
// being dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, PreparedTest,
    ::testing::Values(PreparedCase{"ByteOrderMark", "\xEF\xBB\xBF你好", "你好"},
                      PreparedCase{"ByteOrderMarkAlone", "\xEF\xBB\xBF", ""},
                      PreparedCase{"ByteOrderMarkOnlyAtTheStart", "a\xEF\xBB\xBF", "a\xEF\xBB\xBF"},
                      PreparedCase{"LineFeeds", "一\n二\n", "一\r\n二\r\n"},
                      PreparedCase{"CarriageReturns", "一\r二\r", "一\r\n二\r\n"},
                      PreparedCase{"Windows", "一\r\n\r\n二", "一\r\n\r\n二"},
                      PreparedCase{"Mixed", "\n\r\r\n\n", "\r\n\r\n\r\n\r\n"},
                      PreparedCase{"FourByteCharacter", "😀一", "😀一"},
                      PreparedCase{"Empty", "", ""}),
    [](const auto& info) { return info.param.name; });

// Bytes that are not UTF-8 are named with their place, in whichever chunk they fall.
struct InvalidCase {
  const char* name;
  std::string input;
  std::size_t bad_byte;  // 1-based, in the input as given
};

void PrintTo(const InvalidCase& c, std::ostream* out) {
  *out << c.name;
}

class InvalidTest : public ::testing::TestWithParam<InvalidCase> {};

// Any other exception escapes the try and fails the test as well; no throw at all is reported by
// ADD_FAILURE.
TEST_P(InvalidTest, NamesTheFirstBadByte) {
  // Chunks of 1 and 3 put the bad byte and the start of its sequence in different reads.
  for (const std::size_t chunk : {1, 3, 4096}) {
    SCOPED_TRACE("chunk " + std::to_string(chunk));
    try {
      AllPieces(GetParam().input, chunk, 4096);
      ADD_FAILURE() << "no error";
    } catch (const TextStreamError& error) {
      const std::string message = error.what();
      // The space after the number keeps "byte 2" from matching "byte 20". The message also has to
      // carry the name given to the stream.
      EXPECT_NE(message.find("the text is not UTF-8 text (byte " +
                             std::to_string(GetParam().bad_byte) + " "),
                std::string::npos)
          << message;
    }
  }
}

// Counts include the byte-order mark: 3 + "ab" puts \xFF at byte 6. 你好 is 6 bytes, so its cut-off
// third character starts at 7. Overlong, surrogate and beyond-Unicode forms are named by their
// lead byte, 2.
INSTANTIATE_TEST_SUITE_P(Cases, InvalidTest,
                         ::testing::Values(InvalidCase{"Latin1", "caf\xE9!", 4},
                                           InvalidCase{"AfterByteOrderMark",
                                                       "\xEF\xBB\xBF"
                                                       "ab\xFF",
                                                       6},
                                           InvalidCase{"CutAtTheEnd", "你好\xE4\xBD", 7},
                                           InvalidCase{"ContinuationAlone", "a\x80", 2},
                                           InvalidCase{"Overlong", "a\xC0\xAF", 2},
                                           InvalidCase{"OverlongThreeBytes", "a\xE0\x80\xAF", 2},
                                           InvalidCase{"Surrogate", "a\xED\xA0\x80", 2},
                                           InvalidCase{"BeyondUnicode", "a\xF4\x90\x80\x80", 2},
                                           InvalidCase{"LateInALongText",
                                                       std::string(100000, 'a') + "\xFE", 100001}),
                         [](const auto& info) { return info.param.name; });

// The reader never gives 0 and always fills the whole buffer, so the input never ends; 2000 pieces
// are taken from it.
TEST(PieceStreamTest, HoldsABoundedAmountOfAnEndlessText) {
  StreamOptions options;
  options.limit = 256;
  options.chunk_size = 1000;
  std::uint64_t given = 0;
  PieceStream stream(
      [&given](char* buffer, std::size_t size) {
        // Indexing by the running total keeps the byte sequence unbroken across reads, even when a
        // read ends inside a character.
        static const std::string sentence = "一句又一句，没有尽头。";
        for (std::size_t i = 0; i < size; ++i) {
          buffer[i] = sentence[(given + i) % sentence.size()];
        }
        given += size;
        return size;
      },
      options, "standard input");
  std::uint64_t handed_out = 0;
  for (int i = 0; i < 2000; ++i) {
    const std::optional<std::string> piece = stream.Next();
    ASSERT_TRUE(piece);
    handed_out += piece->size();
    // Nothing here changes in preparation, so bytes read minus bytes handed out is what the stream
    // holds. The bound is 16 × 256 + 2 × 1000 = 6096 bytes.
    EXPECT_LE(stream.BytesRead() - handed_out, 16 * options.limit + 2 * options.chunk_size);
  }
}

TEST(PieceStreamTest, PassesOnAReadError) {
  StreamOptions options;
  options.limit = 64;
  PieceStream stream(
      [](char*, std::size_t) -> std::size_t { throw TextStreamError("cannot read it: I/O error"); },
      options, "it");
  EXPECT_THROW(stream.Next(), TextStreamError);
}

struct ProgressCase {
  const char* name;
  Progress progress;
  std::string line;
};

void PrintTo(const ProgressCase& c, std::ostream* out) {
  *out << c.name;
}

class ProgressTest : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(ProgressTest, SaysWhereTheRunIs) {
  EXPECT_EQ(ProgressLine(GetParam().progress), GetParam().line);
}

// Worked from the cases: 312 s shows as 5:12 and 312 / 8 gives 39.0×. 3725 s shows as 1:02:05 and
// 3725 / 100 gives 37.2×. 1200 of 1000 is shown as 100% with 0:00 left. Without a size there is no
// percentage and no time left.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgressTest,
    ::testing::Values(
        ProgressCase{
            "AtTheStart", {0, 0, 1000, 0, 0}, "0 pieces · 0% of the text · 0:00 of speech"},
        ProgressCase{"Halfway",
                     {12, 500, 1000, 312, 8},
                     "12 pieces · 50% of the text · 5:12 of speech · 39.0× real time · 0:08 left"},
        ProgressCase{"SizeUnknown",
                     {1, 500, std::nullopt, 3725, 100},
                     "1 piece · 1:02:05 of speech · 37.2× real time"},
        ProgressCase{"MoreThanTheFile",
                     {3, 1200, 1000, 60, 2},
                     "3 pieces · 100% of the text · 1:00 of speech · 30.0× real time · 0:00 left"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace sorvelin::say
