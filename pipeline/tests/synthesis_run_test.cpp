// The synthesis run against a scripted engine library in a temporary run directory, with the
// window played by a recorder: every status text, the calls in their order, the collected audio,
// the played and saved wave.
#include "pipeline/synthesis_run.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>

#include "outside/text_codec.h"
#include "pipeline/status_texts.h"
#include "qt_adapters/qt_file_saver.h"
#include "testing/scripted_engine_fixture.h"
#include "testing/settings_fixture.h"
#include "wave/wave_header.h"

namespace sorvelin {
namespace {

using std::string_literals::operator""s;

// Plays the window for SynthesisRun: it records every status text in order, serves the text box
// and save box from public fields the tests set, and counts each LetPendingMessagesRun call before
// handing the new count to on_pump, so a test can act in the middle of a run as a user would while
// messages run.
class RecordingWindow : public RunWindow {
 public:
  // Duplicates are kept, so a status shown twice must appear twice in an expected list.
  void ShowStatus(std::string_view text) override { statuses.emplace_back(text); }
  std::string TextBoxContent() const override { return text; }
  bool SaveBoxTicked() const override { return save_ticked; }
  void LetPendingMessagesRun() override {
    ++pumps;
    if (on_pump)
      on_pump(pumps);
  }

  // Non-empty by default so an untouched run gets past the empty-text check; the 26 in the logged
  // QTTSTextPut calls is this text's byte count as sent in the default encoding, since
  // SentTextTest checks that field against the sent bytes.
  std::string text = "请在这里输入要生成的文字\r\n";
  bool save_ticked = false;
  int pumps = 0;
  // Receives the pump count, 1 on the first call; empty unless a test sets it.
  std::function<void(int)> on_pump;
  std::vector<std::string> statuses;
};

// Keeps a copy of every image's bytes and always reports success, so tests see how many waves
// played and what they held.
class RecordingPlayer : public WavePlayer {
 public:
  bool PlayWave(const WaveImage& wave) override {
    played.push_back(wave.bytes);
    return true;
  }
  std::vector<ByteBlock> played;
};

// Reads the whole file as raw bytes; a missing file gives an empty string because the stream
// simply fails.
std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

std::string AsString(const ByteBlock& bytes) {
  return {bytes.begin(), bytes.end()};
}

// The image a run is expected to produce: WaveHeader for the rate and audio length, then the
// audio. The default 16000 matches auf=audio/L16;rate=16000 in kDefaultParameters; WaveOf("") is
// the header alone, 44 bytes as one test checks.
std::string WaveOf(const std::string& audio, std::uint32_t rate = 16000) {
  const auto header = WaveHeader(rate, audio.size());
  return std::string(header.begin(), header.end()) + audio;
}

class SynthesisRunTest : public ::testing::Test {
 protected:
  // The panel's lists start filled, so a run with untouched settings begins its session with
  // kDefaultParameters, as the logged calls show.
  SynthesisRunTest() { FillOptionLists(settings_.panel); }

  // Built on first use, so a test can arrange engine, window and settings first; later calls
  // return the same run, letting one test click Start repeatedly on one run and connection. The
  // saved file lives in the scripted engine's run directory.
  SynthesisRun& Run() {
    if (!run_) {
      run_ = std::make_unique<SynthesisRun>(window_, settings_.panel, engine_connection_, player_,
                                            saver_, engine_.PathOf(kSavedFileName),
                                            std::chrono::milliseconds(300));
    }
    return *run_;
  }
  std::string LastStatus() const { return window_.statuses.empty() ? "" : window_.statuses.back(); }
  std::string SavedFile() const { return engine_.PathOf(kSavedFileName); }

  // run_ is declared last, so it is destroyed first, while the window, panel, player, saver and
  // connection it was given still exist.
  testing::ScriptedEngine engine_;
  testing::MemoryPanel settings_;
  RecordingWindow window_;
  RecordingPlayer player_;
  QtFileSaver saver_;
  EngineConnection engine_connection_;
  std::unique_ptr<SynthesisRun> run_;
};

// What an untouched run sends; expected logs embed it in each QTTSSessionBegin(...) line.
const std::string kDefaultParameters =
    "ssm=1,ent=intp65,vcn=xiaoyan,spd=5,vol=5,ttp=text,tte=GB2312,bgs=0,aue=speex;7,"
    "auf=audio/L16;rate=16000";

// How a run ends, for each way it can stop before collecting audio.
struct StopCase {
  // Used as the test name's suffix, so only letters, digits and underscores.
  std::string name;
  // Changes the fixture, engine, window or settings so the run stops at the chosen point.
  std::function<void(SynthesisRunTest&, testing::ScriptedEngine&, RecordingWindow&,
                     testing::MemoryPanel&)>
      arrange;
  // Every status text shown, in order; each case expects exactly one.
  std::vector<std::string> statuses;
  // The engine calls made, empty when the run stops before reaching the engine.
  std::string log;
  friend void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }
};

class RunStopsTest : public SynthesisRunTest, public ::testing::WithParamInterface<StopCase> {};

// Whatever the stop, no wave plays; the exact log shows no engine call follows the one that
// failed.
TEST_P(RunStopsTest, ShowsItsTextAndCallsNothingAfter) {
  GetParam().arrange(*this, engine_, window_, settings_);
  Run().OnStartClicked();
  EXPECT_EQ(window_.statuses, GetParam().statuses);
  EXPECT_EQ(engine_.Log(), GetParam().log);
  EXPECT_TRUE(player_.played.empty());
}

// ASCII spaces mixed with ideographic spaces (U+3000) count as empty text; an emptied speaker or
// compression level list stops the run before any engine call; a failed session begin or a refused
// text stops it after the logged call.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunStopsTest,
    ::testing::Values(
        StopCase{"only_spaces",
                 [](auto&, auto&, RecordingWindow& w, auto&) { w.text = "  \u3000 \u3000"; },
                 {status::kEmptyText},
                 ""},
        StopCase{"empty",
                 [](auto&, auto&, RecordingWindow& w, auto&) { w.text = ""; },
                 {status::kEmptyText},
                 ""},
        StopCase{"no_speaker",
                 [](auto&, auto&, auto&, testing::MemoryPanel& s) { s.speaker.ClearItems(); },
                 {status::kIncompleteSettings},
                 ""},
        StopCase{
            "no_level",
            [](auto&, auto&, auto&, testing::MemoryPanel& s) { s.compression_level.ClearItems(); },
            {status::kIncompleteSettings},
            ""},
        StopCase{"no_session",
                 [](auto&, testing::ScriptedEngine& e, auto&, auto&) { e.FailSessionBegin(1); },
                 {status::kSessionFailed},
                 "QTTSSessionBegin(" + kDefaultParameters + ")\n"},
        StopCase{
            "text_refused",
            [](auto&, testing::ScriptedEngine& e, auto&, auto&) { e.SetResults(0, 10108, 0, 0); },
            {status::kTextRefused},
            "QTTSSessionBegin(" + kDefaultParameters + ")\nQTTSTextPut(session-1,26,)\n"}),
    [](const auto& info) { return info.param.name; });

// Only pieces with both a pointer and bytes add audio, so the wave holds "abcde"; the expected
// statuses and the two pumps pin how often the run reports progress and lets messages run for
// these five pieces.
TEST_F(SynthesisRunTest, CollectsEveryPieceWithDataAndPlaysTheWave) {
  engine_.AddRawPiece(nullptr, 6, 1);  // a null pointer with a length: no piece
  engine_.AddPiece("", 1);             // a pointer with no length: no piece
  engine_.AddPiece("ab", 1);
  engine_.AddPiece("", 1);
  engine_.AddPiece("cde", 2);  // the last piece comes with status 2 and is kept
  Run().OnStartClicked();
  EXPECT_EQ(window_.statuses, (std::vector<std::string>{status::kTextSent, status::kGenerating,
                                                        status::kGenerating, status::kGenerated}));
  EXPECT_EQ(window_.pumps, 2);
  ASSERT_EQ(player_.played.size(), 1u);
  EXPECT_EQ(AsString(player_.played[0]), WaveOf("abcde"));
  // The save box stays unticked, so no file may appear.
  EXPECT_FALSE(std::filesystem::exists(SavedFile())) << "the box is not ticked";
}

// With no pieces scripted the run still reaches kGenerated and saves the 44-byte header alone.
TEST_F(SynthesisRunTest, AnEngineThatDeliversNothingGivesTheHeaderAlone) {
  window_.save_ticked = true;
  Run().OnStartClicked();
  EXPECT_EQ(window_.statuses,
            (std::vector<std::string>{status::kTextSent, status::kGenerated, status::kSaved}));
  EXPECT_EQ(ReadFile(SavedFile()), WaveOf(""));
  EXPECT_EQ(ReadFile(SavedFile()).size(), 44u);
}

// The format changes during the first pump, after the session began at 16000, yet the header
// carries 8000: the rate is read from the list only when the wave is built.
TEST_F(SynthesisRunTest, TheHeaderFollowsTheFormatListAtTheEnd) {
  engine_.AddPiece("xy", 1);
  engine_.AddPiece("z", 2);
  window_.on_pump = [this](int) { settings_.Pick(settings_.audio_format, "audio/L16;rate=8000"); };
  Run().OnStartClicked();
  ASSERT_EQ(player_.played.size(), 1u);
  EXPECT_EQ(AsString(player_.played[0]), WaveOf("xyz", 8000));
}

// The box is ticked only while the pump count is 2, so a save shows the box is read after the
// second and last pump, not at the start.
TEST_F(SynthesisRunTest, TheSaveBoxIsReadWhenTheAudioIsComplete) {
  engine_.AddPiece("ab", 1);
  engine_.AddPiece("cd", 2);
  window_.on_pump = [this](int pump) { window_.save_ticked = pump == 2; };
  Run().OnStartClicked();
  EXPECT_EQ(LastStatus(), status::kSaved);
  EXPECT_EQ(ReadFile(SavedFile()), WaveOf("abcd"));
}

// Before its new session the second run ends session-1 with the hint converted to the ANSI code
// page, and session-2 stays open after the run; the file holds only the second run's audio.
TEST_F(SynthesisRunTest, EachRunOverwritesTheSavedFileAndEndsTheSessionBefore) {
  window_.save_ticked = true;
  engine_.AddPiece("first run", 2);
  Run().OnStartClicked();
  engine_.AddPiece("second", 2);
  Run().OnStartClicked();
  EXPECT_EQ(ReadFile(SavedFile()), WaveOf("second"));
  const std::string hint = ToAnsiCodePage("正常关闭");
  EXPECT_EQ(engine_.Log(), "QTTSSessionBegin(" + kDefaultParameters +
                               ")\nQTTSTextPut(session-1,26,)\n"
                               "QTTSSessionEnd(session-1," +
                               hint +
                               ")\n"
                               "QTTSSessionBegin(" +
                               kDefaultParameters + ")\nQTTSTextPut(session-2,26,)\n");
  EXPECT_EQ(engine_connection_.SessionId(), "session-2");
}

// After a refused text the connection still holds session-1; the next run ends it before beginning
// anew and completes with kGenerated.
TEST_F(SynthesisRunTest, ARefusedTextLeavesTheSessionOpenUntilTheNextRun) {
  engine_.SetResults(0, 1, 0, 0);
  Run().OnStartClicked();
  EXPECT_EQ(engine_connection_.SessionId(), "session-1");
  engine_.SetResults(0, 0, 0, 0);
  Run().OnStartClicked();
  EXPECT_NE(engine_.Log().find("QTTSSessionEnd(session-1,"), std::string::npos);
  EXPECT_EQ(LastStatus(), status::kGenerated);
}

// Each way a save can fail, as the run's last status text says it; the speech still plays.
struct SaveFailureCase {
  // Test name suffix.
  std::string name;
  // Called with the save path before the run, to make saving fail.
  std::function<void(const std::string& saved_file)> arrange;
  // Text expected right after kSaveFailed in the last status.
  std::string reason;
  friend void PrintTo(const SaveFailureCase& c, std::ostream* out) { *out << c.name; }
};

class SaveFailureTest : public SynthesisRunTest,
                        public ::testing::WithParamInterface<SaveFailureCase> {};

// Four statuses are expected, the third kGenerated and the fourth the failure, and the wave still
// plays.
TEST_P(SaveFailureTest, SaysWhyAndTheSpeechStillPlays) {
  window_.save_ticked = true;
  GetParam().arrange(SavedFile());
  engine_.AddPiece("ab", 2);
  Run().OnStartClicked();
  EXPECT_EQ(player_.played.size(), 1u);
  ASSERT_EQ(window_.statuses.size(), 4u);
  EXPECT_EQ(window_.statuses[2], status::kGenerated);
  EXPECT_EQ(window_.statuses[3], status::kSaveFailed + GetParam().reason);
}

// A folder at the file's path, a removed run directory, and a regular file where the directory
// was; the last two give the same reason.
INSTANTIATE_TEST_SUITE_P(
    Ways, SaveFailureTest,
    ::testing::Values(
        SaveFailureCase{"a_folder_of_that_name",
                        [](const std::string& file) { std::filesystem::create_directory(file); },
                        "程序目录中有同名的文件夹"},
        SaveFailureCase{"the_run_directory_removed",
                        [](const std::string& file) {
                          // The scripted library stays loaded; its folder goes.
                          std::filesystem::remove_all(std::filesystem::path(file).parent_path());
                        },
                        "程序目录不存在"},
        SaveFailureCase{"the_run_directory_a_file",
                        [](const std::string& file) {
                          // The save path's parent, which is the run directory itself.
                          const auto folder = std::filesystem::path(file).parent_path();
                          std::filesystem::remove_all(folder);
                          // A regular file now stands at the directory's path, so the save path
                          // lies under a non-directory.
                          std::ofstream(folder) << "a file where the folder was";
                        },
                        "程序目录不存在"}),
    [](const auto& info) { return info.param.name; });

// The disk fills up half-way through the write: the file there before stays as it was.
TEST_F(SynthesisRunTest, AFullDiskKeepsThePreviousFileAndSaysSo) {
  { std::ofstream(SavedFile(), std::ios::binary) << "the previous speech"; }
  // A saver whose write function writes half the bytes and fails with errno ENOSPC; the reason
  // text must match ENOSPC and the previous content must survive.
  QtFileSaver full_disk([](QIODevice& file, const char* data, qint64 size) -> qint64 {
    file.write(data, size / 2);
    errno = ENOSPC;
    return -1;
  });
  // Built directly rather than through Run(), so this saver can be injected.
  SynthesisRun run(window_, settings_.panel, engine_connection_, player_, full_disk, SavedFile(),
                   std::chrono::milliseconds(300));
  window_.save_ticked = true;
  // 64 KiB of audio, large enough for the write to be cut part-way.
  engine_.AddPiece(std::string(64 * 1024, 'a'), 2);
  run.OnStartClicked();
  EXPECT_EQ(player_.played.size(), 1u);
  EXPECT_EQ(LastStatus(), std::string(status::kSaveFailed) + "磁盘空间不足");
  EXPECT_EQ(ReadFile(SavedFile()), "the previous speech");
}

TEST_F(SynthesisRunTest, AWriteThatFailsPartWayKeepsThePreviousFile) {
  { std::ofstream(SavedFile(), std::ios::binary) << "the previous speech"; }
  window_.save_ticked = true;
  engine_.AddPiece(std::string(64 * 1024, 'a'), 2);
  // Files may grow to 4 KiB only: the write stops part-way, as on a full disk.
  std::signal(SIGXFSZ, SIG_IGN);
  // With SIGXFSZ ignored, a write past RLIMIT_FSIZE fails with an error instead of ending the
  // process; 4096 bytes is far below the 44-byte header plus 64 KiB of audio.
  rlimit old_limit{};
  getrlimit(RLIMIT_FSIZE, &old_limit);
  rlimit small = old_limit;
  small.rlim_cur = 4096;
  setrlimit(RLIMIT_FSIZE, &small);
  Run().OnStartClicked();
  // Restored straight after the run so later writes in this process are not capped.
  setrlimit(RLIMIT_FSIZE, &old_limit);
  EXPECT_EQ(LastStatus(), std::string(status::kSaveFailed) + "文件超出系统允许的大小");
  EXPECT_EQ(ReadFile(SavedFile()), "the previous speech");
  // Only the engine library and the previous file may remain; any leftover from the failed write
  // would make three entries.
  int entries = 0;
  for ([[maybe_unused]] const auto& entry :
       std::filesystem::directory_iterator(engine_.RunDirectory())) {
    ++entries;
  }
  EXPECT_EQ(entries, 2) << "msc.dll and the previous file; no temporary file left";
}

// No list the window builds can get there; a selection beyond its table is an internal error
// that ends the program like the other fatal errors.
TEST_F(SynthesisRunTest, ASelectionOutsideItsTableEndsTheProgram) {
  // A third entry is added and selected; index 2 lies outside the table the run maps text types
  // through, so the run must exit.
  settings_.text_type.AddItem("第三种文本");
  settings_.text_type.Select(2);
  // EXPECT_EXIT runs the click in a child process and expects exit code 255 with stderr matching
  // the pattern.
  EXPECT_EXIT(Run().OnStartClicked(), ::testing::ExitedWithCode(255), "内部错误：.*不在其选项表中");
}

// Each pump clicks Start again while the first run collects; a log with one session begin and one
// text put shows those clicks start nothing, and one wave plays.
TEST_F(SynthesisRunTest, ASecondClickWhileCollectingIsIgnored) {
  engine_.AddPiece("ab", 1);
  engine_.AddPiece("cd", 2);
  window_.on_pump = [this](int) { Run().OnStartClicked(); };
  Run().OnStartClicked();
  EXPECT_EQ(engine_.Log(),
            "QTTSSessionBegin(" + kDefaultParameters + ")\nQTTSTextPut(session-1,26,)\n");
  EXPECT_EQ(player_.played.size(), 1u);
  // Collecting is false again after the run, so a later click would be taken.
  EXPECT_FALSE(Run().Collecting());
}

// The pump ends the session and, when that returns 0, shuts the engine down.
TEST_F(SynthesisRunTest, ASessionEndedMeanwhileStopsTheRunAtOnce) {
  window_.save_ticked = true;
  engine_.AddPiece("ab", 1);
  engine_.AddPiece("cd", 1);
  engine_.AddPiece("ef", 2);
  // What closing the window does while the run lets messages run.
  window_.on_pump = [this](int) {
    if (engine_connection_.EndSession() == 0)
      engine_connection_.ShutdownEngine();
  };
  Run().OnStartClicked();
  // The run stops after the first pump: nothing played, nothing saved despite the ticked box,
  // kSessionEnded last.
  EXPECT_EQ(window_.pumps, 1);
  EXPECT_TRUE(player_.played.empty());
  EXPECT_FALSE(std::filesystem::exists(SavedFile()));
  EXPECT_EQ(LastStatus(), status::kSessionEnded);
  EXPECT_FALSE(Run().Collecting());
}

// SetNeverEnds(1) makes the run time out with nothing played and leaves session-1 open; after
// SetNeverEnds(0) the next run completes.
TEST_F(SynthesisRunTest, AnEngineThatNeverEndsTimesOutAndItsSessionIsEndedOnce) {
  engine_.AddPiece("ab", 1);
  engine_.SetNeverEnds(1);
  Run().OnStartClicked();
  EXPECT_EQ(LastStatus(), status::kTimedOut);
  EXPECT_TRUE(player_.played.empty());
  EXPECT_EQ(engine_connection_.SessionId(), "session-1");

  engine_.SetNeverEnds(0);
  Run().OnStartClicked();
  EXPECT_EQ(LastStatus(), status::kGenerated);
  const std::string log = engine_.Log();
  // find and rfind agree only when session-1's end appears at most once, so the timed-out session
  // is not ended twice.
  EXPECT_EQ(log.find("QTTSSessionEnd(session-1,"), log.rfind("QTTSSessionEnd(session-1,"));
}

// encoding is the item picked in the text encoding list, text is typed into the box, sent is the
// bytes expected at the engine.
struct EncodingCase {
  std::string encoding;
  std::string text;
  std::string sent;
  std::string label = {};  // the case's name when the encoding alone does not tell it apart
  // gtest needs distinct parameter names, so cases sharing an encoding add a label: AUTO,
  // AUTO_bytes_shaped_like_utf8, AUTO_ascii.
  std::string Name() const { return label.empty() ? encoding : encoding + "_" + label; }
  friend void PrintTo(const EncodingCase& c, std::ostream* os) { *os << c.Name(); }
};

class SentTextTest : public SynthesisRunTest, public ::testing::WithParamInterface<EncodingCase> {};

// Checks the bytes the engine got and that QTTSTextPut logged their count, so the length passed is
// the encoded text's, not the typed one's.
TEST_P(SentTextTest, GoesOutInTheNamedEncoding) {
  settings_.Pick(settings_.text_encoding, GetParam().encoding);
  window_.text = GetParam().text;
  Run().OnStartClicked();
  EXPECT_EQ(engine_.LastText(), GetParam().sent);
  EXPECT_NE(engine_.Log().find("QTTSTextPut(session-1," + std::to_string(GetParam().sent.size())),
            std::string::npos);
}

// The UNICODE expectation uses the s suffix so its embedded zero byte stays part of the
// std::string; UTF8 text goes out as typed.
INSTANTIATE_TEST_SUITE_P(
    Encodings, SentTextTest,
    ::testing::Values(
        EncodingCase{"GB2312", "中 文\r\n", "\xD6\xD0 \xCE\xC4\r\n"},
        EncodingCase{"AUTO", "中\u3000", "\xD6\xD0\xA1\xA1"},
        // Code page bytes that a detecting engine would take for UTF-8 go out
        // behind the GB18030 byte-order mark; plain ASCII reads the same either way.
        EncodingCase{"AUTO", "一\r\n", "\x84\x31\x95\x33\xD2\xBB\r\n", "bytes_shaped_like_utf8"},
        EncodingCase{"AUTO", "Hi\r\n", "Hi\r\n", "ascii"}, EncodingCase{"GBK", "\t\r\n", "\t\r\n"},
        EncodingCase{"GB18030", "😀", "\x94\x39\xFC\x36"},
        EncodingCase{"BIG5", "中文这", "\xA4\xA4\xA4\xE5?"},
        EncodingCase{"UNICODE", "A中", "A\0\x2D\x4E"s}, EncodingCase{"UTF8", "中 a", "中 a"}),
    [](const auto& info) { return info.param.Name(); });

}  // namespace
}  // namespace sorvelin
