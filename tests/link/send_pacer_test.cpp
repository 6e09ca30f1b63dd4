// The ordered outbox: a pause holds back everything behind it, and nothing waits on a clock.
#include <gtest/gtest.h>

#include "link/send_pacer.h"
#include "tests/support/recording_sink.h"

namespace {

using testsupport::Bytes;
using testsupport::CommandFrame;

devlink::CommandFrame Frame(uint8_t code, uint8_t value) {
  return devlink::ValueFrame(code, value);
}

class SendPacerTest : public ::testing::Test {
 protected:
  testsupport::PacedSink paced_;
  devlink::SendPacer& pacer_ = paced_.pacer;
  testsupport::RecordingSink& sink_ = paced_.sink;
  testsupport::ManualScheduler& clock_ = paced_.scheduler;
};

TEST_F(SendPacerTest, WithoutAPauseFramesLeaveAtOnce) {
  EXPECT_EQ(pacer_.Enqueue(Frame(1, 2)), 0);
  EXPECT_EQ(pacer_.Enqueue(Frame(3, 4)), 0);
  EXPECT_EQ(sink_.frames, (std::vector<Bytes>{CommandFrame(1, 2), CommandFrame(3, 4)}));
  EXPECT_EQ(clock_.PendingCalls(), 0u);
}

TEST_F(SendPacerTest, FramesBehindAPauseKeepTheirOrder) {
  pacer_.Enqueue(Frame(108, 1));                                            // frequency at 0
  pacer_.EnqueueAfter(devlink::SendPacer::kReleasePauseMs, Frame(117, 2));  // gain at 200
  clock_.Advance(50);
  pacer_.Enqueue(Frame(117, 3));  // typed during the pause
  clock_.Advance(149);
  EXPECT_EQ(sink_.frames, (std::vector<Bytes>{CommandFrame(108, 1)})) << "nothing before 200 ms";
  EXPECT_TRUE(pacer_.Pending());
  clock_.Advance(1);
  EXPECT_EQ(sink_.frames,
            (std::vector<Bytes>{CommandFrame(108, 1), CommandFrame(117, 2), CommandFrame(117, 3)}));
  EXPECT_EQ(sink_.times, (std::vector<int>{0, 200, 200}));
  EXPECT_FALSE(pacer_.Pending());
}

TEST_F(SendPacerTest, ASecondReleaseDuringAPauseGetsItsOwnFullPause) {
  pacer_.Enqueue(Frame(108, 1));
  pacer_.EnqueueAfter(200, Frame(117, 1));
  clock_.Advance(10);
  pacer_.Enqueue(Frame(109, 2));
  pacer_.EnqueueAfter(200, Frame(118, 2));
  clock_.Advance(1000);
  EXPECT_EQ(sink_.frames, (std::vector<Bytes>{CommandFrame(108, 1), CommandFrame(117, 1),
                                              CommandFrame(109, 2), CommandFrame(118, 2)}));
  // Each gain at least the pause after its own frequency.
  EXPECT_EQ(sink_.times, (std::vector<int>{0, 200, 200, 400}));
}

TEST_F(SendPacerTest, SendsWhileOfflineAreDropped) {
  sink_.online = false;
  EXPECT_EQ(pacer_.Enqueue(Frame(1, 1)), -1);
  pacer_.EnqueueAfter(200, Frame(2, 2));
  clock_.Advance(200);
  EXPECT_TRUE(sink_.frames.empty());
  EXPECT_FALSE(pacer_.Pending());

  // Going offline during a pause drops what waited; nothing is kept for a later link.
  sink_.online = true;
  pacer_.Enqueue(Frame(3, 3));
  pacer_.EnqueueAfter(200, Frame(4, 4));
  sink_.online = false;
  clock_.Advance(200);
  sink_.online = true;
  pacer_.Enqueue(Frame(5, 5));
  EXPECT_EQ(sink_.frames, (std::vector<Bytes>{CommandFrame(3, 3), CommandFrame(5, 5)}));
}

TEST(SendPacerHold, PausesAreLengthenedByTheSinksHoldingTime) {
  testsupport::RecordingSink sink;
  testsupport::ManualScheduler clock;
  sink.clock = clock.Clock();
  devlink::SendPacer pacer(sink, clock, 70);
  pacer.Enqueue(Frame(108, 1));
  pacer.EnqueueAfter(200, Frame(117, 1));
  clock.Advance(1000);
  EXPECT_EQ(sink.times, (std::vector<int>{0, 270}));
}

}  // namespace
