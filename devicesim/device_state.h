#pragma once
// The simulated device's memory: every parameter, five presets and the frames it reports.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "link/full_state.h"
#include "link/link_owner.h"

namespace devicesim {

constexpr int kPresetSlots = 5;

// Kept as one full-state block image, so a stored command byte is exactly what the device
// reports back and what a tuning file holds. Not thread-safe; the simulator locks around it.
class DeviceState : public devlink::ParameterAccess {
 public:
  DeviceState();

  // The state a new or reset device has. On every singing page it differs from the program's
  // start-up values in levels, equaliser bands and filters, so that connecting visibly changes
  // the screen.
  static devlink::FullStateBlock FactoryBlock();

  // 0 for an address the device does not have.
  double Value(int number, int sub) const;
  double GetParameter(int number, int sub) override { return Value(number, sub); }
  // Ignored for an address the device does not have.
  void SetParameter(int number, int sub, double value) override;

  // The state as a sealed block (checksum and trailer current).
  const devlink::FullStateBlock& Block() const { return block_; }
  // Takes over a valid block; false and no change otherwise.
  bool LoadBlock(const uint8_t* bytes, size_t length);
  void ResetToFactory();

  // Stores the value of a command frame at (code + 1, sub-index) in the frame form that
  // parameter is sent with: word form for frequencies, band form for tables, value form else.
  // False when the code names no parameter of the device.
  bool StoreCommand(uint8_t code, uint8_t b1, uint8_t b2, uint8_t b3);
  void StorePreset(int slot);
  const devlink::FullStateBlock& Preset(int slot) const { return presets_.at(slot); }

  // The whole state as the four frames of types 1, 2, 3 and 4, one after the other.
  std::vector<uint8_t> StateFrames() const;
  // A one-byte frame of the given type carrying parameter number's value.
  std::vector<uint8_t> SingleValueFrame(uint8_t type, int number) const;

 private:
  devlink::FullStateBlock block_;
  std::array<devlink::FullStateBlock, kPresetSlots> presets_;
};

// type, 256 - type, payload, 8-bit sum of the payload, 5A A5.
std::vector<uint8_t> DeviceFrame(uint8_t type, std::span<const uint8_t> payload);

}  // namespace devicesim
