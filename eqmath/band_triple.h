#pragma once
// A band as the controls and pages pass it: frequency in Hz, gain in dB and Q.

namespace eqmath {

struct BandTriple {
  double frequency;
  double gain;
  double q;
};
static_assert(sizeof(BandTriple) == 3 * sizeof(double));

}  // namespace eqmath
