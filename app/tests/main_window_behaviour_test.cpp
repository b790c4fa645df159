// What the window does when the user acts on it: keys, clicks, picks in the lists, and the
// status bar.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <functional>
#include <ostream>

#include "app/author.h"
#include "app/main_window.h"
#include "window_fixture.h"

namespace sorvelin {
namespace {

// Each test gets a fresh window: it installs a quiet engine, runs the creation routine, shows the
// window centred and waits until it is active, so that key clicks reach its widgets.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::InstallQuietEngine();
    window_.OnMainWindowCreated();
    window_.ShowCentred();
    QApplication::setActiveWindow(&window_);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
  }

  // Looks a widget up by its object name; a missing widget fails the test and yields null.
  template <typename Widget = QWidget>
  Widget* Find(const char* name) {
    auto* widget = window_.findChild<Widget*>(QString::fromUtf8(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }

  QString Selected(const char* list) { return Find<QComboBox>(list)->currentText(); }

  // Lets queued routines run.
  static void Settle() { QCoreApplication::processEvents(); }

  // Declared before window_, so it already exists when that reference is bound to its window.
  testing::TestWindow test_window_;
  MainWindow& window_ = test_window_.window;
};

// One Escape case: the widget that has focus, the modifiers held, and whether the window should
// close.
struct KeyCase {
  const char* name;
  const char* target;
  Qt::KeyboardModifiers modifiers;
  bool closes;
  // Makes gtest print the case by its name instead of its bytes.
  friend void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }
};

class EscapeKeyTest : public WindowTest, public ::testing::WithParamInterface<KeyCase> {};

// Esc alone or with the keypad flag closes the window from any focused widget; Shift, Ctrl or Alt
// keep it open.
TEST_P(EscapeKeyTest, ClosesOnlyWhenPressedAlone) {
  const KeyCase& c = GetParam();
  QWidget* target = Find(c.target);
  target->setFocus();
  QTest::keyClick(target, Qt::Key_Escape, c.modifiers);
  Settle();
  EXPECT_EQ(window_.isVisible(), !c.closes);
}

// The case name becomes the test's suffix.
INSTANTIATE_TEST_SUITE_P(
    Keys, EscapeKeyTest,
    ::testing::Values(KeyCase{"esc_in_text_box", "编辑框1", Qt::NoModifier, true},
                      KeyCase{"esc_on_a_list", "组合框_发音人", Qt::NoModifier, true},
                      KeyCase{"esc_on_a_button", "按钮_开始合成", Qt::NoModifier, true},
                      KeyCase{"esc_on_the_check_box", "选择框1", Qt::NoModifier, true},
                      KeyCase{"keypad_esc", "编辑框1", Qt::KeypadModifier, true},
                      KeyCase{"shift_esc", "编辑框1", Qt::ShiftModifier, false},
                      KeyCase{"ctrl_esc", "编辑框1", Qt::ControlModifier, false},
                      KeyCase{"alt_esc", "组合框_发音人", Qt::AltModifier, false}),
    [](const auto& info) { return std::string(info.param.name); });

// An open popup takes the Esc for itself, so only the list closes.
TEST_F(WindowTest, EscInAnOpenListClosesOnlyTheList) {
  auto* combo = Find<QComboBox>("组合框_发音人");
  combo->showPopup();
  ASSERT_TRUE(combo->view()->isVisible());
  QTest::keyClick(combo->view(), Qt::Key_Escape);
  Settle();
  EXPECT_FALSE(combo->view()->isVisible());
  EXPECT_TRUE(window_.isVisible());
}

TEST_F(WindowTest, TheCloseBoxClosesTheWindow) {
  EXPECT_TRUE(window_.close());
  EXPECT_FALSE(window_.isVisible());
}

// Tab inserts nothing: it moves forward to the start button, and Shift+Tab moves back to the
// engine type list.
TEST_F(WindowTest, TabMovesTheFocusOutOfTheTextBoxBothWays) {
  auto* box = Find<QPlainTextEdit>("编辑框1");
  box->setFocus();
  QTest::keyClick(box, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("按钮_开始合成"));
  box->setFocus();
  QTest::keyClick(box, Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("组合框_引擎类型"));
  EXPECT_FALSE(box->toPlainText().contains(QLatin1Char('\t')));
}

// Return and keypad Enter each break the line at the cursor, which sits before the starting text,
// so two CRLFs lead the content. Return on a focused button must not click it either.
TEST_F(WindowTest, EnterBreaksTheLineAndPressesNoButton) {
  int clicks = 0;
  for (QPushButton* button : window_.findChildren<QPushButton*>()) {
    QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
  }
  auto* box = Find<QPlainTextEdit>("编辑框1");
  box->setFocus();
  QTest::keyClick(box, Qt::Key_Return);
  QTest::keyClick(box, Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(window_.TextBoxContent(), "\r\n\r\n请在这里输入要生成的文字\r\n");
  for (const char* name : {"按钮_开始合成", "按钮_恢复默认", "按钮1", "按钮2"}) {
    auto* button = Find<QPushButton>(name);
    button->setFocus();
    QTest::keyClick(button, Qt::Key_Return);
  }
  Settle();
  EXPECT_EQ(clicks, 0);
}

// Only part 0 is shown; parts 1 and -1 leave it unchanged.
TEST_F(WindowTest, StatusTextReplacesPartZeroOnly) {
  window_.ShowStatusText(0, QStringLiteral("第一条"));
  window_.ShowStatusText(0, QStringLiteral("第二条"));
  EXPECT_EQ(window_.StatusText(), QStringLiteral("第二条"));
  window_.ShowStatusText(1, QStringLiteral("别处"));
  window_.ShowStatusText(-1, QStringLiteral("别处"));
  EXPECT_EQ(window_.StatusText(), QStringLiteral("第二条"));
}

// The hint button (按钮2) neither opens a page nor touches the status text; the site button (按钮1)
// opens kAuthorPage once.
TEST_F(WindowTest, SiteButtonOpensTheAuthorsPageAndHintButtonDoesNothing) {
  QList<QUrl> opened;
  window_.SetUrlOpener([&opened](const QUrl& url) { opened << url; });
  window_.ShowStatusText(0, QStringLiteral("不变"));
  QTest::mouseClick(Find("按钮2"), Qt::LeftButton);
  EXPECT_TRUE(opened.isEmpty());
  EXPECT_EQ(window_.StatusText(), QStringLiteral("不变"));
  QTest::mouseClick(Find("按钮1"), Qt::LeftButton);
  EXPECT_EQ(opened, QList<QUrl>{QUrl(QString::fromUtf8(kAuthorPage))});
}

// setCurrentIndex emits no activated signal, so the engine's routine is called directly to rebuild
// the speakers before defaults are restored.
TEST_F(WindowTest, RestoreDefaultsButtonSelectsEveryDefault) {
  auto* engines = Find<QComboBox>("组合框_引擎类型");
  engines->setCurrentIndex(2);
  window_.OnEngineTypeSelected();
  Find<QComboBox>("组合框_语速")->setCurrentIndex(9);
  QTest::mouseClick(Find("按钮_恢复默认"), Qt::LeftButton);
  EXPECT_EQ(Selected("组合框_引擎类型"), QStringLiteral("中文合成引擎"));
  EXPECT_EQ(Selected("组合框_发音人"), QStringLiteral("小妍(青年女声)"));
  EXPECT_EQ(Selected("组合框_语速"), QStringLiteral("5"));
}

TEST_F(WindowTest, SessionEndQueryKeepsTheWindowOpen) {
  window_.OnSessionEndQuery();
  Settle();
  EXPECT_TRUE(window_.isVisible());
}

// The ways a user can move a list's selection; each must reach the list's routine.
struct PickCase {
  const char* name;
  std::function<void(QComboBox*, int)> pick;
  friend void PrintTo(const PickCase& c, std::ostream* os) { *os << c.name; }
};

// Opens the popup and clicks the centre of the item's row in the viewport, as a user would.
void PickWithMouse(QComboBox* combo, int index) {
  combo->showPopup();
  QAbstractItemView* view = combo->view();
  const QPoint at = view->visualRect(view->model()->index(index, 0)).center();
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
}

// Steps one item per arrow key from the current index; from 0 to 1 that is one Down.
void PickWithKeys(QComboBox* combo, int index) {
  combo->setFocus();
  const int steps = index - combo->currentIndex();
  for (int i = 0; i < std::abs(steps); ++i) {
    QTest::keyClick(combo, steps > 0 ? Qt::Key_Down : Qt::Key_Up);
  }
}

// One wheel notch of 120 per step; a negative vertical delta (scrolling down) moves to the next
// item, so from 0 to 1 that is one notch of -120.
void PickWithWheel(QComboBox* combo, int index) {
  const int steps = index - combo->currentIndex();
  for (int i = 0; i < std::abs(steps); ++i) {
    const QPoint centre = combo->rect().center();
    QWheelEvent wheel(centre, combo->mapToGlobal(centre), QPoint(),
                      QPoint(0, steps > 0 ? -120 : 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(combo, &wheel);
  }
}

void PickByTyping(QComboBox* combo, int index) {
  combo->setFocus();
  // Typing the item's first letter jumps to it; the English engine's item is the only one
  // beginning with "英", and the "amr" family's first item with "a".
  const QString letter = combo->itemText(index).left(1);
  // Events that carry only text, with no key code, so the list searches its items by what was
  // typed.
  QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, letter);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, letter);
  QApplication::sendEvent(combo, &press);
  QApplication::sendEvent(combo, &release);
}

class UserPickTest : public WindowTest, public ::testing::WithParamInterface<PickCase> {};

// Whichever way it is picked, the English engine brings its own speakers, with the first one
// selected.
TEST_P(UserPickTest, EngineTypePickRebuildsTheSpeakers) {
  GetParam().pick(Find<QComboBox>("组合框_引擎类型"), 1);
  Settle();
  EXPECT_EQ(Selected("组合框_引擎类型"), QStringLiteral("英文合成引擎"));
  EXPECT_EQ(Selected("组合框_发音人"), QStringLiteral("Catherine（英文女声）"));
}

// Picking amr refills the level list with 8 entries and selects 5.
TEST_P(UserPickTest, AudioEncodingPickRebuildsTheLevels) {
  GetParam().pick(Find<QComboBox>("组合框_音频编码"), 1);
  Settle();
  EXPECT_EQ(Selected("组合框_音频编码"), QStringLiteral("amr"));
  EXPECT_EQ(Find<QComboBox>("组合框_压缩等级")->count(), 8);
  EXPECT_EQ(Selected("组合框_压缩等级"), QStringLiteral("5"));
}

INSTANTIATE_TEST_SUITE_P(Ways, UserPickTest,
                         ::testing::Values(PickCase{"mouse", PickWithMouse},
                                           PickCase{"keys", PickWithKeys},
                                           PickCase{"wheel", PickWithWheel},
                                           PickCase{"typing", PickByTyping}),
                         [](const auto& info) { return std::string(info.param.name); });

// Picking the engine that is already selected still rebuilds the speakers and resets them to the
// first.
TEST_F(WindowTest, RepickingTheSelectedEngineResetsTheSpeaker) {
  Find<QComboBox>("组合框_发音人")->setCurrentIndex(1);
  PickWithMouse(Find<QComboBox>("组合框_引擎类型"), 0);
  Settle();
  EXPECT_EQ(Selected("组合框_发音人"), QStringLiteral("小妍(青年女声)"));
}

// A selection made by code emits no activated signal, so the speakers are not rebuilt.
TEST_F(WindowTest, SelectionsByCodeRaiseNoEvent) {
  QSignalSpy activated(Find<QComboBox>("组合框_引擎类型"), &QComboBox::activated);
  window_.Settings().engine_type.SelectItemByText("英文合成引擎");
  Settle();
  EXPECT_EQ(activated.count(), 0);
  EXPECT_EQ(Selected("组合框_发音人"), QStringLiteral("小妍(青年女声)"));
}

// Picking in six unrelated lists leaves speaker index 1 and level 9 as they were set.
TEST_F(WindowTest, OtherListsLeaveTheDependentListsAlone) {
  Find<QComboBox>("组合框_发音人")->setCurrentIndex(1);
  Find<QComboBox>("组合框_压缩等级")->setCurrentIndex(9);
  for (const char* name : {"组合框_语速", "组合框_音量", "组合框_文本类型", "组合框_文本编码",
                           "组合框_背景音", "组合框_音频格式"}) {
    PickWithMouse(Find<QComboBox>(name), 0);
  }
  Settle();
  EXPECT_EQ(Selected("组合框_发音人"), QStringLiteral("小宇(青年男声)"));
  EXPECT_EQ(Selected("组合框_压缩等级"), QStringLiteral("9"));
}

}  // namespace
}  // namespace sorvelin
