#include "params/directory.h"

#include <gtest/gtest.h>

#include <cmath>

#include "params/shared_flags.h"

namespace params {
namespace {

TEST(Directory, CoversExactlyTheUsedNumbers) {
  for (int n = 0; n <= 200; ++n) {
    const bool used = (n >= 1 && n <= 37) || (n >= 91 && n <= 140) || (n >= 151 && n <= 176);
    const ParamInfo* p = FindParameter(n);
    ASSERT_EQ(p != nullptr, used) << n;
    if (p) {
      EXPECT_EQ(p->number, n);
    }
  }
  int previous = 0;
  for (const ParamInfo& p : ParameterDirectory()) {
    EXPECT_GT(p.number, previous);
    previous = p.number;
  }
}

TEST(Directory, Rows) {
  struct Case {
    int number;
    std::string_view name;
    int subCount;
    Encoding encoding;
    Owner owner;
    SendKind send;
  } cases[] = {
      {1, "music.volume", 1, Encoding::kU8, Owner::kControlBar, SendKind::kValue},
      {3, "front-right.volume", 1, Encoding::kS8, Owner::kFrontPages, SendKind::kValue},
      {7, "side-left.volume", 1, Encoding::kS8, Owner::kSurroundPages, SendKind::kValue},
      {14, "effect.mic-side.volume", 1, Encoding::kS8, Owner::kEffectPage, SendKind::kValue},
      {21, "", 1, Encoding::kU8, Owner::kNone, SendKind::kNone},
      {26, "preset.slot", 1, Encoding::kU8, Owner::kMainWindow, SendKind::kReceiveOnly},
      {29, "", 1, Encoding::kS8, Owner::kNone, SendKind::kNone},
      {36, "stream-format", 1, Encoding::kU8, Owner::kControlBar, SendKind::kReceiveOnly},
      {93, "frequency", 6, Encoding::kFrequency, Owner::kMoviePages, SendKind::kFrequency},
      {102, "gain", 6, Encoding::kGain, Owner::kMoviePages, SendKind::kGain},
      {135, "q", 8, Encoding::kQ, Owner::kSingingPages, SendKind::kQ},
      {139, "lowpass", 6, Encoding::kU8, Owner::kSingingPages, SendKind::kBandValue},
      {162, "effect.low.gain", 1, Encoding::kS8, Owner::kEffectPage, SendKind::kValue},
      {176, "mic.phase", 1, Encoding::kU8, Owner::kMainWindow, SendKind::kValue},
  };
  for (const Case& c : cases) {
    const ParamInfo* p = FindParameter(c.number);
    ASSERT_NE(p, nullptr) << c.number;
    EXPECT_EQ(p->name, c.name) << c.number;
    EXPECT_EQ(p->subCount, c.subCount) << c.number;
    EXPECT_EQ(p->encoding, c.encoding) << c.number;
    EXPECT_EQ(p->owner, c.owner) << c.number;
    EXPECT_EQ(p->send, c.send) << c.number;
  }
  EXPECT_TRUE(IsValidAddress(116, 7));
  EXPECT_FALSE(IsValidAddress(116, 8));
  EXPECT_FALSE(IsValidAddress(96, 6));
  EXPECT_FALSE(IsValidAddress(50, 0));
  EXPECT_EQ(SingEqGroup(7).frequency, 116);
  EXPECT_EQ(SingEqGroup(7).q, 134);
  EXPECT_EQ(MovieEqGroup(5).gain, 102);
}

// The ranges of the controls themselves are checked against the pages in the page tests.
TEST(Directory, RangesWhereAControlShowsTheValueOnly) {
  struct Case {
    int number;
    int sub;
    double value;
    bool fits;
  } cases[] = {
      {1, 0, 63, true},
      {1, 0, 64, false},
      {1, 0, -1, false},
      {162, 0, -10, true},
      {162, 0, -11, false},
      {36, 0, 0, true},
      {109, 7, 20000, true},
      {109, 7, 20001, false},
      {127, 0, 0.3, true},
      {127, 0, 0.25, false},
      {137, 4, 20, true},
      {137, 4, 21, false},
      {137, 5, 200, true},
      {139, 5, 19, false},
      {140, 0, -1, false},
      {1, 0, std::nan(""), false},
      // No control: unused numbers and the singing groups 6 and 8 take anything.
      {21, 0, 255, true},
      {115, 3, 65535, true},
      {133, 0, 12.8, true},
      {126, 7, -12.8, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FitsRange(c.number, c.sub, c.value), c.fits)
        << c.number << "/" << c.sub << " " << c.value;
  }
  EXPECT_FALSE(RangeOf(21, 0).has_value());
  EXPECT_FALSE(RangeOf(1, 1).has_value());
  EXPECT_FALSE(RangeOf(50, 0).has_value());
  ASSERT_TRUE(RangeOf(139, 5).has_value());
  EXPECT_EQ(RangeOf(139, 5)->maximum, 200);
}

TEST(SharedFlags, SettersKeepLowByteAndModeBit) {
  ResetSharedFlags();
  EXPECT_EQ(GetModeFlags(), 1);
  SetModeUpperBits(1);
  EXPECT_EQ(GetModeFlags(), 3);
  SetModeFlags(0x102);
  EXPECT_EQ(GetModeFlags(), 2);
  SetModeUpperBits(0);
  EXPECT_EQ(GetModeFlags(), 0);
  SetLinkFlag(257);
  EXPECT_EQ(GetLinkFlag(), 1);
  SetSourceByte(6);
  EXPECT_EQ(GetSourceByte(), 6);
  ResetSharedFlags();
}

}  // namespace
}  // namespace params
