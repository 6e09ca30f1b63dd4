#pragma once

namespace controls {
struct BandTriple {
  double frequency, gain, q;
};
}  // namespace controls
