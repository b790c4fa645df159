// Applying a parsed skin to the running application: its palette, a style that draws every
// control kind of the window in the skin's shapes, and new colours for the texts and surfaces
// that widgets fix in their own palettes.
#pragma once

#include <QColor>
#include <QPalette>

#include "platform/skin-library/skin_format.h"

class QWidget;

namespace sorvelin::skin {

QColor ToQColor(Rgb colour);
Rgb ToRgb(const QColor& colour);

// The application palette for the theme, in every colour group.
QPalette ThemePalette(const SkinTheme& theme);

// The colour a widget shows in the theme for a colour it fixed itself (`original`) in one role
// and group of its own palette:
// - surfaces (window, base, button, ...) take the theme's colour of that role;
// - disabled texts take the theme's disabled colour;
// - a text colour the theme tints takes the tint;
// - black, white and greys take the theme's colour of that role;
// - any other text colour is kept where it stays legible (3:1) on the theme's matching surface,
//   and replaced by the theme's colour of that role where it would not.
QColor ThemedColour(const SkinTheme& theme, QPalette::ColorGroup group, QPalette::ColorRole role,
                    const QColor& original);
// The same, with the theme's palette (ThemePalette) already at hand.
QColor ThemedColour(const SkinTheme& theme, const QPalette& theme_palette,
                    QPalette::ColorGroup group, QPalette::ColorRole role, const QColor& original);

// Gives one widget with a palette of its own the theme's colours for the roles it fixed. The
// palette the widget had before the first skin is kept on the widget, so that every later skin
// starts from it again rather than from another skin's colours.
void ThemeWidgetPalette(QWidget& widget, const SkinTheme& theme);

// Applies the theme to the running application: style, palette, and every existing widget that
// fixes colours of its own. Must run on the application's thread.
SkinStatus ApplyTheme(const SkinTheme& theme);

}  // namespace sorvelin::skin
