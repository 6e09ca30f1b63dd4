#include "link/frame_decoder.h"

#include "link/protocol.h"
#include "params/codecs.h"
#include "params/directory.h"

namespace devlink {

namespace {

constexpr size_t kFrameOverhead = 5;  // type, complement, unexamined byte, 5A A5
constexpr size_t kPayloadOffset = 2;

// Runs of consecutive parameters from the first payload byte on, each byte read signed or
// unsigned as the directory has it.
struct RunFrame {
  uint8_t type;
  int first;
  int last;
  bool refresh;
};
constexpr RunFrame kRunFrames[] = {
    {1, 1, 30, false},
    {2, 31, 37, false},
    {4, 151, params::kLastParameter, true},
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

const RunFrame* FindRun(uint8_t type) {
  for (const RunFrame& run : kRunFrames) {
    if (run.type == type) return &run;
  }
  return nullptr;
}

const SingleFrame* FindSingle(uint8_t type) {
  for (const SingleFrame& single : kSingleFrames) {
    if (single.type == type) return &single;
  }
  return nullptr;
}

void DecodeRun(const RunFrame& run, std::span<const uint8_t> payload, DecodedFrame& decoded) {
  for (size_t i = 0; i < payload.size(); ++i) {
    const int number = run.first + static_cast<int>(i);
    const params::ParamInfo* info = params::FindParameter(number);
    const bool isSigned = info && info->encoding == params::Encoding::kS8;
    const double value = isSigned ? static_cast<int8_t>(payload[i]) : payload[i];
    decoded.values.push_back({number, 0, value});
  }
  decoded.refresh = run.refresh;
}

}  // namespace

std::optional<size_t> DevicePayloadSize(uint8_t type) {
  if (type == kTableType) return kTablePayloadSize;
  if (const RunFrame* run = FindRun(type)) return static_cast<size_t>(run->last - run->first + 1);
  if (FindSingle(type)) return 1;
  return std::nullopt;
}

std::optional<DecodedFrame> DecodeDeviceFrame(std::span<const uint8_t> frame,
                                              FrameRejection* rejection) {
  FrameRejection unused;
  FrameRejection& why = rejection ? *rejection : unused;
  why = FrameRejection{};
  if (frame.empty()) return std::nullopt;
  const uint8_t type = frame[0];
  const std::optional<size_t> payloadSize = DevicePayloadSize(type);
  if (!payloadSize) return std::nullopt;
  if (frame.size() != *payloadSize + kFrameOverhead) {
    why.reason = FrameRejection::Reason::kLength;
    why.frameSize = frame.size();
    why.expectedSize = *payloadSize + kFrameOverhead;
    return std::nullopt;
  }
  const auto payload = frame.subspan(kPayloadOffset, *payloadSize);
  DecodedFrame decoded;
  if (type == kTableType) {
    DecodeTable(payload, decoded);
  } else if (const RunFrame* run = FindRun(type)) {
    DecodeRun(*run, payload, decoded);
  } else {
    decoded.values.push_back({FindSingle(type)->number, 0, static_cast<double>(payload[0])});
  }
  for (const ParameterValue& v : decoded.values) {
    if (params::FitsRange(v.number, v.sub, v.value)) continue;
    if (why.valuesOutOfRange++ == 0) why.firstOutOfRange = v;
  }
  if (why.valuesOutOfRange > 0) {
    why.reason = FrameRejection::Reason::kRange;
    why.frameSize = why.expectedSize = frame.size();
    return std::nullopt;
  }
  return decoded;
}

}  // namespace devlink
