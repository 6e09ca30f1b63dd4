#pragma once
// A made-up room for the demo and the tests: a speaker's roll-off, a few room modes, a slope
// and a little measurement noise, all from a seed, written as REW writes its text export.
#include <cstdint>
#include <string>
#include <vector>

#include "eqmath/curve.h"

namespace eqfit {

struct RoomMode {
  double hz;
  double db;  // peak (+) or null (-) height
  double q;
};

struct RoomModel {
  double level = 75;             // dB SPL at 1 kHz
  double speakerCorner = 45;     // Hz, second-order roll-off below
  double slopeDbPerOctave = -1;  // above 1 kHz, as rooms absorb the treble
  std::vector<RoomMode> modes;
  double noiseDb = 0.3;  // standard deviation per point
  uint32_t seed = 1;
};

// Modes drawn from seed: strong ones below 300 Hz, gentle broad ones above.
RoomModel RandomRoom(uint32_t seed);

// The room's level from 20 Hz to 20 kHz at 48 points per octave.
eqmath::Curve MeasureRoom(const RoomModel& room);

// REW's text export of curve; header lines say what made it.
std::string RewText(const eqmath::Curve& curve, const std::vector<std::string>& header);

}  // namespace eqfit
