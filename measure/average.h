#pragma once
// Measurements of several seats as one: the power average, which a seat in a null does not drag
// down as a mean of decibels would.
#include <vector>

#include "eqmath/curve.h"

namespace measure {

// At the frequencies of the first curve, the others read between their points (held at their
// ends); empty for no curves.
eqmath::Curve PowerAverage(const std::vector<eqmath::Curve>& curves);

}  // namespace measure
