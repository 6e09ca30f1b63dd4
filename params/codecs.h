#pragma once
#include <cstdint>

namespace params {

// Device value conversions. Conversions from double truncate toward zero and keep the low 8 or
// 16 bits; a value within rounding error of a whole number counts as that number, so that
// every value decoded from the device encodes back to the same code.
int64_t TruncateTowardZero(double value);
uint8_t LowByte(double value);

double DecodeFrequency(uint8_t high, uint8_t low);
uint16_t EncodeFrequency(double hertz);

double DecodeGain(uint8_t code);
int8_t EncodeGain(double decibels);

double DecodeQ(uint8_t code);
uint8_t EncodeQ(double q);

// Command code of parameter number n on the wire.
constexpr int CommandCode(int number) {
  return number - 1;
}

}  // namespace params
