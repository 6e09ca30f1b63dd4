#include "controls/fader.h"

#include <gtest/gtest.h>

#include <cmath>

#include "controls/step_arrows.h"
#include "tests/controls/message_recorder.h"
#include "ui/colours.h"

namespace controls {
namespace {

// A 45 x 105 fader: track columns 30..34, rows 10..95 (height 85); thumb centre column 32.
// Value v sits at row 10 + 4.25 * (10 - v), so value 0 at row 52.
constexpr int kCentreX = 32;
constexpr int kZeroRow = 52;

bool OnGrid(double v, double step) {
  return std::fabs(v / step - std::round(v / step)) < 1e-9;
}

class FaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    parent_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent_));
  }
  std::vector<double> Reports() const {
    std::vector<double> values;
    for (const auto& m : parent_.seen) {
      EXPECT_EQ(m.msg, ui::kMsgFaderMoved);
      EXPECT_EQ(m.lParam, 0);
      values.push_back(m.value);
    }
    return values;
  }

  MessageRecorder parent_;
  RingWnd_WndVGain* fader_ = new RingWnd_WndVGain(&parent_, QRect(0, 0, 45, 105));
};

TEST_F(FaderTest, ReleaseRowGivesSnappedValue) {
  struct Case {
    int row;
    double value;
  } const cases[] = {
      {10, 10.0},  {27, 6.0},    {44, 2.0},   {52, 0.0},  // the pressed row: the value it had
      {53, -0.1},  {54, -0.3},   {61, -2.0},  {80, -6.4},
      {95, -10.0}, {300, -10.0}, {-60, 10.0},  // beyond the track ends
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    fader_->SetValue(0.0);
    parent_.Clear();
    PressAt(fader_, {kCentreX, kZeroRow});
    ReleaseAt(fader_, {kCentreX, c.row});
    const auto reports = Reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], c.value);
    EXPECT_EQ(fader_->GetValue(), c.value);
  }
}

TEST_F(FaderTest, AClickOnTheThumbKeepsItsValue) {
  // Row 31 is where 4.9 is drawn, and reads 5.06 itself.
  for (double value : {4.9, -3.5, 0.1}) {
    SCOPED_TRACE(value);
    fader_->SetValue(value);
    parent_.Clear();
    const int row = static_cast<int>(10 + 4.25 * (10 - value));
    PressAt(fader_, {kCentreX, row});
    ReleaseAt(fader_, {kCentreX, row});
    const auto reports = Reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], value);
    EXPECT_EQ(fader_->GetValue(), value);
  }
}

TEST_F(FaderTest, DragReportsOnlyStepChangesOnTheGridAndOnceOnRelease) {
  PressAt(fader_, {kCentreX, kZeroRow});
  int moves = 0;
  double last = 0.0;
  int changes = 0;
  for (int row = kZeroRow + 1; row <= 90; ++row, ++moves) {
    DragTo(fader_, {kCentreX, row});
    if (fader_->GetValue() != last) ++changes;
    last = fader_->GetValue();
  }
  EXPECT_EQ(parent_.seen.size(), static_cast<size_t>(changes));
  ReleaseAt(fader_, {kCentreX, 90});
  const auto reports = Reports();
  ASSERT_EQ(reports.size(), static_cast<size_t>(changes) + 1);
  EXPECT_EQ(changes, moves);  // a pixel is 0.235 dB, more than a step
  double previous = 0.0;
  bool oddTenth = false;
  for (size_t i = 0; i + 1 < reports.size(); ++i) {
    EXPECT_TRUE(OnGrid(reports[i], 0.1)) << reports[i];
    EXPECT_GE(std::fabs(reports[i] - previous), 0.1 - 1e-9);
    oddTenth |= !OnGrid(reports[i], 0.2);
    previous = reports[i];
  }
  EXPECT_TRUE(oddTenth) << "the drag skipped every odd tenth";
  EXPECT_TRUE(OnGrid(reports.back(), 0.1));
  EXPECT_DOUBLE_EQ(reports.back(), -8.8);  // row 90: -8.82
  // The release without a further move still reports, and a later move is no drag.
  DragTo(fader_, {kCentreX, 20});
  EXPECT_EQ(parent_.seen.size(), reports.size());
}

TEST_F(FaderTest, OnlyAPressOnTheThumbStartsADrag) {
  struct Case {
    int dx, dy;
    bool drags;
  } const cases[] = {
      {0, 0, true},  {-6, 0, true}, {6, 0, true},   {-7, 0, false}, {7, 0, false},
      {0, -8, true}, {0, 8, true},  {0, -9, false}, {0, 9, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
    fader_->SetValue(0.0);
    parent_.Clear();
    PressAt(fader_, {kCentreX + c.dx, kZeroRow + c.dy});
    DragTo(fader_, {kCentreX, 80});
    ReleaseAt(fader_, {kCentreX, 80});
    EXPECT_EQ(!parent_.seen.empty(), c.drags);
    EXPECT_DOUBLE_EQ(fader_->GetValue(), c.drags ? -6.4 : 0.0);
  }
}

TEST_F(FaderTest, SetValueSnapsWithoutNotifying) {
  struct Case {
    double in, stored;
  } const cases[] = {
      {0.6, 0.6}, {-0.6, -0.6},  {0.7, 0.7},  {-0.75, -0.7}, {4.9, 4.9}, {-3.5, -3.5},
      {0.1, 0.1}, {-0.19, -0.1}, {0.05, 0.0}, {15.0, 15.0},  // kept off the scale; the parent
                                                             // clamps entries
  };
  for (const Case& c : cases) {
    fader_->SetValue(c.in);
    EXPECT_EQ(fader_->GetValue(), c.stored) << c.in;
  }
  EXPECT_TRUE(parent_.seen.empty());
  // Off the scale the thumb sits at the top end, where a press grabs it: a click keeps the
  // value, a move brings it onto the scale.
  PressAt(fader_, {kCentreX, 10});
  ReleaseAt(fader_, {kCentreX, 10});
  ASSERT_EQ(parent_.seen.size(), 1u);
  EXPECT_DOUBLE_EQ(parent_.seen[0].value, 15.0);
  PressAt(fader_, {kCentreX, 10});
  ReleaseAt(fader_, {kCentreX, 11});
  ASSERT_EQ(parent_.seen.size(), 2u);
  EXPECT_DOUBLE_EQ(parent_.seen[1].value, 9.7);
}

TEST_F(FaderTest, StepBelowAThousandthIsRefused) {
  fader_->SetStep(0.0005);
  EXPECT_DOUBLE_EQ(fader_->GetStep(), 0.1);
  fader_->SetStep(1.0);
  fader_->SetValue(3.7);
  EXPECT_DOUBLE_EQ(fader_->GetValue(), 3.0);
  PressAt(fader_, {kCentreX, 39});  // value 3 at row 39.75
  ReleaseAt(fader_, {kCentreX, 54});
  ASSERT_EQ(parent_.seen.size(), 1u);
  EXPECT_DOUBLE_EQ(parent_.seen[0].value, 0.0);  // -0.35 with a whole step
}

TEST_F(FaderTest, ThumbIsDrawnAtTheValueRow) {
  const QColor track(2, 2, 2);
  fader_->SetValue(-10.0);
  QImage image = fader_->grab().toImage();
  EXPECT_EQ(image.pixelColor(kCentreX, 14), track);
  EXPECT_NE(image.pixelColor(kCentreX, 95 - 4), track);
  fader_->SetValue(10.0);
  image = fader_->grab().toImage();
  EXPECT_NE(image.pixelColor(kCentreX, 14), track);
  EXPECT_EQ(image.pixelColor(kCentreX, 95 - 4), track);
  EXPECT_EQ(image.pixelColor(2, 2), ui::kFaceColour);
}

// Arrows.

struct ArrowCase {
  const char* name;
  bool up;
  unsigned msg;
  size_t onPress;  // messages right after the press, without auto-repeat
};
const ArrowCase kArrows[] = {
    {"down", false, ui::kMsgStepDown, 0},
    {"up", true, ui::kMsgStepUp, 1},
};

StepArrow* MakeArrow(const ArrowCase& c, QWidget* parent) {
  const QRect rect(10, 10, 10, 20);
  if (c.up) return new RingWnd_WndVUp(parent, rect);
  return new RingWnd_WndVDwn(parent, rect);
}

TEST(StepArrow, WithoutAutoRepeatOneMessagePerClick) {
  for (const ArrowCase& c : kArrows) {
    SCOPED_TRACE(c.name);
    MessageRecorder parent;
    StepArrow* arrow = MakeArrow(c, &parent);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    PressAt(arrow, {5, 10});
    EXPECT_EQ(parent.seen.size(), c.onPress);
    EXPECT_TRUE(arrow->IsPressed());
    QTest::qWait(450);  // two repeat periods: still nothing without auto-repeat
    EXPECT_EQ(parent.seen.size(), c.onPress);
    ReleaseAt(arrow, {5, 10});
    ASSERT_EQ(parent.seen.size(), 1u);
    EXPECT_EQ(parent.seen[0].msg, c.msg);
    EXPECT_EQ(parent.seen[0].wParam, 0u);
    EXPECT_EQ(parent.seen[0].lParam, 0);
    EXPECT_FALSE(arrow->IsPressed());
  }
}

TEST(StepArrow, AutoRepeatSendsOnPressEveryPeriodAndOnRelease) {
  for (const ArrowCase& c : kArrows) {
    SCOPED_TRACE(c.name);
    MessageRecorder parent;
    StepArrow* arrow = MakeArrow(c, &parent);
    arrow->SetAutoRepeat(1);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    const double pressedAt = parent.NowMs();
    PressAt(arrow, {5, 10});
    ASSERT_EQ(parent.seen.size(), 1u);
    // Held, also with the pointer gone from the button.
    DragTo(arrow, {200, 200});
    QTRY_VERIFY_WITH_TIMEOUT(parent.seen.size() >= 4, 20000);
    ReleaseAt(arrow, {200, 200});
    const size_t ticks = parent.seen.size() - 2;
    for (const auto& m : parent.seen)
      EXPECT_EQ(m.msg, c.msg);
    // Repeat i comes no sooner than i periods after the press.
    for (size_t i = 1; i <= ticks; ++i) {
      EXPECT_GE(parent.seen[i].atMs - pressedAt, 200.0 * static_cast<double>(i) - 1.0) << i;
    }
    const size_t total = parent.seen.size();
    QTest::qWait(450);
    EXPECT_EQ(parent.seen.size(), total);  // nothing after the release
  }
}

}  // namespace
}  // namespace controls
