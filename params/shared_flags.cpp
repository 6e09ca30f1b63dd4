/*
 * Keeps three process-wide bytes behind getters and setters, so that windows can share them
 * without knowing each other. Each byte is atomic by itself; nothing ties the three together.
 */
#include "params/shared_flags.h"

#include <atomic>

namespace params {

namespace {
// Single bytes written whole; atomics keep a stray cross-thread read well defined.
std::atomic<uint8_t> linkFlag{0};
// Starts at 1 because bit 0 set means singing mode; ResetSharedFlags must restore the same value.
std::atomic<uint8_t> modeFlags{1};
std::atomic<uint8_t> sourceByte{0};
}  // namespace

uint8_t GetLinkFlag() {
  return linkFlag.load();
}
void SetLinkFlag(int value) {
  // The cast wraps instead of clamping: 256 is stored as 0 and -1 as 255.
  linkFlag.store(static_cast<uint8_t>(value));
}
uint8_t GetModeFlags() {
  return modeFlags.load();
}
void SetModeFlags(int value) {
  modeFlags.store(static_cast<uint8_t>(value));
}
void SetModeUpperBits(int value) {
  // With flags 1 and value 5 the result is 1 | 10 = 11. Only seven bits fit above bit 0, so 128
  // shifts to 256 and leaves the upper bits 0.
  modeFlags.store(static_cast<uint8_t>((modeFlags.load() & 1) | (value << 1)));
}
uint8_t GetSourceByte() {
  return sourceByte.load();
}
void SetSourceByte(int value) {
  sourceByte.store(static_cast<uint8_t>(value));
}

void ResetSharedFlags() {
  linkFlag.store(0);
  modeFlags.store(1);
  sourceByte.store(0);
}

}  // namespace params
