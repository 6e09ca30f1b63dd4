#include "devicesim/input_parser.h"

#include "link/full_state.h"
#include "link/protocol.h"

namespace devicesim {

namespace {

bool IsBlockHead(const std::vector<uint8_t>& b) {
  return b[0] == 0x5A && (b.size() < 2 || b[1] == 0xFF) && (b.size() < 3 || b[2] == 0x00);
}

bool IsCommandHead(const std::vector<uint8_t>& b) {
  return b[0] == devlink::kFrameLead0 && (b.size() < 2 || b[1] == devlink::kFrameLead1);
}

bool CommandChecksumHolds(const std::vector<uint8_t>& b) {
  const unsigned sum = b[2] + b[3] + b[4] + b[5];
  return static_cast<uint8_t>(sum & 0xFF) == b[6];
}

}  // namespace

bool InputParser::HeadPlausible() const {
  return IsCommandHead(bytes_) || IsBlockHead(bytes_);
}

void InputParser::DropFirst() {
  bytes_.erase(bytes_.begin());
  if (--reads_.front().size == 0) reads_.erase(reads_.begin());
}

void InputParser::Feed(const uint8_t* data, size_t length, int64_t ms,
                       std::vector<ReceivedFrame>& out) {
  for (size_t i = 0; i < length; ++i) {
    bytes_.push_back(data[i]);
    if (i == 0 || reads_.empty()) reads_.push_back({ms, 0});
    ++reads_.back().size;
    // A false start may hide the true one in its later bytes: drop one byte at a time.
    while (!bytes_.empty() && !HeadPlausible())
      DropFirst();
    if (bytes_.empty()) continue;
    const bool block = IsBlockHead(bytes_);
    const size_t size = block ? devlink::kFullStateSize : devlink::kCommandFrameSize;
    if (bytes_.size() < size) continue;
    ReceivedFrame frame{block ? FrameKind::kFullState : FrameKind::kCommand, ms, bytes_, reads_,
                        false};
    frame.bad = block ? !devlink::IsValidFullStateBlock(bytes_.data(), bytes_.size())
                      : !CommandChecksumHolds(bytes_);
    out.push_back(std::move(frame));
    bytes_.clear();
    reads_.clear();
  }
}

}  // namespace devicesim
