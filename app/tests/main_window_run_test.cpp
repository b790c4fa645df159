// The window with a scripted engine library in a temporary run directory: start-up, the start
// button, and closing in every state of the engine and of a run.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <ostream>

#include "outside/text_codec.h"
#include "pipeline/status_texts.h"
#include "testing/scripted_engine_fixture.h"
#include "window_fixture.h"

namespace sorvelin {
namespace {

// The exact configuration text QTTSInit must receive at start-up; it is matched as the start of
// the engine log.
const std::string kConfiguration =
    "server_url=tts.sorvelin.example.com:80/index.htm,appid=9b0d13a5,timeout=10000,"
    "coding_libs=speex.dll,max_text_size=2048";

std::string Hint() {
  // The session-end hint converted to the ANSI code page, so the expected log lines hold the same
  // bytes the window passes to the engine.
  return ToAnsiCodePage("正常关闭");
}

class WindowRunTest : public ::testing::Test {
 public:
  // Runs the created event, then shows the window, in the same order as the other window tests.
  void Start() {
    window_.OnMainWindowCreated();
    window_.ShowCentred();
  }
  void ClickStart() {
    QTest::mouseClick(window_.findChild<QPushButton*>(QStringLiteral("按钮_开始合成")),
                      Qt::LeftButton);
  }
  // The calls after start-up's QTTSInit.
  std::string LogAfterInit() const {
    const std::string log = engine_.Log();
    // The log holds one call per line, and cutting through the first newline drops the QTTSInit
    // line. If the log has no newline, find returns npos and npos + 1 wraps to 0, so the whole log
    // is returned.
    return log.substr(log.find('\n') + 1);
  }

  testing::ScriptedEngine engine_;
  testing::TestWindow test_window_{engine_.PathOf("生成的语音.wav"),
                                   std::chrono::milliseconds(300)};
  MainWindow& window_ = test_window_.window;
};

TEST_F(WindowRunTest, StartUpInitialisesTheEngineWithTheConfigurationText) {
  Start();
  EXPECT_EQ(window_.StatusText().toStdString(), status::kConnected);
  EXPECT_TRUE(engine_.Log().starts_with("QTTSInit(" + kConfiguration + ") cwd="));
}

TEST_F(WindowRunTest, AFailedInitialisationLeavesTheWindowWorking) {
  // The close cases use the four result codes for start-up, accepting the text, ending the session
  // and shutting down. Here only start-up fails.
  engine_.SetResults(1, 0, 0, 0);
  Start();
  EXPECT_EQ(window_.StatusText().toStdString(), status::kInitFailed);
  engine_.AddPiece("ab", 2);
  ClickStart();
  // The run still goes ahead and completes after the failed start-up.
  EXPECT_EQ(window_.StatusText().toStdString(), status::kGenerated);
  ASSERT_EQ(test_window_.player.played.size(), 1u);
  EXPECT_EQ(test_window_.player.played[0].size(), 46u);
}

TEST_F(WindowRunTest, TheStartButtonRunsAndSaves) {
  Start();
  window_.findChild<QCheckBox*>(QStringLiteral("选择框1"))->setChecked(true);
  engine_.AddPiece("abcd", 2);
  ClickStart();
  EXPECT_EQ(window_.StatusText().toStdString(), status::kSaved);
  EXPECT_TRUE(std::filesystem::exists(engine_.PathOf("生成的语音.wav")));
}

struct CloseCase {
  std::string name;
  // Puts the engine and the window into the state that the close is then tested in.
  std::function<void(testing::ScriptedEngine&, WindowRunTest&)> before;
  // The exact log lines that the close alone must add.
  std::string calls_on_close;
  friend void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }
};

class CloseTest : public WindowRunTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseTest, EndsTheSessionThenShutsDownAndAlwaysCloses) {
  Start();
  GetParam().before(engine_, *this);
  const std::string before = engine_.Log();
  // close() must return true in every case, including when ending the session or shutting down
  // fails.
  EXPECT_TRUE(window_.close());
  EXPECT_FALSE(window_.isVisible());
  // Only the part of the log written after the snapshot taken before the close is compared.
  EXPECT_EQ(engine_.Log().substr(before.size()), GetParam().calls_on_close);
}

INSTANTIATE_TEST_SUITE_P(
    States, CloseTest,
    ::testing::Values(CloseCase{"without_any_run", [](auto&, auto&) {}, "QTTSFini()\n"},
                      CloseCase{"after_a_run",
                                [](testing::ScriptedEngine&, WindowRunTest& t) { t.ClickStart(); },
                                "QTTSSessionEnd(session-1," + Hint() + ")\nQTTSFini()\n"},
                      CloseCase{"when_ending_the_session_fails",
                                [](testing::ScriptedEngine& e, WindowRunTest& t) {
                                  t.ClickStart();
                                  // Set after the run, so only the QTTSSessionEnd made by the
                                  // close returns 5. QTTSFini is then not called.
                                  e.SetResults(0, 0, 5, 0);
                                },
                                "QTTSSessionEnd(session-1," + Hint() + ")\n"},
                      CloseCase{"after_a_failed_session_begin",
                                [](testing::ScriptedEngine& e, WindowRunTest& t) {
                                  e.FailSessionBegin(1);
                                  // No session was begun, so the close has no session to end and
                                  // only shuts the engine down.
                                  t.ClickStart();
                                },
                                "QTTSFini()\n"},
                      CloseCase{"after_a_refused_text",
                                [](testing::ScriptedEngine& e, WindowRunTest& t) {
                                  e.SetResults(0, 1, 0, 0);
                                  // A refused text still leaves a begun session, which the close
                                  // ends before shutting down.
                                  t.ClickStart();
                                },
                                "QTTSSessionEnd(session-1," + Hint() + ")\nQTTSFini()\n"},
                      CloseCase{"after_a_run_that_timed_out",
                                [](testing::ScriptedEngine& e, WindowRunTest& t) {
                                  e.SetNeverEnds(1);
                                  t.ClickStart();
                                },
                                "QTTSSessionEnd(session-1," + Hint() + ")\nQTTSFini()\n"},
                      CloseCase{"when_shutting_down_fails",
                                [](testing::ScriptedEngine& e, auto&) { e.SetResults(0, 0, 0, 7); },
                                "QTTSFini()\n"}),
    [](const auto& info) { return info.param.name; });

TEST_F(WindowRunTest, AClickMadeWhileTheEngineIsSilentIsIgnored) {
  Start();
  engine_.SetNeverEnds(1);
  // The second click reaches the window during the run; the run lets no message run while no
  // audio comes, so the click waits until the run has timed out.
  auto* start = window_.findChild<QPushButton*>(QStringLiteral("按钮_开始合成"));
  const QPointF centre = QRectF(start->rect()).center();
  for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    // Posted events wait in the queue, while ClickStart's click is delivered at once. The run
    // therefore starts first, and the posted click can only arrive during or after it.
    QCoreApplication::postEvent(
        start, new QMouseEvent(type, centre, start->mapToGlobal(centre), Qt::LeftButton,
                               type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                               Qt::NoModifier));
  }
  ClickStart();
  // Delivers anything still queued once the run has returned.
  QCoreApplication::processEvents();
  EXPECT_EQ(window_.StatusText().toStdString(), status::kTimedOut);
  const std::string log = LogAfterInit();
  // find and rfind agree only if QTTSSessionBegin appears at most once, so the posted click began
  // no second session.
  EXPECT_EQ(log.find("QTTSSessionBegin"), log.rfind("QTTSSessionBegin")) << log;
}

TEST_F(WindowRunTest, ClosingDuringARunEndsItAtOnce) {
  Start();
  window_.findChild<QCheckBox*>(QStringLiteral("选择框1"))->setChecked(true);
  engine_.AddPiece("ab", 1);
  engine_.AddPiece("cd", 1);
  engine_.AddPiece("ef", 2);
  // The close arrives while the run lets window messages run after its first piece.
  QTimer::singleShot(0, &window_, [this] { window_.close(); });
  ClickStart();
  EXPECT_FALSE(window_.isVisible());
  EXPECT_FALSE(window_.Run().Collecting());
  EXPECT_TRUE(test_window_.player.played.empty());
  // The save box is ticked, yet nothing is played or saved for the run that the close cut short.
  EXPECT_FALSE(std::filesystem::exists(engine_.PathOf("生成的语音.wav")));
  // The cut-short session is ended, and shutting down is the last call.
  EXPECT_TRUE(LogAfterInit().ends_with("QTTSSessionEnd(session-1," + Hint() + ")\nQTTSFini()\n"));
}

TEST_F(WindowRunTest, TheDesktopSessionEndingDuringARunStopsItAndKeepsTheWindow) {
  Start();
  engine_.AddPiece("ab", 1);
  engine_.AddPiece("cd", 2);
  // Fires during the run, in the same way as the close above.
  QTimer::singleShot(0, &window_, [this] { window_.OnSessionEndQuery(); });
  ClickStart();
  EXPECT_TRUE(window_.isVisible());
  EXPECT_TRUE(test_window_.player.played.empty());
  // The run stops without playing anything, while the window stays open.
  EXPECT_EQ(window_.StatusText().toStdString(), status::kSessionEnded);
}

}  // namespace
}  // namespace sorvelin
