#include "platform/skin-library/skin_theme.h"

#include <QApplication>
#include <QStyleFactory>
#include <QThread>
#include <QVariant>
#include <QWidget>
#include <array>

#include "platform/skin-library/colour_math.h"
#include "platform/skin-library/skin_style.h"

namespace sorvelin::skin {
namespace {

// The palette a widget had before any skin, kept on the widget itself so that it lives and dies
// with the widget.
constexpr char kOriginalPaletteProperty[] = "_sorvelin_skin_original_palette";

constexpr std::array<QPalette::ColorGroup, 3> kGroups = {QPalette::Active, QPalette::Inactive,
                                                         QPalette::Disabled};

// The surface that a text role is drawn on, or NoRole for roles that are not texts.
QPalette::ColorRole SurfaceOf(QPalette::ColorRole role) {
  switch (role) {
    case QPalette::WindowText:
    case QPalette::BrightText:
      return QPalette::Window;
    case QPalette::Text:
    case QPalette::PlaceholderText:
    case QPalette::Link:
    case QPalette::LinkVisited:
      return QPalette::Base;
    case QPalette::ButtonText:
      return QPalette::Button;
    case QPalette::HighlightedText:
      return QPalette::Highlight;
    case QPalette::ToolTipText:
      return QPalette::ToolTipBase;
    default:
      return QPalette::NoRole;
  }
}

}  // namespace

QColor ToQColor(Rgb colour) {
  return QColor(colour.r, colour.g, colour.b);
}

Rgb ToRgb(const QColor& colour) {
  const QRgb rgb = colour.rgb();
  return Rgb{static_cast<std::uint8_t>(qRed(rgb)), static_cast<std::uint8_t>(qGreen(rgb)),
             static_cast<std::uint8_t>(qBlue(rgb))};
}

QPalette ThemePalette(const SkinTheme& theme) {
  const auto colour = [&](SkinColour which) { return ToQColor(theme.Colour(which)); };
  const QColor button = colour(SkinColour::kButton);
  const QColor border = colour(SkinColour::kBorder);
  const bool dark = theme.tone == SkinTone::kDark;

  QPalette palette;
  const auto set_all = [&](QPalette::ColorRole role, const QColor& value) {
    for (QPalette::ColorGroup group : kGroups) {
      palette.setColor(group, role, value);
    }
  };
  set_all(QPalette::Window, colour(SkinColour::kWindow));
  set_all(QPalette::WindowText, colour(SkinColour::kWindowText));
  set_all(QPalette::Base, colour(SkinColour::kBase));
  set_all(QPalette::AlternateBase, colour(SkinColour::kAlternateBase));
  set_all(QPalette::Text, colour(SkinColour::kText));
  set_all(QPalette::PlaceholderText, colour(SkinColour::kPlaceholderText));
  set_all(QPalette::Button, button);
  set_all(QPalette::ButtonText, colour(SkinColour::kButtonText));
  set_all(QPalette::BrightText, colour(SkinColour::kHighlightedText));
  set_all(QPalette::Highlight, colour(SkinColour::kHighlight));
  set_all(QPalette::HighlightedText, colour(SkinColour::kHighlightedText));
  set_all(QPalette::Link, colour(SkinColour::kLink));
  set_all(QPalette::LinkVisited, colour(SkinColour::kLink));
  set_all(QPalette::ToolTipBase, colour(SkinColour::kToolTipBase));
  set_all(QPalette::ToolTipText, colour(SkinColour::kToolTipText));
  // The 3-D shades that some controls still draw (scroll bars, separators) follow the button
  // face and the border, so that they belong to the same theme.
  set_all(QPalette::Light, dark ? button.lighter(135) : button.lighter(110));
  set_all(QPalette::Midlight, dark ? button.lighter(118) : button.lighter(104));
  set_all(QPalette::Mid, border);
  set_all(QPalette::Dark, dark ? border.darker(140) : border.darker(125));
  set_all(QPalette::Shadow, dark ? QColor(0, 0, 0) : border.darker(200));

  const QColor disabled = colour(SkinColour::kDisabledText);
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText,
                                   QPalette::PlaceholderText, QPalette::BrightText}) {
    palette.setColor(QPalette::Disabled, role, disabled);
  }
  return palette;
}

QColor ThemedColour(const SkinTheme& theme, const QPalette& theme_palette,
                    QPalette::ColorGroup group, QPalette::ColorRole role, const QColor& original) {
  const QPalette::ColorRole surface = SurfaceOf(role);
  const QColor themed = theme_palette.color(group, role);
  if (surface == QPalette::NoRole || group == QPalette::Disabled) {
    return themed;
  }
  const Rgb rgb = ToRgb(original);
  if (const Rgb* tint = theme.TintFor(rgb)) {
    return ToQColor(*tint);
  }
  if (IsGrey(rgb)) {
    return themed;
  }
  const Rgb background = ToRgb(theme_palette.color(group, surface));
  return ContrastRatio(rgb, background) >= 3.0 ? original : themed;
}

QColor ThemedColour(const SkinTheme& theme, QPalette::ColorGroup group, QPalette::ColorRole role,
                    const QColor& original) {
  return ThemedColour(theme, ThemePalette(theme), group, role, original);
}

namespace {

// Where the widget's own palette gave `role` the colour of `same_as`, the themed one does too.
void KeepSameAs(const QPalette& original, QPalette& themed, QPalette::ColorGroup group,
                QPalette::ColorRole role, QPalette::ColorRole same_as) {
  if (original.isBrushSet(group, role) && original.isBrushSet(group, same_as) &&
      original.color(group, role) == original.color(group, same_as)) {
    themed.setColor(group, role, themed.color(group, same_as));
  }
}

void ThemeWidgetPalette(QWidget& widget, const SkinTheme& theme, const QPalette& theme_palette) {
  QPalette original;
  const QVariant stored = widget.property(kOriginalPaletteProperty);
  if (stored.isValid()) {
    original = stored.value<QPalette>();
  } else {
    if (!widget.testAttribute(Qt::WA_SetPalette)) {
      return;
    }
    original = widget.palette();
    widget.setProperty(kOriginalPaletteProperty, QVariant::fromValue(original));
  }
  QPalette themed;
  for (QPalette::ColorGroup group : kGroups) {
    for (int i = 0; i < QPalette::NColorRoles; ++i) {
      const auto role = static_cast<QPalette::ColorRole>(i);
      if (original.isBrushSet(group, role)) {
        themed.setColor(
            group, role,
            ThemedColour(theme, theme_palette, group, role, original.color(group, role)));
      }
    }
    // A widget that draws its selection like unselected text (a text box hiding its selection
    // while it has no focus) keeps doing so: the themed selection must not show, and could not be
    // read in the widget's own text colour.
    KeepSameAs(original, themed, group, QPalette::Highlight, QPalette::Base);
    KeepSameAs(original, themed, group, QPalette::HighlightedText, QPalette::Text);
  }
  widget.setPalette(themed);
}

}  // namespace

void ThemeWidgetPalette(QWidget& widget, const SkinTheme& theme) {
  ThemeWidgetPalette(widget, theme, ThemePalette(theme));
}

SkinStatus ApplyTheme(const SkinTheme& theme) {
  auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (application == nullptr) {
    return SkinStatus::kNoApplication;
  }
  if (QThread::currentThread() != application->thread()) {
    return SkinStatus::kWrongThread;
  }
  QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"));
  if (fusion == nullptr) {
    return SkinStatus::kInternalError;
  }
  // The application takes the style and deletes the one it had.
  QApplication::setStyle(new SkinStyle(theme, fusion));
  const QPalette palette = ThemePalette(theme);
  QApplication::setPalette(palette);
  for (QWidget* widget : QApplication::allWidgets()) {
    ThemeWidgetPalette(*widget, theme, palette);
  }
  // Until its event loop runs, the application does not pass a new palette on to widgets that
  // already exist, and a skin is applied as the window is made. Each window that follows the
  // application is therefore told again here; its children follow it.
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (!window->testAttribute(Qt::WA_SetPalette)) {
      window->setPalette(QPalette());
    }
  }
  return SkinStatus::kApplied;
}

}  // namespace sorvelin::skin
