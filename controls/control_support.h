#pragma once
// Shared rules of the small controls: value snapping, truncation, placement and the pointer
// parameters of their messages.
#include <QLineEdit>
#include <QRect>
#include <QString>
#include <QWidget>
#include <cstdint>

#include "ui/messages.h"

namespace controls {

// Whole steps toward zero as the fader, the slider and the gain edit snap: the result is always
// on the grid (a value within one step of zero becomes 0); a step below 0.0001 in magnitude
// leaves the value unchanged.
double SnapToGrid(double value, double step);

// Truncates toward zero, saturating at the int range; NaN gives 0.
int TruncateToInt(double value);

// Two snapped values at least one step apart. k * step carries rounding (0.8 - 0.6 comes out a
// hair below 0.2), so a one-step move must not be lost to it.
bool MovedByStep(double before, double after, double step);

// Floor of n / 2, for the centre of a track.
constexpr int HalfDown(int n) {
  return (n - (n < 0 ? 1 : 0)) / 2;
}

// A thumb dragged along one axis: the thumb follows the mouse's movement from where the press
// caught it, not the press position itself.
class AxisDrag {
 public:
  void Begin(int pos) {
    active_ = true;
    start_ = last_ = accumulated_ = pos;
  }
  void End() { active_ = false; }
  bool Active() const { return active_; }
  // Where the press caught the thumb.
  int Start() const { return start_; }
  // The accumulated position after the mouse moved to pos.
  int Follow(int pos) {
    accumulated_ += pos - last_;
    last_ = pos;
    return accumulated_;
  }

 private:
  bool active_ = false;
  int start_ = 0;
  int last_ = 0;
  int accumulated_ = 0;
};

// Geometry of a child created at a rectangle; it is shown with its parent.
void PlaceChild(QWidget* widget, const QRect& rect);

// Sets an edit's text only when it differs: QLineEdit::setText lays out and repaints an
// unchanged text too, and a drag or a device report sets every editor it reaches. True when
// the text was new.
bool ShowText(QLineEdit* edit, const QString& text);

// Message parameters that carry a pointer valid during the call.
inline uintptr_t PointerWParam(const void* p) {
  return ui::PointerArg<uintptr_t>(p);
}
inline intptr_t PointerLParam(const void* p) {
  return ui::PointerArg<intptr_t>(p);
}

}  // namespace controls
