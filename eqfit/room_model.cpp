#include "eqfit/room_model.h"

#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>

#include "eqmath/eq_math.h"

namespace eqfit {

namespace {

using eqmath::EqBandKind;

// Uniform in [0, 1) from the engine's raw output, which the standard fixes for every library
// (its distributions it does not), so one seed gives one room everywhere.
double Uniform(std::mt19937& engine) {
  return (engine() + 0.5) / 4294967296.0;
}

double Between(std::mt19937& engine, double lo, double hi) {
  return lo + (hi - lo) * Uniform(engine);
}

// Box-Muller.
double Normal(std::mt19937& engine) {
  const double u = Uniform(engine);
  const double v = Uniform(engine);
  return std::sqrt(-2 * std::log(u)) * std::cos(2 * std::numbers::pi * v);
}

}  // namespace

RoomModel RandomRoom(uint32_t seed) {
  RoomModel room;
  room.seed = seed;
  std::mt19937 engine(seed);
  // Axial modes of a living room crowd the bass; every other one is a null at the seat.
  const int lowModes = 4 + static_cast<int>(Uniform(engine) * 3);
  for (int i = 0; i < lowModes; ++i) {
    const double hz = std::exp2(Between(engine, std::log2(35.0), std::log2(300.0)));
    const bool peak = i % 2 == 0;
    const double db = peak ? Between(engine, 4, 10) : -Between(engine, 4, 12);
    room.modes.push_back({hz, db, Between(engine, 3, 10)});
  }
  for (int i = 0; i < 3; ++i) {
    const double hz = std::exp2(Between(engine, std::log2(400.0), std::log2(12000.0)));
    room.modes.push_back({hz, Between(engine, -4, 4), Between(engine, 0.8, 3)});
  }
  return room;
}

eqmath::Curve MeasureRoom(const RoomModel& room) {
  std::mt19937 engine(room.seed ^ 0x9e3779b9u);
  eqmath::Curve curve;
  const std::vector<double> grid = eqmath::LogGrid(20, 20000, 48);
  for (double hz : grid) {
    double db = room.level;
    db += eqmath::BandResponseDb(eqmath::EqBandKind::HighPass, room.speakerCorner, 0, 0.7, hz);
    if (hz > 1000) db += room.slopeDbPerOctave * std::log2(hz / 1000);
    for (const RoomMode& m : room.modes)
      db += eqmath::BandResponseDb(eqmath::EqBandKind::Peaking, m.hz, m.db, m.q, hz);
    db += room.noiseDb * Normal(engine);
    curve.hz.push_back(hz);
    curve.db.push_back(db);
  }
  return curve;
}

std::string RewText(const eqmath::Curve& curve, const std::vector<std::string>& header) {
  std::string text;
  for (const std::string& line : header)
    text += "* " + line + "\n";
  text += "* Freq(Hz) SPL(dB)\n";
  char line[64];
  for (size_t i = 0; i < curve.hz.size(); ++i) {
    std::snprintf(line, sizeof line, "%.6f %.3f\n", curve.hz[i], curve.db[i]);
    text += line;
  }
  return text;
}

}  // namespace eqfit
