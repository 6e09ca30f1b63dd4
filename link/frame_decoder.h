#pragma once
// Device frames, device to program: type, 256 - type, payload, one unexamined byte, 5A A5.
#include <cstddef>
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

// Why a whole frame is not applied.
struct FrameRejection {
  enum class Reason { kNone, kLength, kRange };
  Reason reason = Reason::kNone;
  size_t frameSize = 0;  // type to end marker
  size_t expectedSize = 0;
  // kRange: how many values lie outside their parameter's range, and the first of them.
  int valuesOutOfRange = 0;
  ParameterValue firstOutOfRange{};
};

// Payload length of each type the program reads: 30 (type 1, parameters 1..30), 7 (type 2,
// 31..37), 457 (type 3, the tables), 26 (type 4, 151..176), 1 (types 16..21, one value each).
// nullopt for any other byte, types 6 and 10 too: they carry nothing the program reads and their
// length is not known, so their bytes are read like stray bytes.
std::optional<size_t> DevicePayloadSize(uint8_t type);

// The values of one whole frame in order; nullopt when it is rejected (rejection says why) or
// carries nothing. The end byte is no checksum, so a frame is taken only when its payload has
// its type's exact length and every value fits its parameter's range; one value outside it
// makes the whole frame suspect.
std::optional<DecodedFrame> DecodeDeviceFrame(std::span<const uint8_t> frame,
                                              FrameRejection* rejection = nullptr);

}  // namespace devlink
