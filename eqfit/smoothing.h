#pragma once
// Smoothing of a measured level over frequency.
#include "eqmath/curve.h"

namespace eqfit {

// Power smoothing: each point becomes the mean power of the points within octaves / 2 of it
// on either side, so a narrow null does not pull the level down as a mean of decibels would.
eqmath::Curve SmoothPower(const eqmath::Curve& curve, double octaves = 1.0 / 6);

}  // namespace eqfit
