#include "ui/colour_button.h"

namespace ui {

ColourButton::ColourButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
  setFocusPolicy(Qt::NoFocus);
}

void ColourButton::SetFaceColour(const QColor& colour) {
  if (colour == colour_) return;
  colour_ = colour;
  // A changed style sheet drops the font inherited from the parents; keep the one shown.
  const QFont shown = font();
  setStyleSheet(QStringLiteral("QPushButton { background-color: %1; border: 1px solid #404040; }"
                               "QPushButton:pressed { border-style: inset; }"
                               "QPushButton:disabled { color: #707070; }")
                    .arg(colour.name()));
  setFont(shown);
}

}  // namespace ui
