// The theme applied to a window with every control kind of the program's window, both directly
// and through the skin library as the program loads it.
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTest>
#include <QVBoxLayout>
#include <filesystem>
#include <map>

#include "outside/outside_functions.h"
#include "platform/skin-library/skin_format.h"
#include "platform/skin-library/skin_theme.h"
#include "platform/skin-library/tests/skin_test_images.h"
#include "testing/qt_pool_threads.h"

using sorvelin::skin::ApplyTheme;
using sorvelin::skin::ParseSkinImage;
using sorvelin::skin::Rgb;
using sorvelin::skin::SkinColour;
using sorvelin::skin::SkinStatus;
using sorvelin::skin::SkinTheme;
using sorvelin::skin::ToQColor;

namespace {

// These are the four fixed colours the test window gives its widgets: magenta #FF00FF, red
// #FF0000, dark red #800000 and purple #800080. TintedImage writes one tint line for each of them.
const QColor kMagenta(255, 0, 255);
const QColor kRed(255, 0, 0);
const QColor kDarkRed(128, 0, 0);
const QColor kPurple(128, 0, 128);

// Starts from the widget's current palette, and setColor without a group sets every colour group.
// Roles that are not listed therefore keep what the widget already had.
void SetColours(QWidget* widget,
                std::initializer_list<std::pair<QPalette::ColorRole, QColor>> roles) {
  QPalette palette = widget->palette();
  for (const auto& [role, colour] : roles) {
    palette.setColor(role, colour);
  }
  widget->setPalette(palette);
}

// A window with every kind of control the program's window has, fixing colours the same way.
struct TestWindow {
  // Every widget is parented to window, directly or through group, tall or status, so destroying
  // window deletes them all. The pointer members own nothing.
  TestWindow() {
    // A fixed size keeps the pixel positions sampled in theWindowIsDrawnInTheSkinsColours the same
    // for every skin.
    window.setFixedSize(475, 487);
    auto* layout = new QVBoxLayout(&window);
    text_box = new QPlainTextEdit(QStringLiteral("合成文本 text"), &window);
    SetColours(text_box, {{QPalette::Text, kMagenta}, {QPalette::Base, Qt::white}});
    // Its selection shows only while it has the focus, as in the program's window.
    QPalette hidden_selection = text_box->palette();
    // The inactive highlight equals the white base and the inactive highlighted text equals the
    // magenta text. An unfocused selection therefore looks like plain text, and
    // theLibraryAppliesEverySkin checks that each skin keeps these pairs equal.
    hidden_selection.setColor(QPalette::Inactive, QPalette::Highlight, Qt::white);
    hidden_selection.setColor(QPalette::Inactive, QPalette::HighlightedText, kMagenta);
    text_box->setPalette(hidden_selection);
    layout->addWidget(text_box);
    group = new QGroupBox(QStringLiteral("生成设置"), &window);
    auto* group_layout = new QVBoxLayout(group);
    combo = new QComboBox(group);
    combo->addItems({QStringLiteral("小燕"), QStringLiteral("许久")});
    // The list fixes all four of its roles to black or white; fixedColoursFollowTheSkin expects
    // each of them to become the skin's matching colour.
    SetColours(combo, {{QPalette::Text, Qt::black},
                       {QPalette::ButtonText, Qt::black},
                       {QPalette::Base, Qt::white},
                       {QPalette::Button, Qt::white}});
    dark_red_label = new QLabel(QStringLiteral("发音人"), group);
    SetColours(dark_red_label, {{QPalette::WindowText, kDarkRed}});
    purple_label = new QLabel(QStringLiteral("语速"), group);
    SetColours(purple_label, {{QPalette::WindowText, kPurple}});
    black_label = new QLabel(QStringLiteral("音量"), group);
    SetColours(black_label, {{QPalette::WindowText, Qt::black}});
    restore = new QPushButton(QStringLiteral("恢复默认"), group);
    for (QWidget* widget : std::initializer_list<QWidget*>{dark_red_label, combo, purple_label,
                                                           black_label, restore}) {
      group_layout->addWidget(widget);
    }
    layout->addWidget(group);
    start = new QPushButton(QStringLiteral("开始合成"), &window);
    check_box = new QCheckBox(QStringLiteral("保存音频"), &window);
    SetColours(check_box, {{QPalette::WindowText, kRed}});
    // The tall button has no text of its own. Its caption is a word-wrapped label child outside
    // any layout, which fixes no colours and so has to inherit them through the button.
    tall = new QPushButton(&window);
    tall_caption = new QLabel(QStringLiteral("一个很长的按钮标题"), tall);
    tall_caption->setWordWrap(true);
    wide = new QPushButton(QStringLiteral("关于"), &window);
    status = new QStatusBar(&window);
    status_part = new QLabel(QStringLiteral("就绪"), status);
    // Stretch 1 lets the label take the free width of the status bar.
    status->addWidget(status_part, 1);
    for (QWidget* widget : std::initializer_list<QWidget*>{start, check_box, tall, wide, status}) {
      layout->addWidget(widget);
    }
  }

  QWidget window;
  QPlainTextEdit* text_box;
  QGroupBox* group;
  QComboBox* combo;
  QLabel* dark_red_label;
  QLabel* purple_label;
  QLabel* black_label;
  QPushButton* restore;
  QPushButton* start;
  QCheckBox* check_box;
  QPushButton* tall;
  QLabel* tall_caption;
  QPushButton* wide;
  QStatusBar* status;
  QLabel* status_part;
};

// Any status other than kApplied ends the whole run through qFatal and prints the parser's detail.
// A broken fixture therefore stops the tests instead of showing up as a failed comparison.
SkinTheme ParseOrFail(const std::string& image) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(image.data());
  const auto result = ParseSkinImage(bytes, static_cast<long long>(image.size()));
  if (result.status != SkinStatus::kApplied) {
    qFatal("test skin refused: %s", result.detail.c_str());
  }
  return result.theme;
}

// The test skin with all four of the window's fixed colours tinted.
std::string TintedImage(const std::string& magenta, const std::string& dark_red) {
  std::string description = sorvelin::skin::testing::ValidDescription();
  // The tint lines are the last lines of ValidDescription, so this erase drops both of them and
  // nothing else before the replacement tints are appended.
  description.erase(description.find("tint "));
  // Only the magenta and dark red targets vary between calls; red always becomes #B01818 and
  // purple #602080.
  description += "tint #FF00FF = " + magenta + "\n" + "tint #FF0000 = #B01818\n" +
                 "tint #800000 = " + dark_red + "\n" + "tint #800080 = #602080\n";
  return sorvelin::skin::testing::MakeImage(description);
}

QColor Skin(const SkinTheme& theme, SkinColour colour) {
  return ToQColor(theme.Colour(colour));
}

QColor Pixel(const QImage& image, QPoint point) {
  return image.pixelColor(point);
}

// Calls the outside entry point with an image, as the program does. An empty vector passes a null
// pointer with size 0, which the tests expect to be reported as kNoImage. The other arguments are
// an empty string and three zeros.
int CallLibrary(const std::vector<unsigned char>& image) {
  return sorvelin::outside::SkinH_AttachRes(image.empty() ? nullptr : image.data(),
                                            static_cast<int>(image.size()), "", 0, 0, 0);
}

std::vector<unsigned char> Bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

}  // namespace

class SkinThemeTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // Taken from SORVELIN_RUN_DIR; an unset variable gives an empty string.
    sorvelin::OutsideFunctionTable::Instance().SetRunDirectory(
        qEnvironmentVariable("SORVELIN_RUN_DIR").toStdString());
  }

  void theApplicationTakesTheSkinsPalette_data() {
    // Palette roles and skin colours travel as int so that the columns need no registered
    // metatypes.
    QTest::addColumn<int>("role");
    QTest::addColumn<int>("colour");
    QTest::newRow("window") << int(QPalette::Window) << int(SkinColour::kWindow);
    QTest::newRow("window text") << int(QPalette::WindowText) << int(SkinColour::kWindowText);
    QTest::newRow("base") << int(QPalette::Base) << int(SkinColour::kBase);
    QTest::newRow("alternate base")
        << int(QPalette::AlternateBase) << int(SkinColour::kAlternateBase);
    QTest::newRow("text") << int(QPalette::Text) << int(SkinColour::kText);
    QTest::newRow("placeholder") << int(QPalette::PlaceholderText)
                                 << int(SkinColour::kPlaceholderText);
    QTest::newRow("button") << int(QPalette::Button) << int(SkinColour::kButton);
    QTest::newRow("button text") << int(QPalette::ButtonText) << int(SkinColour::kButtonText);
    QTest::newRow("highlight") << int(QPalette::Highlight) << int(SkinColour::kHighlight);
    QTest::newRow("highlighted text")
        << int(QPalette::HighlightedText) << int(SkinColour::kHighlightedText);
    QTest::newRow("link") << int(QPalette::Link) << int(SkinColour::kLink);
    QTest::newRow("tool tip") << int(QPalette::ToolTipBase) << int(SkinColour::kToolTipBase);
    QTest::newRow("tool tip text") << int(QPalette::ToolTipText) << int(SkinColour::kToolTipText);
  }

  void theApplicationTakesTheSkinsPalette() {
    QFETCH(int, role);
    QFETCH(int, colour);
    const SkinTheme theme = ParseOrFail(sorvelin::skin::testing::ValidImage());
    // The window exists before ApplyTheme, so the check covers widgets that were already built,
    // not only new ones.
    TestWindow window;
    QCOMPARE(ApplyTheme(theme), SkinStatus::kApplied);
    const auto palette_role = static_cast<QPalette::ColorRole>(role);
    const QColor expected = Skin(theme, static_cast<SkinColour>(colour));
    QCOMPARE(QApplication::palette().color(QPalette::Active, palette_role), expected);
    QCOMPARE(QApplication::palette().color(QPalette::Inactive, palette_role), expected);
    // A widget without colours of its own shows the skin's.
    QCOMPARE(window.wide->palette().color(palette_role), expected);
  }

  void disabledTextsTakeTheDisabledColour() {
    // The tinted image is used so that fixed and tinted foregrounds, such as the check box's red,
    // must still give way to the disabled colour.
    const SkinTheme theme = ParseOrFail(TintedImage("#A02090", "#802020"));
    TestWindow window;
    ApplyTheme(theme);
    const QColor disabled = Skin(theme, SkinColour::kDisabledText);
    for (QWidget* widget : std::initializer_list<QWidget*>{window.start, window.text_box,
                                                           window.check_box, window.combo}) {
      // foregroundRole picks each widget's own text role, so one loop covers the button, the text
      // box, the check box and the list.
      QCOMPARE(widget->palette().color(QPalette::Disabled, widget->foregroundRole()), disabled);
    }
    // The text box's Text role is also checked by name.
    QCOMPARE(window.text_box->palette().color(QPalette::Disabled, QPalette::Text), disabled);
  }

  void fixedColoursFollowTheSkin_data() {
    QTest::addColumn<QString>("widget");
    QTest::addColumn<int>("role");
    QTest::addColumn<QColor>("expected");
    // The data function parses the same image as fixedColoursFollowTheSkin does, so the expected
    // skin colours match the theme applied there.
    const SkinTheme theme = ParseOrFail(TintedImage("#A02090", "#802020"));
    const auto row = [](const char* name, const char* widget, QPalette::ColorRole role,
                        QColor expected) {
      QTest::newRow(name) << QString::fromLatin1(widget) << int(role) << expected;
    };
    // Traced example: the fixed magenta #FF00FF meets "tint #FF00FF = #A02090" and becomes (0xA0,
    // 0x20, 0x90). Fixed white and black roles become the skin's role colours.
    row("text box text, magenta, tinted", "text_box", QPalette::Text, QColor(0xA0, 0x20, 0x90));
    row("text box base, white", "text_box", QPalette::Base, Skin(theme, SkinColour::kBase));
    row("list text, black", "combo", QPalette::Text, Skin(theme, SkinColour::kText));
    row("list caption, black", "combo", QPalette::ButtonText, Skin(theme, SkinColour::kButtonText));
    row("list base, white", "combo", QPalette::Base, Skin(theme, SkinColour::kBase));
    row("list face, white", "combo", QPalette::Button, Skin(theme, SkinColour::kButton));
    // The fixed dark red #800000 takes the dark_red argument #802020, and purple #800080 takes
    // #602080.
    row("dark red label, tinted", "dark_red_label", QPalette::WindowText, QColor(0x80, 0x20, 0x20));
    row("purple label, tinted", "purple_label", QPalette::WindowText, QColor(0x60, 0x20, 0x80));
    row("black label", "black_label", QPalette::WindowText, Skin(theme, SkinColour::kWindowText));
    // The fixed red #FF0000 takes TintedImage's fixed target #B01818, not the #C02020 of
    // ValidDescription.
    row("check box caption, red, tinted", "check_box", QPalette::WindowText,
        QColor(0xB0, 0x18, 0x18));
    // These last three rows cover widgets that set no colours of their own, so they show the
    // skin's window colours through inheritance.
    row("status bar part, inherited", "status_part", QPalette::WindowText,
        Skin(theme, SkinColour::kWindowText));
    row("caption inside a button, inherited", "tall_caption", QPalette::WindowText,
        Skin(theme, SkinColour::kWindowText));
    row("group box, inherited", "group", QPalette::Window, Skin(theme, SkinColour::kWindow));
  }

  void fixedColoursFollowTheSkin() {
    QFETCH(QString, widget);
    QFETCH(int, role);
    QFETCH(QColor, expected);
    TestWindow window;
    QCOMPARE(ApplyTheme(ParseOrFail(TintedImage("#A02090", "#802020"))), SkinStatus::kApplied);
    const std::map<QString, QWidget*> widgets = {{"text_box", window.text_box},
                                                 {"combo", window.combo},
                                                 {"dark_red_label", window.dark_red_label},
                                                 {"purple_label", window.purple_label},
                                                 {"black_label", window.black_label},
                                                 {"check_box", window.check_box},
                                                 {"status_part", window.status_part},
                                                 {"tall_caption", window.tall_caption},
                                                 {"group", window.group}};
    // at throws for a name missing from the map, so a mistyped data row fails instead of testing
    // nothing.
    QWidget* target = widgets.at(widget);
    const auto palette_role = static_cast<QPalette::ColorRole>(role);
    QCOMPARE(target->palette().color(QPalette::Active, palette_role), expected);
    // Both the Active and the Inactive groups are compared, since a skin applied to only one would
    // change the colours whenever the window loses focus.
    QCOMPARE(target->palette().color(QPalette::Inactive, palette_role), expected);
  }

  void aLaterSkinStartsFromTheWidgetsOwnColours() {
    TestWindow window;
    ApplyTheme(ParseOrFail(TintedImage("#A02090", "#802020")));
    // The second skin tints magenta differently and knows nothing of the first one's colours.
    ApplyTheme(ParseOrFail(TintedImage("#901878", "#702828")));
    // #901878 can only come from the magenta tint of the second image. If the second apply started
    // from the first one's output (#A02090), that tint line could not match.
    QCOMPARE(window.text_box->palette().color(QPalette::Text), QColor(0x90, 0x18, 0x78));
    QCOMPARE(window.dark_red_label->palette().color(QPalette::WindowText),
             QColor(0x70, 0x28, 0x28));
    // Roles the widget never fixed stay free to follow the application.
    QVERIFY(!window.text_box->palette().isBrushSet(QPalette::Active, QPalette::Highlight));
    QVERIFY(window.text_box->palette().isBrushSet(QPalette::Active, QPalette::Text));
  }

  void themedColour_data() {
    // Each row gives a colour group, a role and a widget's original colour, and the colour
    // ThemedColour must return for it on the ValidImage theme.
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("role");
    QTest::addColumn<QColor>("original");
    QTest::addColumn<QColor>("expected");
    const SkinTheme theme = ParseOrFail(sorvelin::skin::testing::ValidImage());
    const auto row = [](const char* name, QPalette::ColorGroup group, QPalette::ColorRole role,
                        QColor original, QColor expected) {
      QTest::newRow(name) << int(group) << int(role) << original << expected;
    };
    // A surface role such as Base takes the skin colour whatever the original is, here yellow.
    row("surface in any colour takes the skin's", QPalette::Active, QPalette::Base,
        QColor(255, 255, 0), Skin(theme, SkinColour::kBase));
    // These use ValidDescription's own tints: magenta #FF00FF becomes #A02090 and red #FF0000
    // becomes #C02020.
    row("tinted text", QPalette::Active, QPalette::Text, kMagenta, QColor(0xA0, 0x20, 0x90));
    row("tinted in the inactive group too", QPalette::Inactive, QPalette::WindowText, kRed,
        QColor(0xC0, 0x20, 0x20));
    // Untinted colours split across these rows: black and the grey (90, 92, 90) give way to the
    // skin's role colour, the dark green (0, 90, 0) is kept, and the yellow used as text is
    // replaced.
    row("untinted black", QPalette::Active, QPalette::WindowText, Qt::black,
        Skin(theme, SkinColour::kWindowText));
    row("untinted grey", QPalette::Active, QPalette::ButtonText, QColor(90, 92, 90),
        Skin(theme, SkinColour::kButtonText));
    row("legible untinted colour is kept", QPalette::Active, QPalette::WindowText, QColor(0, 90, 0),
        QColor(0, 90, 0));
    row("illegible untinted colour is replaced", QPalette::Active, QPalette::Text,
        QColor(255, 255, 0), Skin(theme, SkinColour::kText));
    // In the Disabled group even a colour with a tint, here magenta, becomes the skin's
    // disabled-text colour.
    row("disabled text", QPalette::Disabled, QPalette::Text, kMagenta,
        Skin(theme, SkinColour::kDisabledText));
  }

  void themedColour() {
    QFETCH(int, group);
    QFETCH(int, role);
    QFETCH(QColor, original);
    QFETCH(QColor, expected);
    const SkinTheme theme = ParseOrFail(sorvelin::skin::testing::ValidImage());
    QCOMPARE(sorvelin::skin::ThemedColour(theme, static_cast<QPalette::ColorGroup>(group),
                                          static_cast<QPalette::ColorRole>(role), original),
             expected);
  }

  // Pixels of the rendered window show the skin's surfaces, so the style draws with them.
  void theWindowIsDrawnInTheSkinsColours() {
    for (const std::string& path :
         {std::string("17-porcelain.she"), std::string("04-midnight.she")}) {
      // A missing file reads as an empty vector, which ParseOrFail then refuses, ending the run.
      const auto bytes =
          sorvelin::skin::testing::ReadFileBytes(std::string(SORVELIN_SKIN_DIR) + "/" + path);
      const SkinTheme theme = ParseOrFail(std::string(bytes.begin(), bytes.end()));
      TestWindow window;
      ApplyTheme(theme);
      // grab renders the window off screen, so it never has to be shown.
      const QImage image = window.window.grab().toImage();
      QCOMPARE(Pixel(image, {2, 2}), Skin(theme, SkinColour::kWindow));
      // The status bar is a direct child of the window, so its geometry is already in the window's
      // pixel coordinates; 3 pixels in from its corner lies inside the bar.
      const QPoint status_bar = window.status->geometry().bottomRight() - QPoint(3, 3);
      QCOMPARE(Pixel(image, status_bar), Skin(theme, SkinColour::kStatusBar));
      const QImage text_box = window.text_box->grab().toImage();
      QCOMPARE(Pixel(text_box, text_box.rect().bottomRight() - QPoint(20, 5)),
               Skin(theme, SkinColour::kBase));
      // The column x = 0 at half height lies on the text box's frame, so it must show the border
      // colour.
      QCOMPARE(Pixel(text_box, {0, text_box.height() / 2}), Skin(theme, SkinColour::kBorder));
    }
  }

  void theLibraryRefusesABrokenImageAndChangesNothing() {
    // A valid skin is applied first, so the palette and style saved below are a known themed
    // state.
    ApplyTheme(ParseOrFail(sorvelin::skin::testing::ValidImage()));
    const QPalette before = QApplication::palette();
    const QStyle* style_before = QApplication::style();
    std::string truncated = sorvelin::skin::testing::ValidImage();
    // Removing 4 bytes removes exactly the default ending "end\n", which must be reported as
    // kTruncated.
    truncated.resize(truncated.size() - 4);
    QCOMPARE(CallLibrary(Bytes(truncated)), int(SkinStatus::kTruncated));
    QCOMPARE(CallLibrary({}), int(SkinStatus::kNoImage));
    // Both refusals must leave the application palette and the style object exactly as they were.
    QCOMPARE(QApplication::palette(), before);
    QCOMPARE(QApplication::style(), style_before);
  }

  // Every skin of the program, applied through the library as the program does. With
  // SORVELIN_SKIN_SHOTS set to a folder, each skin's window and open list are saved there.
  void theLibraryAppliesEverySkin() {
    const QString shots = qEnvironmentVariable("SORVELIN_SKIN_SHOTS");
    const auto paths = sorvelin::skin::testing::SkinFilePaths();
    // The count is fixed: adding or removing a skin file means changing 33 here.
    QCOMPARE(paths.size(), std::size_t{33});
    for (const std::string& path : paths) {
      const auto bytes = sorvelin::skin::testing::ReadFileBytes(path);
      // The theme is parsed here separately, so the expected colours do not depend on what the
      // library applied.
      const SkinTheme theme = ParseOrFail(std::string(bytes.begin(), bytes.end()));
      TestWindow window;
      // Unlike in the other tests, the window is shown before the library applies the skin.
      window.window.show();
      QCOMPARE(CallLibrary(bytes), int(SkinStatus::kApplied));
      QCOMPARE(QApplication::palette().color(QPalette::Window), Skin(theme, SkinColour::kWindow));
      QCOMPARE(window.start->palette().color(QPalette::ButtonText),
               Skin(theme, SkinColour::kButtonText));
      // A selection hidden while the text box has no focus stays hidden.
      const QPalette text_box = window.text_box->palette();
      // The unfocused selection must still match the base and the text after both were re-themed,
      // so it stays invisible.
      QCOMPARE(text_box.color(QPalette::Inactive, QPalette::Highlight),
               text_box.color(QPalette::Inactive, QPalette::Base));
      QCOMPARE(text_box.color(QPalette::Inactive, QPalette::HighlightedText),
               text_box.color(QPalette::Inactive, QPalette::Text));
      if (!shots.isEmpty()) {
        const QString name = QDir(shots).filePath(
            QString::fromStdString(std::filesystem::path(path).stem().string()));
        window.window.grab().save(name + ".png");
        window.combo->showPopup();
        // The list's view sits in a separate top-level popup window, so that window is the one
        // grabbed.
        QWidget* popup = window.combo->view()->window();
        popup->grab().save(name + "-list.png");
        window.combo->hidePopup();
      }
    }
  }
};

// Qt Test's own main, which also lets Qt's pool threads end before the process does.
int main(int argc, char** argv) {
  // result is declared outside the block so that it survives the QApplication's destruction.
  int result = 0;
  {
    // The block destroys the application and the test object before the wait on Qt's pool threads
    // below.
    QApplication application(argc, argv);
    // Fixes the logical DPI at 96, so sizes and sampled pixel positions do not depend on the
    // screen.
    application.setAttribute(Qt::AA_Use96Dpi, true);
    SkinThemeTest test;
    // Records this source's path, so Qt Test can find test data relative to it.
    QTEST_SET_MAIN_SOURCE_PATH
    result = QTest::qExec(&test, argc, argv);
  }
  sorvelin::testing::WaitForQtPoolThreadsToEnd();
  return result;
}
#include "skin_theme_test.moc"
