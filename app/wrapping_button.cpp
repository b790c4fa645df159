/*
 * Paints a push button whose caption wraps inside the button. LayOut wraps the caption to the
 * width of the inner area at a fixed line step and returns the height of the block. paintEvent
 * uses that height to centre the block vertically, and CaptionLines uses the same layout to read
 * back each line's text.
 */
#include "app/wrapping_button.h"

#include <QFontInfo>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTextLine>

#include <cmath>

namespace sorvelin {
namespace {
constexpr int kCaptionMargin = 3;
constexpr qreal kLineStep = 1.15;
}  // namespace

void WrappingButton::SetCaption(const QString& caption) {
  caption_ = caption;
  // SetCaption never calls setText, so the caption is handed to accessibility here.
  setAccessibleName(caption);
  update();
}

QRect WrappingButton::CaptionArea() const {
  return rect().adjusted(kCaptionMargin, kCaptionMargin, -kCaptionMargin, -kCaptionMargin);
}

qreal WrappingButton::LayOut(QTextLayout& layout) const {
  QTextOption option(Qt::AlignHCenter);
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setText(caption_);
  layout.setFont(font());
  layout.setTextOption(option);
  // The step is rounded up to whole pixels. For example, a font 14 px high gives ceil(16.1) = 17
  // px per line.
  const qreal step = std::ceil(QFontInfo(font()).pixelSize() * kLineStep);
  const qreal width = CaptionArea().width();
  qreal y = 0;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    // Centre the glyphs of each line in its step.
    line.setPosition(QPointF(0, y + (step - line.height()) / 2));
    y += step;
  }
  layout.endLayout();
  return y;
}

QStringList WrappingButton::CaptionLines() const {
  QTextLayout layout;
  LayOut(layout);
  QStringList lines;
  for (int i = 0; i < layout.lineCount(); ++i) {
    const QTextLine line = layout.lineAt(i);
    lines << caption_.mid(line.textStart(), line.textLength());
  }
  return lines;
}

void WrappingButton::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  // Cleared so the style draws only the button's frame and state; the caption comes from the
  // layout below.
  option.text.clear();
  painter.drawControl(QStyle::CE_PushButton, option);

  QTextLayout layout;
  const qreal height = LayOut(layout);
  const QRect area = CaptionArea();
  painter.setPen(
      palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
  layout.draw(&painter, QPointF(area.left(), area.top() + (area.height() - height) / 2));
}

}  // namespace sorvelin
