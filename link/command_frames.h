#pragma once
// Command frames, program to device: FF 5A, four payload bytes, the 8-bit sum of the payload.
#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "link/protocol.h"

namespace devlink {

using CommandFrame = std::array<uint8_t, kCommandFrameSize>;

constexpr size_t kMaxPayload = 4;

// nullopt for a payload longer than four bytes; missing payload bytes are zero.
std::optional<CommandFrame> BuildShortFrame(std::span<const uint8_t> payload);

// Value form: code, value byte.
CommandFrame ValueFrame(int code, double value);
// Band form: code, sub-index, value byte, 0.
CommandFrame BandValueFrame(int code, int sub, double value);
// Word form: code, sub-index, the truncated value's low 16 bits big-endian.
CommandFrame WordValueFrame(int code, int sub, double value);
// Equaliser bands: hertz as a word, gain in tenths of a decibel, Q as its code.
CommandFrame FrequencyFrame(int code, int sub, double hertz);
CommandFrame GainFrame(int code, int sub, double decibels);
CommandFrame QFrame(int code, int sub, double q);

}  // namespace devlink
