// A push button whose caption wraps over several lines, centred both ways, when it is wider than
// the button (QPushButton draws its caption on one line). Lines are set at 1.15 times the font's
// height in pixels rather than at the font's own line spacing: Chinese faces carry generous
// leading, with which a long caption would not fit the button.
#pragma once

#include <QPushButton>
#include <QTextLayout>

namespace sorvelin {

class WrappingButton : public QPushButton {
  Q_OBJECT
 public:
  explicit WrappingButton(QWidget* parent = nullptr) : QPushButton(parent) {}

  void SetCaption(const QString& caption);
  QString Caption() const { return caption_; }
  // The caption as laid out in the button: one entry per line.
  QStringList CaptionLines() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // Lays the caption out into `layout` and returns the height of the block of lines.
  qreal LayOut(QTextLayout& layout) const;
  QRect CaptionArea() const;

  QString caption_;
};

}  // namespace sorvelin
