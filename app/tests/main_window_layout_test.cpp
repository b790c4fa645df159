// The window as built: every control with its name, kind, parent, place, size, caption, font and
// colour, in one table; the window's own frame, title and order of controls.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>

#include <cmath>
#include <optional>
#include <ostream>

#include "app/font_matcher.h"
#include "app/main_window.h"
#include "window_fixture.h"

namespace sorvelin {
namespace {

struct FontSpec {
  const char* face;
  FontStyle style;
  int pixel_size;
};

struct ControlRow {
  const char* name;
  const char* kind;  // class that the widget inherits
  const char* parent;
  // An empty rectangle, as in the status bar's row, means the place is not compared; the status
  // bar's place has its own test further down.
  QRect geometry;
  // Compared with what CaptionOf reads. For a list, an empty string therefore means no current
  // item. For the edit box, it is the whole initial text, with its bare newline.
  const char* caption;
  std::optional<FontSpec> font;  // none: the window's default font
  // When present, one palette role and the colour it must hold; no other role of that control is
  // compared.
  std::optional<std::pair<QPalette::ColorRole, QColor>> colour;
  // Lets gtest name a row by its control name in failure messages, instead of printing the
  // struct's raw bytes.
  friend void PrintTo(const ControlRow& row, std::ostream* os) { *os << row.name; }
};

const QColor kBlack(0, 0, 0);

// The controls in the order they are created.
// clang-format off
const ControlRow kControls[] = {
    {"按钮2", "QPushButton", "MainWindow", {368, 288, 96, 112},
     "请先点击“保存语音文件”再输入文字,再点击“开始生成”", FontSpec{"新宋体", FontStyle::kSerif, 14},
     {}},
    {"按钮1", "QPushButton", "MainWindow", {8, 400, 456, 32}, "请支持Mevirk 【KadrulQQ:314159265】",
     FontSpec{"微软雅黑", FontStyle::kSans, 20}, {}},
    {"选择框1", "QCheckBox", "MainWindow", {365, 240, 123, 32}, "保存语音文件",
     FontSpec{"宋体", FontStyle::kSerif, 12}, {{QPalette::WindowText, QColor(255, 0, 0)}}},
    {"状态条1", "QStatusBar", "MainWindow", {}, "", {}, {}},
    {"标签2", "QLabel", "分组框1", {8, 155, 49, 13}, "压缩等级", {}, {{QPalette::WindowText, kBlack}}},
    {"组合框_压缩等级", "QComboBox", "分组框1", {61, 152, 114, 20}, "", {}, {}},
    {"按钮_恢复默认", "QPushButton", "分组框1", {185, 151, 64, 22}, "默认值", {}, {}},
    {"标签10", "QLabel", "分组框1", {8, 102, 49, 13}, "音频格式", {}, {{QPalette::WindowText, kBlack}}},
    {"组合框_音频格式", "QComboBox", "分组框1", {61, 99, 114, 20}, "", {}, {}},
    {"标签9", "QLabel", "分组框1", {8, 129, 49, 13}, "音频编码", {}, {{QPalette::WindowText, kBlack}}},
    {"组合框_音频编码", "QComboBox", "分组框1", {61, 126, 114, 20}, "", {}, {}},
    {"标签8", "QLabel", "分组框1", {194, 52, 34, 13}, "背景音", {}, {{QPalette::WindowText, kBlack}}},
    {"组合框_背景音", "QComboBox", "分组框1", {237, 49, 114, 20}, "", {}, {}},
    {"标签7", "QLabel", "分组框1", {8, 50, 49, 13}, "文本编码", {}, {{QPalette::WindowText, kBlack}}},
    {"组合框_文本编码", "QComboBox", "分组框1", {61, 47, 114, 20}, "", {}, {}},
    {"标签6", "QLabel", "分组框1", {8, 76, 49, 13}, "文本类型", {}, {{QPalette::WindowText, kBlack}}},
    {"组合框_文本类型", "QComboBox", "分组框1", {61, 73, 114, 20}, "", {}, {}},
    {"标签5", "QLabel", "分组框1", {194, 27, 34, 13}, "发音人", {},
     {{QPalette::WindowText, QColor(128, 0, 128)}}},
    {"组合框_发音人", "QComboBox", "分组框1", {237, 24, 114, 20}, "", {}, {}},
    {"标签4", "QLabel", "分组框1", {194, 102, 34, 13}, "音量", {}, {{QPalette::WindowText, kBlack}}},
    {"组合框_音量", "QComboBox", "分组框1", {237, 99, 114, 20}, "", {}, {}},
    {"标签3", "QLabel", "分组框1", {194, 77, 34, 13}, "语速", {}, {{QPalette::WindowText, kBlack}}},
    {"组合框_语速", "QComboBox", "分组框1", {237, 74, 114, 20}, "", {}, {}},
    {"组合框_引擎类型", "QComboBox", "分组框1", {61, 21, 114, 20}, "", {}, {}},
    {"标签1", "QLabel", "分组框1", {8, 24, 49, 13}, "引擎类型", {},
     {{QPalette::WindowText, QColor(128, 0, 0)}}},
    {"分组框1", "QGroupBox", "MainWindow", {7, 202, 360, 198}, "生成设置", {}, {}},
    {"编辑框1", "QPlainTextEdit", "MainWindow", {4, 7, 461, 185}, "请在这里输入要生成的文字\n", {},
     {{QPalette::Text, QColor(255, 0, 255)}}},
    {"按钮_开始合成", "QPushButton", "MainWindow", {376, 208, 88, 24}, "开始生成",
     FontSpec{"宋体", FontStyle::kSerif, 19}, {}},
};
// clang-format on

QString CaptionOf(QWidget* widget) {
  // Tried before the QAbstractButton cast because a WrappingButton passes as a QPushButton in its
  // row, so it would match that cast too. The caption compared for it is its own Caption(), not
  // text().
  if (auto* button = qobject_cast<WrappingButton*>(widget))
    return button->Caption();
  if (auto* button = qobject_cast<QAbstractButton*>(widget))
    return button->text();
  if (auto* label = qobject_cast<QLabel*>(widget))
    return label->text();
  if (auto* group = qobject_cast<QGroupBox*>(widget))
    return group->title();
  if (auto* edit = qobject_cast<QPlainTextEdit*>(widget))
    return edit->toPlainText();
  // For a list, the caption is the current item's text, which stays empty while the list has no
  // current item.
  if (auto* combo = qobject_cast<QComboBox*>(widget))
    return combo->currentText();
  if (auto* bar = qobject_cast<QStatusBar*>(widget))
    return bar->currentMessage();
  // No row's caption equals this placeholder, so a control of an unhandled kind fails the caption
  // check.
  return QStringLiteral("<no caption>");
}

// True for any focus policy that includes tab focus, such as Qt::TabFocus or Qt::StrongFocus;
// false for Qt::ClickFocus and Qt::NoFocus.
bool IsTabStop(QWidget* widget) {
  return (widget->focusPolicy() & Qt::TabFocus) != 0;
}

// Each row runs with a freshly built window, so rows never see widget state left by another row.
class WindowLayoutTest : public ::testing::TestWithParam<ControlRow> {
 protected:
  testing::TestWindow test_window_;
  // Declared after test_window_, so it binds to a window that is already constructed.
  MainWindow& window_ = test_window_.window;
};

TEST_P(WindowLayoutTest, ControlIsBuiltAsListed) {
  const ControlRow& row = GetParam();
  // The search is recursive, so controls inside the group box are found by name too. If two
  // controls shared a name, only one of them would be checked.
  auto* widget = window_.findChild<QWidget*>(QString::fromUtf8(row.name));
  ASSERT_NE(widget, nullptr);
  EXPECT_TRUE(widget->inherits(row.kind)) << widget->metaObject()->className();
  // The parent is matched by object name, so the window itself must carry the object name
  // "MainWindow".
  EXPECT_EQ(widget->parentWidget()->objectName(), QString::fromUtf8(row.parent));
  if (!row.geometry.isNull()) {
    EXPECT_EQ(widget->geometry(), row.geometry);
  }
  EXPECT_EQ(CaptionOf(widget), QString::fromUtf8(row.caption));
  // isHidden rather than isVisible: the window has not been shown, so no control is visible yet,
  // but none may have been hidden on its own.
  EXPECT_FALSE(widget->isHidden());
  EXPECT_TRUE(widget->isEnabled());

  const QFont font = widget->font();
  if (row.font) {
    // The expected family is whatever NearestChineseFamily resolves for the listed face and style.
    // The check therefore follows the fonts installed where the test runs, not the literal face
    // name.
    EXPECT_EQ(font.family(),
              NearestChineseFamily(QString::fromUtf8(row.font->face), row.font->style, true));
    EXPECT_EQ(font.pixelSize(), row.font->pixel_size);
    // Every row that lists its own font also expects it bold.
    EXPECT_TRUE(font.bold());
  } else {
    // Without a listed font, the control keeps the default GUI font's family at 12 pixels, not
    // bold.
    EXPECT_EQ(font.family(), DefaultGuiFont().family());
    EXPECT_EQ(font.pixelSize(), 12);
    EXPECT_FALSE(font.bold());
  }
  if (row.colour) {
    EXPECT_EQ(widget->palette().color(row.colour->first), row.colour->second);
  }

  // Labels, the group box and the status bar must take no tab focus, and every other kind must.
  // This matches the expected list in TabStopsFollowCreationOrder.
  const bool labelled =
      widget->inherits("QLabel") || widget->inherits("QGroupBox") || widget->inherits("QStatusBar");
  EXPECT_EQ(IsTabStop(widget), !labelled);
}

// Instances are named by the row's 1-based position. For example, the fifth row, 标签2, runs as
// Controls/WindowLayoutTest.ControlIsBuiltAsListed/5.
INSTANTIATE_TEST_SUITE_P(Controls, WindowLayoutTest, ::testing::ValuesIn(kControls),
                         [](const auto& info) { return std::to_string(info.index + 1); });

TEST(WindowLayout, ListsAreBlackOnWhiteWithoutItems) {
  testing::TestWindow test_window;
  MainWindow& window = test_window.window;
  // Applies to every list in the window. A count of 0 with current index -1 means nothing is
  // selected until something fills the lists.
  for (QComboBox* combo : window.findChildren<QComboBox*>()) {
    EXPECT_EQ(combo->count(), 0) << combo->objectName().toStdString();
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_FALSE(combo->isEditable());
    EXPECT_EQ(combo->palette().color(QPalette::Text), QColor(0, 0, 0));
    EXPECT_EQ(combo->palette().color(QPalette::Base), QColor(255, 255, 255));
  }
}

TEST(WindowLayout, FrameTitleAndIcon) {
  testing::TestWindow test_window;
  MainWindow& window = test_window.window;
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Sorvelin - KadrulQQ:314159265 "));
  // The outer size in pixels. Equal minimum and maximum sizes are how the test recognises a window
  // that cannot be resized.
  EXPECT_EQ(window.size(), QSize(475, 487));
  EXPECT_EQ(window.minimumSize(), window.maximumSize()) << "not resizable";
  const Qt::WindowFlags flags = window.windowFlags();
  // Minimise, system menu and close are offered, maximise is not, and the window does not stay on
  // top.
  EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(flags & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(window.windowIcon().availableSizes().contains(QSize(32, 32)));
  // Building the window leaves it hidden; ShowCentred is what shows it.
  EXPECT_FALSE(window.isVisible()) << "built invisible";
}

TEST(WindowLayout, ShownCentredOnTheScreen) {
  testing::TestWindow test_window;
  MainWindow& window = test_window.window;
  window.ShowCentred();
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.windowState(), Qt::WindowNoState);
  // Integer division centres the frame, decorations included, on the whole primary screen. On a
  // 1920 by 1080 screen, (1920 − 475) / 2 = 722 and (1080 − 487) / 2 = 296.
  EXPECT_EQ(window.frameGeometry().topLeft(),
            QPoint((screen.width() - 475) / 2, (screen.height() - 487) / 2));
}

TEST(WindowLayout, StatusBarSpansTheBottomWithOnePartAndNoGrip) {
  testing::TestWindow test_window;
  MainWindow& window = test_window.window;
  auto* bar = window.findChild<QStatusBar*>(QStringLiteral("状态条1"));
  ASSERT_NE(bar, nullptr);
  EXPECT_FALSE(bar->isSizeGripEnabled());
  EXPECT_EQ(bar->geometry().left(), 0);
  EXPECT_EQ(bar->geometry().width(), window.width());
  // QRect::bottom() is top + height − 1, so the bar must end on the window's last pixel row.
  EXPECT_EQ(bar->geometry().bottom(), window.height() - 1);
  // Exactly one label inside the bar, the single part that shows the status text.
  EXPECT_EQ(bar->findChildren<QLabel*>().size(), 1);
  // No status text before start-up has run.
  EXPECT_TRUE(window.StatusText().isEmpty());
}

// Keeps only widgets that have an object name, so non-widget children and unnamed widgets drop out
// and the list holds just the named controls.
QStringList Names(const QObjectList& objects) {
  QStringList names;
  for (QObject* object : objects) {
    if (object->isWidgetType() && !object->objectName().isEmpty())
      names << object->objectName();
  }
  return names;
}

// Qt keeps a parent's children from the bottom of the stack to the top; the table lists them
// from the top down.
TEST(WindowLayout, ControlsAreStackedInCreationOrder) {
  testing::TestWindow test_window;
  MainWindow& window = test_window.window;
  QStringList top_level = Names(window.children());
  std::reverse(top_level.begin(), top_level.end());
  // The seven named top-level controls, in the same order as the rows of kControls whose parent is
  // MainWindow.
  EXPECT_EQ(top_level, QStringList({"按钮2", "按钮1", "选择框1", "状态条1", "分组框1", "编辑框1",
                                    "按钮_开始合成"}));
  // The same check for the group box: its 21 controls must come in the order of the group's rows
  // in the table.
  QStringList grouped = Names(window.findChild<QGroupBox*>(QStringLiteral("分组框1"))->children());
  std::reverse(grouped.begin(), grouped.end());
  EXPECT_EQ(grouped, QStringList({"标签2",           "组合框_压缩等级", "按钮_恢复默认",
                                  "标签10",          "组合框_音频格式", "标签9",
                                  "组合框_音频编码", "标签8",           "组合框_背景音",
                                  "标签7",           "组合框_文本编码", "标签6",
                                  "组合框_文本类型", "标签5",           "组合框_发音人",
                                  "标签4",           "组合框_音量",     "标签3",
                                  "组合框_语速",     "组合框_引擎类型", "标签1"}));
}

TEST(WindowLayout, TabStopsFollowCreationOrder) {
  testing::TestWindow test_window;
  MainWindow& window = test_window.window;
  // The table's rows in table order, minus those that take no tab focus: the status bar, the
  // labels and the group box.
  const QStringList expected = {
      "按钮2",           "按钮1",           "选择框1",         "组合框_压缩等级",
      "按钮_恢复默认",   "组合框_音频格式", "组合框_音频编码", "组合框_背景音",
      "组合框_文本编码", "组合框_文本类型", "组合框_发音人",   "组合框_音量",
      "组合框_语速",     "组合框_引擎类型", "编辑框1",         "按钮_开始合成"};
  QWidget* widget = window.findChild<QWidget*>(expected.first());
  QStringList chain;
  for (int i = 0; i < expected.size(); ++i) {
    chain << widget->objectName();
    // Advances at least once, then passes over every widget that is not a tab stop, is unnamed, or
    // is not listed. Any other widget Qt places in the focus chain is therefore ignored.
    do {
      widget = widget->nextInFocusChain();
    } while (!IsTabStop(widget) || widget->objectName().isEmpty() ||
             !expected.contains(widget->objectName()));
  }
  // Comparing whole lists checks membership and order together.
  EXPECT_EQ(chain, expected);
}

TEST(WindowLayout, TextBoxWrapsScrollsAndStartsWithTheCaretAtTheStart) {
  testing::TestWindow test_window;
  MainWindow& window = test_window.window;
  auto* box = window.findChild<QPlainTextEdit*>(QStringLiteral("编辑框1"));
  // Text wraps at the widget's width, the vertical scroll bar is always shown and the horizontal
  // one never.
  EXPECT_EQ(box->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  EXPECT_EQ(box->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(box->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_FALSE(box->isReadOnly());
  EXPECT_EQ(box->textCursor().position(), 0);
  EXPECT_FALSE(box->textCursor().hasSelection());
  EXPECT_EQ(box->palette().color(QPalette::Base), QColor(255, 255, 255));
  // The widget holds the initial text with a bare "\n", as its row shows, but TextBoxContent hands
  // it out with "\r\n" line ends.
  EXPECT_EQ(window.TextBoxContent(), "请在这里输入要生成的文字\r\n");
}

TEST(WindowLayout, HintButtonCaptionWrapsWithinTheButton) {
  testing::TestWindow test_window;
  MainWindow& window = test_window.window;
  auto* hint = window.findChild<WrappingButton*>(QStringLiteral("按钮2"));
  const QStringList lines = hint->CaptionLines();
  EXPECT_GT(lines.size(), 1);
  // Joining the lines with no separator must rebuild the caption exactly, so the split neither
  // adds nor drops characters.
  EXPECT_EQ(lines.join(QString()), hint->Caption());
  const QFontMetrics metrics(hint->font());
  for (const QString& line : lines) {
    // Each line, trimmed of surrounding whitespace, must fit the button's width in the button's
    // own font.
    EXPECT_LE(metrics.horizontalAdvance(line.trimmed()), hint->width());
  }
  // Each line is allowed 1.15 times the pixel size, rounded up. With the listed 14-pixel font that
  // is ceil(16.1) = 17 pixels, so at most six lines fit the 112-pixel height (102 ≤ 112, but 119 >
  // 112).
  EXPECT_LE(lines.size() * std::ceil(hint->font().pixelSize() * 1.15), hint->height());
}

}  // namespace
}  // namespace sorvelin
