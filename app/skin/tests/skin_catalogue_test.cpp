// The 33 skins built into the program: each one is a valid image, distinct from the others, and
// keeps every text of the window legible (a contrast ratio of at least 3:1) on every surface it
// stands on.
#include <QSet>
#include <QTest>

#include "app/skin/skin.h"
#include "platform/skin-library/colour_math.h"
#include "platform/skin-library/skin_format.h"

using sorvelin::skin::ContrastRatio;
using sorvelin::skin::Rgb;
using sorvelin::skin::SkinColour;
using sorvelin::skin::SkinStatus;
using sorvelin::skin::SkinTheme;

namespace {

// Parses the built-in image exactly as the program hands it over, size included.
sorvelin::skin::SkinParseResult ParseBuiltIn(int number) {
  const std::span<const unsigned char> image = sorvelin::SkinImage(number);
  return sorvelin::skin::ParseSkinImage(image.data(), static_cast<long long>(image.size()));
}

// The colours the window fixes for some of its texts.
const Rgb kMagenta{255, 0, 255};
const Rgb kRed{255, 0, 0};
const Rgb kDarkRed{128, 0, 0};
const Rgb kPurple{128, 0, 128};

// Every surface a text of the window can stand on.
const SkinColour kSurfaces[] = {SkinColour::kWindow, SkinColour::kBase, SkinColour::kAlternateBase,
                                SkinColour::kButton, SkinColour::kStatusBar};

// A text colour role and the surface it is drawn on, named for the test row.
struct TextPair {
  const char* name;
  SkinColour text;
  SkinColour surface;
};

// Which text stands on which surface in the window and its open lists.
const TextPair kTextPairs[] = {
    {"labels on the window", SkinColour::kWindowText, SkinColour::kWindow},
    {"caption inside a button", SkinColour::kWindowText, SkinColour::kButton},
    {"status bar text", SkinColour::kWindowText, SkinColour::kStatusBar},
    {"group title", SkinColour::kHeading, SkinColour::kWindow},
    {"text box text", SkinColour::kText, SkinColour::kBase},
    {"list rows", SkinColour::kText, SkinColour::kAlternateBase},
    {"hint text", SkinColour::kPlaceholderText, SkinColour::kBase},
    {"button captions", SkinColour::kButtonText, SkinColour::kButton},
    {"selected text", SkinColour::kHighlightedText, SkinColour::kHighlight},
    {"disabled text on the window", SkinColour::kDisabledText, SkinColour::kWindow},
    {"disabled text on a button", SkinColour::kDisabledText, SkinColour::kButton},
    {"disabled text in the text box", SkinColour::kDisabledText, SkinColour::kBase},
    {"links in text", SkinColour::kLink, SkinColour::kBase},
    {"links on the window", SkinColour::kLink, SkinColour::kWindow},
    {"tool tips", SkinColour::kToolTipText, SkinColour::kToolTipBase},
};

// The key table is indexed by the enum's value, so it must list the colours in enum order.
const char* SurfaceName(SkinColour surface) {
  return sorvelin::skin::kSkinColourKeys[static_cast<std::size_t>(surface)].data();
}

}  // namespace

class SkinCatalogueTest : public QObject {
  Q_OBJECT

 private slots:
  void everySkinIsAValidImage() {
    for (int number = 1; number <= sorvelin::kSkinImageCount; ++number) {
      const std::span<const unsigned char> image = sorvelin::SkinImage(number);
      // Each image must begin with the same four-byte tag; the parse that follows must report
      // kApplied, and a failure names the line and the detail.
      QVERIFY2(image.size() >= 4 && std::equal(image.begin(), image.begin() + 4, ".SHE"),
               qPrintable(QString::number(number)));
      const auto result = ParseBuiltIn(number);
      QVERIFY2(result.status == SkinStatus::kApplied,
               qPrintable(QStringLiteral("skin %1, line %2: %3")
                              .arg(number)
                              .arg(result.line)
                              .arg(QString::fromStdString(result.detail))));
    }
    // The numbers just outside 1 to kSkinImageCount give an empty image.
    QVERIFY(sorvelin::SkinImage(0).empty());
    QVERIFY(sorvelin::SkinImage(sorvelin::kSkinImageCount + 1).empty());
  }

  void skinsAreDistinctInNameAndColours() {
    QSet<QString> names;
    QSet<QByteArray> palettes;
    int dark = 0;
    for (int number = 1; number <= sorvelin::kSkinImageCount; ++number) {
      const SkinTheme theme = ParseBuiltIn(number).theme;
      names.insert(QString::fromStdString(theme.name));
      palettes.insert(
          QByteArray(reinterpret_cast<const char*>(theme.colours.data()), sizeof theme.colours));
      dark += theme.tone == sorvelin::skin::SkinTone::kDark ? 1 : 0;
    }
    QCOMPARE(names.size(), sorvelin::kSkinImageCount);
    QCOMPARE(palettes.size(), sorvelin::kSkinImageCount);
    // Of the 33 skins, at least 10 must be dark and at least 10 light.
    QVERIFY(dark >= 10);
    QVERIFY(sorvelin::kSkinImageCount - dark >= 10);
  }

  // The skin applied at start must be a light one.
  void theStartSkinIsLight() {
    QCOMPARE(ParseBuiltIn(sorvelin::kStartSkin).theme.tone, sorvelin::skin::SkinTone::kLight);
  }

  void everyTextIsLegible_data() {
    QTest::addColumn<double>("ratio");
    for (int number = 1; number <= sorvelin::kSkinImageCount; ++number) {
      const SkinTheme theme = ParseBuiltIn(number).theme;
      const QByteArray prefix = QByteArray::number(number) + " " + theme.name.c_str() + ": ";
      for (const TextPair& pair : kTextPairs) {
        // One row for each skin and text pair, holding the contrast between the two theme colours.
        QTest::newRow(prefix + pair.name)
            << ContrastRatio(theme.Colour(pair.text), theme.Colour(pair.surface));
      }
      // The re-tinted fixed colours may stand on any surface: labels, the text box, a caption
      // inside a button, a status bar part.
      for (const Rgb& fixed : {kMagenta, kRed, kDarkRed, kPurple}) {
        // A skin without a tint for a fixed colour is checked with the colour as it is.
        const Rgb* tint = theme.TintFor(fixed);
        const Rgb shown = tint != nullptr ? *tint : fixed;
        for (SkinColour surface : kSurfaces) {
          // The row names the colour in hex without padding, so red gives "ff0000" and dark red
          // "800000". Every fixed colour has a non-zero red part, so each name has six digits.
          QTest::newRow(prefix + QByteArray("fixed #") +
                        QByteArray::number((fixed.r << 16) | (fixed.g << 8) | fixed.b, 16) +
                        " on " + SurfaceName(surface))
              << ContrastRatio(shown, theme.Colour(surface));
        }
      }
    }
  }

  void everyTextIsLegible() {
    QFETCH(double, ratio);
    // Every row must reach 3:1; a failure reports the ratio to two decimals.
    QVERIFY2(ratio >= 3.0, qPrintable(QStringLiteral("contrast %1:1").arg(ratio, 0, 'f', 2)));
  }

  // A tint keeps the fixed colour's family: its hue stays within 30 degrees.
  void tintsKeepTheirHueFamily() {
    for (int number = 1; number <= sorvelin::kSkinImageCount; ++number) {
      const SkinTheme theme = ParseBuiltIn(number).theme;
      for (const auto& tint : theme.tints) {
        // HueDistance is checked on the hues of a tint's source and target colours.
        const double distance = sorvelin::skin::HueDistance(sorvelin::skin::HueDegrees(tint.from),
                                                            sorvelin::skin::HueDegrees(tint.to));
        QVERIFY2(
            distance <= 30.0,
            qPrintable(QStringLiteral("skin %1: hue moved %2 degrees").arg(number).arg(distance)));
      }
      // Each skin must carry a tint for all four fixed colours.
      for (const Rgb& fixed : {kMagenta, kRed, kDarkRed, kPurple}) {
        QVERIFY2(theme.TintFor(fixed) != nullptr,
                 qPrintable(QStringLiteral("skin %1 lacks a tint").arg(number)));
      }
    }
  }
};

// Runs the tests with only a core application; no GUI is created.
QTEST_GUILESS_MAIN(SkinCatalogueTest)
#include "skin_catalogue_test.moc"
