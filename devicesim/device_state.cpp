#include "devicesim/device_state.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>

#include "params/directory.h"
#include "params/names.h"

namespace devicesim {

namespace {

using devlink::BlockField;
using devlink::FullStateBlock;

// A value by its stable name (see params/names.h).
struct FactoryValue {
  std::string_view name;
  double value;
};

// Single values and table entries that differ from an all-neutral device.
constexpr FactoryValue kFactoryValues[] = {
    {.name = "music.volume", .value = 40},
    {.name = "front-left.volume", .value = -2},
    {.name = "front-right.volume", .value = -2},
    {.name = "centre.volume", .value = 1},
    {.name = "rear-left.volume", .value = -3},
    {.name = "rear-right.volume", .value = -3},
    {.name = "side-left.volume", .value = -3},
    {.name = "side-right.volume", .value = -3},
    {.name = "subwoofer.volume", .value = 4},
    {.name = "mic.volume", .value = 30},
    {.name = "effect.mic-front.volume", .value = 2},
    {.name = "effect.mic-rear.volume", .value = -1},
    {.name = "effect.mic-side.volume", .value = -1},
    {.name = "centre.delay", .value = 3},
    {.name = "surround.delay", .value = 8},
    {.name = "source", .value = 1},
    {.name = "mic.feedback-mode", .value = 2},
    {.name = "mode-flags", .value = 1},
    {.name = "music.limit", .value = 63},
    {.name = "mic.limit", .value = 42},
    {.name = "function.listening-mode", .value = 3},
    {.name = "function.effect-mode", .value = 2},
    {.name = "function.speaker-size", .value = 2},
    {.name = "function.compression", .value = 1},
    {.name = "stream-format", .value = 2},
    {.name = "effect.echo.delay", .value = 150},
    {.name = "effect.echo.repeats", .value = 14},
    {.name = "effect.echo.gain", .value = 24},
    {.name = "effect.reverb.delay", .value = 18},
    {.name = "effect.reverb.gain", .value = 16},
    {.name = "effect.reverb.lowpass", .value = 12},
    {.name = "effect.mic-direct.lowpass", .value = 14},
    {.name = "effect.mic-direct.highpass", .value = 40},
    {.name = "effect.mic-effect.lowpass", .value = 12},
    {.name = "effect.mic-effect.highpass", .value = 60},
    {.name = "effect.low.gain", .value = 3},
    {.name = "effect.high.gain", .value = -2},
    {.name = "effect.noise-gate", .value = 6},
    {.name = "mic.highpass", .value = 60},
    {.name = "mic.lowpass", .value = 16},
    {.name = "effect.volume", .value = 24},
    {.name = "effect.limit", .value = 40},
    // Equaliser bands of the movie front left output.
    {.name = "movie.front-left.band2.gain", .value = 3.0},
    {.name = "movie.front-left.band5.gain", .value = -2.5},
    {.name = "movie.front-left.band5.q", .value = 2.0},
    // Singing front left and right: a warmer left, a right tamed around 2 kHz.
    {.name = "front-left.band3.gain", .value = 4.0},
    {.name = "front-left.band3.q", .value = 1.5},
    {.name = "front-left.band5.gain", .value = -1.6},
    {.name = "front-left.band7.gain", .value = -3.0},
    {.name = "front-left.band7.q", .value = 2.0},
    {.name = "front-right.band2.frequency", .value = 100},
    {.name = "front-right.band2.gain", .value = 3.0},
    {.name = "front-right.band2.q", .value = 0.8},
    {.name = "front-right.band6.frequency", .value = 2200},
    {.name = "front-right.band6.gain", .value = -2.0},
    {.name = "front-right.band6.q", .value = 2.5},
    {.name = "front-right.band8.gain", .value = 1.6},
    // Singing centre: less boom, clearer voices.
    {.name = "centre.band2.gain", .value = -3.0},
    {.name = "centre.band2.q", .value = 1.2},
    {.name = "centre.band4.gain", .value = 2.0},
    {.name = "centre.band6.frequency", .value = 2000},
    {.name = "centre.band6.gain", .value = 3.0},
    {.name = "centre.band6.q", .value = 1.8},
    // Singing surround left and right.
    {.name = "surround-left.band4.gain", .value = -2.0},
    {.name = "surround-left.band4.q", .value = 0.8},
    {.name = "surround-left.band8.frequency", .value = 8000},
    {.name = "surround-left.band8.gain", .value = 3.0},
    {.name = "surround-left.band8.q", .value = 1.2},
    {.name = "surround-right.band4.gain", .value = -2.4},
    {.name = "surround-right.band4.q", .value = 0.8},
    {.name = "surround-right.band7.gain", .value = 2.0},
    {.name = "surround-right.band7.q", .value = 2.0},
    // Singing subwoofer: a deep boost with a notch above it.
    {.name = "subwoofer.band1.gain", .value = 6.0},
    {.name = "subwoofer.band1.q", .value = 0.7},
    {.name = "subwoofer.band4.frequency", .value = 70},
    {.name = "subwoofer.band4.gain", .value = -3.0},
    {.name = "subwoofer.band4.q", .value = 2.5},
    {.name = "subwoofer.band7.gain", .value = 2.0},
    // Microphone: rumble and mud cut, presence lifted, sibilance softened.
    {.name = "mic.band2.gain", .value = -4.4},
    {.name = "mic.band2.q", .value = 0.7},
    {.name = "mic.band3.frequency", .value = 250},
    {.name = "mic.band3.gain", .value = -2.0},
    {.name = "mic.band3.q", .value = 2.0},
    {.name = "mic.band7.frequency", .value = 4000},
    {.name = "mic.band7.gain", .value = 3.6},
    {.name = "mic.band7.q", .value = 1.5},
    {.name = "mic.band8.frequency", .value = 7500},
    {.name = "mic.band8.gain", .value = -2.6},
    {.name = "mic.band8.q", .value = 3.0},
};

// Corner frequencies of each channel's filters; low-pass in kHz except the subwoofers' in Hz.
struct Filter {
  std::string_view channel;  // an equaliser channel's name
  int highPass;
  int lowPass;
};
constexpr Filter kFactoryFilters[] = {
    {.channel = "front-left", .highPass = 60, .lowPass = 18},
    {.channel = "front-right", .highPass = 60, .lowPass = 18},
    {.channel = "centre", .highPass = 80, .lowPass = 18},
    {.channel = "surround-left", .highPass = 100, .lowPass = 16},
    {.channel = "surround-right", .highPass = 120, .lowPass = 14},
    {.channel = "subwoofer", .highPass = 25, .lowPass = 150},
    {.channel = "movie.front-left", .highPass = 40, .lowPass = 18},
    {.channel = "movie.front-right", .highPass = 40, .lowPass = 18},
    {.channel = "movie.centre", .highPass = 60, .lowPass = 16},
    {.channel = "movie.surround-left", .highPass = 80, .lowPass = 16},
    {.channel = "movie.surround-right", .highPass = 80, .lowPass = 16},
    {.channel = "movie.subwoofer", .highPass = 20, .lowPass = 120},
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

void Set(FullStateBlock& block, std::string_view name, double value) {
  const params::NamedParameter* p = params::FindParameterName(name);
  if (!p) throw std::logic_error("no parameter named " + std::string(name));
  Set(block, p->number, p->sub, value);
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
    Set(block, std::string(f.channel) + ".highpass", f.highPass);
    Set(block, std::string(f.channel) + ".lowpass", f.lowPass);
  }
  for (const FactoryValue& v : kFactoryValues)
    Set(block, v.name, v.value);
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
