#pragma once
#include <QPushButton>

namespace ui {

// Text against its background, as WCAG measures it (1 .. 21), and the least text must reach.
double ContrastRatio(const QColor& a, const QColor& b);
constexpr double kReadableContrast = 4.5;

// How a disabled button with this face looks: its caption's colour and its face, the caption
// readable on it.
struct DisabledLook {
  QColor text;
  QColor face;
};
DisabledLook DisabledLookOf(const QColor& face);

// A push button with a face colour set by its owner.
class ColourButton : public QPushButton {
 public:
  ColourButton(const QString& text, QWidget* parent);
  void SetFaceColour(const QColor& colour);
  QColor FaceColour() const { return colour_; }

 private:
  QColor colour_;
};

}  // namespace ui
