#include "ui/elided_label.h"

#include <QEvent>
#include <QFontMetrics>

namespace ui {

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(parent) {
  // The label may be narrower than its text: the text adapts, the layout does not.
  setMinimumWidth(1);
  SetFullText(text);
}

void ElidedLabel::SetFullText(const QString& text) {
  full_ = text;
  setToolTip(text);
  Elide();
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  Elide();
}

void ElidedLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::FontChange) Elide();
}

void ElidedLabel::Elide() {
  const int room = contentsRect().width();
  setText(QFontMetrics(font()).elidedText(full_, Qt::ElideMiddle, room));
}

}  // namespace ui
