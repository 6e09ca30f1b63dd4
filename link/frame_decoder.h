#pragma once
// Device frames, device to program: type, 256 - type, payload, one unexamined byte, 5A A5.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "link/link_owner.h"

namespace devlink {

struct DecodedFrame {
  std::vector<ParameterValue> values;
  bool refresh = false;  // a bulk frame: the charts are recomputed after its values
};

// Types that start a frame: 1, 2, 3, 4, 6, 10, 16..21.
bool IsDeviceFrameType(uint8_t type);

// The values of one whole frame in order; nullopt when it carries nothing to apply (types 6
// and 10, unknown types, a type-3 frame of the wrong length, a single value without payload).
std::optional<DecodedFrame> DecodeDeviceFrame(std::span<const uint8_t> frame);

}  // namespace devlink
