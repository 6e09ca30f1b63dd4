// Every page shows, enters, steps and copies band values on the device's own grid: a value the
// device holds is shown as that value by the editor, its fader and the chart, and what the user
// enters reaches the device as it is shown.
#include <QLineEdit>

#include "controls/fader.h"
#include "controls/value_edits.h"
#include "link/full_state.h"
#include "tests/pages/page_fixture.h"
#include "tests/support/joint_channels.h"

namespace pagetest {
namespace {

// The band point's value rows as the chart paints them.
std::array<controls::ChartText, 3> Readout(const RingWnd_WndEQChart* chart, int band) {
  const QPoint at = PageHarness::PointOf(chart, band);
  return controls::BandValueLabels(at.x(), at.y(), chart->Band(band), chart->Plot());
}

void TypeAndEnter(QLineEdit* edit, const QString& text) {
  edit->setFocus();
  edit->selectAll();
  QTest::keyClicks(edit, text);
  QTest::keyClick(edit, Qt::Key_Return);
}

struct GridCase {
  const char* name;
  int page;
  int channel = 0;
  int band;
  int gainNumber;   // with the band as sub-index; a tone band: its own number, sub-index 0
  int qNumber = 0;  // none: the Q is fixed
  double deviceGain;
  const char* gainText;
  double deviceQ;
  const char* qText;
  Bytes typed49;     // what typing 4.9 sends
  double faderDown;  // the gain one fader pixel below the device's, and what that sends
  Bytes faderFrame;
};

void PrintTo(const GridCase& c, std::ostream* os) {
  *os << c.name;
}

Bytes F(uint8_t code, uint8_t b1, uint8_t b2 = 0, uint8_t b3 = 0) {
  return CommandFrame(code, b1, b2, b3);
}

// One row per channel page; the tone bands of the effect page step whole decibels, and one
// fader pixel (0.235 dB) is less than one of them.
const GridCase kGridCases[] = {
    {.name = "Microphone",
     .page = kPageMicrophone,
     .band = 2,
     .gainNumber = 125,
     .qNumber = 134,
     .deviceGain = 4.9,
     .gainText = "4.9",
     .deviceQ = 2.55,
     .qText = "2.55",
     .typed49 = F(124, 2, 49),
     .faderDown = 4.8,
     .faderFrame = F(124, 2, 48)},
    {.name = "EffectTone",
     .page = kPageEffect,
     .band = 1,
     .gainNumber = 163,
     .deviceGain = -3,
     .gainText = "-3",
     .deviceQ = 1.0,
     .qText = "1.0",
     .typed49 = F(162, 4),
     .faderDown = -3,
     .faderFrame = F(162, 0xFD)},
    {.name = "FrontRight",
     .page = kPageFrontLeftRight,
     .channel = 1,
     .band = 3,
     .gainNumber = 119,
     .qNumber = 128,
     .deviceGain = -3.5,
     .gainText = "-3.5",
     .deviceQ = 3.75,
     .qText = "3.75",
     .typed49 = F(118, 3, 49),
     .faderDown = -3.6,
     .faderFrame = F(118, 3, 0xDC)},
    {.name = "Centre",
     .page = kPageCentre,
     .band = 0,
     .gainNumber = 120,
     .qNumber = 129,
     .deviceGain = 4.9,
     .gainText = "4.9",
     .deviceQ = 2.55,
     .qText = "2.55",
     .typed49 = F(119, 0, 49),
     .faderDown = 4.8,
     .faderFrame = F(119, 0, 48)},
    {.name = "SurroundLeft",
     .page = kPageSurround,
     .band = 7,
     .gainNumber = 121,
     .qNumber = 130,
     .deviceGain = -3.5,
     .gainText = "-3.5",
     .deviceQ = 0.35,
     .qText = "0.35",
     .typed49 = F(120, 7, 49),
     .faderDown = -3.6,
     .faderFrame = F(120, 7, 0xDC)},
    {.name = "Subwoofer",
     .page = kPageSubwoofer,
     .band = 4,
     .gainNumber = 123,
     .qNumber = 132,
     .deviceGain = 0.1,
     .gainText = "0.1",
     .deviceQ = 8.0,
     .qText = "8.0",
     .typed49 = F(122, 4, 49),
     .faderDown = -0.1,
     .faderFrame = F(122, 4, 0xFF)},
    {.name = "MovieFrontLeft",
     .page = kPageMovieFrontLeftRight,
     .band = 5,
     .gainNumber = 97,
     .qNumber = 103,
     .deviceGain = 4.9,
     .gainText = "4.9",
     .deviceQ = 3.75,
     .qText = "3.75",
     .typed49 = F(96, 5, 49),
     .faderDown = 4.8,
     .faderFrame = F(96, 5, 48)},
    {.name = "MovieCentre",
     .page = kPageMovieCentre,
     .band = 2,
     .gainNumber = 99,
     .qNumber = 105,
     .deviceGain = -9.9,
     .gainText = "-9.9",
     .deviceQ = 2.55,
     .qText = "2.55",
     .typed49 = F(98, 2, 49),
     .faderDown = -10,
     .faderFrame = F(98, 2, 0x9C)},
    {.name = "MovieSurroundRight",
     .page = kPageMovieSurround,
     .channel = 1,
     .band = 1,
     .gainNumber = 101,
     .qNumber = 107,
     .deviceGain = -3.5,
     .gainText = "-3.5",
     .deviceQ = 1.05,
     .qText = "1.05",
     .typed49 = F(100, 1, 49),
     .faderDown = -3.6,
     .faderFrame = F(100, 1, 0xDC)},
    {.name = "MovieSubwoofer",
     .page = kPageMovieSubwoofer,
     .band = 0,
     .gainNumber = 102,
     .qNumber = 108,
     .deviceGain = 4.9,
     .gainText = "4.9",
     .deviceQ = 7.95,
     .qText = "7.95",
     .typed49 = F(101, 0, 49),
     .faderDown = 4.8,
     .faderFrame = F(101, 0, 48)},
};

class ValueGrid : public ::testing::TestWithParam<GridCase> {};

TEST_P(ValueGrid, DeviceValueTypedValueAndFaderStep) {
  const GridCase& c = GetParam();
  PageHarness h(c.page);
  pages::ChannelPage& page = h.Page();
  const bool tone = c.qNumber == 0;
  const int sub = tone ? 0 : c.band;
  RingWnd_WndPEQ* editor = page.Editor(c.channel, c.band);
  RingWnd_WndEQChart* chart = page.Chart(c.channel);
  RingWnd_WndVGain* fader = editor->GainControl()->Fader();
  const int point = c.band + 1;

  // A value from the device: the same on the editor, its fader, the chart and its readout.
  page.SetParameter(c.gainNumber, sub, c.deviceGain);
  if (!tone) page.SetParameter(c.qNumber, c.band, c.deviceQ);
  page.RefreshCharts();
  EXPECT_EQ(editor->GainControl()->Edit()->text(), QString::fromLatin1(c.gainText));
  EXPECT_EQ(fader->GetValue(), c.deviceGain);
  EXPECT_EQ(page.GetParameter(c.gainNumber, sub), c.deviceGain);
  EXPECT_EQ(chart->GetBandGain(point), c.deviceGain);
  EXPECT_EQ(Readout(chart, point)[1].text, QString::asprintf("%.1fdB", c.deviceGain));
  EXPECT_EQ(editor->QControl()->Edit()->text(), QString::fromLatin1(c.qText));
  EXPECT_EQ(page.GetParameter(c.qNumber, c.band), tone ? 0.0 : c.deviceQ);
  EXPECT_EQ(Readout(chart, point)[2].text, QString::asprintf("Q:%.2f", c.deviceQ));
  EXPECT_TRUE(h.Sent().empty());

  // One pixel down the fader from the device's value, on the page's grid.
  EXPECT_DOUBLE_EQ(fader->GetStep(), tone ? 1.0 : 0.1);
  EXPECT_DOUBLE_EQ(chart->GainStep(), tone ? 1.0 : 0.1);
  const int row = static_cast<int>(10 + 4.25 * (10 - c.deviceGain));
  PageHarness::Press(fader, {32, row});
  PageHarness::Move(fader, {32, row + 1});
  PageHarness::Release(fader, {32, row + 1});
  EXPECT_EQ(editor->GetGain(), c.faderDown);
  EXPECT_EQ(chart->GetBandGain(point), c.faderDown);
  const std::vector<Bytes> sent = h.Sent();
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back(), c.faderFrame);

  // Typed: sent, held and shown as typed.
  TypeAndEnter(editor->GainControl()->Edit(), QStringLiteral("4.9"));
  EXPECT_EQ(h.Sent(), std::vector<Bytes>{c.typed49});
  const double typed = tone ? 4 : 4.9;
  EXPECT_EQ(editor->GetGain(), typed);
  EXPECT_EQ(fader->GetValue(), typed);
  EXPECT_EQ(chart->GetBandGain(point), typed);
  EXPECT_EQ(Readout(chart, point)[1].text, QString::asprintf("%.1fdB", typed));
}

INSTANTIATE_TEST_SUITE_P(EveryChannelPage, ValueGrid, ::testing::ValuesIn(kGridCases),
                         [](const auto& row) { return std::string(row.param.name); });

// The page's values read back into a full-state block, as a saved file holds them.
class PageAccess : public devlink::ParameterAccess {
 public:
  explicit PageAccess(DevicePage& page) : page_(page) {}
  double GetParameter(int number, int sub) override { return page_.GetParameter(number, sub); }
  void SetParameter(int number, int sub, double value) override {
    page_.SetParameter(number, sub, value);
  }

 private:
  DevicePage& page_;
};

// Both channels' bytes in the block a saved file would hold.
bool ChannelsEqual(DevicePage& page, const pages::PageSpec& spec) {
  PageAccess access(page);
  return testsupport::ChannelsEqual(devlink::BuildFullStateBlock(access), spec);
}

TEST(JointTuning, BothChannelsHoldTheSameBytes) {
  for (int n : testsupport::JointPages()) {
    SCOPED_TRACE(n);
    PageHarness h(n);
    pages::ChannelPage& page = h.Page();
    const pages::PageSpec& spec = page.Spec();
    const pages::Channel& left = spec.channels[0];
    // The device's left channel, on odd tenths and between the tenths of Q.
    page.SetParameter(left.hpParam, left.filterSub, 63);
    page.SetParameter(left.lpParam, left.filterSub, 11);
    const double gains[] = {-3.5, 4.9, -0.1, 0.3, 9.9, -7.7, 1.1, -5.3};
    const double qs[] = {2.55, 3.75, 0.35, 1.05, 7.95, 2.55, 4.45, 0.65};
    for (int k = 0; k < spec.bands; ++k) {
      page.SetParameter(left.freqParam, k, 150 + 1001 * k);
      page.SetParameter(left.gainParam, k, gains[k]);
      page.SetParameter(left.qParam, k, qs[k]);
    }
    page.RefreshCharts();

    params::SetLinkFlag(1);
    page.ApplyLinkFlag();
    EXPECT_TRUE(ChannelsEqual(page, spec));
    EXPECT_EQ(page.Editor(1, 0)->GainControl()->Edit()->text(), QStringLiteral("-3.5"));
    EXPECT_EQ(page.Editor(1, 1)->QControl()->Edit()->text(), QStringLiteral("3.75"));

    // Live edits on the left while joint: typed, stepped, dragged, and a filter slider.
    TypeAndEnter(page.Editor(0, 2)->GainControl()->Edit(), QStringLiteral("-4.7"));
    ui::Window::SendMessage(page.Editor(0, 3)->QControl(), ui::kMsgStepUp);
    RingWnd_WndEQChart* chart = page.Chart(0);
    const QPoint from = PageHarness::PointOf(chart, 5);
    PageHarness::Press(chart, from + QPoint(2, 1));
    PageHarness::Move(chart, from + QPoint(2, -33));
    PageHarness::Release(chart, from + QPoint(2, -33));
    page.HighPass(0)->SetValue(87);  // as its drag leaves it, then its report
    h.Slider(left.hpParam, left.filterSub, 87);
    h.Clock().Advance(200);
    EXPECT_TRUE(ChannelsEqual(page, spec));
    EXPECT_EQ(page.GetParameter(spec.channels[1].gainParam, 2), -4.7);
    EXPECT_EQ(page.GetParameter(spec.channels[1].qParam, 3), 1.1);
    EXPECT_EQ(page.GetParameter(spec.channels[1].freqParam, 4), 150 + 1001 * 4)
        << "an upward drag keeps the frequency";
  }
}

}  // namespace
}  // namespace pagetest
