// The window with the run directory's speech engine and the real sound output, under a user who
// does everything at once: while a long run collects its audio (window messages run after each
// of its many pieces) the user clicks the start button again and again, picks in every list,
// restores the defaults and closes the window; and runs that follow one another so quickly that
// their sounds overlap. Afterwards the lists show the user's last choices, the status text tells
// how the last run ended, and the engine saw one session per run, each ended exactly once.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <functional>
#include <iostream>

#include "app/main_window.h"
#include "pipeline/status_texts.h"
#include "qt_adapters/qt_file_saver.h"
#include "qt_adapters/qt_wave_player.h"
#include "real_engine_fixture.h"
#include "settings/option_tables.h"

namespace sorvelin {
namespace {

// The engine's limit of 2,048 bytes as sent, in plain Chinese: minutes of speech, delivered in
// hundreds of pieces.
QString LongestText() {
  const QString sentence = QStringLiteral("今天天气很好，我们一起去公园散步吧。");
  QString text;
  while (text.size() + sentence.size() <= 1024)
    text += sentence;
  while (text.size() < 1024)
    text += QStringLiteral("好");
  return text;
}

// The window as the program builds it, with the real sound output.
struct PlayingWindow {
  QTemporaryDir folder;
  EngineConnection engine;
  QtWavePlayer player;
  QtFileSaver saver;
  MainWindow window{MainWindowServices{
      engine, player, saver, folder.filePath(QStringLiteral("生成的语音.wav")).toStdString()}};
};

class WindowStressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::RealEngine::Available()) {
      GTEST_SKIP() << "no speech engine library at " << testing::RealEngine::LibraryPath();
    }
    engine_ = std::make_unique<testing::RealEngine>();
    test_window_ = std::make_unique<PlayingWindow>();
    window().OnMainWindowCreated();
    window().ShowCentred();
    QApplication::setActiveWindow(&window());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    ASSERT_EQ(window().StatusText().toStdString(), status::kConnected);
  }
  void TearDown() override {
    if (test_window_) {
      window().close();
      // As at the program's end: every sound stops before the window goes.
      test_window_->player.StopAll();
    }
    test_window_.reset();
    engine_.reset();
  }

  MainWindow& window() { return test_window_->window; }
  template <typename Widget>
  Widget* Find(const char* name) {
    auto* widget = window().findChild<Widget*>(QString::fromUtf8(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  QString Selected(const char* list) { return Find<QComboBox>(list)->currentText(); }
  QStringList Items(const char* list) {
    QStringList items;
    auto* combo = Find<QComboBox>(list);
    for (int i = 0; i < combo->count(); ++i)
      items << combo->itemText(i);
    return items;
  }

  void ClickStart() { QTest::mouseClick(Find<QPushButton>("按钮_开始合成"), Qt::LeftButton); }
  // Moves a list's selection with the arrow keys, as a user does; each step is a pick.
  void Pick(const char* list, int index) {
    auto* combo = Find<QComboBox>(list);
    const int steps = index - combo->currentIndex();
    for (int i = 0; i < std::abs(steps); ++i) {
      QTest::keyClick(combo, steps > 0 ? Qt::Key_Down : Qt::Key_Up);
    }
  }

  // Every begun session was ended exactly once, and the close ended the last one and then shut
  // the engine down.
  void ExpectEverySessionEndedOnceThenShutDown(std::size_t runs) {
    const testing::EngineCalls& calls = engine_->Recorded();
    EXPECT_EQ(calls.inits, 1);
    EXPECT_EQ(calls.failed_begins, 0);
    ASSERT_EQ(calls.begun.size(), runs);
    EXPECT_EQ(calls.ended.size(), runs) << "a session was ended that the engine never began";
    for (const std::string& id : calls.begun) {
      EXPECT_EQ(calls.ended.count(id) ? calls.ended.at(id) : 0, 1) << id;
    }
    for (const int result : calls.end_results)
      EXPECT_EQ(result, 0);
    EXPECT_EQ(calls.finis, 1);
    ASSERT_GE(calls.order.size(), 2u);
    EXPECT_EQ(calls.order[calls.order.size() - 2], "end " + calls.begun.back());
    EXPECT_EQ(calls.order.back(), "fini");
  }

  std::unique_ptr<testing::RealEngine> engine_;
  std::unique_ptr<PlayingWindow> test_window_;
};

TEST_F(WindowStressTest, AUserWhoDoesEverythingDuringALongRun) {
  Find<QPlainTextEdit>("编辑框1")->setPlainText(LongestText());

  // What the user does, one thing each time the run lets window messages run.
  std::deque<std::function<void()>> actions;
  int clicks = 0;
  const auto click_start = [&](int times) {
    for (int i = 0; i < times; ++i) {
      actions.emplace_back([&] {
        ++clicks;
        ClickStart();
      });
    }
  };
  const auto pick = [&](const char* list, int index) {
    actions.emplace_back([this, list, index] { Pick(list, index); });
  };
  click_start(5);
  pick("组合框_引擎类型", 2);
  click_start(5);  // the speaker list follows the engine type once the pick has been handled
  pick("组合框_发音人", 4);
  pick("组合框_音频编码", 3);
  click_start(5);
  pick("组合框_压缩等级", 2);
  pick("组合框_语速", 8);
  pick("组合框_音量", 2);
  pick("组合框_文本类型", 1);
  pick("组合框_文本编码", 6);
  pick("组合框_背景音", 1);
  pick("组合框_音频格式", 0);
  click_start(5);
  actions.emplace_back(
      [this] { QTest::mouseClick(Find<QPushButton>("按钮_恢复默认"), Qt::LeftButton); });
  click_start(5);
  // The user's last choices.
  pick("组合框_引擎类型", 1);
  click_start(5);
  pick("组合框_发音人", 1);
  pick("组合框_音频编码", 6);
  click_start(5);
  pick("组合框_压缩等级", 3);
  pick("组合框_语速", 2);
  pick("组合框_音量", 9);
  pick("组合框_文本类型", 1);
  pick("组合框_文本编码", 3);
  pick("组合框_背景音", 1);
  pick("组合框_音频格式", 0);
  click_start(15);
  actions.emplace_back([this] { window().close(); });

  QTimer user;
  user.setInterval(0);
  QObject::connect(&user, &QTimer::timeout, [&] {
    // Only while the run collects: that is where the user's input lands.
    if (!window().Run().Collecting() || actions.empty()) {
      return;
    }
    const std::function<void()> action = std::move(actions.front());
    actions.pop_front();
    action();
  });
  user.start();
  QElapsedTimer clock;
  clock.start();
  ClickStart();
  user.stop();
  QCoreApplication::processEvents();
  EXPECT_LT(clock.elapsed(), 60000) << "the run must not hang";

  EXPECT_TRUE(actions.empty()) << "the run ended before the user was done: " << actions.size()
                               << " actions left";
  EXPECT_EQ(clicks, 50);
  EXPECT_FALSE(window().isVisible());
  EXPECT_FALSE(window().Run().Collecting());
  EXPECT_EQ(window().StatusText().toStdString(), status::kSessionEnded);
  EXPECT_EQ(test_window_->player.ActiveCount(), 0) << "a run stopped by the close plays nothing";

  EXPECT_EQ(Selected("组合框_引擎类型"), QStringLiteral("英文合成引擎"));
  QStringList english;
  for (const Speaker& speaker : kEnglishSpeakers) {
    english << QString::fromUtf8(speaker.text.data(), static_cast<qsizetype>(speaker.text.size()));
  }
  EXPECT_EQ(Items("组合框_发音人"), english);
  EXPECT_EQ(Selected("组合框_发音人"), QStringLiteral("henry（英文男声）"));
  EXPECT_EQ(Selected("组合框_音频编码"), QStringLiteral("speex-wb"));
  EXPECT_EQ(Items("组合框_压缩等级").size(), 11);
  EXPECT_EQ(Selected("组合框_压缩等级"), QStringLiteral("3"));
  EXPECT_EQ(Selected("组合框_语速"), QStringLiteral("2"));
  EXPECT_EQ(Selected("组合框_音量"), QStringLiteral("9"));
  EXPECT_EQ(Selected("组合框_文本类型"), QStringLiteral("ssml格式文本"));
  EXPECT_EQ(Selected("组合框_文本编码"), QStringLiteral("BIG5"));
  EXPECT_EQ(Selected("组合框_背景音"), QStringLiteral("1"));
  EXPECT_EQ(Selected("组合框_音频格式"), QStringLiteral("audio/L16;rate=8000"));

  // The 50 clicks came during the run and began nothing.
  ExpectEverySessionEndedOnceThenShutDown(1);
  EXPECT_EQ(engine_->Recorded().text_put_lengths, std::vector<int>{2048});
}

TEST_F(WindowStressTest, RunsInQuickSuccessionOverlapTheirSounds) {
  constexpr int kRuns = 12;
  Find<QPlainTextEdit>("编辑框1")->setPlainText(QStringLiteral("今天天气很好，我们去散步吧。"));
  Find<QCheckBox>("选择框1")->setChecked(true);
  int most_sounds_at_once = 0;
  for (int run = 0; run < kRuns; ++run) {
    ClickStart();
    EXPECT_EQ(window().StatusText().toStdString(), status::kSaved) << "run " << run;
    most_sounds_at_once = std::max(most_sounds_at_once, test_window_->player.ActiveCount());
  }
  const std::string playback_problem = test_window_->player.LastError();
  if (playback_problem.empty()) {
    // Each sound lasts seconds, each run a fraction of one.
    EXPECT_GE(most_sounds_at_once, 2);
  } else {
    std::cout << "no sound output here (" << playback_problem << "): overlap not checked\n";
  }

  // Closed while the sounds still play; the end waits for each to let the device go.
  window().close();
  QElapsedTimer clock;
  clock.start();
  test_window_->player.StopAll();
  EXPECT_LT(clock.elapsed(), 10000);
  EXPECT_EQ(test_window_->player.ActiveCount(), 0);
  ExpectEverySessionEndedOnceThenShutDown(kRuns);
}

}  // namespace
}  // namespace sorvelin
