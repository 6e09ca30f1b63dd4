#include "controls/slider.h"

#include <gtest/gtest.h>

#include <QLabel>

#include "tests/controls/message_recorder.h"

namespace controls {
namespace {

// A 170 x 20 slider: track columns 8..120 (width 112), rows 5..15, thumb row centre 10.
constexpr int kTrackLeft = 8;
constexpr int kTrackRight = 120;
constexpr int kCentreY = 10;

class SliderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    parent_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent_));
  }
  QString Label() const { return slider_->findChild<QLabel*>()->text(); }
  // Presses at a column, drags through the given columns and releases at the last one.
  void Drag(int from, std::initializer_list<int> through) {
    PressAt(slider_, {from, kCentreY});
    int last = from;
    for (int x : through) {
      DragTo(slider_, {x, kCentreY});
      last = x;
    }
    ReleaseAt(slider_, {last, kCentreY});
  }

  MessageRecorder parent_;
  RingWnd_WndHSlider* slider_ = new RingWnd_WndHSlider(&parent_, QRect(10, 10, 170, 20));
};

TEST_F(SliderTest, LabelModes) {
  struct Case {
    LabelMode mode;
    double value;
    const char* text;
  } const cases[] = {
      {LabelMode::kHz, 20, "20Hz"},           {LabelMode::kHz, 200, "200Hz"},
      {LabelMode::kHzPass20, 20, "pass"},     {LabelMode::kHzPass20, 21, "21Hz"},
      {LabelMode::kHzPass200, 200, "pass"},   {LabelMode::kHzPass200, 199, "199Hz"},
      {LabelMode::kHzPass200, 20, "20Hz"},    {LabelMode::kKHz, 20, "20KHz"},
      {LabelMode::kKHz, 16, "16KHz"},         {LabelMode::kKHzPass16, 16, "pass"},
      {LabelMode::kKHzPass16, 15.7, "15KHz"}, {LabelMode::kKHzPass16, 20, "20KHz"},
      {LabelMode::kKHzPass20, 20, "pass"},    {LabelMode::kKHzPass20, 16, "16KHz"},
      {LabelMode::kDb, -3, "-3db"},           {LabelMode::kMs, 180, "180ms"},
      {LabelMode::kPlain, -3, "-3"},          {static_cast<LabelMode>(-1), 5, "5"},
      {static_cast<LabelMode>(9), 20, "20"},  {LabelMode::kPlain, -3.7, "-3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.mode) << " " << c.value);
    slider_->Setup(1, 0, c.mode, 20000, -100, 0);
    slider_->SetValue(c.value);
    EXPECT_EQ(Label(), QString::fromUtf8(c.text));
  }
  EXPECT_TRUE(parent_.seen.empty());
}

TEST_F(SliderTest, SetupTruncatesAndShowsTheValue) {
  slider_->Setup(152, 0, LabelMode::kMs, 250.9, 0.8, 99.9);
  EXPECT_DOUBLE_EQ(slider_->GetValue(), 99.0);
  EXPECT_EQ(slider_->GetMax(), 250);
  EXPECT_EQ(slider_->GetMin(), 0);
  EXPECT_EQ(Label(), QStringLiteral("99ms"));
  slider_->SetValue(300);  // kept off the range
  EXPECT_DOUBLE_EQ(slider_->GetValue(), 300.0);
}

TEST_F(SliderTest, DragToTheFarRightReportsTheMaximumWithIdentity) {
  slider_->Setup(138, 3, LabelMode::kHzPass20, 20000, 20, 100);  // thumb at column 8.45
  Drag(kTrackLeft, {40, 300, 500});
  ASSERT_FALSE(parent_.seen.empty());
  for (const auto& m : parent_.seen) {
    EXPECT_EQ(m.msg, ui::kMsgSliderValue);
    EXPECT_EQ(m.wParam, ui::PackId(3, 138));
  }
  EXPECT_DOUBLE_EQ(parent_.seen.back().value, 20000.0);
  EXPECT_DOUBLE_EQ(slider_->GetValue(), 20000.0);
  EXPECT_EQ(Label(), QStringLiteral("20000Hz"));
  // Back to the left end: "pass".
  parent_.Clear();
  Drag(kTrackRight, {-100});
  EXPECT_DOUBLE_EQ(parent_.seen.back().value, 20.0);
  EXPECT_EQ(Label(), QStringLiteral("pass"));
}

TEST_F(SliderTest, OnlyAPressOnTheThumbStartsADrag) {
  // Range 0..112: one unit per column, value 50 at column 58.
  struct Case {
    int dx, dy;
    bool drags;
  } const cases[] = {
      {0, 0, true},  {-4, 0, true}, {10, 0, true},  {-5, 0, false}, {11, 0, false},
      {0, -5, true}, {0, 5, true},  {0, -6, false}, {0, 6, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
    slider_->Setup(5, 0, LabelMode::kPlain, 112, 0, 50);
    parent_.Clear();
    PressAt(slider_, {58 + c.dx, kCentreY + c.dy});
    ReleaseAt(slider_, {90, kCentreY});
    EXPECT_EQ(!parent_.seen.empty(), c.drags);
    EXPECT_DOUBLE_EQ(slider_->GetValue(), c.drags ? 82.0 : 50.0);
  }
}

TEST_F(SliderTest, AClickOnTheThumbKeepsItsValue) {
  // Range 20..200 over 112 columns: 63 is drawn at column 34.8, which reads 61.8 itself.
  for (int dx : {-4, 0, 6, 10}) {
    SCOPED_TRACE(dx);
    slider_->Setup(139, 2, LabelMode::kHz, 200, 20, 63);
    parent_.Clear();
    const int tx = kTrackLeft + static_cast<int>((63.0 - 20) * 112 / 180);
    PressAt(slider_, {tx + dx, kCentreY});
    ReleaseAt(slider_, {tx + dx, kCentreY});
    ASSERT_EQ(parent_.seen.size(), 1u);
    EXPECT_DOUBLE_EQ(parent_.seen[0].value, 63.0);
    EXPECT_DOUBLE_EQ(slider_->GetValue(), 63.0);
  }
}

TEST_F(SliderTest, MovesReportOnlyWholeChanges) {
  // Range 0..56: half a unit per column, so every other column changes the value.
  slider_->Setup(7, 0, LabelMode::kPlain, 56, 0, 0);
  PressAt(slider_, {kTrackLeft, kCentreY});
  std::vector<double> expected;
  for (int x = kTrackLeft + 1; x <= kTrackLeft + 9; ++x) {
    DragTo(slider_, {x, kCentreY});
    if ((x - kTrackLeft) % 2 == 0) expected.push_back((x - kTrackLeft) / 2);
  }
  ReleaseAt(slider_, {kTrackLeft + 9, kCentreY});
  expected.push_back(4);  // the release always reports
  ASSERT_EQ(parent_.seen.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_DOUBLE_EQ(parent_.seen[i].value, expected[i]) << i;
  }
}

TEST_F(SliderTest, SetMaxLimitsLaterDrags) {
  slider_->Setup(1, 0, LabelMode::kPlain, 63, 0, 50);
  slider_->SetMax(40.9);
  EXPECT_EQ(slider_->GetMax(), 40);
  EXPECT_DOUBLE_EQ(slider_->GetValue(), 50.0);  // kept, drawn at the end
  Drag(kTrackRight, {400});
  EXPECT_DOUBLE_EQ(parent_.seen.back().value, 40.0);
}

TEST_F(SliderTest, EqualLimitsPutTheThumbLeftAndReportTheMinimum) {
  slider_->Setup(9, 0, LabelMode::kPlain, 5, 5, 5);
  Drag(kTrackLeft, {100});
  ASSERT_FALSE(parent_.seen.empty());
  EXPECT_DOUBLE_EQ(parent_.seen.back().value, 5.0);
}

}  // namespace
}  // namespace controls
