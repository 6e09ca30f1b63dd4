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
  // A disabled caption is paler than an enabled one, and still readable on the face: white on
  // the dark orange, dark grey on the light green.
  const QColor disabledText =
      qGray(colour.rgb()) < 130 ? QColor(Qt::white) : QColor(0x40, 0x40, 0x40);
  setStyleSheet(QStringLiteral("QPushButton { background-color: %1; border: 1px solid #404040; }"
                               "QPushButton:pressed { border-style: inset; }"
                               "QPushButton:disabled { color: %2; }")
                    .arg(colour.name(), disabledText.name()));
  setFont(shown);
}

}  // namespace ui
