#pragma once

namespace controls {

// What controls pass by pointer: a band's frequency in Hz, gain in dB and Q, three doubles.
struct BandTriple {
  double frequency;
  double gain;
  double q;
};
static_assert(sizeof(BandTriple) == 3 * sizeof(double));

}  // namespace controls
