#include "ui/colour_button.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// WCAG's relative luminance of an sRGB colour.
double Luminance(const QColor& c) {
  const auto channel = [](double v) {
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

}  // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
  const double la = Luminance(a);
  const double lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

DisabledLook DisabledLookOf(const QColor& face) {
  // Light faces keep their colour and take a dark grey caption; dark ones take white on a
  // face darkened until the caption reads as well as text must (4.5:1).
  if (qGray(face.rgb()) >= 130) {
    const QColor grey(0x40, 0x40, 0x40);
    return {ContrastRatio(grey, face) >= kReadableContrast ? grey : QColor(Qt::black), face};
  }
  QColor darker = face;
  for (int i = 0; i < 20 && ContrastRatio(Qt::white, darker) < kReadableContrast; ++i)
    darker = darker.darker(108);
  // On the 8-bit grid the style sheet paints.
  return {QColor(Qt::white), QColor(darker.red(), darker.green(), darker.blue())};
}

ColourButton::ColourButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
  setFocusPolicy(Qt::NoFocus);
}

void ColourButton::SetFaceColour(const QColor& colour) {
  if (colour == colour_) return;
  colour_ = colour;
  // A changed style sheet drops the font inherited from the parents; keep the one shown.
  const QFont shown = font();
  const DisabledLook disabled = DisabledLookOf(colour);
  setStyleSheet(QStringLiteral("QPushButton { background-color: %1; border: 1px solid #404040; }"
                               "QPushButton:pressed { border-style: inset; }"
                               "QPushButton:disabled { color: %2; background-color: %3; }")
                    .arg(colour.name(), disabled.text.name(), disabled.face.name()));
  setFont(shown);
}

}  // namespace ui
