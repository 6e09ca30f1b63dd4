#pragma once
#include <cstdint>

namespace params {

// The three process-wide flag bytes. The setters keep the low 8 bits of their argument.
// Joint tuning of channel pairs (parameter 140).
uint8_t GetLinkFlag();
void SetLinkFlag(int value);
// Parameter 23: bit 0 singing mode, bits 1..7 from the function page.
uint8_t GetModeFlags();
void SetModeFlags(int value);
// Keeps bit 0 and stores value << 1 above it.
void SetModeUpperBits(int value);
// Audio source (parameter 17) as last reported by the device or a file.
uint8_t GetSourceByte();
void SetSourceByte(int value);

// Start-up values: link 0, mode 1 (singing), source 0.
void ResetSharedFlags();

}  // namespace params
