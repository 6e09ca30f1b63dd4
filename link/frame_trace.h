#pragma once
// The traffic on the line, frame by frame, for a monitor to show: what the transmit worker
// writes and what the receive worker takes in or rejects. It costs nothing while nobody
// listens: the link calls it only while it is set as the link's trace. Rows are handed on in
// batches through post, on the worker's thread; post must not wait for anyone.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "link/device_link.h"
#include "link/link_owner.h"
#include "params/text.h"

namespace devlink {

struct TraceRow {
  enum class Direction { kOut, kIn };
  enum class Kind {
    kCommand,  // a parameter's value to the device
    kStart,    // the start, handshake and poll frames
    kHandshake,
    kPoll,
    kFullState,  // a whole tuning
    kDevice,     // a device frame and its values
    kRejected,   // a device frame that was dropped, and why
    kUnknown,    // bytes that are no frame
  };
  int64_t msSinceEpoch = 0;
  Direction direction = Direction::kOut;
  Kind kind = Kind::kUnknown;
  int type = 0;  // the device frame's type, or the command's code
  std::vector<ParameterValue> values;
  params::Text why;  // of a rejected frame
  std::vector<uint8_t> bytes;
};

// The parameter value a command frame sets; none for the start, handshake and poll frames and
// for a code or sub-index the directory does not have.
std::optional<ParameterValue> DecodeCommandFrame(std::span<const uint8_t> frame);

class FrameTracer : public LinkTrace {
 public:
  using Post = std::function<void(std::vector<TraceRow>)>;
  explicit FrameTracer(Post post) : post_(std::move(post)) {}

  void OnChunkStarting(std::span<const uint8_t> chunk) override;
  void OnFrameReceived(std::span<const uint8_t> frame,
                       const std::vector<ParameterValue>& values) override;
  void OnFrameRejected(std::span<const uint8_t> frame, const params::Text& why) override;

 private:
  static int64_t Now();
  void PostIncoming(TraceRow::Kind kind, std::span<const uint8_t> frame,
                    const std::vector<ParameterValue>& values, const params::Text& why);

  Post post_;
  // Outgoing bytes of a frame that a chunk's end cut off; the transmit worker's alone.
  std::vector<uint8_t> outgoing_;
};

}  // namespace devlink
