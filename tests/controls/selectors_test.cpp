#include "controls/selectors.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <cmath>

#include "controls/indicators.h"
#include "controls/step_arrows.h"
#include "tests/controls/message_recorder.h"
#include "ui/colour_button.h"
#include "ui/colours.h"

namespace controls {
namespace {

class SelectorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    page_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page_));
  }
  void Down(StepSelector* s) { ClickAt(s->DownArrow(), {5, 10}); }
  void Up(StepSelector* s) { ClickAt(s->UpArrow(), {5, 10}); }
  void ExpectReport(size_t i, unsigned idLow, int value) {
    ASSERT_LT(i, page_.seen.size());
    EXPECT_EQ(page_.seen[i].msg, ui::kMsgSelectorValue);
    EXPECT_EQ(page_.seen[i].wParam, ui::PackId(0, idLow));
    EXPECT_EQ(page_.seen[i].lParam, value);
  }

  MessageRecorder page_;
};

TEST_F(SelectorTest, ChannelPairStepsWithinItsRange) {
  auto* sel = new RingWnd_WndChSel(&page_, QRect(10, 10, 70, 22));
  sel->Setup(141, 0, 0, 3, 99);
  sel->SetValue(3);
  EXPECT_EQ(sel->Text(), QStringLiteral("L-R"));
  Up(sel);
  EXPECT_TRUE(page_.seen.empty());
  Down(sel);
  EXPECT_EQ(sel->Text(), QStringLiteral("R/R"));
  ASSERT_EQ(page_.seen.size(), 1u);
  ExpectReport(0, 141, 2);
  EXPECT_DOUBLE_EQ(sel->GetValue(), 2.0);

  const char* const names[] = {"L/R", "L/L", "R/R", "L-R", "L/R", "L/R"};
  const int values[] = {0, 1, 2, 3, 4, -1};
  for (int i = 0; i < 6; ++i) {
    sel->SetValue(values[i]);
    EXPECT_EQ(sel->Text(), QString::fromLatin1(names[i])) << values[i];
  }
}

TEST_F(SelectorTest, NumberReadsOffAtTheOffValue) {
  auto* sel = new RingWnd_WndEditSel(&page_, QRect(10, 10, 70, 22));
  sel->Setup(20, 0, 0, 3, 0);
  EXPECT_EQ(sel->Text(), QStringLiteral("OFF"));
  sel->SetValue(1);
  EXPECT_EQ(sel->Text(), QStringLiteral("1"));
  Down(sel);
  EXPECT_EQ(sel->Text(), QStringLiteral("OFF"));
  Down(sel);  // at the minimum
  Up(sel);
  Up(sel);
  Up(sel);
  Up(sel);  // at the maximum
  EXPECT_EQ(sel->Text(), QStringLiteral("3"));
  ASSERT_EQ(page_.seen.size(), 4u);
  const int reported[] = {0, 1, 2, 3};
  for (size_t i = 0; i < 4; ++i)
    ExpectReport(i, 20, reported[i]);

  // Right after an up step the number shows even at the off value.
  sel->Setup(20, 0, -3, 3, 0);
  sel->SetValue(-1);
  Up(sel);
  EXPECT_EQ(sel->Text(), QStringLiteral("0"));
  sel->SetValue(0);
  EXPECT_EQ(sel->Text(), QStringLiteral("OFF"));
}

TEST_F(SelectorTest, OutOfRangeValuesStepBackOneAtATime) {
  auto* sel = new RingWnd_WndEditSel(&page_, QRect(10, 10, 70, 22));
  sel->Setup(29, 0, -5, 5, -10);
  sel->SetValue(7);
  EXPECT_EQ(sel->Text(), QStringLiteral("7"));
  Up(sel);
  EXPECT_TRUE(page_.seen.empty());
  Down(sel);
  ExpectReport(0, 29, 6);
}

TEST_F(SelectorTest, DownActsOnReleaseAndUpOnPress) {
  auto* sel = new RingWnd_WndEditSel(&page_, QRect(10, 10, 70, 22));
  sel->Setup(20, 0, 0, 3, 0);
  sel->SetValue(1);
  PressAt(sel->DownArrow(), {5, 10});
  EXPECT_TRUE(page_.seen.empty());
  ReleaseAt(sel->DownArrow(), {5, 10});
  EXPECT_EQ(page_.seen.size(), 1u);
  PressAt(sel->UpArrow(), {5, 10});
  EXPECT_EQ(page_.seen.size(), 2u);
  ReleaseAt(sel->UpArrow(), {5, 10});
  EXPECT_EQ(page_.seen.size(), 2u);
}

TEST_F(SelectorTest, ButtonGroupColoursTheChosenButtonAndReportsItsValue) {
  auto* group = new RingWnd_WndBtnGroup(&page_, QRect(20, 65, 900, 30));
  group->SetTitle(33, 0, QStringLiteral("大小喇叭:"));
  ASSERT_EQ(group->AddButton(1, QStringLiteral("小喇叭")), 1);
  ASSERT_EQ(group->AddButton(2, QStringLiteral("大喇叭")), 1);
  EXPECT_EQ(group->findChild<QLabel*>()->text(), QStringLiteral("大小喇叭:"));
  EXPECT_EQ(group->Button(0)->geometry(), QRect(120, 5, 60, 25));
  EXPECT_EQ(group->Button(1)->geometry(), QRect(190, 5, 60, 25));
  // What the screen shows, next to the border and clear of the caption: the exact face, not a
  // shade the style made of it.
  auto colour = [&](int slot) {
    const QColor shown = group->Button(slot)->grab().toImage().pixelColor(3, 3);
    EXPECT_EQ(shown, group->Button(slot)->FaceColour()) << "slot " << slot;
    return shown;
  };
  EXPECT_EQ(colour(0), ui::kSelectedColour);
  EXPECT_EQ(colour(1), ui::kNormalColour);

  QTest::mouseClick(group->Button(1), Qt::LeftButton);
  EXPECT_EQ(colour(0), ui::kNormalColour);
  EXPECT_EQ(colour(1), ui::kSelectedColour);
  ASSERT_EQ(page_.seen.size(), 1u);
  EXPECT_EQ(page_.seen[0].msg, ui::kMsgButtonGroupValue);
  EXPECT_EQ(page_.seen[0].wParam, ui::PackId(0, 33));
  EXPECT_EQ(page_.seen[0].lParam, 2);
  EXPECT_DOUBLE_EQ(group->GetValue(), 2.0);

  group->SetValue(7);  // no button carries it
  EXPECT_DOUBLE_EQ(group->GetValue(), 2.0);
  EXPECT_EQ(colour(1), ui::kSelectedColour);
  group->SetValue(1.0);
  EXPECT_EQ(colour(0), ui::kSelectedColour);
  EXPECT_EQ(colour(1), ui::kNormalColour);
  EXPECT_EQ(page_.seen.size(), 1u);
}

TEST_F(SelectorTest, ButtonGroupHoldsTenButtons) {
  auto* group = new RingWnd_WndBtnGroup(&page_, QRect(0, 0, 900, 30));
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(group->AddButton(i * 10, QString::number(i)), 1);
  EXPECT_EQ(group->AddButton(100, QStringLiteral("X")), 0);
  EXPECT_EQ(group->ButtonCount(), 10);
  QTest::mouseClick(group->Button(9), Qt::LeftButton);
  ASSERT_EQ(page_.seen.size(), 1u);
  EXPECT_EQ(page_.seen[0].lParam, 90);
}

TEST(Indicators, TextsByValue) {
  QWidget page;
  RingWnd_WndCodeFormat format(&page, QRect(0, 0, 60, 20));
  RingWnd_WndNoiseTest noise(&page, QRect(0, 30, 60, 20));
  RingWnd_WndListenMode listen(&page, QRect(0, 60, 60, 20));
  struct Case {
    StatusIndicator* indicator;
    double value;
    const char* text;
  } const cases[] = {
      {&format, 0, "NO DATA"},    {&format, 1, "AC3"},       {&format, 2, "DTS"},
      {&format, 5, "PCM"},        {&format, 6, "ANALOG"},    {&format, 7, "NO DATA"},
      {&format, -2, "NO DATA"},   {&format, 3.9, "PCM"},     {&noise, 0, "OFF"},
      {&noise, 2, "CENT"},        {&noise, 5, "OFF"},        {&noise, 6, "OFF"},
      {&noise, 7, "SL"},          {&noise, 8, "SW"},         {&noise, 12, "OFF"},
      {&listen, 0, "PCM 2.1CH"},  {&listen, 6, "DST 2.1CH"}, {&listen, 9, "9"},
      {&listen, 11, "PCM 5.1CH"}, {&listen, 12, "12"},       {&listen, -1, "-1"},
  };
  for (const Case& c : cases) {
    c.indicator->SetValue(c.value);
    EXPECT_EQ(c.indicator->Text(), QString::fromLatin1(c.text)) << c.value;
    EXPECT_DOUBLE_EQ(c.indicator->GetValue(), std::trunc(c.value));
  }
}

TEST(Indicators, PaintsTheTextOnTheFaceInsideABorder) {
  QWidget page;
  RingWnd_WndNoiseTest noise(&page, QRect(0, 0, 60, 20));
  noise.SetValue(1);
  const QImage image = noise.grab().toImage();
  EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::black));
  EXPECT_EQ(image.pixelColor(2, 2), ui::kFaceColour);
  bool ink = false;
  for (int x = 20; x < 40; ++x) {
    for (int y = 4; y < 16; ++y)
      ink = ink || image.pixelColor(x, y).lightness() < 100;
  }
  EXPECT_TRUE(ink);  // "FL" in the middle
}

}  // namespace
}  // namespace controls
