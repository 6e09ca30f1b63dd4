#pragma once
// Splits what the program writes into command frames (FF 5A, 4 payload bytes, sum) and
// full-state blocks (5A FF 00 ... 5A A5, 526 bytes).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace devicesim {

enum class FrameKind { kCommand, kFullState };

// One read from the port that carried bytes of a frame.
struct ReadPiece {
  int64_t ms;   // when the read returned, since the simulator started
  size_t size;  // bytes of this frame in that read
};

struct ReceivedFrame {
  FrameKind kind;
  int64_t ms;  // when the last byte arrived
  std::vector<uint8_t> bytes;
  std::vector<ReadPiece> reads;
  bool bad;  // checksum (or, for a block, the trailer) does not hold
};

class InputParser {
 public:
  // Feeds the bytes of one read; every frame they complete is appended to out. Bytes that
  // cannot start a frame are skipped.
  void Feed(const uint8_t* data, size_t length, int64_t ms, std::vector<ReceivedFrame>& out);

 private:
  bool HeadPlausible() const;
  void DropFirst();

  std::vector<uint8_t> bytes_;
  std::vector<ReadPiece> reads_;
};

}  // namespace devicesim
