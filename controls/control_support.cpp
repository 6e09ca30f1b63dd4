#include "controls/control_support.h"

#include <climits>
#include <cmath>

#include "eqmath/eq_math.h"

namespace controls {

namespace {
constexpr double kMinimumStep = 0.0001;
constexpr double kNudge = 0.00001;
constexpr double kStepTolerance = 1e-9;
}  // namespace

double SnapToGrid(double value, double step) {
  if (std::fabs(step) < kMinimumStep) return value;
  const double sign = value > 0 ? 1.0 : (value < 0 ? -1.0 : 0.0);
  if (std::trunc((value + kNudge * sign) / step) == 0.0) return 0.0;
  return eqmath::SnapToStep(value, step);
}

int TruncateToInt(double value) {
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(value);
}

bool MovedByStep(double before, double after, double step) {
  return std::fabs(after - before) >= std::fabs(step) - kStepTolerance;
}

void PlaceChild(QWidget* widget, const QRect& rect) {
  widget->setGeometry(rect);
  if (widget->parentWidget()) widget->show();
}

bool ShowText(QLineEdit* edit, const QString& text) {
  if (edit->text() == text) return false;
  edit->setText(text);
  return true;
}

}  // namespace controls
