#pragma once
#include <cstdint>
#include <vector>

namespace testsupport {

using Bytes = std::vector<uint8_t>;

// The command frame FF 5A code b1 b2 b3 sum.
inline Bytes CommandFrame(uint8_t code, uint8_t b1, uint8_t b2 = 0, uint8_t b3 = 0) {
  return {0xFF, 0x5A, code, b1, b2, b3, static_cast<uint8_t>(code + b1 + b2 + b3)};
}

inline Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts)
    out.insert(out.end(), p.begin(), p.end());
  return out;
}

}  // namespace testsupport
