#include "link/frame_decoder.h"

#include "link/protocol.h"
#include "params/codecs.h"
#include "params/directory.h"

namespace devlink {

namespace {

constexpr size_t kFrameOverhead = 5;  // type, complement, unexamined byte, 5A A5
constexpr size_t kPayloadOffset = 2;

// Runs of consecutive parameters from the first payload byte on. They stop at last, so a
// garbled long frame cannot reach the equaliser and filter tables, which only type 3 carries.
struct RunFrame {
  uint8_t type;
  int first;
  int last;
  int signedFirst;  // parameters signedFirst..signedLast read as signed bytes
  int signedLast;
  bool refresh;
};
constexpr RunFrame kRunFrames[] = {
    {1, 1, 37, 1, 37, false},
    {2, 31, 37, 0, -1, false},
    {4, 151, params::kLastParameter, 162, 164, true},
};

// One payload byte as an unsigned value of one parameter.
struct SingleFrame {
  uint8_t type;
  int number;
};
constexpr SingleFrame kSingleFrames[] = {
    {16, 31}, {17, 32}, {18, 35}, {19, 36}, {20, 37}, {21, params::num::kModeFlags},
};

constexpr uint8_t kTableType = 3;
constexpr uint8_t kIgnoredTypes[] = {6, 10};

// The type-3 table, parameter-major: every sub-index of one number before the next number.
enum class Cell { kFrequency, kGain, kQ, kUnsigned, kSigned };
struct TableBlock {
  int first;
  int count;
  int subs;
  Cell cell;
};
constexpr TableBlock kTableLayout[] = {
    {91, 6, 6, Cell::kFrequency},  {97, 6, 6, Cell::kGain},    {103, 6, 6, Cell::kQ},
    {109, 9, 8, Cell::kFrequency}, {118, 9, 8, Cell::kGain},   {127, 9, 8, Cell::kQ},
    {136, 4, 6, Cell::kUnsigned},  {140, 1, 1, Cell::kSigned},
};

constexpr size_t CellSize(Cell cell) {
  return cell == Cell::kFrequency ? 2 : 1;
}

constexpr size_t TableSize() {
  size_t size = 0;
  for (const TableBlock& block : kTableLayout)
    size += block.count * block.subs * CellSize(block.cell);
  return size;
}
static_assert(TableSize() == kTablePayloadSize);

double CellValue(Cell cell, const uint8_t* bytes) {
  switch (cell) {
    case Cell::kFrequency:
      return params::DecodeFrequency(bytes[0], bytes[1]);
    case Cell::kGain:
      return params::DecodeGain(bytes[0]);
    case Cell::kQ:
      return params::DecodeQ(bytes[0]);
    case Cell::kUnsigned:
      return bytes[0];
    case Cell::kSigned:
      return static_cast<int8_t>(bytes[0]);
  }
  return 0;
}

void DecodeTable(std::span<const uint8_t> payload, DecodedFrame& decoded) {
  const uint8_t* cursor = payload.data();
  for (const TableBlock& block : kTableLayout) {
    for (int number = block.first; number < block.first + block.count; ++number) {
      for (int sub = 0; sub < block.subs; ++sub) {
        decoded.values.push_back({number, sub, CellValue(block.cell, cursor)});
        cursor += CellSize(block.cell);
      }
    }
  }
  decoded.refresh = true;
}

}  // namespace

bool IsDeviceFrameType(uint8_t type) {
  if (type == kTableType) return true;
  for (const RunFrame& run : kRunFrames) {
    if (run.type == type) return true;
  }
  for (const SingleFrame& single : kSingleFrames) {
    if (single.type == type) return true;
  }
  for (uint8_t ignored : kIgnoredTypes) {
    if (ignored == type) return true;
  }
  return false;
}

std::optional<DecodedFrame> DecodeDeviceFrame(std::span<const uint8_t> frame) {
  if (frame.size() < kFrameOverhead) return std::nullopt;
  const uint8_t type = frame[0];
  const auto payload = frame.subspan(kPayloadOffset, frame.size() - kFrameOverhead);
  DecodedFrame decoded;
  if (type == kTableType) {
    // A table of another length is an end marker inside the payload, not a table.
    if (payload.size() != kTablePayloadSize) return std::nullopt;
    DecodeTable(payload, decoded);
    return decoded;
  }
  for (const RunFrame& run : kRunFrames) {
    if (run.type != type) continue;
    for (size_t i = 0; i < payload.size() && run.first + static_cast<int>(i) <= run.last; ++i) {
      const int number = run.first + static_cast<int>(i);
      const bool isSigned = number >= run.signedFirst && number <= run.signedLast;
      const double value = isSigned ? static_cast<int8_t>(payload[i]) : payload[i];
      decoded.values.push_back({number, 0, value});
    }
    decoded.refresh = run.refresh;
    if (decoded.values.empty() && !decoded.refresh) return std::nullopt;
    return decoded;
  }
  for (const SingleFrame& single : kSingleFrames) {
    if (single.type != type) continue;
    // Without a payload byte the byte read would be the end marker's.
    if (payload.empty()) return std::nullopt;
    decoded.values.push_back({single.number, 0, static_cast<double>(payload[0])});
    return decoded;
  }
  return std::nullopt;
}

}  // namespace devlink
