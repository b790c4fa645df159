// sorvelin-say as a user runs it: a copy of the program in a fresh run directory next to the
// scripted engine (as msc.dll), which speaks every text back as its own bytes. So the audio in the
// WAV file shows exactly which text, in which encoding and pieces, reached the engine, and the
// engine's log shows the session parameters.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <string>
#include <vector>

#include "cli/exit_codes.h"
#include "cli/text_splitter.h"
#include "outside/text_codec.h"
#include "pipeline/engine_connection.h"
#include "say_fixture.h"

namespace sorvelin::say {
namespace {

using testing::Bytes;
using testing::CallsTo;
using testing::Outcome;
using testing::ReadAll;
using testing::WaveOf;

// The session parameters the program sends when no setting is given. Every SettingCase builds its
// expected string from this one by swapping a single substring, so any change here moves all of
// those expectations with it.
constexpr char kDefaults[] =
    "ssm=1,ent=intp65,vcn=xiaoyan,spd=5,vol=5,ttp=text,tte=GB2312,bgs=0,aue=speex;7,"
    "auf=audio/L16;rate=16000";

using testing::Gb;
using testing::SayTest;

// Each setting, given on its own, changes its part of the session parameters and nothing else;
// the encoding also changes the bytes of the text, and the format the rate in the WAV header.
struct SettingCase {
  // Also names the test through the suite's name generator, so it must be unique and hold only
  // letters, digits and underscores, as gtest requires.
  const char* name;
  QStringList arguments;
  std::string parameters;
  // Left at its default, this matches tte=GB2312 in kDefaults. Only the encoding cases set it, so
  // that the expected audio is the text in the encoding the engine was told about.
  TextEncoding encoding = TextEncoding::kAnsiCodePage;
  // The rate the expected WAV header carries. It matches rate=16000 in kDefaults, and only the
  // Format case changes it.
  std::uint32_t rate = 16000;
};

// gtest prints a parameter through this overload in failure messages, so a failing case shows its
// name instead of a dump of its fields.
void PrintTo(const SettingCase& c, std::ostream* out) {
  *out << c.name;
}

// Only the first occurrence of `from` is replaced. For example, ("spd=5", "spd=9") gives
// "...vcn=xiaoyan,spd=9,vol=5,...". If `from` is absent, find yields npos and std::string::replace
// throws std::out_of_range.
std::string DefaultsWith(const std::string& from, const std::string& to) {
  std::string text = kDefaults;
  return text.replace(text.find(from), from.size(), to);
}

class SettingEffectTest : public SayTest, public ::testing::WithParamInterface<SettingCase> {};

TEST_P(SettingEffectTest, ReachesTheEngineAndTheWave) {
  const SettingCase& c = GetParam();
  // Chinese, full-width punctuation and Latin letters together, so the different encodings give
  // visibly different bytes for the same text.
  const std::string text = "你好，Sorvelin。";
  // The relative out.wav resolves against the work folder, because the fixture starts the program
  // there.
  const Outcome outcome =
      Say(QStringList{"-o", "out.wav"} + c.arguments + QStringList{QString::fromUtf8(text)});
  ASSERT_EQ(outcome.exit_code, kExitOk) << outcome;
  // Comparing with a one-element list checks two things at once: exactly one session was begun,
  // and it was begun with exactly these parameters.
  EXPECT_EQ(Calls("QTTSSessionBegin("),
            QStringList{"QTTSSessionBegin(" + QString::fromStdString(c.parameters) + ")"});
  // The scripted engine returns the text's bytes as audio, so the data after the header is the
  // text in the chosen encoding, and the header's rate comes from the format setting.
  EXPECT_EQ(ReadAll(WorkPath("out.wav")), WaveOf(EncodeText(text, c.encoding), c.rate));
}

INSTANTIATE_TEST_SUITE_P(
    EachSetting, SettingEffectTest,
    ::testing::Values(
        SettingCase{"Defaults", {}, kDefaults},
        SettingCase{"Engine",
                    {"--engine", "英文合成引擎"},
                    DefaultsWith("ent=intp65,vcn=xiaoyan", "ent=intp65_en,vcn=Catherine")},
        SettingCase{"EngineCode",
                    {"-e", "vivi21"},
                    DefaultsWith("ent=intp65,vcn=xiaoyan", "ent=vivi21,vcn=vixq")},
        SettingCase{"Speaker", {"--speaker", "小宇"}, DefaultsWith("vcn=xiaoyan", "vcn=xiaoyu")},
        SettingCase{"Speed", {"--speed", "9"}, DefaultsWith("spd=5", "spd=9")},
        SettingCase{"Volume", {"--volume", "0"}, DefaultsWith("vol=5", "vol=0")},
        SettingCase{"TextType", {"--text-type", "ssml"}, DefaultsWith("ttp=text", "ttp=ssml")},
        SettingCase{"EncodingUnicode",
                    {"--encoding", "UNICODE"},
                    DefaultsWith("tte=GB2312", "tte=UNICODE"),
                    TextEncoding::kUtf16Le},
        SettingCase{"EncodingUtf8",
                    {"--encoding", "UTF8"},
                    DefaultsWith("tte=GB2312", "tte=UTF8"),
                    TextEncoding::kUtf8},
        SettingCase{"EncodingBig5",
                    {"--encoding", "BIG5"},
                    DefaultsWith("tte=GB2312", "tte=BIG5"),
                    TextEncoding::kBig5},
        SettingCase{"Background", {"--background", "1"}, DefaultsWith("bgs=0", "bgs=1")},
        SettingCase{
            "AudioEncoding", {"--audio-encoding", "amr"}, DefaultsWith("aue=speex;7", "aue=amr;5")},
        SettingCase{"Level", {"--level", "2"}, DefaultsWith("aue=speex;7", "aue=speex;2")},
        SettingCase{"Format",
                    {"--format", "8000"},
                    DefaultsWith("rate=16000", "rate=8000"),
                    TextEncoding::kAnsiCodePage,
                    8000}),
    [](const ::testing::TestParamInfo<SettingCase>& info) { return info.param.name; });

// Where the text comes from, and what of it reaches the engine: line breaks as the window's text
// box has them, no byte-order mark.
struct InputCase {
  const char* name;
  QStringList arguments;
  QByteArray standard_input;
  QByteArray file;  // written to in.txt in the work folder when not empty
  // Given as UTF-8 and encoded to GB2312 when compared, because the default encoding is GB2312.
  std::string spoken;
};

void PrintTo(const InputCase& c, std::ostream* out) {
  *out << c.name;
}

class InputTest : public SayTest, public ::testing::WithParamInterface<InputCase> {};

TEST_P(InputTest, SpeaksTheText) {
  const InputCase& c = GetParam();
  // An empty `file` means no in.txt is created, so these cases read their text from arguments or
  // standard input.
  if (!c.file.isEmpty()) {
    QFile file(WorkPath("in.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(c.file);
  }
  // --raw sends the engine's samples to standard output with no header. Because the engine echoes
  // its input, `out` is exactly the bytes of text that reached it.
  const Outcome outcome = Say(QStringList{"--raw"} + c.arguments, c.standard_input);
  ASSERT_EQ(outcome.exit_code, kExitOk) << outcome;
  EXPECT_EQ(outcome.out, Bytes(Gb(c.spoken)));
}

INSTANTIATE_TEST_SUITE_P(
    Sources, InputTest,
    ::testing::Values(
        InputCase{"OneArgument", {"你好 世界"}, {}, {}, "你好 世界"},
        InputCase{"WordsJoinedBySpaces", {"你好", "世界"}, {}, {}, "你好 世界"},
        InputCase{"TextAfterDoubleDash", {"--", "-5 度"}, {}, {}, "-5 度"},
        InputCase{"File", {"-f", "in.txt"}, {}, "第一行\n第二行\n", "第一行\r\n第二行\r\n"},
        InputCase{"FileWithByteOrderMark", {"--file", "in.txt"}, {}, "\xEF\xBB\xBF你好", "你好"},
        InputCase{
            "FileWithWindowsLineBreaks", {"-f", "in.txt"}, {}, "一\r\n二\r三", "一\r\n二\r\n三"},
        InputCase{"StandardInputWithoutText", {}, "标准输入\n", {}, "标准输入\r\n"},
        InputCase{"StandardInputByDash", {"-f", "-"}, "标准输入", {}, "标准输入"}),
    [](const ::testing::TestParamInfo<InputCase>& info) { return info.param.name; });

TEST_F(SayTest, WritesTheWaveToStandardOutput) {
  // Standard output is a pipe here: the length is not known when the header goes out.
  const Outcome outcome = Say({"-o", "-", "你好"});
  ASSERT_EQ(outcome.exit_code, kExitOk) << outcome;
  // StreamedWaveOf puts 0xFFFFFFFF in both length fields, at offsets 4 and 40, because a pipe
  // cannot be rewound to patch them.
  EXPECT_EQ(outcome.out, testing::StreamedWaveOf(Gb("你好")));
}

TEST_F(SayTest, WritesRawSamplesAndAFileAtOnce) {
  // Both outputs come from one run: raw samples on standard output and a complete WAV file on
  // disk.
  const Outcome outcome = Say({"--raw", "-o", "out.wav", "你好"});
  ASSERT_EQ(outcome.exit_code, kExitOk) << outcome;
  EXPECT_EQ(outcome.out, Bytes(Gb("你好")));
  EXPECT_EQ(ReadAll(WorkPath("out.wav")), WaveOf(Gb("你好")));
}

TEST_F(SayTest, ReplacesAnExistingFileWholeAndTakesPathsFromTheCallersFolder) {
  QFile old_file(WorkPath("out.wav"));
  ASSERT_TRUE(old_file.open(QIODevice::WriteOnly));
  // The old file is 10000 bytes, far longer than the new one. If the old file were overwritten
  // without being truncated, its trailing 'x' bytes would stay and the comparison on 168 would
  // fail.
  old_file.write(QByteArray(10000, 'x'));
  old_file.close();
  const Outcome outcome = Say({"-o", "out.wav", "短"});
  ASSERT_EQ(outcome.exit_code, kExitOk) << outcome;
  EXPECT_EQ(ReadAll(WorkPath("out.wav")), WaveOf(Gb("短")));
  // A relative output path is taken from the caller's folder, not from the folder where the
  // program lives.
  EXPECT_FALSE(QFile::exists(RunPath("out.wav")));
}

TEST_F(SayTest, PlaysAndReturnsOnceHeard) {
  // With neither -o nor --raw, the speech is played and nothing goes to standard output.
  const Outcome played = Say({"你好"});
  EXPECT_EQ(played.exit_code, kExitOk) << played;
  EXPECT_TRUE(played.out.isEmpty());
  // --play together with -o both plays the speech and saves the file.
  const Outcome saved_and_played = Say({"--play", "-o", "out.wav", "你好"});
  EXPECT_EQ(saved_and_played.exit_code, kExitOk) << saved_and_played;
  EXPECT_EQ(ReadAll(WorkPath("out.wav")), WaveOf(Gb("你好")));
}

TEST_F(SayTest, StartsAndEndsTheEngineInItsRunDirectoryOnce) {
  // The engine logs each call with its arguments, one line per call. Calls picks out the lines of
  // a single kind.
  ASSERT_EQ(Say({"-o", "out.wav", "你好"}).exit_code, kExitOk);
  const QStringList init = Calls("QTTSInit(");
  ASSERT_EQ(init.size(), 1);
  // The engine is started with the program's own configuration text.
  EXPECT_TRUE(init[0].startsWith("QTTSInit(" +
                                 QString::fromStdString(EngineConnection::ConfigurationText())))
      << init[0].toStdString();
  // The engine runs in the run directory even though the program was started from the work folder.
  // canonicalPath resolves symbolic links, so the comparison still holds when the temporary
  // folder's path passes through one.
  EXPECT_TRUE(init[0].endsWith(" cwd=" + QDir(run_dir_.path()).canonicalPath()))
      << init[0].toStdString();
  EXPECT_EQ(Calls("QTTSSessionEnd(").size(), 1);
  EXPECT_EQ(Calls("QTTSFini(").size(), 1);
}

// A text of many sentences goes out in pieces within the engine's limit, one session each, and
// comes back as one file holding every piece's audio in order.
class LongTextTest : public SayTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(LongTextTest, IsSpokenPieceByPieceIntoOneFile) {
  const QString encoding = GetParam();
  std::string chapter;
  // 400 sentences: far more than one piece, in every encoding the suite tries.
  for (int i = 0; i < 400; ++i) {
    chapter +=
        "这是第" + std::to_string(i) + "句话，用来看很长的文字能不能完整地合成到一个文件里。";
  }
  const Outcome outcome = Say(
      {"--jobs", "1", "-o", "out.wav", "--encoding", encoding, QString::fromStdString(chapter)});
  ASSERT_EQ(outcome.exit_code, kExitOk) << outcome;

  const std::string encoded = EncodeText(chapter, TextEncodingForName(encoding.toStdString()));
  // The file matches only if the pieces, joined in order, give back exactly the encoded text, with
  // no byte lost, repeated or added.
  EXPECT_EQ(ReadAll(WorkPath("out.wav")), WaveOf(encoded));
  const QStringList puts = Calls("QTTSTextPut(");
  // A lower bound on the number of pieces. For instance, were the text 20000 bytes and the limit
  // 8000, it would need at least 20000 / 8000 + 1 = 3 puts.
  EXPECT_GE(static_cast<std::size_t>(puts.size()), encoded.size() / kMaxTextSize + 1);
  for (const QString& put : puts) {
    // QTTSTextPut(session-N,length,)
    EXPECT_LE(put.section(',', 1, 1).toInt(), kMaxTextSize) << put.toStdString();
  }
  // One session per piece: each piece is begun and ended on its own.
  EXPECT_EQ(Calls("QTTSSessionBegin(").size(), puts.size());
  EXPECT_EQ(Calls("QTTSSessionEnd(").size(), puts.size());
  EXPECT_EQ(Calls("QTTSInit(").size(), 1);
  EXPECT_EQ(Calls("QTTSFini(").size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Encodings, LongTextTest, ::testing::Values("GB2312", "UNICODE", "UTF8"));

TEST_F(SayTest, AnSsmlTextWithinTheLimitGoesWhole) {
  const std::string ssml = "<speak>第一句。第二句。</speak>";
  // The SSML is short enough to go out as one piece. It is not split at its two sentences, which
  // would break the markup.
  const Outcome outcome = Say({"--text-type", "ssml", "--raw", QString::fromStdString(ssml)});
  ASSERT_EQ(outcome.exit_code, kExitOk) << outcome;
  EXPECT_EQ(outcome.out, Bytes(Gb(ssml)));
  EXPECT_EQ(Calls("QTTSTextPut(").size(), 1);
}

TEST_F(SayTest, AFailureOnALaterPieceKeepsTheSpeechBeforeItAndEndsEverySession) {
  std::string chapter;
  for (int i = 0; i < 200; ++i)
    chapter += "这是一句不太短的话，用来把文字分成好几段。";
  // The engine accepts two texts and refuses the next one, so the third piece fails.
  const Outcome outcome = Say({"--jobs", "1", "-o", "out.wav", QString::fromStdString(chapter)}, {},
                              {{"SCRIPTED_ENGINE_REFUSE_TEXT_AFTER", "2"}});
  EXPECT_EQ(outcome.exit_code, kExitEngine) << outcome;
  EXPECT_NE(outcome.err.find("refused piece 3 "), std::string::npos) << outcome.err;
  EXPECT_NE(outcome.err.find("out.wav\" holds the speech of the pieces before it"),
            std::string::npos)
      << outcome.err;
  // The same split the program makes, in the default ANSI code page, so the test knows which bytes
  // the first two pieces hold.
  const std::vector<std::string_view> pieces =
      SplitText(chapter, TextEncoding::kAnsiCodePage, kMaxTextSize);
  // At least four pieces, so the failing third piece is not the last one. Stopping there is shown
  // by the counts on 249 and 250.
  ASSERT_GT(pieces.size(), 3U);
  EXPECT_EQ(ReadAll(WorkPath("out.wav")),
            WaveOf(Gb(std::string(pieces[0]) + std::string(pieces[1]))));
  // Three sessions begun and three ended: the refused piece's session is still closed, and no
  // later piece is tried.
  EXPECT_EQ(Calls("QTTSSessionBegin(").size(), 3);
  EXPECT_EQ(Calls("QTTSSessionEnd(").size(), 3);
  EXPECT_EQ(Calls("QTTSFini(").size(), 1);
}

// Every way of failing ends with its exit code and a message that says what went wrong, and
// leaves no output file behind.
struct ErrorCase {
  const char* name;
  QStringList arguments;
  int exit_code;
  std::string message_part;
  // Set on top of the fixture's own variables, so a case can override SCRIPTED_ENGINE_ECHO, as
  // EngineNeverEnds does.
  std::vector<std::pair<QString, QString>> environment = {};
  QByteArray standard_input = {};
  // The failure came after audio: the file holds it, complete.
  bool keeps_the_speech_so_far = false;
};

void PrintTo(const ErrorCase& c, std::ostream* out) {
  *out << c.name;
}

class ErrorTest : public SayTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(ErrorTest, ExitsWithItsCodeAndSaysWhy) {
  const ErrorCase& c = GetParam();
  QFile bad_text(WorkPath("latin1.txt"));
  ASSERT_TRUE(bad_text.open(QIODevice::WriteOnly));
  // 0xE9 starts a three-byte UTF-8 sequence, and "\n" cannot continue it, so the file is not valid
  // UTF-8.
  bad_text.write("caf\xE9\n");
  bad_text.close();
  // Made for every case; FolderAsInput and FolderAsOutput point at it.
  ASSERT_TRUE(QDir(work_dir_.path()).mkdir("folder"));

  const Outcome outcome = Say(c.arguments, c.standard_input, c.environment);
  EXPECT_EQ(outcome.exit_code, c.exit_code) << outcome;
  EXPECT_NE(outcome.err.find(c.message_part), std::string::npos) << outcome.err;
  // Standard output stays empty on every failure: no partial audio goes out there.
  EXPECT_TRUE(outcome.out.isEmpty());
  if (c.keeps_the_speech_so_far) {
    EXPECT_TRUE(testing::IsCompleteWave(ReadAll(WorkPath("out.wav"))));
  } else {
    // A run that fails before any audio leaves no out.wav behind.
    EXPECT_FALSE(QFile::exists(WorkPath("out.wav")));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ErrorTest,
    ::testing::Values(
        ErrorCase{"UnknownOption", {"--loud", "x"}, kExitUsage, "--loud"},
        ErrorCase{"UnknownChoice",
                  {"--speed", "11", "-o", "out.wav", "x"},
                  kExitUsage,
                  "0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10"},
        ErrorCase{"SpeakerOfAnotherEngine",
                  {"--speaker", "henry", "x"},
                  kExitUsage,
                  "not a speaker of 中文合成引擎"},
        ErrorCase{"OptionWithoutItsValue", {"-o"}, kExitUsage, "-o"},
        ErrorCase{"TextAndFileAtOnce", {"-f", "in.txt", "x"}, kExitUsage, "not both"},
        ErrorCase{
            "RawAndWaveBothToStandardOutput", {"--raw", "-o", "-", "x"}, kExitUsage, "choose one"},
        ErrorCase{"NoTimeout", {"--timeout", "0", "x"}, kExitUsage, "--timeout"},
        ErrorCase{"NoJobs", {"--jobs", "0", "x"}, kExitUsage, "--jobs"},
        ErrorCase{"TooManyJobs", {"--jobs", "65", "x"}, kExitUsage, "--jobs"},
        ErrorCase{"TimeoutNotANumber", {"--timeout", "nan", "x"}, kExitUsage, "--timeout"},
        ErrorCase{"EmptyText", {"-o", "out.wav", ""}, kExitUsage, "nothing to speak"},
        ErrorCase{"OnlySpacesOnStandardInput",
                  {"-o", "out.wav"},
                  kExitUsage,
                  "nothing to speak",
                  {},
                  " \u3000\r\n"},
        ErrorCase{
            "SsmlLongerThanTheLimit",
            {"--text-type", "ssml", "-o", "out.wav", "<speak>" + QString(3000, 'a') + "</speak>"},
            kExitUsage,
            "split it into several SSML documents"},
        ErrorCase{"MissingFile", {"-f", "missing.txt"}, kExitFile, "missing.txt"},
        ErrorCase{"FolderAsInput", {"-f", "folder"}, kExitFile, "it is a folder"},
        ErrorCase{"TextNotUtf8", {"-f", "latin1.txt", "-o", "out.wav"}, kExitFile, "not UTF-8"},
        ErrorCase{
            "OutputInAMissingFolder", {"-o", "nowhere/out.wav", "x"}, kExitFile, "does not exist"},
        ErrorCase{"FolderAsOutput", {"-o", "folder", "x"}, kExitFile, "it is a folder"},
        ErrorCase{"EngineDoesNotStart",
                  {"-o", "out.wav", "x"},
                  kExitEngine,
                  "did not start",
                  {{"SCRIPTED_ENGINE_RESULTS", "1,0,0,0"}}},
        ErrorCase{"EngineRefusesTheSession",
                  {"-o", "out.wav", "x"},
                  kExitEngine,
                  "refused to begin a session",
                  {{"SCRIPTED_ENGINE_FAIL_SESSION_BEGIN", "1"}}},
        ErrorCase{"EngineRefusesTheText",
                  {"-o", "out.wav", "x"},
                  kExitEngine,
                  "answered 10101",
                  {{"SCRIPTED_ENGINE_RESULTS", "0,10101,0,0"}}},
        ErrorCase{"EngineNeverEnds",
                  {"--timeout", "0.3", "-o", "out.wav", "x"},
                  kExitEngine,
                  "in time",
                  {{"SCRIPTED_ENGINE_NEVER_ENDS", "1"}, {"SCRIPTED_ENGINE_ECHO", "0"}}},
        // The engine ends the piece early, with status 2 and an error code: its audio is cut.
        ErrorCase{"EngineEndsWithAnError",
                  {"-o", "out.wav", "x"},
                  kExitEngine,
                  "with error code 10015",
                  {{"SCRIPTED_ENGINE_END_ERROR", "10015"}},
                  {},
                  true},
        // Played by default; the scripted engine's echo of the text is a few samples of sound.
        ErrorCase{"NoSoundOutput",
                  {"hello there"},
                  kExitPlayback,
                  "could not be played",
                  {{"PULSE_SERVER", "unix:/nonexistent"}}}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) { return info.param.name; });

TEST_F(SayTest, AMissingEngineLibraryIsFatal) {
  // Only the library is removed; the program itself stays in the run directory.
  ASSERT_TRUE(QFile::remove(RunPath("msc.dll")));
  const Outcome outcome = Say({"-o", "out.wav", "x"});
  EXPECT_EQ(outcome.exit_code, kExitEngineMissing) << outcome;
  EXPECT_NE(outcome.err.find("msc.dll"), std::string::npos) << outcome.err;
  // The missing library is noticed before out.wav is created.
  EXPECT_FALSE(QFile::exists(WorkPath("out.wav")));
}

// Listing, help and version need no engine, so msc.dll is removed before any of them runs.
TEST_F(SayTest, ListsHelpsAndTellsItsVersionWithoutTheEngine) {
  ASSERT_TRUE(QFile::remove(RunPath("msc.dll")));
  const Outcome list = Say({"--list"});
  EXPECT_EQ(list.exit_code, kExitOk) << list;
  // Each speaker is listed as its display name, then a tab, then its code.
  EXPECT_TRUE(list.out.contains("小宇(青年男声)\txiaoyu")) << list.out.toStdString();
  const Outcome help = Say({"--help"});
  EXPECT_EQ(help.exit_code, kExitOk) << help;
  EXPECT_TRUE(help.out.contains("--audio-encoding"));
  EXPECT_TRUE(help.out.contains("Exit codes:"));
  const Outcome version = Say({"--version"});
  EXPECT_EQ(version.exit_code, kExitOk) << version;
  EXPECT_TRUE(version.out.startsWith("sorvelin-say "));
}

}  // namespace
}  // namespace sorvelin::say
