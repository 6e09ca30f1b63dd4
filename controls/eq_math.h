#pragma once
// Equaliser response maths for the charts: no Qt.

namespace controls {

// Snaps a frequency or gain to whole steps toward zero; a value smaller than one step in
// magnitude comes back unchanged, as does any value when the step is (nearly) zero.
double SnapToStep(double value, double step);
// The Q variant: Q is always positive.
double SnapQToStep(double value, double step);

}  // namespace controls
