/*
 * Feeds byte sequences to InputParser one read at a time and checks which frames come out, of
 * which kind, whether they are marked bad, and from which reads their bytes came. Each table row
 * pairs the reads with the expected frames, and a new parser per row keeps leftover bytes out of
 * the next one. ValidBlock supplies a sealed 526-byte block that the block rows cut, corrupt or
 * extend.
 */
#include "devicesim/input_parser.h"

#include <gtest/gtest.h>

#include <vector>

#include "link/full_state.h"

namespace devicesim {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes ValidBlock() {
  devlink::FullStateBlock block{};
  block[100] = 0x5A;  // an end marker inside the values must not end the block
  block[101] = 0xA5;
  devlink::SealFullStateBlock(block.data());
  return {block.begin(), block.end()};
}

// reads holds how many bytes of the frame came from each read, in order: a 7-byte frame cut after
// 3 bytes gives {3, 4}.
struct Expected {
  Bytes bytes;
  bool bad;
  std::vector<size_t> reads;
};

TEST(InputParser, SplitsFramesAndSkipsJunk) {
  const Bytes poll = {0xFF, 0x5A, 0xD2, 0x00, 0x00, 0x00, 0xD2};
  // The code and data bytes add up to 8B + 01 = 8C, so the closing 8D fails.
  const Bytes badSum = {0xFF, 0x5A, 0x8B, 0x01, 0x00, 0x00, 0x8D};
  const Bytes block = ValidBlock();
  Bytes badBlock = block;
  // Changed after sealing: the length still fits, but the checksum no longer does.
  badBlock[100] ^= 1;
  struct Case {
    const char* name;
    std::vector<Bytes> reads;
    std::vector<Expected> frames;
  } cases[] = {
      {"one frame", {poll}, {{poll, false, {7}}}},
      {"junk before", {{0x00, 0x12, 0xFF}, poll}, {{poll, false, {7}}}},
      {"false starts", {{0x5A, 0xFF, 0x01, 0xFF}, poll}, {{poll, false, {7}}}},
      {"bad checksum", {badSum, poll}, {{badSum, true, {7}}, {poll, false, {7}}}},
      {"frame split over reads",
       {Bytes(poll.begin(), poll.begin() + 3), Bytes(poll.begin() + 3, poll.end())},
       {{poll, false, {3, 4}}}},
      {"block in six writes",
       {Bytes(block.begin(), block.begin() + 100), Bytes(block.begin() + 100, block.begin() + 200),
        Bytes(block.begin() + 200, block.begin() + 300),
        Bytes(block.begin() + 300, block.begin() + 400),
        Bytes(block.begin() + 400, block.begin() + 500), Bytes(block.begin() + 500, block.end())},
       {{block, false, {100, 100, 100, 100, 100, 26}}}},
      {"block then frame in one read",
       {[&] {
         Bytes b = block;
         b.insert(b.end(), poll.begin(), poll.end());
         return b;
       }()},
       {{block, false, {526}}, {poll, false, {7}}}},
      {"bad block", {badBlock}, {{badBlock, true, {526}}}},
  };
  for (const Case& c : cases) {
    InputParser parser;
    std::vector<ReceivedFrame> out;
    int64_t ms = 0;
    // The clock moves 10 ms per read, so a frame split over two reads must carry 20, the time of
    // the read that completed it.
    for (const Bytes& r : c.reads)
      parser.Feed(r.data(), r.size(), ms += 10, out);
    ASSERT_EQ(out.size(), c.frames.size()) << c.name;
    for (size_t i = 0; i < out.size(); ++i) {
      EXPECT_EQ(out[i].bytes, c.frames[i].bytes) << c.name;
      EXPECT_EQ(out[i].bad, c.frames[i].bad) << c.name;
      EXPECT_EQ(out[i].kind,
                out[i].bytes.size() == 526 ? FrameKind::kFullState : FrameKind::kCommand);
      std::vector<size_t> sizes;
      for (const ReadPiece& p : out[i].reads)
        sizes.push_back(p.size);
      EXPECT_EQ(sizes, c.frames[i].reads) << c.name;
      EXPECT_EQ(out[i].ms, out[i].reads.back().ms) << c.name;
    }
  }
}

}  // namespace
}  // namespace devicesim
