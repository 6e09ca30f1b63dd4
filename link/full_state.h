#pragma once
// The 526-byte full-state block: one image of every device value. It is both a message to the
// device and the content of a tuning-data file.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "link/link_owner.h"
#include "link/protocol.h"
#include "params/directory.h"

namespace devlink {

class DeviceLink;

using FullStateBlock = std::array<uint8_t, kFullStateSize>;

constexpr size_t kFullStateValuesOffset = 3;
constexpr size_t kFullStateChecksumOffset = 523;
// The equaliser and filter tables (parameters 91..140) in the same order as the type-3 payload.
constexpr size_t kFullStateTableOffset = 40;

// Where one value (number, sub-index) sits in the block and how it is coded there.
// kU8 / kS8 are plain bytes, read back unsigned or signed.
struct BlockField {
  int number;
  int sub;
  size_t offset;
  params::Encoding encoding;
};

// Every value of the block in block order, offsets 3..522 without gaps.
std::span<const BlockField> FullStateLayout();
// nullptr when (number, sub) has no place in the block.
const BlockField* FindBlockField(int number, int sub);

double ReadBlockField(const uint8_t* block, const BlockField& field);
void WriteBlockField(uint8_t* block, const BlockField& field, double value);

// 8-bit sum of bytes 2..522 of a 526-byte block.
uint8_t FullStateChecksum(const uint8_t* block);
// Writes the header, the checksum of the current values and the trailer.
void SealFullStateBlock(uint8_t* block);

enum class BlockCheck {
  kValid,
  kWrongSize,  // not exactly 526 bytes
  kBadFormat,  // header 5A FF 00 or trailer 5A A5 missing
  kBadChecksum,
};
BlockCheck CheckFullStateBlock(const uint8_t* bytes, size_t length);
inline bool IsValidFullStateBlock(const uint8_t* bytes, size_t length) {
  return CheckFullStateBlock(bytes, length) == BlockCheck::kValid;
}

// A value of a block that the control showing it cannot hold.
struct ValueOutOfRange {
  int number;
  int sub;
  double value;
};
// The first such value of a 526-byte block in block order; nullopt when every value fits.
std::optional<ValueOutOfRange> FindValueOutOfRange(const uint8_t* block);

// Reads every value through GetParameter; out must hold 526 bytes. Returns 526.
size_t BuildFullStateBlock(ParameterAccess& access, uint8_t* out);
FullStateBlock BuildFullStateBlock(ParameterAccess& access);

// -1 and nothing changed when the block is refused: not a valid block, or a value out of range,
// which outOfRange (when given) then names. Otherwise every value goes through SetParameter and
// the result is 0. The caller refreshes the charts.
int ApplyFullStateBlock(const uint8_t* bytes, size_t length, ParameterAccess& access,
                        std::optional<ValueOutOfRange>* outOfRange = nullptr);

// -1 when the block is refused as ApplyFullStateBlock refuses it; otherwise the result of
// queuing all its bytes unchanged, so also -1 while the link is down.
int SendFullStateBlock(DeviceLink& link, const uint8_t* bytes, size_t length);

}  // namespace devlink
