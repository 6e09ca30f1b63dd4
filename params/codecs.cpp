/*
 * Converts between device byte codes and physical values; the encoders share TruncateTowardZero
 * and then mask to the code's width.
 */
#include "params/codecs.h"

#include <cmath>

namespace params {

namespace {
// Far below the smallest step of any codec (0.05 Q, 0.1 dB, 1 Hz) once scaled to codes.
constexpr double kWholeTolerance = 1e-6;
constexpr double kLimit = 4.0e18;
}  // namespace

int64_t TruncateTowardZero(double value) {
  if (!std::isfinite(value)) return 0;
  // Clamping keeps the casts below inside int64_t, where an out-of-range double would be
  // undefined.
  if (value > kLimit) value = kLimit;
  if (value < -kLimit) value = -kLimit;
  const double nearest = std::round(value);
  // Scaling can land just beside a whole number: 1.9999999 becomes 2, while 1.99 becomes 1.
  if (std::fabs(value - nearest) < kWholeTolerance) return static_cast<int64_t>(nearest);
  return static_cast<int64_t>(std::trunc(value));
}

uint8_t LowByte(double value) {
  return static_cast<uint8_t>(TruncateTowardZero(value) & 0xFF);
}

double DecodeFrequency(uint8_t high, uint8_t low) {
  return high * 256.0 + low;
}

uint16_t EncodeFrequency(double hertz) {
  return static_cast<uint16_t>(TruncateTowardZero(hertz) & 0xFFFF);
}

double DecodeGain(uint8_t code) {
  return static_cast<int8_t>(code) / 10.0;
}

int8_t EncodeGain(double decibels) {
  return static_cast<int8_t>(static_cast<uint8_t>(TruncateTowardZero(decibels * 10.0) & 0xFF));
}

// Code 0 gives 0.30, code 154 gives 8.00.
double DecodeQ(uint8_t code) {
  return (code * 5 + 30) / 100.0;
}

uint8_t EncodeQ(double q) {
  return static_cast<uint8_t>(TruncateTowardZero((q * 100.0 - 30.0) / 5.0) & 0xFF);
}

}  // namespace params
