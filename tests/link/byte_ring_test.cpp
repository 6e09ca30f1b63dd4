/*
 * Checks a fixed-size byte queue whose pushes are taken whole or refused and whose takes return at
 * most what is stored. Two tests walk through wrapping and refusal by hand on a ring of 8; the
 * last runs random steps against a deque. Numbered bytes make a lost, repeated or swapped one
 * show.
 */
#include "link/byte_ring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <random>
#include <vector>

namespace devlink {
namespace {

using Bytes = std::vector<uint8_t>;

// Counts up from first and wraps from 255 to 0.
Bytes Sequence(uint8_t first, size_t count) {
  Bytes bytes(count);
  for (size_t i = 0; i < count; ++i)
    bytes[i] = static_cast<uint8_t>(first + i);
  return bytes;
}

TEST(ByteRing, BytesWrappingPastTheEndComeOutInOrder) {
  ByteRing ring(8);
  ASSERT_TRUE(ring.Push(Sequence(1, 6)));
  Bytes out(5);
  ASSERT_EQ(ring.Take(out), 5u);
  EXPECT_EQ(out, Sequence(1, 5));
  // Two bytes fit before the end, four go to the start.
  ASSERT_TRUE(ring.Push(Sequence(7, 6)));
  // Byte 6 was left from the first push and must come before 7 to 12.
  EXPECT_EQ(ring.Contents(), Sequence(6, 7));
  out.assign(8, 0);
  // Asks for 8 with 7 stored, so the count is 7 and the last byte of out is not compared.
  ASSERT_EQ(ring.Take(out), 7u);
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 7), Sequence(6, 7));
  EXPECT_EQ(ring.Size(), 0u);
}

TEST(ByteRing, RefusesWhatDoesNotFitWhole) {
  ByteRing ring(8);
  ASSERT_TRUE(ring.Push(Sequence(1, 5)));
  // 5 + 4 exceeds 8, and no part of the refused push may stay.
  EXPECT_FALSE(ring.Push(Sequence(10, 4)));
  EXPECT_EQ(ring.Contents(), Sequence(1, 5));
  EXPECT_TRUE(ring.Push(Sequence(6, 3)));
  EXPECT_EQ(ring.Room(), 0u);
  EXPECT_FALSE(ring.Push(Sequence(9, 1)));
  // Nothing fits even into a full ring.
  EXPECT_TRUE(ring.Push({}));
  EXPECT_EQ(ring.Contents(), Sequence(1, 8));
  ring.Clear();
  EXPECT_EQ(ring.Size(), 0u);
  EXPECT_TRUE(ring.Push(Sequence(20, 8)));
  EXPECT_EQ(ring.Contents(), Sequence(20, 8));
}

// Any mix of pushes and takes gives what a plain queue of the same room gives.
TEST(ByteRing, ActsAsABoundedQueue) {
  // A fixed seed, so a failing step comes up again.
  std::mt19937 random(7);
  ByteRing ring(13);
  std::deque<uint8_t> model;
  uint8_t next = 0;
  for (int step = 0; step < 5000; ++step) {
    const size_t n = random() % 9;
    if (random() % 2 == 0) {
      const Bytes bytes = Sequence(next, n);
      const bool fits = model.size() + n <= ring.Capacity();
      ASSERT_EQ(ring.Push(bytes), fits) << "step " << step;
      if (fits) {
        model.insert(model.end(), bytes.begin(), bytes.end());
        // Moves on after an accepted push, keeping the stored bytes consecutive.
        next = static_cast<uint8_t>(next + n);
      }
    } else {
      Bytes out(n);
      const size_t taken = ring.Take(out);
      ASSERT_EQ(taken, std::min(n, model.size())) << "step " << step;
      ASSERT_EQ(Bytes(out.begin(), out.begin() + static_cast<long>(taken)),
                Bytes(model.begin(), model.begin() + static_cast<long>(taken)))
          << "step " << step;
      model.erase(model.begin(), model.begin() + static_cast<long>(taken));
    }
    ASSERT_EQ(ring.Contents(), Bytes(model.begin(), model.end())) << "step " << step;
  }
}

}  // namespace
}  // namespace devlink
