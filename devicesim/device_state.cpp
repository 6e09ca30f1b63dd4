#include "devicesim/device_state.h"

#include <algorithm>

#include "params/directory.h"

namespace devicesim {

namespace {

using devlink::BlockField;
using devlink::FullStateBlock;

struct FactoryValue {
  int number;
  int sub;
  double value;
};

// Single values and table entries that differ from an all-neutral device.
constexpr FactoryValue kFactoryValues[] = {
    {1, 0, 40},
    {2, 0, -2},
    {3, 0, -2},
    {4, 0, 1},
    {5, 0, -3},
    {6, 0, -3},
    {7, 0, -3},
    {8, 0, -3},
    {9, 0, 4},
    {10, 0, 30},
    {11, 0, 2},
    {13, 0, -1},
    {14, 0, -1},
    {15, 0, 3},
    {16, 0, 8},
    {17, 0, 1},
    {20, 0, 2},
    {23, 0, 1},
    {24, 0, 63},
    {25, 0, 42},
    {31, 0, 3},
    {32, 0, 2},
    {33, 0, 2},
    {34, 0, 1},
    {36, 0, 2},
    {152, 0, 150},
    {153, 0, 14},
    {154, 0, 24},
    {155, 0, 18},
    {156, 0, 16},
    {157, 0, 12},
    {158, 0, 14},
    {159, 0, 40},
    {160, 0, 12},
    {161, 0, 60},
    {162, 0, 3},
    {164, 0, -2},
    {165, 0, 6},
    {167, 0, 60},
    {170, 0, 16},
    {172, 0, 24},
    {173, 0, 40},
    // Equaliser bands of the movie front left output.
    {97, 1, 3.0},
    {97, 4, -2.5},
    {103, 4, 2.0},
    // Singing front left and right: a warmer left, a right tamed around 2 kHz.
    {118, 2, 4.0},
    {127, 2, 1.5},
    {118, 4, -1.6},
    {118, 6, -3.0},
    {127, 6, 2.0},
    {110, 1, 100},
    {119, 1, 3.0},
    {128, 1, 0.8},
    {110, 5, 2200},
    {119, 5, -2.0},
    {128, 5, 2.5},
    {119, 7, 1.6},
    // Singing centre: less boom, clearer voices.
    {120, 1, -3.0},
    {129, 1, 1.2},
    {120, 3, 2.0},
    {111, 5, 2000},
    {120, 5, 3.0},
    {129, 5, 1.8},
    // Singing surround left and right.
    {121, 3, -2.0},
    {130, 3, 0.8},
    {112, 7, 8000},
    {121, 7, 3.0},
    {130, 7, 1.2},
    {122, 3, -2.4},
    {131, 3, 0.8},
    {122, 6, 2.0},
    {131, 6, 2.0},
    // Singing subwoofer: a deep boost with a notch above it.
    {123, 0, 6.0},
    {132, 0, 0.7},
    {114, 3, 70},
    {123, 3, -3.0},
    {132, 3, 2.5},
    {123, 6, 2.0},
    // Microphone: rumble and mud cut, presence lifted, sibilance softened.
    {125, 1, -4.4},
    {134, 1, 0.7},
    {116, 2, 250},
    {125, 2, -2.0},
    {134, 2, 2.0},
    {116, 6, 4000},
    {125, 6, 3.6},
    {134, 6, 1.5},
    {116, 7, 7500},
    {125, 7, -2.6},
    {134, 7, 3.0},
};

// Corner frequencies per filter channel 0..5 (front left, front right, centre, surround
// left, surround right, subwoofer); low-pass in kHz except the subwoofer's in Hz.
struct Filter {
  int number;
  int corners[6];
};
constexpr Filter kFactoryFilters[] = {
    {136, {40, 40, 60, 80, 80, 20}},
    {137, {18, 18, 16, 16, 16, 120}},
    {138, {60, 60, 80, 100, 120, 25}},
    {139, {18, 18, 18, 16, 14, 150}},
};

constexpr int kMovieBands[6] = {50, 200, 500, 1000, 3780, 8000};
constexpr int kMovieSubBands[6] = {40, 80, 100, 120, 140, 160};
constexpr int kSingBands[8] = {40, 80, 200, 500, 900, 1860, 3780, 6000};
constexpr int kSingSubBands[8] = {40, 50, 65, 80, 100, 120, 140, 160};
constexpr int kMicBands[8] = {80, 150, 200, 500, 900, 1860, 3780, 6000};
constexpr int kSubwooferGroup = 5;
constexpr int kMicGroup = 7;

void Set(FullStateBlock& block, int number, int sub, double value) {
  if (const BlockField* f = devlink::FindBlockField(number, sub)) {
    devlink::WriteBlockField(block.data(), *f, value);
  }
}

void SetBands(FullStateBlock& block, const params::EqGroup& eq, const int* hertz) {
  for (int k = 0; k < eq.bands; ++k) {
    Set(block, eq.frequency, k, hertz[k]);
    Set(block, eq.q, k, 1.0);
  }
}

}  // namespace

FullStateBlock DeviceState::FactoryBlock() {
  FullStateBlock block{};
  for (int g = 0; g < 6; ++g) {
    SetBands(block, params::MovieEqGroup(g), g == kSubwooferGroup ? kMovieSubBands : kMovieBands);
  }
  for (int g = 0; g < 9; ++g) {
    const int* hertz = g == kSubwooferGroup ? kSingSubBands : kSingBands;
    SetBands(block, params::SingEqGroup(g), g == kMicGroup ? kMicBands : hertz);
  }
  for (const Filter& f : kFactoryFilters) {
    for (int c = 0; c < 6; ++c)
      Set(block, f.number, c, f.corners[c]);
  }
  for (const FactoryValue& v : kFactoryValues)
    Set(block, v.number, v.sub, v.value);
  devlink::SealFullStateBlock(block.data());
  return block;
}

DeviceState::DeviceState() : block_(FactoryBlock()) {
  presets_.fill(block_);
}

double DeviceState::Value(int number, int sub) const {
  const BlockField* f = devlink::FindBlockField(number, sub);
  return f ? devlink::ReadBlockField(block_.data(), *f) : 0.0;
}

void DeviceState::SetParameter(int number, int sub, double value) {
  Set(block_, number, sub, value);
  devlink::SealFullStateBlock(block_.data());
}

bool DeviceState::LoadBlock(const uint8_t* bytes, size_t length) {
  if (!devlink::IsValidFullStateBlock(bytes, length)) return false;
  std::copy_n(bytes, block_.size(), block_.begin());
  return true;
}

void DeviceState::ResetToFactory() {
  block_ = FactoryBlock();
}

bool DeviceState::StoreCommand(uint8_t code, uint8_t b1, uint8_t b2, uint8_t b3) {
  const int number = code + 1;
  const params::ParamInfo* info = params::FindParameter(number);
  if (!info) return false;
  const bool table = info->subCount > 1 || info->encoding == params::Encoding::kFrequency;
  const int sub = table ? b1 : 0;
  const BlockField* f = devlink::FindBlockField(number, sub);
  if (!f) return false;
  if (f->encoding == params::Encoding::kFrequency) {
    block_[f->offset] = b2;
    block_[f->offset + 1] = b3;
  } else {
    block_[f->offset] = table ? b2 : b1;
  }
  devlink::SealFullStateBlock(block_.data());
  return true;
}

void DeviceState::StorePreset(int slot) {
  if (slot >= 0 && slot < kPresetSlots) presets_[slot] = block_;
}

std::vector<uint8_t> DeviceState::StateFrames() const {
  // Block offsets of the four runs: 1..30, 31..37, the tables 91..140, 151..176.
  struct Run {
    uint8_t type;
    size_t begin;
    size_t end;
  };
  constexpr Run kRuns[] = {
      {1, devlink::kFullStateValuesOffset, 33},
      {2, 33, devlink::kFullStateTableOffset},
      {3, devlink::kFullStateTableOffset,
       devlink::kFullStateTableOffset + devlink::kTablePayloadSize},
      {4, devlink::kFullStateTableOffset + devlink::kTablePayloadSize,
       devlink::kFullStateChecksumOffset},
  };
  std::vector<uint8_t> out;
  for (const Run& r : kRuns) {
    const std::vector<uint8_t> frame =
        DeviceFrame(r.type, std::span(block_.data() + r.begin, r.end - r.begin));
    out.insert(out.end(), frame.begin(), frame.end());
  }
  return out;
}

std::vector<uint8_t> DeviceState::SingleValueFrame(uint8_t type, int number) const {
  const BlockField* f = devlink::FindBlockField(number, 0);
  const uint8_t value = f ? block_[f->offset] : 0;
  return DeviceFrame(type, std::span(&value, 1));
}

std::vector<uint8_t> DeviceFrame(uint8_t type, std::span<const uint8_t> payload) {
  std::vector<uint8_t> frame;
  frame.reserve(payload.size() + 5);
  frame.push_back(type);
  frame.push_back(static_cast<uint8_t>(256 - type));
  unsigned sum = 0;
  for (uint8_t b : payload) {
    frame.push_back(b);
    sum += b;
  }
  frame.push_back(static_cast<uint8_t>(sum & 0xFF));
  frame.push_back(devlink::kFrameEnd0);
  frame.push_back(devlink::kFrameEnd1);
  return frame;
}

}  // namespace devicesim
