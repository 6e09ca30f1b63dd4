// Receive byte assembly and frame decoding. The first byte picks the mode: raw bytes straight
// into the assembly, or well-formed device frames built from the input, so that the decoders
// of every frame type see payloads.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "link/device_link.h"
#include "link/frame_decoder.h"
#include "link/protocol.h"
#include "params/directory.h"

namespace {

class CheckingOwner : public devlink::LinkOwner {
 public:
  void ReportStatus(uint64_t, int, devlink::LinkStatus, devlink::PortResult) override {}
  void ReportFrame(uint64_t, std::vector<devlink::ParameterValue> values, bool) override {
    for (const devlink::ParameterValue& v : values) {
      // Every decoded value names a parameter and is a number its control can show.
      if (v.number <= 0 || v.sub < 0 || v.value != v.value) std::abort();
      if (!params::FitsRange(v.number, v.sub, v.value)) std::abort();
    }
  }
  void ReportLinkLost(uint64_t, devlink::LinkLoss) override {}
};

constexpr uint8_t kTypes[] = {1, 2, 3, 4, 6, 10, 16, 17, 18, 19, 20, 21};

// type, 256 - type, payload, one byte, 5A A5. A 5A A5 inside the payload would end the frame
// early, so the payload is kept free of it.
std::vector<uint8_t> BuildFrames(const uint8_t* data, size_t size) {
  std::vector<uint8_t> out;
  size_t i = 0;
  while (i + 2 <= size) {
    const uint8_t type = kTypes[data[i] % sizeof kTypes];
    size_t length = data[i + 1];
    // Mostly the type's own length, so that the decoders see frames they take.
    if ((data[i + 1] & 1) == 0) length = devlink::DevicePayloadSize(type).value_or(length);
    i += 2;
    out.push_back(type);
    out.push_back(static_cast<uint8_t>(256 - type));
    uint8_t previous = out.back();
    for (size_t k = 0; k < length; ++k) {
      uint8_t byte = i < size ? data[i++] : 0;
      if (previous == devlink::kFrameEnd0 && byte == devlink::kFrameEnd1) byte = 0;
      out.push_back(byte);
      previous = byte;
    }
    out.push_back(0);
    out.push_back(devlink::kFrameEnd0);
    out.push_back(devlink::kFrameEnd1);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static devlink::DeviceLink link;
  CheckingOwner owner;
  const bool structured = (data[0] & 1) != 0;
  const std::vector<uint8_t> bytes =
      structured ? BuildFrames(data + 1, size - 1) : std::vector<uint8_t>(data + 1, data + size);
  for (uint8_t byte : bytes)
    link.ReceiveByte(byte, &owner);
  // The decoder on its own, with the whole input as one frame.
  devlink::DecodeDeviceFrame({bytes.data(), bytes.size()});
  // The assembly starts clean for the next input.
  for (uint8_t byte : {uint8_t{0x01}, uint8_t{0xFF}, uint8_t{0x5A}, uint8_t{0xA5}})
    link.ReceiveByte(byte, &owner);
  return 0;
}
