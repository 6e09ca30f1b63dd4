// Edits, device values and joint tuning on the six singing pages: each row delivers a
// control's own message and lists, as literal bytes, what must reach the device.
#include <cmath>

#include "controls/step_arrows.h"
#include "controls/value_edits.h"

#include "tests/pages/page_fixture.h"

namespace pagetest {
namespace {

constexpr unsigned kPreview = ui::kMsgBandGainPreview;
constexpr unsigned kFreqIn = ui::kMsgBandFrequency;
constexpr unsigned kGainIn = ui::kMsgBandGain;
constexpr unsigned kQIn = ui::kMsgBandQ;
constexpr unsigned kDrag = ui::kMsgChartDrag;
constexpr unsigned kRelease = ui::kMsgChartPointReleased;
constexpr unsigned kQRelease = ui::kMsgChartHandleReleased;

enum class Do { kSlider, kSelector, kEditor, kChart, kSet, kDragged };
struct Action {
  Do what;
  unsigned msg;
  int a;
  int b;
  double value;
  BandTriple triple;
};
Action Slider(int param, int sub, double v) {
  return {Do::kSlider, 0, param, sub, v, {}};
}
Action Selector(int param, int v) {
  return {Do::kSelector, 0, param, 0, static_cast<double>(v), {}};
}
Action Editor(unsigned msg, int band, BandTriple t) {
  return {Do::kEditor, msg, band, 0, 0, t};
}
Action Chart(unsigned msg, int chart, int band, BandTriple t) {
  return {Do::kChart, msg, chart, band, 0, t};
}
Action Set(int number, int sub, double v) {
  return {Do::kSet, 0, number, sub, v, {}};
}
// What a chart holds after the user dragged its band there, before it reports.
Action Dragged(int chart, int band, double hertz) {
  return {Do::kDragged, 0, chart, band, hertz, {}};
}

// GetParameter(number, sub) afterwards.
struct Get {
  int number;
  int sub;
  double value;
};
enum class Field { kFrequency, kGain, kQ };
// A chart band's stored value afterwards.
struct BandIs {
  int chart;
  int band;
  Field field;
  double value;
};

struct Case {
  const char* name;
  int page;
  bool link;
  std::vector<Action> actions;
  std::vector<Bytes> now;    // sent at once
  std::vector<Bytes> later;  // sent 200 ms later, none before
  std::vector<Get> gets;
  std::vector<BandIs> bands;
  std::vector<TwinEcho> twins;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

Bytes F(uint8_t code, uint8_t b1, uint8_t b2 = 0, uint8_t b3 = 0) {
  return CommandFrame(code, b1, b2, b3);
}

// clang-format off: one row per case reads better than one field per line.
const Case kCases[] = {
    // ---- microphone: own filter numbers in value form, a feedback selector ----
    {"MicLowPassSlider",
     0,
     false,
     {Slider(170, 0, 12)},
     {F(169, 12)},
     {},
     {},
     {{0, 9, Field::kFrequency, 12000}},
     {}},
    {"MicHighPassRelease",
     0,
     false,
     {Chart(kRelease, 0, 0, {100, 0, 1})},
     {F(166, 100)},
     {},
     {{167, 0, 100}},
     {},
     {}},
    {"MicLowPassReleaseKHz",
     0,
     false,
     {Chart(kRelease, 0, 9, {9000, 0, 1})},
     {F(169, 9)},
     {},
     {{170, 0, 9}},
     {},
     {}},
    {"MicFeedbackSelector",
     0,
     false,
     {Selector(20, 1), Selector(20, 0)},
     {F(19, 1), F(19, 0)},
     {},
     {},
     {},
     {}},
    {"MicBandReleaseSpacesGain",
     0,
     false,
     {Chart(kRelease, 0, 4, {1234, 2.5, 1})},
     {F(115, 3, 0x04, 0xD2)},
     {F(124, 3, 0x19)},
     {{116, 3, 1234}, {125, 3, 2.5}, {134, 3, 1}},
     {},
     {}},
    {"MicQRelease",
     0,
     false,
     {Chart(kQRelease, 0, 2, {150, 0, 2})},
     {F(133, 1, 34)},
     {},
     {{134, 1, 2}},
     {},
     {}},
    {"MicPreviewSendsNothing",
     0,
     false,
     {Editor(kPreview, 2, {200, 4, 1})},
     {},
     {},
     {},
     {{0, 3, Field::kGain, 4}},
     {}},
    {"MicGainEntered",
     0,
     false,
     {Editor(kGainIn, 5, {900, -3, 1})},
     {F(124, 5, 0xE2)},
     {},
     {},
     {{0, 6, Field::kGain, -3}},
     {}},
    {"MicSelectorTruncates", 0, false, {Set(20, 0, 2.7)}, {}, {}, {{20, 0, 2}}, {}, {}},
    {"MicForeignFilterIgnored",
     0,
     false,
     {Set(138, 0, 80)},
     {},
     {},
     {{138, 0, 0}, {167, 0, 20}},
     {{0, 0, Field::kFrequency, 20}},
     {}},
    {"MicBandSubEightIgnored", 0, false, {Set(116, 8, 300)}, {}, {}, {{116, 8, 0}}, {}, {}},
    {"MicEditorOfNoChannel",
     0,
     false,
     {Editor(kGainIn, 8, {80, 3, 1})},
     {},
     {},
     {},
     {{0, 1, Field::kGain, 0}},
     {}},

    // ---- effect: fixed tone bands, whole decibels, single values ----
    {"EffectMidRelease",
     1,
     false,
     {Chart(kRelease, 0, 2, {1000, 3, 1})},
     {F(162, 3)},
     {},
     {{163, 0, 3}},
     {{0, 2, Field::kFrequency, 1000}},
     {}},
    {"EffectLowGainSigned",
     1,
     false,
     {Editor(kGainIn, 0, {200, -4, 1})},
     {F(161, 0xFC)},
     {},
     {},
     {{0, 1, Field::kGain, -4}},
     {}},
    {"EffectLowPassSlider",
     1,
     false,
     {Slider(160, 0, 10)},
     {F(159, 10)},
     {},
     {},
     {{0, 4, Field::kFrequency, 10000}},
     {}},
    {"EffectLowPassRelease",
     1,
     false,
     {Chart(kRelease, 0, 4, {12000, 0, 1})},
     {F(159, 12)},
     {},
     {{160, 0, 12}},
     {},
     {}},
    {"EffectSliders",
     1,
     false,
     {Slider(152, 0, 180), Slider(11, 0, -3)},
     {F(151, 180), F(10, 0xFD)},
     {},
     {},
     {},
     {}},
    {"EffectHighPassClampedToItsParameter",
     1,
     false,
     {Chart(kRelease, 0, 0, {200, 0, 1})},
     {F(160, 100)},
     {},
     {{161, 0, 100}},
     {{0, 0, Field::kFrequency, 100}},
     {}},
    {"EffectToneSubIndices",
     1,
     false,
     {Set(163, 2, 5), Set(164, 3, 7)},
     {},
     {},
     {{163, 0, 5}, {164, 0, 0}, {164, 3, 0}},
     {{0, 2, Field::kGain, 5}},
     {}},
    {"EffectNoiseGateRead", 1, false, {}, {}, {}, {{165, 0, 4}, {165, 4, 0}}, {}, {}},
    {"EffectToneQHandleChangesNothing",
     1,
     false,
     {Chart(kQRelease, 0, 1, {200, 0, 3})},
     {},
     {},
     {},
     {{0, 1, Field::kQ, 1}},
     {}},
    {"EffectToneDragKeepsQ",
     1,
     false,
     {Chart(kDrag, 0, 2, {1000, 4, 2.5})},
     {},
     {},
     {{163, 0, 4}},
     {{0, 2, Field::kQ, 1}},
     {}},
    {"EffectFrequencyAndQEntriesIgnored",
     1,
     false,
     {Editor(kFreqIn, 0, {300, 0, 1}), Editor(kQIn, 1, {1000, 0, 2})},
     {},
     {},
     {},
     {{0, 1, Field::kFrequency, 200}},
     {}},
    {"EffectNoSecondChannel",
     1,
     false,
     {Editor(kGainIn, 3, {200, 2, 1}), Chart(kRelease, 1, 2, {1000, 2, 1})},
     {},
     {},
     {},
     {},
     {}},

    // ---- front left/right: band-form filters, selectors, joint tuning ----
    {"FrontSelectors",
     2,
     false,
     {Selector(18, 1), Selector(19, -1)},
     {F(17, 1), F(18, 0xFF)},
     {},
     {},
     {},
     {}},
    {"FrontLinkedLowPassSlider",
     2,
     true,
     {Slider(139, 1, 8)},
     {F(138, 1, 8)},
     {},
     {{139, 0, 8}},
     {{1, 9, Field::kFrequency, 8000}, {0, 9, Field::kFrequency, 8000}},
     {}},
    {"FrontBandRelease",
     2,
     false,
     {Chart(kRelease, 0, 1, {45, -2, 1})},
     {F(108, 0, 0x00, 0x2D)},
     {F(117, 0, 0xEC)},
     {{109, 0, 45}, {118, 0, -2}},
     {},
     {}},
    {"FrontLinkedReleaseSendsOneChannel",
     2,
     true,
     {Chart(kRelease, 1, 4, {1234, 2.5, 1})},
     {F(109, 3, 0x04, 0xD2)},
     {F(118, 3, 0x19)},
     {{109, 3, 1234}, {118, 3, 2.5}, {110, 3, 1234}},
     {{0, 4, Field::kFrequency, 1234}},
     {}},
    {"FrontQEntered",
     2,
     false,
     {Editor(kQIn, 15, {6000, 0, 2})},
     {F(127, 7, 34)},
     {},
     {},
     {{1, 8, Field::kQ, 2}},
     {}},
    {"FrontLowPassKeepsHalfKilohertz",
     2,
     false,
     {Dragged(0, 9, 15500), Chart(kRelease, 0, 9, {15500, 0, 1})},
     {F(138, 0, 15)},
     {},
     {{139, 0, 15}},
     {{0, 9, Field::kFrequency, 15500}},
     {}},
    {"FrontCornerQReleasesSendNothing",
     2,
     false,
     {Chart(kQRelease, 0, 0, {20, 0, 2}), Chart(kQRelease, 1, 9, {20000, 0, 2})},
     {},
     {},
     {},
     {},
     {}},
    {"FrontLiveDragSendsNothing",
     2,
     false,
     {Chart(kDrag, 1, 3, {250, 1.2, 2})},
     {},
     {},
     {{110, 2, 250}, {119, 2, 1.2}, {128, 2, 2}, {109, 2, 200}},
     {},
     {}},
    {"FrontLinkedEntryShownOnPartner",
     2,
     true,
     {Editor(kFreqIn, 10, {900, 0, 1})},
     {F(109, 2, 0x03, 0x84)},
     {},
     {{109, 2, 900}},
     {{0, 3, Field::kFrequency, 900}},
     {}},
    {"FrontUnlinkedEntryLeavesPartner",
     2,
     false,
     {Editor(kFreqIn, 10, {900, 0, 1})},
     {F(109, 2, 0x03, 0x84)},
     {},
     {{109, 2, 200}},
     {{0, 3, Field::kFrequency, 200}},
     {}},
    {"FrontLinkedHighPassDrag",
     2,
     true,
     {Chart(kDrag, 0, 0, {60, 0, 1})},
     {},
     {},
     {{138, 0, 60}, {138, 1, 60}},
     {{1, 0, Field::kFrequency, 60}},
     {}},
    {"FrontForeignFilterSliderIgnored",
     2,
     false,
     {Slider(138, 3, 50), Slider(0, 0, 5)},
     {},
     {},
     {{138, 0, 20}},
     {},
     {}},
    {"FrontChartOutOfRange",
     2,
     false,
     {Chart(kRelease, 2, 1, {45, 1, 1}), Chart(kRelease, 0, 10, {45, 1, 1})},
     {},
     {},
     {},
     {},
     {}},
    {"FrontLevelShownOnTwin", 2, false, {Slider(2, 0, -3)}, {F(1, 0xFD)}, {}, {}, {}, {{2, 0, -3}}},
    {"FrontDeviceValues",
     2,
     false,
     {Set(139, 1, 12), Set(138, 2, 50), Set(19, 0, -2.9)},
     {},
     {},
     {{139, 1, 12}, {138, 2, 0}, {110, 3, 500}, {19, 0, -2}},
     {{1, 9, Field::kFrequency, 12000}},
     {}},

    // ---- centre ----
    {"CentreDelayShownOnTwin", 3, false, {Slider(15, 0, 5)}, {F(14, 5)}, {}, {}, {}, {{15, 0, 5}}},
    {"CentreLowPassSlider",
     3,
     false,
     {Slider(139, 2, 15)},
     {F(138, 2, 15)},
     {},
     {},
     {{0, 9, Field::kFrequency, 15000}},
     {}},
    {"CentreLowPassRelease",
     3,
     false,
     {Chart(kRelease, 0, 9, {9000, 0, 1})},
     {F(138, 2, 9)},
     {},
     {{139, 2, 9}},
     {},
     {}},
    {"CentreDeviceValues",
     3,
     false,
     {Set(138, 2, 60), Set(138, 0, 60), Set(15, 0, 12)},
     {},
     {},
     {{138, 2, 60}, {138, 0, 0}, {15, 0, 12}},
     {{0, 0, Field::kFrequency, 60}},
     {}},
    {"CentreHasOneChannel", 3, false, {Editor(kGainIn, 8, {40, 2, 1})}, {}, {}, {}, {}, {}},

    // ---- surround ----
    {"SurroundDelayAndLevel",
     4,
     false,
     {Slider(16, 0, 12), Slider(8, 0, -4)},
     {F(15, 12), F(7, 0xFC)},
     {},
     {},
     {},
     {{16, 0, 12}, {8, 0, -4}}},
    {"SurroundLinkedHighPass",
     4,
     true,
     {Slider(138, 3, 100)},
     {F(137, 3, 100)},
     {},
     {{138, 4, 100}, {139, 4, 20}},
     {{1, 0, Field::kFrequency, 100}},
     {}},
    {"SurroundRightLowPassRelease",
     4,
     false,
     {Chart(kRelease, 1, 9, {7000, 0, 1})},
     {F(138, 4, 7)},
     {},
     {{139, 4, 7}},
     {},
     {}},
    {"SurroundQRelease",
     4,
     false,
     {Chart(kQRelease, 0, 2, {80, 0, 1.5})},
     {F(129, 1, 24)},
     {},
     {{130, 1, 1.5}},
     {},
     {}},
    {"SurroundDeviceValues",
     4,
     false,
     {Set(130, 2, 1.5), Set(131, 2, 1.25), Set(129, 2, 1.5), Set(139, 3, 10), Set(11, 0, 5)},
     {},
     {},
     {{130, 2, 1.5}, {131, 2, 1.25}, {129, 2, 0}, {131, 0, 1}, {139, 3, 10}, {11, 0, 0}},
     {{0, 3, Field::kQ, 1.5}, {1, 3, Field::kQ, 1.25}, {0, 9, Field::kFrequency, 10000}},
     {}},

    // ---- subwoofer: hertz low-pass ----
    {"SubwooferLowPassSliderUnscaled",
     5,
     false,
     {Slider(139, 5, 120)},
     {F(138, 5, 120)},
     {},
     {},
     {{0, 9, Field::kFrequency, 120}},
     {}},
    {"SubwooferLowPassRelease",
     5,
     false,
     {Chart(kRelease, 0, 9, {150, 0, 1})},
     {F(138, 5, 150)},
     {},
     {{139, 5, 150}},
     {},
     {}},
    {"SubwooferLevel", 5, false, {Slider(9, 0, 6)}, {F(8, 6)}, {}, {}, {}, {{9, 0, 6}}},
    {"SubwooferDeviceValues",
     5,
     false,
     {Set(139, 5, 80), Set(139, 0, 12), Set(138, 3, 50)},
     {},
     {},
     {{139, 5, 80}, {139, 0, 0}, {138, 3, 0}, {138, 5, 20}, {138, 2, 0}},
     {{0, 9, Field::kFrequency, 80}},
     {}},
};
// clang-format on

double BandValue(const RingWnd_WndEQChart* chart, int band, Field field) {
  switch (field) {
    case Field::kFrequency:
      return chart->GetBandFrequency(band);
    case Field::kGain:
      return chart->GetBandGain(band);
    case Field::kQ:
      return chart->GetBandQ(band);
  }
  return NAN;
}

class PageCases : public ::testing::TestWithParam<Case> {};

TEST_P(PageCases, SendsAndShows) {
  const Case& c = GetParam();
  PageHarness h(c.page, c.link);
  for (const Action& a : c.actions) {
    switch (a.what) {
      case Do::kSlider:
        h.Slider(a.a, a.b, a.value);
        break;
      case Do::kSelector:
        h.Selector(a.a, static_cast<int>(a.value));
        break;
      case Do::kEditor:
        h.Editor(a.msg, a.a, a.triple);
        break;
      case Do::kChart:
        h.Chart(a.msg, a.a, a.b, a.triple);
        break;
      case Do::kSet:
        h.Page().SetParameter(a.a, a.b, a.value);
        break;
      case Do::kDragged:
        h.Page().Chart(a.a)->SetBandFrequency(a.b, a.value);
        break;
    }
  }
  EXPECT_EQ(h.Sent(), c.now);
  h.Clock().Advance(199);
  EXPECT_TRUE(h.Sent().empty()) << "a paced gain left early";
  h.Clock().Advance(1);
  EXPECT_EQ(h.Sent(), c.later);
  for (const Get& g : c.gets)
    EXPECT_DOUBLE_EQ(h.Page().GetParameter(g.number, g.sub), g.value) << g.number << "/" << g.sub;
  for (const BandIs& b : c.bands) {
    EXPECT_DOUBLE_EQ(BandValue(h.Page().Chart(b.chart), b.band, b.field), b.value)
        << "chart " << b.chart << " band " << b.band;
  }
  EXPECT_EQ(h.twins, c.twins);
}

INSTANTIATE_TEST_SUITE_P(SingingPages, PageCases, ::testing::ValuesIn(kCases),
                         [](const auto& row) { return std::string(row.param.name); });

// ---- what the table cannot show ----

TEST(PageSends, GainTypedDuringThePauseFollowsTheReleasedGain) {
  PageHarness h(2);
  h.Chart(kRelease, 0, 3, {300, 4, 1});
  h.Clock().Advance(50);
  h.Editor(kGainIn, 2, {300, -1, 1});
  EXPECT_EQ(h.Sent(), (std::vector<Bytes>{F(108, 2, 0x01, 0x2C)}));
  h.Clock().Advance(150);
  // The device ends on the typed value, not on the released one.
  EXPECT_EQ(h.Sent(), (std::vector<Bytes>{F(117, 2, 40), F(117, 2, 0xF6)}));
}

TEST(PageSends, OfflineSendsAreDroppedAndTheDisplayKeepsTheEdit) {
  PageHarness h(3);
  h.Sink().online = false;
  h.Chart(kRelease, 0, 5, {1000, 3, 1});
  h.Clock().Advance(200);
  EXPECT_TRUE(h.Sent().empty());
  EXPECT_EQ(h.Page().GetParameter(111, 4), 1000);
  EXPECT_EQ(h.Page().GetParameter(120, 4), 3);
}

TEST(PageValues, SetParameterStoresWithoutRepainting) {
  PageHarness h(0);
  RingWnd_WndEQChart* chart = h.Page().Chart(0);
  const std::vector<int32_t> before(chart->SumCurve().begin(), chart->SumCurve().end());
  h.Page().SetParameter(125, 3, -4.5);
  EXPECT_EQ(h.Page().GetParameter(125, 3), -4.5);
  EXPECT_DOUBLE_EQ(chart->GetBandGain(4), -4.4);  // stored on the chart's 0.2 dB grid
  EXPECT_EQ(std::vector<int32_t>(chart->SumCurve().begin(), chart->SumCurve().end()), before);
  h.Page().RefreshCharts();
  EXPECT_NE(std::vector<int32_t>(chart->SumCurve().begin(), chart->SumCurve().end()), before);
  EXPECT_TRUE(h.Sent().empty());
}

TEST(PageValues, ApplyLinkFlagCopiesTheLeftChannelOnlyWhenJoint) {
  for (bool link : {false, true}) {
    PageHarness h(4, link);
    RingWnd_WndEQChart* left = h.Page().Chart(0);
    h.Page().SetParameter(138, 3, 70);
    h.Page().SetParameter(139, 3, 9);
    h.Page().SetParameter(112, 6, 4321);
    h.Page().SetParameter(121, 6, -6);
    h.Page().SetParameter(130, 6, 3);
    h.Page().SetParameter(5, 0, 4);  // a level: never copied
    h.Page().ApplyLinkFlag();
    EXPECT_EQ(h.Page().GetParameter(138, 4), link ? 70 : 20) << link;
    EXPECT_EQ(h.Page().GetParameter(139, 4), link ? 9 : 20) << link;
    EXPECT_EQ(h.Page().GetParameter(113, 6), link ? 4321 : 3780) << link;
    EXPECT_EQ(h.Page().GetParameter(122, 6), link ? -6 : 0) << link;
    EXPECT_EQ(h.Page().GetParameter(131, 6), link ? 3 : 1) << link;
    EXPECT_EQ(h.Page().GetParameter(6, 0), 0) << link;
    for (int b = 0; b < 10; ++b) {
      // Unlinked, only the bands set on the left differ.
      const bool changed = b == 0 || b == 7 || b == 9;
      EXPECT_EQ(h.Page().Chart(1)->GetBandFrequency(b) == left->GetBandFrequency(b),
                link || !changed)
          << "band " << b;
    }
    EXPECT_TRUE(h.Sent().empty());
  }
}

TEST(PageValues, OnePageApplyLinkFlagDoesNothing) {
  PageHarness h(3, true);
  h.Page().ApplyLinkFlag();
  EXPECT_EQ(h.Page().ChannelCount(), 1);
  EXPECT_TRUE(h.Sent().empty());
}

TEST(PageLayout, SubwooferChartHasItsOwnAxis) {
  PageHarness h(5);
  const controls::FrequencyAxis& axis = h.Page().Chart(0)->Axis();
  ASSERT_EQ(axis.count, 11);
  EXPECT_EQ(axis.labels[0], 0);
  EXPECT_EQ(axis.labels[10], 220);
  EXPECT_EQ(h.Page().LowPass(0)->GetValue(), 200);
  EXPECT_EQ(controls::SliderLabelText(0, h.Page().LowPass(0)->GetValue()), QStringLiteral("200Hz"));
}

// ---- the controls' real events reach the page ----

TEST(PageWiring, DraggedPointSendsFrequencyThenGainForTheDraggedChannelOnly) {
  PageHarness h(2, true);
  RingWnd_WndEQChart* chart = h.Page().Chart(1);
  const QPoint from = PageHarness::PointOf(chart, 4);
  PageHarness::Press(chart, from);
  PageHarness::Move(chart, from + QPoint(0, -40));
  PageHarness::Release(chart, from + QPoint(0, -40));
  const std::vector<Bytes> now = h.Sent();
  ASSERT_EQ(now.size(), 1u);
  EXPECT_EQ(now[0][2], 109) << "right channel frequency";
  EXPECT_EQ(now[0][3], 3);
  h.Clock().Advance(200);
  const std::vector<Bytes> later = h.Sent();
  ASSERT_EQ(later.size(), 1u);
  EXPECT_EQ(later[0][2], 118) << "right channel gain";
  const double gain = chart->GetBandGain(4);
  EXPECT_GT(gain, 0);
  EXPECT_EQ(static_cast<int8_t>(later[0][4]), static_cast<int8_t>(std::lround(gain * 10)));
  // Shown on the left as well, sent for it never.
  EXPECT_DOUBLE_EQ(h.Page().GetParameter(118, 3), gain);
  EXPECT_DOUBLE_EQ(h.Page().Chart(0)->GetBandGain(4), gain);
}

TEST(PageWiring, SelectorArrowsAndEditorEnter) {
  PageHarness h(2);
  controls::StepSelector* channels = h.Page().SelectorOf(18);
  ASSERT_NE(channels, nullptr);
  QTest::mouseClick(channels->UpArrow(), Qt::LeftButton);
  EXPECT_EQ(channels->Text(), QStringLiteral("L/L"));
  EXPECT_EQ(h.Sent(), (std::vector<Bytes>{F(17, 1)}));

  RingWnd_WndPEQ* editor = h.Page().Editor(0, 1);
  QWidget* edit = editor->FrequencyEdit();
  edit->setFocus();
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(edit, QStringLiteral("95"));
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(h.Sent(), (std::vector<Bytes>{F(108, 1, 0x00, 95)}));
  EXPECT_EQ(h.Page().Chart(0)->GetBandFrequency(2), 95);
}

TEST(PageWiring, SliderDragSendsEveryWholeStep) {
  PageHarness h(3);
  RingWnd_WndHSlider* delay = h.Page().SliderOf(15, 0);
  ASSERT_NE(delay, nullptr);
  const QPoint thumb(8 + (delay->width() - 58) / 2, 10);
  PageHarness::Press(delay, thumb);
  PageHarness::Move(delay, thumb + QPoint(30, 0));
  PageHarness::Release(delay, thumb + QPoint(30, 0));
  const std::vector<Bytes> sent = h.Sent();
  ASSERT_FALSE(sent.empty());
  for (const Bytes& f : sent)
    EXPECT_EQ(f[2], 14);
  EXPECT_EQ(sent.back()[3], static_cast<uint8_t>(delay->GetValue()));
  EXPECT_GT(delay->GetValue(), 10);
}

}  // namespace
}  // namespace pagetest
