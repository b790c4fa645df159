/*
 * Draws skinned controls on top of the base style it proxies. Both palette calls hand out the
 * theme's palette, while drawPrimitive and drawComplexControl take the elements this skin shapes
 * and pass every other one to the base style. Button faces, drop-down lists, focus and check boxes
 * read the option's palette, so colours a widget fixes itself still show; borders, the status bar
 * and group titles read the theme directly. DrawPanel draws the rounded, optionally shaded panel
 * that buttons and drop-down lists share.
 */
#include "platform/skin-library/skin_style.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOption>
#include <algorithm>

#include "platform/skin-library/skin_theme.h"

namespace sorvelin::skin {
namespace {

// `base` moved `amount` (0 to 1) of the way towards `towards`.
QColor Mix(const QColor& base, const QColor& towards, double amount) {
  // Each channel is rounded half up, and the result is always opaque; for example 200 mixed 0.22
  // of the way towards 0 gives 200 - 44 + 0.5 = 156.5, which truncates to 156.
  const auto channel = [&](int a, int b) { return static_cast<int>(a + (b - a) * amount + 0.5); };
  return QColor(channel(base.red(), towards.red()), channel(base.green(), towards.green()),
                channel(base.blue(), towards.blue()));
}

// A rectangle whose one-pixel outline falls on whole pixels.
QRectF OutlineRect(const QRect& rect) {
  // A one-pixel pen is centred on the path, so a half-pixel inset puts the line on whole pixels
  // instead of smearing it across two; a 10 by 10 rect becomes 0.5, 0.5 to 9.5, 9.5.
  return QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
}

void DrawChevronDown(QPainter* painter, const QRectF& area, const QColor& colour) {
  // The chevron is at most 8 pixels wide and shrinks with narrow areas: an area 6 pixels wide
  // gives width 4 and height 2, and one 4 pixels wide or less draws nothing.
  const double width = std::min(8.0, area.width() - 2.0);
  if (width <= 2.0) {
    return;
  }
  const double height = width / 2.0;
  const QPointF centre = area.center();
  QPainterPath path;
  path.moveTo(centre.x() - width / 2.0, centre.y() - height / 2.0);
  path.lineTo(centre.x(), centre.y() + height / 2.0);
  path.lineTo(centre.x() + width / 2.0, centre.y() - height / 2.0);
  // Saving and restoring keeps the antialiasing hint and the round pen from leaking into the
  // caller's later drawing.
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setPen(QPen(colour, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter->setBrush(Qt::NoBrush);
  painter->drawPath(path);
  painter->restore();
}

}  // namespace

SkinStyle::SkinStyle(const SkinTheme& theme, QStyle* base) : QProxyStyle(base), theme_(theme) {}

QPalette SkinStyle::standardPalette() const {
  return ThemePalette(theme_);
}

// Whatever palette is passed in is replaced whole, so the application's palette becomes the
// theme's.
void SkinStyle::polish(QPalette& palette) {
  palette = ThemePalette(theme_);
}

void SkinStyle::DrawPanel(QPainter* painter, const QRectF& rect, const QStyleOption* option,
                          const QBrush& fill, bool raised) const {
  const bool enabled = option->state & State_Enabled;
  QColor border = ToQColor(theme_.Colour(SkinColour::kBorder));
  // The focus border follows the option's palette rather than the theme, so a highlight the widget
  // fixes still shows.
  if (enabled && (option->state & State_HasFocus)) {
    border = option->palette.color(QPalette::Highlight);
  }
  QBrush brush = fill;
  // Only a raised, enabled, solid fill is shaded. With relief 30 the top is lighter(130) and the
  // bottom darker(115), as relief / 2 is integer division; with relief 1 the bottom is
  // darker(100), which leaves it unchanged.
  if (raised && enabled && theme_.relief > 0 && fill.style() == Qt::SolidPattern) {
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0.0, fill.color().lighter(100 + theme_.relief));
    gradient.setColorAt(1.0, fill.color().darker(100 + theme_.relief / 2));
    brush = QBrush(gradient);
  }
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setPen(QPen(border, 1.0));
  painter->setBrush(brush);
  painter->drawRoundedRect(rect, theme_.radius, theme_.radius);
  painter->restore();
}

void SkinStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                              QPainter* painter, const QWidget* widget) const {
  const QColor highlight = option->palette.color(QPalette::Highlight);
  const QColor border = ToQColor(theme_.Colour(SkinColour::kBorder));
  const bool enabled = option->state & State_Enabled;
  switch (element) {
    case PE_PanelButtonCommand:
    case PE_PanelButtonBevel: {
      QColor face = option->palette.color(QPalette::Button);
      // A checked toggle button counts as pressed: its face moves 22% towards the highlight and is
      // drawn flat, while hovering moves it only 10% and keeps the shading.
      const bool pressed = option->state & (State_Sunken | State_On);
      if (enabled && pressed) {
        face = Mix(face, highlight, 0.22);
      } else if (enabled && (option->state & State_MouseOver)) {
        face = Mix(face, highlight, 0.10);
      }
      DrawPanel(painter, OutlineRect(option->rect), option, face, !pressed);
      return;
    }
    case PE_FrameGroupBox: {
      painter->save();
      painter->setRenderHint(QPainter::Antialiasing);
      painter->setPen(QPen(border, 1.0));
      painter->setBrush(Qt::NoBrush);
      painter->drawRoundedRect(OutlineRect(option->rect), theme_.radius, theme_.radius);
      painter->restore();
      return;
    }
    case PE_Frame:
    case PE_FrameLineEdit: {
      // Square corners: the text area behind the frame is a plain rectangle.
      painter->save();
      const bool focused = enabled && (option->state & State_HasFocus);
      painter->setPen(QPen(focused ? highlight : border, 1.0));
      painter->setBrush(Qt::NoBrush);
      // The integer rect is shrunk by one pixel so that its one-pixel outline stays inside
      // option->rect.
      painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
      painter->restore();
      return;
    }
    case PE_IndicatorCheckBox: {
      const QRectF box = OutlineRect(option->rect);
      // Check box corners stay small, at most 3 pixels, however round the theme's other corners
      // are.
      const double radius = std::min(theme_.radius, 3);
      // A partially checked box is filled like a checked one; only the mark drawn below differs.
      const bool checked = option->state & (State_On | State_NoChange);
      QColor fill = checked && enabled ? highlight : option->palette.color(QPalette::Base);
      QColor frame = checked && enabled ? highlight : border;
      if (enabled && !checked && (option->state & State_MouseOver)) {
        frame = highlight;
      }
      // A disabled box takes the window colour whether or not it is checked, overriding the fill
      // chosen above.
      if (!enabled) {
        fill = option->palette.color(QPalette::Window);
      }
      painter->save();
      painter->setRenderHint(QPainter::Antialiasing);
      painter->setPen(QPen(frame, 1.0));
      painter->setBrush(fill);
      painter->drawRoundedRect(box, radius, radius);
      const QColor mark = enabled ? option->palette.color(QPalette::HighlightedText)
                                  : option->palette.color(QPalette::Disabled, QPalette::Text);
      painter->setPen(QPen(mark, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      // The tick and the dash are placed as fractions of the box, so they scale with its size.
      if (option->state & State_On) {
        QPainterPath tick;
        tick.moveTo(box.left() + box.width() * 0.22, box.top() + box.height() * 0.52);
        tick.lineTo(box.left() + box.width() * 0.42, box.top() + box.height() * 0.72);
        tick.lineTo(box.left() + box.width() * 0.78, box.top() + box.height() * 0.30);
        painter->drawPath(tick);
      } else if (option->state & State_NoChange) {
        const double y = box.center().y();
        painter->drawLine(QPointF(box.left() + box.width() * 0.25, y),
                          QPointF(box.right() - box.width() * 0.25, y));
      }
      painter->restore();
      return;
    }
    case PE_PanelStatusBar: {
      painter->save();
      painter->fillRect(option->rect, ToQColor(theme_.Colour(SkinColour::kStatusBar)));
      painter->setPen(QPen(border, 1.0));
      // A single line along the top edge separates the status bar from the window above it.
      painter->drawLine(option->rect.topLeft(), option->rect.topRight());
      painter->restore();
      return;
    }
    case PE_FrameStatusBarItem:
      // Parts of the status bar stand on its panel without frames of their own.
      return;
    default:
      QProxyStyle::drawPrimitive(element, option, painter, widget);
  }
}

void SkinStyle::DrawComboBox(const QStyleOptionComboBox* option, QPainter* painter,
                             const QWidget* widget) const {
  const bool enabled = option->state & State_Enabled;
  const QColor highlight = option->palette.color(QPalette::Highlight);
  QColor face = option->palette.color(QPalette::Button);
  // For a drop-down list, State_On means its list is open; it is then drawn flat with a lighter
  // tint than a pressed button.
  const bool open = option->state & State_On;
  if (enabled && open) {
    face = Mix(face, highlight, 0.12);
  } else if (enabled && (option->state & State_MouseOver)) {
    face = Mix(face, highlight, 0.08);
  }
  DrawPanel(painter, OutlineRect(option->rect), option, face, !open);
  // The arrow goes where the style reports the arrow sub-control, so the chevron lines up with the
  // area that takes clicks.
  const QRect arrow = subControlRect(CC_ComboBox, option, SC_ComboBoxArrow, widget);
  const QColor arrow_colour =
      option->palette.color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText);
  DrawChevronDown(painter, QRectF(arrow), arrow_colour);
}

void SkinStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                   QPainter* painter, const QWidget* widget) const {
  if (control == CC_ComboBox) {
    const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option);
    // Editable drop-down lists hold a text box and go on to the base style unchanged.
    if (combo != nullptr && !combo->editable) {
      DrawComboBox(combo, painter, widget);
      return;
    }
  }
  if (control == CC_GroupBox) {
    if (const auto* group = qstyleoption_cast<const QStyleOptionGroupBox*>(option)) {
      // Group titles take the skin's heading colour unless the group box fixed its own.
      QStyleOptionGroupBox titled = *group;
      const QColor window_text = ToQColor(theme_.Colour(SkinColour::kWindowText));
      // Only a title still in the theme's window-text colour takes the heading colour; a group box
      // that fixed, say, a red title keeps red, and disabled titles stay as they are.
      if (titled.palette.color(QPalette::Active, QPalette::WindowText) == window_text) {
        const QColor heading = ToQColor(theme_.Colour(SkinColour::kHeading));
        titled.palette.setColor(QPalette::Active, QPalette::WindowText, heading);
        titled.palette.setColor(QPalette::Inactive, QPalette::WindowText, heading);
      }
      QProxyStyle::drawComplexControl(control, &titled, painter, widget);
      return;
    }
  }
  QProxyStyle::drawComplexControl(control, option, painter, widget);
}

}  // namespace sorvelin::skin
