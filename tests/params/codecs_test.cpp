#include "params/codecs.h"

#include <gtest/gtest.h>

namespace params {
namespace {

TEST(Codecs, Frequency) {
  EXPECT_EQ(DecodeFrequency(0x4E, 0x20), 20000.0);
  EXPECT_EQ(DecodeFrequency(0xFF, 0xFF), 65535.0);
  struct Case {
    double hertz;
    uint16_t code;
  } cases[] = {
      {20000.9, 0x4E20}, {1000.0, 0x03E8}, {65536.0, 0}, {65537.5, 1}, {-1.0, 0xFFFF}, {0.0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(EncodeFrequency(c.hertz), c.code) << c.hertz;
}

TEST(Codecs, Gain) {
  EXPECT_DOUBLE_EQ(DecodeGain(0xDD), -3.5);
  EXPECT_DOUBLE_EQ(DecodeGain(0x7F), 12.7);
  EXPECT_DOUBLE_EQ(DecodeGain(0x80), -12.8);
  struct Case {
    double db;
    uint8_t code;
  } cases[] = {
      {-3.5, 0xDD}, {-3.55, 0xDD}, {3.59, 0x23}, {0.0, 0}, {12.7, 0x7F}, {-12.8, 0x80}, {0.7, 7},
  };
  for (const Case& c : cases)
    EXPECT_EQ(static_cast<uint8_t>(EncodeGain(c.db)), c.code) << c.db;
  for (int n = 0; n < 256; ++n) {
    EXPECT_EQ(static_cast<uint8_t>(EncodeGain(DecodeGain(static_cast<uint8_t>(n)))), n);
  }
}

TEST(Codecs, Q) {
  EXPECT_DOUBLE_EQ(DecodeQ(0), 0.30);
  EXPECT_DOUBLE_EQ(DecodeQ(255), 13.05);
  EXPECT_DOUBLE_EQ(DecodeQ(17), 1.15);
  struct Case {
    double q;
    uint8_t code;
  } cases[] = {
      {1.15, 17}, {1.0, 14}, {1.17, 17}, {0.0, 0xFA}, {0.3, 0}, {13.05, 255}, {8.0, 154},
  };
  for (const Case& c : cases)
    EXPECT_EQ(EncodeQ(c.q), c.code) << c.q;
  for (int n = 0; n < 256; ++n)
    EXPECT_EQ(EncodeQ(DecodeQ(static_cast<uint8_t>(n))), n) << n;
  // Grid values reached by stepping 0.05 at a time, as the Q control does.
  double q = 0.3;
  for (int n = 0; n < 150; ++n, q += 0.05)
    EXPECT_EQ(EncodeQ(q), n) << q;
}

TEST(Codecs, ByteTruncation) {
  struct Case {
    double value;
    uint8_t byte;
  } cases[] = {{1.0, 1}, {0.9, 0}, {-0.9, 0}, {-1.0, 0xFF}, {255.9, 255}, {256.0, 0}, {-128, 0x80}};
  for (const Case& c : cases)
    EXPECT_EQ(LowByte(c.value), c.byte) << c.value;
  EXPECT_EQ(CommandCode(140), 139);
}

}  // namespace
}  // namespace params
