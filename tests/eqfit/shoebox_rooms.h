#pragma once
// Made-up room measurements for the fitter's tests, independent of the demo's room model: a
// shoebox room by the image-source method (Allen and Berkley, 1979) with one reflection
// coefficient for every wall, a loudspeaker with a second-order high-pass and a treble tilt,
// read at 48 points per octave from 20 Hz to 20 kHz.
#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <random>

#include "eqmath/curve.h"

namespace testrooms {

struct Shoebox {
  double size[3];        // m
  double source[3];      // m from the corner
  double listener[3];    // m from the corner
  double reflection;     // pressure reflection coefficient of every wall
  double speakerCorner;  // Hz, the loudspeaker's high-pass
  double trebleTilt;     // dB per octave above 2 kHz
};

// Values from the engine's raw output: mt19937's sequence is fixed by the standard, unlike the
// distributions'.
inline double Uniform(std::mt19937& e, double lo, double hi) {
  return lo + (hi - lo) * static_cast<double>(e()) / 4294967295.0;
}

inline Shoebox RandomShoebox(uint32_t seed) {
  std::mt19937 e(seed);
  Shoebox r;
  r.size[0] = Uniform(e, 4, 8);
  r.size[1] = Uniform(e, 3, 6);
  r.size[2] = Uniform(e, 2.4, 3.2);
  // The loudspeaker near the front wall, the listener in the middle third of the room.
  r.source[0] = Uniform(e, 0.3, 0.9);
  r.source[1] = Uniform(e, 0.2, 0.8) * r.size[1];
  r.source[2] = Uniform(e, 0.3, 1.2);
  r.listener[0] = Uniform(e, 0.4, 0.7) * r.size[0];
  r.listener[1] = Uniform(e, 0.3, 0.7) * r.size[1];
  r.listener[2] = Uniform(e, 1.0, 1.3);
  r.reflection = Uniform(e, 0.6, 0.85);
  r.speakerCorner = Uniform(e, 35, 70);
  r.trebleTilt = Uniform(e, -1.5, 0);
  return r;
}

inline eqmath::Curve Measure(const Shoebox& room) {
  constexpr double kSound = 343;  // m/s
  constexpr int kOrder = 3;       // images per axis either way
  eqmath::Curve c;
  for (double f = 20; f <= 20000 * 1.0001; f *= std::exp2(1.0 / 48))
    c.hz.push_back(f);
  std::vector<std::complex<double>> sum(c.hz.size());
  for (int px = 0; px < 2; ++px) {
    for (int py = 0; py < 2; ++py) {
      for (int pz = 0; pz < 2; ++pz) {
        const int p[3] = {px, py, pz};
        for (int mx = -kOrder; mx <= kOrder; ++mx) {
          for (int my = -kOrder; my <= kOrder; ++my) {
            for (int mz = -kOrder; mz <= kOrder; ++mz) {
              const int m[3] = {mx, my, mz};
              double d2 = 0;
              int reflections = 0;
              for (int k = 0; k < 3; ++k) {
                const double image = (1 - 2 * p[k]) * room.source[k] + 2 * m[k] * room.size[k];
                d2 += (image - room.listener[k]) * (image - room.listener[k]);
                reflections += std::abs(m[k] - p[k]) + std::abs(m[k]);
              }
              const double r = std::sqrt(d2);
              const double a = std::pow(room.reflection, reflections) / r;
              for (size_t i = 0; i < c.hz.size(); ++i)
                sum[i] += std::polar(a, -2 * std::numbers::pi * c.hz[i] * r / kSound);
            }
          }
        }
      }
    }
  }
  for (size_t i = 0; i < c.hz.size(); ++i) {
    const double x = c.hz[i] / room.speakerCorner;
    const double highPass = 10 * std::log10(std::pow(x, 4) / (std::pow(x, 4) + 1));
    const double tilt = c.hz[i] > 2000 ? room.trebleTilt * std::log2(c.hz[i] / 2000) : 0;
    c.db.push_back(80 + 20 * std::log10(std::abs(sum[i])) + highPass + tilt);
  }
  return c;
}

}  // namespace testrooms
