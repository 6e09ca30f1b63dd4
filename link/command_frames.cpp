#include "link/command_frames.h"

#include "params/codecs.h"

namespace devlink {

namespace {
uint8_t Byte(int value) {
  return static_cast<uint8_t>(value & 0xFF);
}

CommandFrame Frame(std::initializer_list<uint8_t> payload) {
  return *BuildShortFrame(std::span<const uint8_t>(payload.begin(), payload.size()));
}
}  // namespace

std::optional<CommandFrame> BuildShortFrame(std::span<const uint8_t> payload) {
  if (payload.size() > kMaxPayload) return std::nullopt;
  CommandFrame frame{};
  frame[0] = kFrameLead0;
  frame[1] = kFrameLead1;
  uint8_t sum = 0;
  for (size_t i = 0; i < payload.size(); ++i) {
    frame[2 + i] = payload[i];
    sum = static_cast<uint8_t>(sum + payload[i]);
  }
  frame[kCommandFrameSize - 1] = sum;
  return frame;
}

CommandFrame ValueFrame(int code, double value) {
  return Frame({Byte(code), params::LowByte(value)});
}

CommandFrame BandValueFrame(int code, int sub, double value) {
  return Frame({Byte(code), Byte(sub), params::LowByte(value), 0});
}

CommandFrame WordValueFrame(int code, int sub, double value) {
  const auto word = static_cast<uint16_t>(params::TruncateTowardZero(value) & 0xFFFF);
  return Frame({Byte(code), Byte(sub), static_cast<uint8_t>(word >> 8), Byte(word)});
}

CommandFrame FrequencyFrame(int code, int sub, double hertz) {
  return WordValueFrame(code, sub, params::EncodeFrequency(hertz));
}

CommandFrame GainFrame(int code, int sub, double decibels) {
  return BandValueFrame(code, sub, params::EncodeGain(decibels));
}

CommandFrame QFrame(int code, int sub, double q) {
  return BandValueFrame(code, sub, params::EncodeQ(q));
}

}  // namespace devlink
