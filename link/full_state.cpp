/*
 * Converts between the full-state block and single parameter values through one field table, built
 * on first use from kSegments and the parameter directory. Building a block walks that table,
 * encodes what ParameterAccess returns and seals the result. Applying and sending first check the
 * frame and then every value's range, and only after that touch the access object or the link.
 */
#include "link/full_state.h"

#include <vector>

#include "link/device_link.h"
#include "params/codecs.h"

namespace devlink {

namespace {

using params::Encoding;

// Block layout by runs of parameter numbers; sub-index counts and encodings come from the
// parameter directory, so the block and the directory cannot disagree on signedness.
struct Segment {
  size_t offset;
  int first;
  int last;
};

// Each offset must equal the end of the run before it. The first run fills bytes 3 to 32, so the
// second starts at 33; the last starts at 497 and must end just before the checksum at 523.
constexpr Segment kSegments[] = {
    {3, 1, 30},      {33, 31, 37},    {40, 91, 96},    {112, 97, 102},
    {148, 103, 108}, {184, 109, 117}, {328, 118, 126}, {400, 127, 135},
    {472, 136, 139}, {496, 140, 140}, {497, 151, 176},
};

// Has to agree with ReadBlockField and WriteBlockField, which use a second byte for kFrequency
// alone.
size_t FieldSize(Encoding encoding) {
  return encoding == Encoding::kFrequency ? 2 : 1;
}

struct Layout {
  std::vector<BlockField> fields;
  // First field of each parameter number, -1 where the number has none.
  std::array<int, params::kLastParameter + 1> first{};
};

// Any mismatch yields an empty layout. Its first array then holds zeros rather than -1, but
// FindBlockField still returns nullptr because no index is below the size of an empty field list.
Layout MakeLayout() {
  Layout layout;
  layout.first.fill(-1);
  size_t offset = kFullStateValuesOffset;
  for (const Segment& s : kSegments) {
    // A segment that does not start where the previous one ended is a table error.
    if (s.offset != offset) return Layout{};
    for (int n = s.first; n <= s.last; ++n) {
      const params::ParamInfo* info = params::FindParameter(n);
      if (!info) return Layout{};
      // Set before the sub-indexes are added, so it is the index the next field will get. Were a
      // subCount zero, it would point at another number's field, which FindBlockField rejects by
      // comparing numbers.
      layout.first[n] = static_cast<int>(layout.fields.size());
      for (int sub = 0; sub < info->subCount; ++sub) {
        layout.fields.push_back(BlockField{n, sub, offset, info->encoding});
        offset += FieldSize(info->encoding);
      }
    }
  }
  // A table that ends early would leave unmapped bytes, and one that runs on would put values over
  // the checksum.
  if (offset != kFullStateChecksumOffset) return Layout{};
  return layout;
}

const Layout& TheLayout() {
  // The static is initialised once, even with concurrent first calls, and then stays put, so the
  // spans and field pointers handed out remain usable.
  static const Layout layout = MakeLayout();
  return layout;
}

}  // namespace

std::span<const BlockField> FullStateLayout() {
  return TheLayout().fields;
}

const BlockField* FindBlockField(int number, int sub) {
  if (number < params::kFirstParameter || number > params::kLastParameter) return nullptr;
  const Layout& layout = TheLayout();
  const int first = layout.first[number];
  if (first < 0 || sub < 0) return nullptr;
  const size_t i = static_cast<size_t>(first + sub);
  // Fields of one number are contiguous, so a sub-index past its last one lands on a field of
  // another number or beyond the end.
  if (i >= layout.fields.size() || layout.fields[i].number != number) return nullptr;
  return &layout.fields[i];
}

// The encoding decides the sign: byte 0xFF reads as -1 for kS8 and as 255 for kU8.
double ReadBlockField(const uint8_t* block, const BlockField& field) {
  const uint8_t b = block[field.offset];
  switch (field.encoding) {
    case Encoding::kS8:
      return static_cast<int8_t>(b);
    case Encoding::kFrequency:
      return params::DecodeFrequency(b, block[field.offset + 1]);
    case Encoding::kGain:
      return params::DecodeGain(b);
    case Encoding::kQ:
      return params::DecodeQ(b);
    case Encoding::kU8:
      break;
  }
  return b;
}

void WriteBlockField(uint8_t* block, const BlockField& field, double value) {
  uint8_t* p = block + field.offset;
  switch (field.encoding) {
    case Encoding::kFrequency: {
      const uint16_t hertz = params::EncodeFrequency(value);
      // High byte first, the order ReadBlockField passes to DecodeFrequency: an encoded 1000,
      // 0x03E8, is stored as 03 E8.
      p[0] = static_cast<uint8_t>(hertz >> 8);
      p[1] = static_cast<uint8_t>(hertz & 0xFF);
      return;
    }
    case Encoding::kGain:
      p[0] = static_cast<uint8_t>(params::EncodeGain(value));
      return;
    case Encoding::kQ:
      p[0] = params::EncodeQ(value);
      return;
    case Encoding::kU8:
    case Encoding::kS8:
      p[0] = params::LowByte(value);
      return;
  }
}

uint8_t FullStateChecksum(const uint8_t* block) {
  unsigned sum = 0;
  // Starts at the last header byte, which is zero in a sealed block and adds nothing.
  for (size_t i = 2; i < kFullStateChecksumOffset; ++i)
    sum += block[i];
  return static_cast<uint8_t>(sum & 0xFF);
}

// The values must already be in place, and byte 2 is written before the sum because the sum covers
// it. The trailer lies outside the sum.
void SealFullStateBlock(uint8_t* block) {
  block[0] = 0x5A;
  block[1] = 0xFF;
  block[2] = 0x00;
  block[kFullStateChecksumOffset] = FullStateChecksum(block);
  block[kFullStateSize - 2] = kFrameEnd0;
  block[kFullStateSize - 1] = kFrameEnd1;
}

BlockCheck CheckFullStateBlock(const uint8_t* bytes, size_t length) {
  // The size is settled before any byte is read, so the fixed offsets below stay inside the
  // buffer.
  if (!bytes || length != kFullStateSize) return BlockCheck::kWrongSize;
  if (bytes[0] != 0x5A || bytes[1] != 0xFF || bytes[2] != 0x00 ||
      bytes[kFullStateSize - 2] != kFrameEnd0 || bytes[kFullStateSize - 1] != kFrameEnd1) {
    return BlockCheck::kBadFormat;
  }
  if (bytes[kFullStateChecksumOffset] != FullStateChecksum(bytes)) return BlockCheck::kBadChecksum;
  return BlockCheck::kValid;
}

size_t BuildFullStateBlock(ParameterAccess& access, uint8_t* out) {
  for (size_t i = 0; i < kFullStateSize; ++i)
    out[i] = 0;
  for (const BlockField& f : FullStateLayout()) {
    WriteBlockField(out, f, access.GetParameter(f.number, f.sub));
  }
  SealFullStateBlock(out);
  return kFullStateSize;
}

FullStateBlock BuildFullStateBlock(ParameterAccess& access) {
  FullStateBlock block{};
  BuildFullStateBlock(access, block.data());
  return block;
}

std::optional<ValueOutOfRange> FindValueOutOfRange(const uint8_t* block) {
  for (const BlockField& f : FullStateLayout()) {
    const double value = ReadBlockField(block, f);
    if (!params::FitsRange(f.number, f.sub, value)) return ValueOutOfRange{f.number, f.sub, value};
  }
  return std::nullopt;
}

int ApplyFullStateBlock(const uint8_t* bytes, size_t length, ParameterAccess& access,
                        std::optional<ValueOutOfRange>* outOfRange) {
  if (!IsValidFullStateBlock(bytes, length)) return -1;
  // A valid checksum only says the file is whole, not that its values are ones the windows
  // can show and the device can take.
  if (const std::optional<ValueOutOfRange> bad = FindValueOutOfRange(bytes)) {
    if (outOfRange) *outOfRange = bad;
    return -1;
  }
  for (const BlockField& f : FullStateLayout()) {
    access.SetParameter(f.number, f.sub, ReadBlockField(bytes, f));
  }
  return 0;
}

int SendFullStateBlock(DeviceLink& link, const uint8_t* bytes, size_t length) {
  if (!IsValidFullStateBlock(bytes, length) || FindValueOutOfRange(bytes)) return -1;
  return link.EnqueueBytes(bytes, length);
}

}  // namespace devlink
