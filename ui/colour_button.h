#pragma once
#include <QPushButton>

namespace ui {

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
