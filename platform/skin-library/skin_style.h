// The style that draws skinned controls: the Fusion style with the skin's shapes and borders for
// buttons, drop-down lists, frames, group boxes, check boxes and the status bar. Colours come from
// each widget's palette, so that colours a widget fixes itself still show.
#pragma once

#include <QProxyStyle>
#include <QStyleOptionComboBox>

#include "platform/skin-library/skin_format.h"

namespace sorvelin::skin {

class SkinStyle : public QProxyStyle {
 public:
  // Takes ownership of `base`, the style that draws everything not drawn here.
  SkinStyle(const SkinTheme& theme, QStyle* base);

  QPalette standardPalette() const override;
  void polish(QPalette& palette) override;
  using QProxyStyle::polish;

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                          QPainter* painter, const QWidget* widget = nullptr) const override;

  const SkinTheme& Theme() const { return theme_; }

 private:
  void DrawPanel(QPainter* painter, const QRectF& rect, const QStyleOption* option,
                 const QBrush& fill, bool raised) const;
  void DrawComboBox(const QStyleOptionComboBox* option, QPainter* painter,
                    const QWidget* widget) const;

  SkinTheme theme_;
};

}  // namespace sorvelin::skin
