// Edits, device values and joint tuning on the device pages: each row delivers a
// control's own message and lists, as literal bytes, what must reach the device.
#include <QLabel>
#include <cmath>

#include "controls/indicators.h"
#include "controls/step_arrows.h"
#include "controls/value_edits.h"

#include "tests/pages/page_fixture.h"

namespace pagetest {
namespace {

// Drives a device page through its controls' messages and checks the frames sent, the values kept
// and the echoes for its twins. Most checks are rows of kCases: SendsAndShows builds a
// PageHarness, plays the row's actions in order, and compares the frames before and after a 200 ms
// step of the test clock, then the parameters and chart bands. Taking the frames with Sent() also
// empties the list, so the order of reading and advancing matters. The tests after the table cover
// timing, offline use, joint tuning, layout and real mouse and key events.
constexpr unsigned kPreview = ui::kMsgBandGainPreview;
constexpr unsigned kFreqIn = ui::kMsgBandFrequency;
constexpr unsigned kGainIn = ui::kMsgBandGain;
constexpr unsigned kQIn = ui::kMsgBandQ;
// Stands for a point still on the move. The rows expect the page to take over the values but to
// send no frame until the release.
constexpr unsigned kDrag = ui::kMsgChartDrag;
// On the pages with full bands the release sends a band's frequency at once and its gain 200 ms
// later; for a high-pass or low-pass point just the one frequency frame goes out.
constexpr unsigned kRelease = ui::kMsgChartPointReleased;
// Carries a new Q. On the high-pass and low-pass ends of a chart the rows expect it to yield no
// frame.
constexpr unsigned kQRelease = ui::kMsgChartHandleReleased;

// Picks the call that replays the action in SendsAndShows; a new kind needs a builder below and a
// case there.
enum class Do { kSlider, kSelector, kEditor, kChart, kSet, kDragged, kGroup, kNoiseEntry };
struct Action {
  Do what;
  // Used by kEditor and kChart; the other builders leave it 0.
  unsigned msg;
  // The first index: a parameter number, an editor, a chart or an entry of the noise list,
  // depending on what.
  int a;
  // The second index: the sub index of a parameter or the band of a chart, 0 where there is none.
  int b;
  // Also carries the whole numbers of selectors and groups, which are cast back to int on replay.
  double value;
  // Frequency, gain and Q in that order. The message decides which of them counts: kGainIn with
  // {900, -3, 1} sends just the -3 dB.
  BandTriple triple;
};
// For the filter parameters 136 to 139, sub is the channel: 0 and 1 are front left and right, 2
// the centre, 3 and 4 the surrounds, 5 the subwoofer. A page is expected to drop a slider whose
// channel is not its own.
Action Slider(int param, int sub, double v) {
  return {Do::kSlider, 0, param, sub, v, {}};
}
Action Selector(int param, int v) {
  return {Do::kSelector, 0, param, 0, static_cast<double>(v), {}};
}
// The band index counts on from the left channel into the right one, eight to a channel on the
// front page and six on the movie front page. Editor 10 on the front page is therefore index 2 of
// the right channel, which is band 3 of chart 1, and editor 6 on the movie page is band 1 of chart
// 1. An index past the last editor must be ignored.
Action Editor(unsigned msg, int band, BandTriple t) {
  return {Do::kEditor, msg, band, 0, 0, t};
}
// Unlike an editor index, the band here includes the end filters: band 0 is the high-pass and the
// last one the low-pass (9, or 7 on the movie pages and 4 on the effect page). A parametric band n
// between them goes out with index n - 1.
Action Chart(unsigned msg, int chart, int band, BandTriple t) {
  return {Do::kChart, msg, chart, band, 0, t};
}
// Stands for a value coming from the device, so nothing may be sent in return. Selector values
// lose their fraction toward zero, 2.7 becoming 2 and -2.9 becoming -2, and parameters that belong
// to another page are dropped.
Action Set(int number, int sub, double v) {
  return {Do::kSet, 0, number, sub, v, {}};
}
// The value is the group's own, which need not be the one sent: value 1 of group 23 goes out as 3
// and value 0 as 1, while groups 32 to 34 send the value itself.
Action Group(int param, int v) {
  return {Do::kGroup, 0, param, 0, static_cast<double>(v), {}};
}
// Entries 1 to 6 are sent as 11, 12, 13, 14, 17 and 18, and entry 0 sends nothing. The list works
// while the noise test is on, so an entry picked before that or after switching off is dropped.
Action NoiseEntry(int entry) {
  return {Do::kNoiseEntry, 0, entry, 0, 0, {}};
}
// What a chart holds after the user dragged its band there, before it reports.
Action Dragged(int chart, int band, double hertz) {
  // Changes the chart directly, so that the release that follows meets a chart already at the new
  // place. With 15500 Hz the release sends 15 and parameter 139 reads 15, yet the chart must keep
  // its 15500.
  return {Do::kDragged, 0, chart, band, hertz, {}};
}

// GetParameter(number, sub) afterwards.
struct Get {
  int number;
  int sub;
  // A parameter that is not the page's own reads 0, which is how rows show that a foreign Set was
  // ignored.
  double value;
};
enum class Field { kFrequency, kGain, kQ };
// A chart band's stored value afterwards.
struct BandIs {
  // 0 is the left or sole channel, 1 the right one.
  int chart;
  int band;
  Field field;
  // In hertz, decibels or plain Q, also where the slider counts in kilohertz: 12 on the slider
  // must show as 12000 here.
  double value;
};

// Fields left out of a row keep their empty defaults, but now, later and twins are compared all
// the same: a row without now claims that no frame went out at once. Empty gets and bands check
// nothing.
struct Case {
  const char* name;
  int page;
  bool link = false;  // joint tuning on
  std::vector<Action> actions;
  // Compared as a whole list, so number and order matter as well as the bytes.
  std::vector<Bytes> now = {};    // sent at once
  std::vector<Bytes> later = {};  // sent 200 ms later, none before
  std::vector<Get> gets = {};
  std::vector<BandIs> bands = {};
  // The echoes the harness collected when a level or delay was changed, for example {2, 0, -3}
  // after slider 2 went to -3.
  std::vector<TwinEcho> twins = {};
};

// GoogleTest finds this function by the argument's type and prints the row's name in its messages;
// without it the struct would be dumped as raw bytes.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

// Builds an expected frame; the rows use a code one below the parameter number. Band frequencies
// take two bytes, high byte first: 1234 Hz is 0x04, 0xD2. Band gains are tenths of a decibel in a
// signed byte, so 2.5 dB is 25 = 0x19 and -3 dB is -30 = 0xE2, while the effect page's tones go in
// whole decibels, -4 being 0xFC. Q has a coding of its own, 34 for 2 and 24 for 1.5.
Bytes F(uint8_t code, uint8_t b1, uint8_t b2 = 0, uint8_t b3 = 0) {
  return CommandFrame(code, b1, b2, b3);
}

// Outside the subwoofer pages the low-pass parameter is in kilohertz, so 9000 Hz on the chart goes
// out as 9; the subwoofer pages take hertz, and 150 goes out as 150. In linked rows the partner
// channel's parameters and chart change too, but the frames name the edited channel alone. Each
// row is a test of its own, so a row must not build on the one before it.
const Case kCases[] = {
    // ---- microphone: own filter numbers in value form, a feedback selector ----
    {.name = "MicLowPassSlider",
     .page = kPageMicrophone,
     .actions = {Slider(170, 0, 12)},
     .now = {F(169, 12)},
     .bands = {{0, 9, Field::kFrequency, 12000}}},
    {.name = "MicHighPassRelease",
     .page = kPageMicrophone,
     .actions = {Chart(kRelease, 0, 0, {100, 0, 1})},
     .now = {F(166, 100)},
     .gets = {{167, 0, 100}}},
    {.name = "MicLowPassReleaseKHz",
     .page = kPageMicrophone,
     .actions = {Chart(kRelease, 0, 9, {9000, 0, 1})},
     .now = {F(169, 9)},
     .gets = {{170, 0, 9}}},
    {.name = "MicFeedbackSelector",
     .page = kPageMicrophone,
     .actions = {Selector(20, 1), Selector(20, 0)},
     .now = {F(19, 1), F(19, 0)}},
    {.name = "MicBandReleaseSpacesGain",
     .page = kPageMicrophone,
     .actions = {Chart(kRelease, 0, 4, {1234, 2.5, 1})},
     .now = {F(115, 3, 0x04, 0xD2)},
     .later = {F(124, 3, 0x19)},
     .gets = {{116, 3, 1234}, {125, 3, 2.5}, {134, 3, 1}}},
    {.name = "MicQRelease",
     .page = kPageMicrophone,
     .actions = {Chart(kQRelease, 0, 2, {150, 0, 2})},
     .now = {F(133, 1, 34)},
     .gets = {{134, 1, 2}}},
    {.name = "MicPreviewSendsNothing",
     .page = kPageMicrophone,
     .actions = {Editor(kPreview, 2, {200, 4, 1})},
     .bands = {{0, 3, Field::kGain, 4}}},
    {.name = "MicGainEntered",
     .page = kPageMicrophone,
     .actions = {Editor(kGainIn, 5, {900, -3, 1})},
     .now = {F(124, 5, 0xE2)},
     .bands = {{0, 6, Field::kGain, -3}}},
    {.name = "MicSelectorTruncates",
     .page = kPageMicrophone,
     .actions = {Set(20, 0, 2.7)},
     .gets = {{20, 0, 2}}},
    {.name = "MicForeignFilterIgnored",
     .page = kPageMicrophone,
     .actions = {Set(138, 0, 80)},
     .gets = {{138, 0, 0}, {167, 0, 20}},
     .bands = {{0, 0, Field::kFrequency, 20}}},
    {.name = "MicBandSubEightIgnored",
     .page = kPageMicrophone,
     .actions = {Set(116, 8, 300)},
     .gets = {{116, 8, 0}}},
    {.name = "MicEditorOfNoChannel",
     .page = kPageMicrophone,
     .actions = {Editor(kGainIn, 8, {80, 3, 1})},
     .bands = {{0, 1, Field::kGain, 0}}},

    // ---- effect: fixed tone bands, whole decibels, single values ----
    {.name = "EffectMidRelease",
     .page = kPageEffect,
     .actions = {Chart(kRelease, 0, 2, {1000, 3, 1})},
     .now = {F(162, 3)},
     .gets = {{163, 0, 3}},
     .bands = {{0, 2, Field::kFrequency, 1000}}},
    {.name = "EffectLowGainSigned",
     .page = kPageEffect,
     .actions = {Editor(kGainIn, 0, {200, -4, 1})},
     .now = {F(161, 0xFC)},
     .bands = {{0, 1, Field::kGain, -4}}},
    {.name = "EffectLowPassSlider",
     .page = kPageEffect,
     .actions = {Slider(160, 0, 10)},
     .now = {F(159, 10)},
     .bands = {{0, 4, Field::kFrequency, 10000}}},
    {.name = "EffectLowPassRelease",
     .page = kPageEffect,
     .actions = {Chart(kRelease, 0, 4, {12000, 0, 1})},
     .now = {F(159, 12)},
     .gets = {{160, 0, 12}}},
    {.name = "EffectSliders",
     .page = kPageEffect,
     .actions = {Slider(152, 0, 180), Slider(11, 0, -3)},
     .now = {F(151, 180), F(10, 0xFD)}},
    {.name = "EffectHighPassClampedToItsParameter",
     .page = kPageEffect,
     .actions = {Chart(kRelease, 0, 0, {200, 0, 1})},
     .now = {F(160, 100)},
     .gets = {{161, 0, 100}},
     .bands = {{0, 0, Field::kFrequency, 100}}},
    {.name = "EffectToneSubIndices",
     .page = kPageEffect,
     .actions = {Set(163, 2, 5), Set(164, 3, 7)},
     .gets = {{163, 0, 5}, {164, 0, 0}, {164, 3, 0}},
     .bands = {{0, 2, Field::kGain, 5}}},
    {.name = "EffectNoiseGateRead",
     .page = kPageEffect,
     .actions = {},
     .gets = {{165, 0, 4}, {165, 4, 0}}},
    {.name = "EffectToneQHandleChangesNothing",
     .page = kPageEffect,
     .actions = {Chart(kQRelease, 0, 1, {200, 0, 3})},
     .bands = {{0, 1, Field::kQ, 1}}},
    {.name = "EffectToneDragKeepsQ",
     .page = kPageEffect,
     .actions = {Chart(kDrag, 0, 2, {1000, 4, 2.5})},
     .gets = {{163, 0, 4}},
     .bands = {{0, 2, Field::kQ, 1}}},
    {.name = "EffectFrequencyAndQEntriesIgnored",
     .page = kPageEffect,
     .actions = {Editor(kFreqIn, 0, {300, 0, 1}), Editor(kQIn, 1, {1000, 0, 2})},
     .bands = {{0, 1, Field::kFrequency, 200}}},
    {.name = "EffectNoSecondChannel",
     .page = kPageEffect,
     .actions = {Editor(kGainIn, 3, {200, 2, 1}), Chart(kRelease, 1, 2, {1000, 2, 1})}},

    // ---- front left/right: band-form filters, selectors, joint tuning ----
    {.name = "FrontSelectors",
     .page = kPageFrontLeftRight,
     .actions = {Selector(18, 1), Selector(19, -1)},
     .now = {F(17, 1), F(18, 0xFF)}},
    {.name = "FrontLinkedLowPassSlider",
     .page = kPageFrontLeftRight,
     .link = true,
     .actions = {Slider(139, 1, 8)},
     .now = {F(138, 1, 8)},
     .gets = {{139, 0, 8}},
     .bands = {{1, 9, Field::kFrequency, 8000}, {0, 9, Field::kFrequency, 8000}}},
    {.name = "FrontBandRelease",
     .page = kPageFrontLeftRight,
     .actions = {Chart(kRelease, 0, 1, {45, -2, 1})},
     .now = {F(108, 0, 0x00, 0x2D)},
     .later = {F(117, 0, 0xEC)},
     .gets = {{109, 0, 45}, {118, 0, -2}}},
    {.name = "FrontLinkedReleaseSendsOneChannel",
     .page = kPageFrontLeftRight,
     .link = true,
     .actions = {Chart(kRelease, 1, 4, {1234, 2.5, 1})},
     .now = {F(109, 3, 0x04, 0xD2)},
     .later = {F(118, 3, 0x19)},
     .gets = {{109, 3, 1234}, {118, 3, 2.5}, {110, 3, 1234}},
     .bands = {{0, 4, Field::kFrequency, 1234}}},
    {.name = "FrontQEntered",
     .page = kPageFrontLeftRight,
     .actions = {Editor(kQIn, 15, {6000, 0, 2})},
     .now = {F(127, 7, 34)},
     .bands = {{1, 8, Field::kQ, 2}}},
    {.name = "FrontLowPassKeepsHalfKilohertz",
     .page = kPageFrontLeftRight,
     .actions = {Dragged(0, 9, 15500), Chart(kRelease, 0, 9, {15500, 0, 1})},
     .now = {F(138, 0, 15)},
     .gets = {{139, 0, 15}},
     .bands = {{0, 9, Field::kFrequency, 15500}}},
    {.name = "FrontCornerQReleasesSendNothing",
     .page = kPageFrontLeftRight,
     .actions = {Chart(kQRelease, 0, 0, {20, 0, 2}), Chart(kQRelease, 1, 9, {20000, 0, 2})}},
    {.name = "FrontLiveDragSendsNothing",
     .page = kPageFrontLeftRight,
     .actions = {Chart(kDrag, 1, 3, {250, 1.2, 2})},
     .gets = {{110, 2, 250}, {119, 2, 1.2}, {128, 2, 2}, {109, 2, 200}}},
    {.name = "FrontLinkedEntryShownOnPartner",
     .page = kPageFrontLeftRight,
     .link = true,
     .actions = {Editor(kFreqIn, 10, {900, 0, 1})},
     .now = {F(109, 2, 0x03, 0x84)},
     .gets = {{109, 2, 900}},
     .bands = {{0, 3, Field::kFrequency, 900}}},
    {.name = "FrontUnlinkedEntryLeavesPartner",
     .page = kPageFrontLeftRight,
     .actions = {Editor(kFreqIn, 10, {900, 0, 1})},
     .now = {F(109, 2, 0x03, 0x84)},
     .gets = {{109, 2, 200}},
     .bands = {{0, 3, Field::kFrequency, 200}}},
    {.name = "FrontLinkedHighPassDrag",
     .page = kPageFrontLeftRight,
     .link = true,
     .actions = {Chart(kDrag, 0, 0, {60, 0, 1})},
     .gets = {{138, 0, 60}, {138, 1, 60}},
     .bands = {{1, 0, Field::kFrequency, 60}}},
    {.name = "FrontForeignFilterSliderIgnored",
     .page = kPageFrontLeftRight,
     .actions = {Slider(138, 3, 50), Slider(0, 0, 5)},
     .gets = {{138, 0, 20}}},
    {.name = "FrontChartOutOfRange",
     .page = kPageFrontLeftRight,
     .actions = {Chart(kRelease, 2, 1, {45, 1, 1}), Chart(kRelease, 0, 10, {45, 1, 1})}},
    {.name = "FrontLevelShownOnTwin",
     .page = kPageFrontLeftRight,
     .actions = {Slider(2, 0, -3)},
     .now = {F(1, 0xFD)},
     .twins = {{2, 0, -3}}},
    {.name = "FrontDeviceValues",
     .page = kPageFrontLeftRight,
     .actions = {Set(139, 1, 12), Set(138, 2, 50), Set(19, 0, -2.9)},
     .gets = {{139, 1, 12}, {138, 2, 0}, {110, 3, 500}, {19, 0, -2}},
     .bands = {{1, 9, Field::kFrequency, 12000}}},

    // ---- centre ----
    {.name = "CentreDelayShownOnTwin",
     .page = kPageCentre,
     .actions = {Slider(15, 0, 5)},
     .now = {F(14, 5)},
     .twins = {{15, 0, 5}}},
    {.name = "CentreLowPassSlider",
     .page = kPageCentre,
     .actions = {Slider(139, 2, 15)},
     .now = {F(138, 2, 15)},
     .bands = {{0, 9, Field::kFrequency, 15000}}},
    {.name = "CentreLowPassRelease",
     .page = kPageCentre,
     .actions = {Chart(kRelease, 0, 9, {9000, 0, 1})},
     .now = {F(138, 2, 9)},
     .gets = {{139, 2, 9}}},
    {.name = "CentreDeviceValues",
     .page = kPageCentre,
     .actions = {Set(138, 2, 60), Set(138, 0, 60), Set(15, 0, 12)},
     .gets = {{138, 2, 60}, {138, 0, 0}, {15, 0, 12}},
     .bands = {{0, 0, Field::kFrequency, 60}}},
    {.name = "CentreHasOneChannel",
     .page = kPageCentre,
     .actions = {Editor(kGainIn, 8, {40, 2, 1})}},

    // ---- surround ----
    {.name = "SurroundDelayAndLevel",
     .page = kPageSurround,
     .actions = {Slider(16, 0, 12), Slider(8, 0, -4)},
     .now = {F(15, 12), F(7, 0xFC)},
     .twins = {{16, 0, 12}, {8, 0, -4}}},
    {.name = "SurroundLinkedHighPass",
     .page = kPageSurround,
     .link = true,
     .actions = {Slider(138, 3, 100)},
     .now = {F(137, 3, 100)},
     .gets = {{138, 4, 100}, {139, 4, 20}},
     .bands = {{1, 0, Field::kFrequency, 100}}},
    {.name = "SurroundRightLowPassRelease",
     .page = kPageSurround,
     .actions = {Chart(kRelease, 1, 9, {7000, 0, 1})},
     .now = {F(138, 4, 7)},
     .gets = {{139, 4, 7}}},
    {.name = "SurroundQRelease",
     .page = kPageSurround,
     .actions = {Chart(kQRelease, 0, 2, {80, 0, 1.5})},
     .now = {F(129, 1, 24)},
     .gets = {{130, 1, 1.5}}},
    {.name = "SurroundDeviceValues",
     .page = kPageSurround,
     .actions = {Set(130, 2, 1.5), Set(131, 2, 1.25), Set(129, 2, 1.5), Set(139, 3, 10),
                 Set(11, 0, 5)},
     .gets = {{130, 2, 1.5}, {131, 2, 1.25}, {129, 2, 0}, {131, 0, 1}, {139, 3, 10}, {11, 0, 0}},
     .bands = {{0, 3, Field::kQ, 1.5}, {1, 3, Field::kQ, 1.25}, {0, 9, Field::kFrequency, 10000}}},

    // ---- subwoofer: hertz low-pass ----
    {.name = "SubwooferLowPassSliderUnscaled",
     .page = kPageSubwoofer,
     .actions = {Slider(139, 5, 120)},
     .now = {F(138, 5, 120)},
     .bands = {{0, 9, Field::kFrequency, 120}}},
    {.name = "SubwooferLowPassRelease",
     .page = kPageSubwoofer,
     .actions = {Chart(kRelease, 0, 9, {150, 0, 1})},
     .now = {F(138, 5, 150)},
     .gets = {{139, 5, 150}}},
    {.name = "SubwooferLevel",
     .page = kPageSubwoofer,
     .actions = {Slider(9, 0, 6)},
     .now = {F(8, 6)},
     .twins = {{9, 0, 6}}},
    {.name = "SubwooferDeviceValues",
     .page = kPageSubwoofer,
     .actions = {Set(139, 5, 80), Set(139, 0, 12), Set(138, 3, 50)},
     .gets = {{139, 5, 80}, {139, 0, 0}, {138, 3, 0}, {138, 5, 20}, {138, 2, 0}},
     .bands = {{0, 9, Field::kFrequency, 80}}},

    // ---- movie front: six bands, filters 136/137, joint tuning ----
    {.name = "MovieFrontLinkedReleaseSendsOneChannel",
     .page = kPageMovieFrontLeftRight,
     .link = true,
     .actions = {Chart(kRelease, 0, 3, {1234, 2.4, 1})},
     .now = {F(90, 2, 0x04, 0xD2)},
     .later = {F(96, 2, 24)},
     .gets = {{91, 2, 1234}, {97, 2, 2.4}, {92, 2, 1234}, {98, 2, 2.4}},
     .bands = {{1, 3, Field::kGain, 2.4}}},
    {.name = "MovieFrontLowPassSlider",
     .page = kPageMovieFrontLeftRight,
     .actions = {Slider(137, 0, 12)},
     .now = {F(136, 0, 12)},
     .gets = {{137, 1, 20}},
     .bands = {{0, 7, Field::kFrequency, 12000}, {1, 7, Field::kFrequency, 20000}}},
    {.name = "MovieFrontRightEntry",
     .page = kPageMovieFrontLeftRight,
     .actions = {Editor(kFreqIn, 6, {900, 0, 1})},
     .now = {F(91, 0, 0x03, 0x84)},
     .gets = {{91, 0, 50}},
     .bands = {{1, 1, Field::kFrequency, 900}}},
    {.name = "MovieFrontSixBandEditorLimits",
     .page = kPageMovieFrontLeftRight,
     .actions = {Editor(kGainIn, 11, {8000, 3, 1}), Editor(kGainIn, 12, {50, 3, 1})},
     .now = {F(97, 5, 30)},
     .gets = {{97, 0, 0}},
     .bands = {{1, 6, Field::kGain, 3}}},
    {.name = "MovieFrontBandSevenIsTheLowPass",
     .page = kPageMovieFrontLeftRight,
     .actions = {Chart(kRelease, 0, 7, {16000, 0, 1})},
     .now = {F(136, 0, 16)},
     .gets = {{137, 0, 16}}},
    {.name = "MovieFrontChartOutOfRange",
     .page = kPageMovieFrontLeftRight,
     .actions = {Chart(kRelease, 0, 8, {45, 1, 1}), Chart(kRelease, 2, 1, {45, 1, 1}),
                 Chart(kQRelease, 0, 0, {20, 0, 2}), Chart(kQRelease, 1, 7, {20000, 0, 2})}},
    {.name = "MovieFrontLinkedLowPassDrag",
     .page = kPageMovieFrontLeftRight,
     .link = true,
     .actions = {Chart(kDrag, 1, 7, {10000, 0, 1})},
     .gets = {{137, 1, 10}, {137, 0, 10}},
     .bands = {{0, 7, Field::kFrequency, 10000}}},
    {.name = "MovieFrontForeignFilterSlidersIgnored",
     .page = kPageMovieFrontLeftRight,
     .actions = {Slider(136, 2, 50), Slider(138, 0, 50), Slider(137, 6, 9)},
     .gets = {{136, 0, 20}}},
    {.name = "MovieFrontLevelShownOnTwin",
     .page = kPageMovieFrontLeftRight,
     .actions = {Slider(3, 0, 4)},
     .now = {F(2, 4)},
     .twins = {{3, 0, 4}}},
    {.name = "MovieFrontDeviceValues",
     .page = kPageMovieFrontLeftRight,
     .actions = {Set(137, 1, 8), Set(136, 2, 50), Set(91, 6, 300), Set(104, 5, 2)},
     .gets = {{137, 1, 8}, {136, 2, 0}, {91, 6, 0}, {104, 5, 2}, {103, 6, 0}, {18, 0, 0}},
     .bands = {{1, 7, Field::kFrequency, 8000}, {1, 6, Field::kQ, 2}}},

    // ---- movie centre ----
    {.name = "MovieCentreBandRelease",
     .page = kPageMovieCentre,
     .actions = {Chart(kRelease, 0, 1, {100, -3, 1})},
     .now = {F(92, 0, 0x00, 0x64)},
     .later = {F(98, 0, 0xE2)},
     .gets = {{93, 0, 100}, {99, 0, -3}}},
    {.name = "MovieCentreLowPassRelease",
     .page = kPageMovieCentre,
     .actions = {Chart(kRelease, 0, 7, {9000, 0, 1})},
     .now = {F(136, 2, 9)},
     .gets = {{137, 2, 9}}},
    {.name = "MovieCentreDelayShownOnTwin",
     .page = kPageMovieCentre,
     .actions = {Slider(15, 0, 7)},
     .now = {F(14, 7)},
     .twins = {{15, 0, 7}}},
    {.name = "MovieCentreDeviceValues",
     .page = kPageMovieCentre,
     .actions = {Set(137, 2, 16), Set(137, 0, 16)},
     .gets = {{137, 2, 16}, {137, 0, 0}, {15, 0, 10}, {93, 7, 0}},
     .bands = {{0, 7, Field::kFrequency, 16000}}},
    {.name = "MovieCentreIgnoresJointTuning",
     .page = kPageMovieCentre,
     .link = true,
     .actions = {Editor(kGainIn, 2, {200, 2, 1}), Editor(kGainIn, 6, {80, 2, 1})},
     .now = {F(98, 2, 20)},
     .gets = {{99, 0, 0}}},

    // ---- movie surround: channels 3 and 4 of the filters ----
    {.name = "MovieSurroundDelay",
     .page = kPageMovieSurround,
     .actions = {Slider(16, 0, 12)},
     .now = {F(15, 12)},
     .twins = {{16, 0, 12}}},
    {.name = "MovieSurroundLinkedRightLowPass",
     .page = kPageMovieSurround,
     .link = true,
     .actions = {Slider(137, 4, 10)},
     .now = {F(136, 4, 10)},
     .gets = {{137, 3, 10}},
     .bands = {{1, 7, Field::kFrequency, 10000}, {0, 7, Field::kFrequency, 10000}}},
    {.name = "MovieSurroundDeviceValues",
     .page = kPageMovieSurround,
     .actions = {Set(137, 3, 8), Set(137, 4, 12), Set(136, 0, 50)},
     .gets = {{137, 3, 8}, {137, 4, 12}, {136, 0, 0}, {136, 3, 20}, {16, 0, 0}},
     .bands = {{0, 7, Field::kFrequency, 8000}, {1, 7, Field::kFrequency, 12000}}},
    {.name = "MovieSurroundRightLowPassRelease",
     .page = kPageMovieSurround,
     .actions = {Chart(kRelease, 1, 7, {16000, 0, 1})},
     .now = {F(136, 4, 16)},
     .gets = {{137, 4, 16}}},
    {.name = "MovieSurroundQReleaseWaitsBehindTheGain",
     .page = kPageMovieSurround,
     .actions = {Chart(kRelease, 0, 6, {6000, -2, 1}), Chart(kQRelease, 0, 6, {6000, -2, 2})},
     .now = {F(93, 5, 0x17, 0x70)},
     .later = {F(99, 5, 0xEC), F(105, 5, 34)},
     .gets = {{94, 5, 6000}, {100, 5, -2}, {106, 5, 2}}},

    // ---- movie subwoofer: hertz low-pass, filter channel 5 ----
    {.name = "MovieSubwooferLowPassSliderUnscaled",
     .page = kPageMovieSubwoofer,
     .actions = {Slider(137, 5, 120)},
     .now = {F(136, 5, 120)},
     .bands = {{0, 7, Field::kFrequency, 120}}},
    {.name = "MovieSubwooferLowPassRelease",
     .page = kPageMovieSubwoofer,
     .actions = {Chart(kRelease, 0, 7, {150, 0, 1})},
     .now = {F(136, 5, 150)},
     .gets = {{137, 5, 150}}},
    {.name = "MovieSubwooferBandRelease",
     .page = kPageMovieSubwoofer,
     .actions = {Chart(kRelease, 0, 2, {90, 4, 1})},
     .now = {F(95, 1, 0x00, 0x5A)},
     .later = {F(101, 1, 40)},
     .gets = {{96, 1, 90}, {102, 1, 4}}},
    {.name = "MovieSubwooferDeviceValues",
     .page = kPageMovieSubwoofer,
     .actions = {Set(137, 5, 80), Set(137, 4, 12)},
     .gets = {{137, 5, 80}, {137, 4, 0}, {9, 0, 0}, {6, 0, 0}},
     .bands = {{0, 7, Field::kFrequency, 80}}},

    // ---- function page: button groups, the decode rule, the noise test ----
    {.name = "FunctionDecodeInAllowedMode",
     .page = kPageFunction,
     .actions = {Set(31, 0, 0), Group(23, 1)},
     .now = {F(22, 3)},
     .gets = {{23, 0, 3}}},
    {.name = "FunctionDecodeBackToOriginal",
     .page = kPageFunction,
     .actions = {Set(31, 0, 11), Group(23, 1), Group(23, 0)},
     .now = {F(22, 3), F(22, 1)},
     .gets = {{23, 0, 1}}},
    {.name = "FunctionDecodeRefusedInAc3",
     .page = kPageFunction,
     .actions = {Set(31, 0, 3), Group(23, 1)},
     .gets = {{23, 0, 1}}},
    {.name = "FunctionDecodeRefusedInMode2",
     .page = kPageFunction,
     .actions = {Set(31, 0, 2), Group(23, 1)},
     .gets = {{23, 0, 1}}},
    {.name = "FunctionListenButtonSendsZeroEveryTime",
     .page = kPageFunction,
     .actions = {Set(31, 0, 4), Group(31, 0), Group(31, 0)},
     .now = {F(30, 0), F(30, 0)},
     .gets = {{31, 0, 4}}},
    {.name = "FunctionNoiseTestAndChannels",
     .page = kPageFunction,
     .actions = {NoiseEntry(6), Group(35, 1), NoiseEntry(6), NoiseEntry(0), NoiseEntry(1),
                 Group(35, 0), NoiseEntry(5)},
     .now = {F(34, 1), F(34, 18), F(34, 11), F(34, 0)},
     .gets = {{35, 0, 0}}},
    {.name = "FunctionNoiseListValues",
     .page = kPageFunction,
     .actions = {Set(35, 0, 7), NoiseEntry(2), NoiseEntry(3), NoiseEntry(4), NoiseEntry(5)},
     .now = {F(34, 12), F(34, 13), F(34, 14), F(34, 17)},
     .gets = {{35, 0, 0}}},
    {.name = "FunctionGroupsSendTheirNumbers",
     .page = kPageFunction,
     .actions = {Group(32, 3), Group(33, 2), Group(34, 3), Group(0, 1)},
     .now = {F(31, 3), F(32, 2), F(33, 3)},
     .gets = {{32, 0, 3}, {33, 0, 2}, {34, 0, 3}}},
    {.name = "FunctionDeviceValues",
     .page = kPageFunction,
     .actions = {Set(32, 0, 4), Set(33, 0, 2), Set(34, 0, 9), Set(31, 0, 10.7), Set(36, 0, 3)},
     .gets = {{32, 0, 4}, {33, 0, 2}, {34, 0, 0}, {31, 0, 10}, {36, 0, 0}}},
};

// Reads what the chart itself holds, which can differ from the page's parameter once that has been
// cut to whole kilohertz.
double BandValue(const RingWnd_WndEQChart* chart, int band, Field field) {
  switch (field) {
    case Field::kFrequency:
      return chart->GetBandFrequency(band);
    case Field::kGain:
      return chart->GetBandGain(band);
    case Field::kQ:
      return chart->GetBandQ(band);
  }
  // Reached by none of the enumerators. NaN equals nothing, so a field added without a case here
  // would fail its rows.
  return NAN;
}

// Carries no state of its own; the row comes from GetParam and the page is built in the test body.
class PageCases : public ::testing::TestWithParam<Case> {};

TEST_P(PageCases, SendsAndShows) {
  const Case& c = GetParam();
  // Built per row with its page and joint tuning flag. Many rows count on the starting values,
  // such as 20 Hz for the high-pass and a Q of 1.
  PageHarness h(c.page, c.link);
  for (const Action& a : c.actions) {
    switch (a.what) {
      case Do::kSlider:
        h.Slider(a.a, a.b, a.value);
        break;
      case Do::kSelector:
        // The cast is exact, since the builder widened an int: -1 comes back as -1 and leaves as
        // 0xFF.
        h.Selector(a.a, static_cast<int>(a.value));
        break;
      case Do::kEditor:
        h.Editor(a.msg, a.a, a.triple);
        break;
      case Do::kChart:
        h.Chart(a.msg, a.a, a.b, a.triple);
        break;
      case Do::kSet:
        // Device() serves the function page as well as the chart pages, while Page() in kDragged
        // needs a page with charts.
        h.Device().SetParameter(a.a, a.b, a.value);
        break;
      case Do::kDragged:
        h.Page().Chart(a.a)->SetBandFrequency(a.b, a.value);
        break;
      case Do::kGroup:
        h.Group(a.a, static_cast<int>(a.value));
        break;
      case Do::kNoiseEntry:
        h.NoiseEntry(a.a);
        break;
    }
  }
  // Read before the clock moves: a paced gain that turned up here would not have waited at all.
  EXPECT_EQ(h.Sent(), c.now);
  // One millisecond short of the pause, so a gain that leaves too early is caught; the next step
  // completes exactly 200 ms.
  h.Clock().Advance(199);
  EXPECT_TRUE(h.Sent().empty()) << "a paced gain left early";
  h.Clock().Advance(1);
  // Frames that queued behind the gain belong here too. On the movie surround page a Q released
  // right after the point leaves at the same moment as the gain, but as the second frame.
  EXPECT_EQ(h.Sent(), c.later);
  // Read after the pause, so the delayed sends must not have altered what the page holds.
  for (const Get& g : c.gets)
    EXPECT_DOUBLE_EQ(h.Device().GetParameter(g.number, g.sub), g.value) << g.number << "/" << g.sub;
  for (const BandIs& b : c.bands) {
    EXPECT_DOUBLE_EQ(BandValue(h.Page().Chart(b.chart), b.band, b.field), b.value)
        << "chart " << b.chart << " band " << b.band;
  }
  EXPECT_EQ(h.twins, c.twins);
}

// ValuesIn copies the table while static objects are being set up, so kCases has to stay above
// this line. The row names become test names and must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(DevicePages, PageCases, ::testing::ValuesIn(kCases),
                         [](const auto& row) { return std::string(row.param.name); });

// ---- what the table cannot show ----

TEST(PageSends, GainTypedDuringThePauseFollowsTheReleasedGain) {
  PageHarness h(2);
  // Band 3 has index 2: its 300 Hz leave at once, and its 4 dB wait for the 200 ms mark.
  h.Chart(kRelease, 0, 3, {300, 4, 1});
  h.Clock().Advance(50);
  // Editor 2 is the same band, so its gain must line up behind the one still waiting.
  h.Editor(kGainIn, 2, {300, -1, 1});
  // After 50 ms just the frequency has gone, 300 being 0x012C. Sending the typed gain now would
  // let the older 4 dB overwrite it later.
  EXPECT_EQ(h.Sent(), (std::vector<Bytes>{F(108, 2, 0x01, 0x2C)}));
  // Completes the 200 ms since the release, not since the typing. 4 dB goes out as 40 and -1 dB as
  // -10 = 0xF6.
  h.Clock().Advance(150);
  // The device ends on the typed value, not on the released one.
  EXPECT_EQ(h.Sent(), (std::vector<Bytes>{F(117, 2, 40), F(117, 2, 0xF6)}));
}

// An edit made while the sink is offline is lost to the device but kept on the page, so the two
// may differ afterwards.
TEST(PageSends, OfflineSendsAreDroppedAndTheDisplayKeepsTheEdit) {
  PageHarness h(3);
  // Set before the edit, so that the immediate frequency frame is dropped as well as the later
  // gain.
  h.Sink().online = false;
  h.Chart(kRelease, 0, 5, {1000, 3, 1});
  h.Clock().Advance(200);
  EXPECT_TRUE(h.Sent().empty());
  // Band 5 is index 4 of parameters 111 and 120, the centre's frequency and gain.
  EXPECT_EQ(h.Page().GetParameter(111, 4), 1000);
  EXPECT_EQ(h.Page().GetParameter(120, 4), 3);
}

// Setting a parameter updates the stored band but leaves the sum curve as it was until
// RefreshCharts, so several values can be set before one redraw.
TEST(PageValues, SetParameterStoresWithoutRepainting) {
  PageHarness h(0);
  RingWnd_WndEQChart* chart = h.Page().Chart(0);
  // A copy to compare with later. begin() and end() come from two calls, which works as long as
  // SumCurve hands out the same storage both times.
  const std::vector<int32_t> before(chart->SumCurve().begin(), chart->SumCurve().end());
  // Index 3 of the gain parameter is band 4 on the chart, as band 0 is the high-pass.
  h.Page().SetParameter(125, 3, -4.5);
  EXPECT_EQ(h.Page().GetParameter(125, 3), -4.5);
  EXPECT_EQ(chart->GetBandGain(4), -4.5);  // stored as the device holds it
  EXPECT_EQ(std::vector<int32_t>(chart->SumCurve().begin(), chart->SumCurve().end()), before);
  h.Page().RefreshCharts();
  // The curve must really change here, or the equality above would prove nothing about the delay.
  EXPECT_NE(std::vector<int32_t>(chart->SumCurve().begin(), chart->SumCurve().end()), before);
  EXPECT_TRUE(h.Sent().empty());
}

// Sets the same values on the left channel with joint tuning off and on, then looks at the right
// one. Linked, it must hold the left channel's filters and band values; unlinked, its own starting
// values.
TEST(PageValues, ApplyLinkFlagCopiesTheLeftChannelOnlyWhenJoint) {
  for (bool link : {false, true}) {
    PageHarness h(4, link);
    RingWnd_WndEQChart* left = h.Page().Chart(0);
    h.Page().SetParameter(138, 3, 70);
    h.Page().SetParameter(139, 3, 9);
    // Index 6 is band 7. Parameters 112, 121 and 130 are the left channel's frequency, gain and Q;
    // 113, 122 and 131 are the right one's.
    h.Page().SetParameter(112, 6, 4321);
    h.Page().SetParameter(121, 6, -6);
    h.Page().SetParameter(130, 6, 3);
    h.Page().SetParameter(5, 0, 4);  // a level: never copied
    h.Page().ApplyLinkFlag();
    // Sub 3 is the left and sub 4 the right surround, and 20 is the starting value of both end
    // filters, in hertz here and in kilohertz for 139.
    EXPECT_EQ(h.Page().GetParameter(138, 4), link ? 70 : 20) << link;
    EXPECT_EQ(h.Page().GetParameter(139, 4), link ? 9 : 20) << link;
    EXPECT_EQ(h.Page().GetParameter(113, 6), link ? 4321 : 3780) << link;
    EXPECT_EQ(h.Page().GetParameter(122, 6), link ? -6 : 0) << link;
    EXPECT_EQ(h.Page().GetParameter(131, 6), link ? 3 : 1) << link;
    // The right level stays 0 in both runs although the left one was set to 4.
    EXPECT_EQ(h.Page().GetParameter(6, 0), 0) << link;
    for (int b = 0; b < 10; ++b) {
      // Unlinked, only the bands set on the left differ.
      const bool changed = b == 0 || b == 7 || b == 9;
      // Compares two yes-or-no answers: whether the bands are equal, and whether they should be.
      // Unlinked, band 7 has 4321 Hz against 3780, so both are false; band 1 was not touched, so
      // both are true.
      EXPECT_EQ(h.Page().Chart(1)->GetBandFrequency(b) == left->GetBandFrequency(b),
                link || !changed)
          << "band " << b;
    }
    // The copy changes the page alone; the device gets no frame from it.
    EXPECT_TRUE(h.Sent().empty());
  }
}

TEST(PageValues, MovieApplyLinkFlagCopiesSixBandsAndTheKilohertzLowPass) {
  PageHarness h(kPageMovieSurround, true);
  h.Page().SetParameter(137, 3, 9);
  // Index 5 is the last of the six movie bands, so a copy that stopped short would miss it.
  h.Page().SetParameter(94, 5, 4321);
  h.Page().SetParameter(100, 5, -6);
  h.Page().ApplyLinkFlag();
  EXPECT_EQ(h.Page().GetParameter(137, 4), 9);
  // Parameter 137 counts kilohertz and the chart hertz, so 9 has to arrive as 9000 at the
  // low-pass, which is band 7 here.
  EXPECT_EQ(h.Page().Chart(1)->GetBandFrequency(7), 9000);
  EXPECT_EQ(h.Page().GetParameter(95, 5), 4321);
  EXPECT_EQ(h.Page().GetParameter(101, 5), -6);
  // The left high-pass was not set, so the copy leaves the right one at its starting 20 Hz.
  EXPECT_EQ(h.Page().GetParameter(136, 4), 20);
  EXPECT_TRUE(h.Sent().empty());
}

// With one channel there is no partner to copy to, so the call must do nothing even when joint
// tuning is on.
TEST(PageValues, OnePageApplyLinkFlagDoesNothing) {
  PageHarness h(3, true);
  h.Page().ApplyLinkFlag();
  EXPECT_EQ(h.Page().ChannelCount(), 1);
  EXPECT_TRUE(h.Sent().empty());
}

// The subwoofer's chart is labelled from 0 to 220 in 11 steps of its own, and its low-pass counts
// in hertz and starts at 200.
TEST(PageLayout, SubwooferChartHasItsOwnAxis) {
  PageHarness h(5);
  const eqmath::FrequencyAxis& axis = h.Page().Chart(0)->Axis();
  ASSERT_EQ(axis.count, 11);
  EXPECT_EQ(axis.labels[0], 0);
  EXPECT_EQ(axis.labels[10], 220);
  EXPECT_EQ(h.Page().LowPass(0)->GetValue(), 200);
  // Even in kHz label mode a value of 200 has to be written as hertz.
  EXPECT_EQ(controls::SliderLabelText(controls::LabelMode::kHz, h.Page().LowPass(0)->GetValue()),
            QStringLiteral("200Hz"));
}

// Finds captions by text and exact rectangle, so moving or rewording one of the listed labels
// fails here.
TEST(PageLayout, CaptionsStandWhereThePageListsThem) {
  struct Expect {
    int page;
    const char* text;
    QRect rect;
  } const cases[] = {
      {kPageCentre, "音", {15, 130, 20, 20}},
      {kPageCentre, "乐", {15, 170, 20, 20}},
      {kPageMovieSurround, "绕", {515, 170, 20, 20}},
      {kPageMovieCentre, "Q值:", {15, 230, 35, 20}},
      {kPageMovieFrontLeftRight, "频率:", {515, 235, 35, 20}},
  };
  for (const Expect& e : cases) {
    PageHarness h(e.page);
    // The same text may stand in more than one place, so the rectangles of the matching labels are
    // collected and one of them has to be the expected one.
    std::vector<QRect> found;
    // A widget's geometry is relative to its parent, so it takes direct children to get positions
    // in the page's own coordinates.
    for (const QLabel* label : h.Device().findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
      if (label->text() == QString::fromUtf8(e.text)) found.push_back(label->geometry());
    }
    EXPECT_NE(std::find(found.begin(), found.end(), e.rect), found.end())
        << "page " << e.page << " " << e.text;
  }
}

// ---- the function page's controls ----

TEST(FunctionPage, StartsOnEveryGroupsFirstButtonWithTheListClosedOff) {
  PageHarness h(kPageFunction);
  RingWnd_WndFunctn& page = h.Function();
  // Pairs of a group's parameter and its starting value: groups 32 and 33 start at 1, the others
  // at 0.
  for (const auto& [param, first] :
       std::vector<std::pair<int, double>>{{31, 0}, {32, 1}, {33, 1}, {35, 0}, {34, 0}, {23, 0}}) {
    // Ends the test before the next line would follow a null pointer.
    ASSERT_NE(page.GroupOf(param), nullptr) << param;
    EXPECT_EQ(page.GroupOf(param)->GetValue(), first) << param;
  }
  EXPECT_EQ(page.ListenMode()->Text(), QStringLiteral("PCM 2.1CH"));
  EXPECT_EQ(page.NoiseTest()->Text(), QStringLiteral("OFF"));
  EXPECT_FALSE(page.NoiseChannels()->isEnabled());
  EXPECT_EQ(page.NoiseChannels()->currentIndex(), 0);
  // Six channels after the empty entry 0, so index 6 is the last.
  EXPECT_EQ(page.NoiseChannels()->count(), 7);
  EXPECT_EQ(page.NoiseChannels()->itemText(6), QStringLiteral("SW"));
}

// Device value 3 belongs to the second button and 1 to the first. Whether the second may be chosen
// depends on the mode in parameter 31: this test and the table refuse it in 2 and 3 and accept it
// in 0, 8 and 11.
TEST(FunctionPage, DecodeGroupShowsWhatTheDeviceHolds) {
  PageHarness h(kPageFunction);
  RingWnd_WndBtnGroup* decode = h.Function().GroupOf(23);
  h.Device().SetParameter(23, 0, 3);
  EXPECT_EQ(decode->GetValue(), 1) << "LPCM";
  h.Device().SetParameter(23, 0, 1);
  EXPECT_EQ(decode->GetValue(), 0) << "original";

  // A refused click puts the group back instead of showing a mode that was never sent.
  h.Device().SetParameter(31, 0, 3);
  QTest::mouseClick(decode->Button(1), Qt::LeftButton);
  EXPECT_TRUE(h.Sent().empty());
  EXPECT_EQ(decode->GetValue(), 0);
  // The flag kept outside the page must stay on the original mode too.
  EXPECT_EQ(params::GetModeFlags(), 1);

  h.Device().SetParameter(31, 0, 8);
  QTest::mouseClick(decode->Button(1), Qt::LeftButton);
  EXPECT_EQ(h.Sent(), (std::vector<Bytes>{F(22, 3)}));
  EXPECT_EQ(decode->GetValue(), 1);
}

// The device's report and the user's choice are kept apart: a report sets the indicator text and
// the list, while the group and parameter 35 stay where the user left them.
TEST(FunctionPage, NoiseReportMovesOnlyTheIndicatorAndTheList) {
  PageHarness h(kPageFunction);
  RingWnd_WndFunctn& page = h.Function();
  QTest::mouseClick(page.GroupOf(35)->Button(1), Qt::LeftButton);
  // Puts the list on a channel first, so that its return to entry 0 below is a real change.
  h.NoiseEntry(3);
  h.Device().SetParameter(35, 0, 7);
  EXPECT_EQ(page.NoiseTest()->Text(), QStringLiteral("SL"));
  EXPECT_TRUE(page.NoiseChannels()->isEnabled());
  EXPECT_EQ(page.NoiseChannels()->currentIndex(), 0) << "back on the empty entry";
  h.Device().SetParameter(35, 0, 0);
  EXPECT_FALSE(page.NoiseChannels()->isEnabled());
  EXPECT_EQ(page.GroupOf(35)->GetValue(), 1) << "the group keeps the user's choice";
  // Gives the group's 1, not the 0 just reported. In the table the same rule makes parameter 35
  // read 0 after a report of 7, because the group was never switched on there.
  EXPECT_EQ(page.GetParameter(35, 0), 1);
}

// Uses real events in place of the harness calls, so the connections from the button group and the
// list to the page are tested as well.
TEST(FunctionPage, MouseOnTheNoiseTestAndKeysOnTheChannelList) {
  PageHarness h(kPageFunction);
  RingWnd_WndFunctn& page = h.Function();
  QTest::mouseClick(page.GroupOf(35)->Button(1), Qt::LeftButton);
  EXPECT_EQ(h.Sent(), (std::vector<Bytes>{F(34, 1)}));
  QComboBox* list = page.NoiseChannels();
  ASSERT_TRUE(list->isEnabled());
  list->setFocus();
  // End jumps to the last entry, and the check below wants a single frame for it: the channels
  // passed over must not be sent.
  QTest::keyClick(list, Qt::Key_End);
  EXPECT_EQ(list->currentText(), QStringLiteral("SW"));
  EXPECT_EQ(h.Sent(), (std::vector<Bytes>{F(34, 18)}));
  // Switching off sends a single 0. The list goes back to entry 0 at the same time and must not
  // add a frame of its own.
  QTest::mouseClick(page.GroupOf(35)->Button(0), Qt::LeftButton);
  EXPECT_EQ(h.Sent(), (std::vector<Bytes>{F(34, 0)}));
  EXPECT_FALSE(list->isEnabled());
  EXPECT_EQ(list->currentIndex(), 0);
}

// ---- the controls' real events reach the page ----

TEST(PageWiring, DraggedPointSendsFrequencyThenGainForTheDraggedChannelOnly) {
  // Page 2 with joint tuning on: a drag on the right chart must show on both channels but be sent
  // for the right one.
  PageHarness h(2, true);
  RingWnd_WndEQChart* chart = h.Page().Chart(1);
  // Taken before the press, since the point moves along with the drag.
  const QPoint from = PageHarness::PointOf(chart, 4);
  PageHarness::Press(chart, from);
  // Up on the screen is a smaller y, so this raises the gain above 0.
  PageHarness::Move(chart, from + QPoint(0, -40));
  PageHarness::Release(chart, from + QPoint(0, -40));
  const std::vector<Bytes> now = h.Sent();
  // Guards the indexing below. In a frame byte 2 is the code, byte 3 the index and byte 4 the
  // first value byte.
  ASSERT_EQ(now.size(), 1u);
  EXPECT_EQ(now[0][2], 109) << "right channel frequency";
  EXPECT_EQ(now[0][3], 3);
  h.Clock().Advance(200);
  const std::vector<Bytes> later = h.Sent();
  ASSERT_EQ(later.size(), 1u);
  EXPECT_EQ(later[0][2], 118) << "right channel gain";
  // Read from the chart instead of written out, because how many decibels 40 pixels make depends
  // on the chart's scale.
  const double gain = chart->GetBandGain(4);
  EXPECT_GT(gain, 0);
  // Both sides are compared as a signed byte of rounded tenths, so 4.04 dB would count as 40.
  EXPECT_EQ(static_cast<int8_t>(later[0][4]), static_cast<int8_t>(std::lround(gain * 10)));
  // Shown on the left as well, sent for it never.
  EXPECT_DOUBLE_EQ(h.Page().GetParameter(118, 3), gain);
  EXPECT_DOUBLE_EQ(h.Page().Chart(0)->GetBandGain(4), gain);
}

TEST(PageWiring, SelectorArrowsAndEditorEnter) {
  PageHarness h(2);
  controls::StepSelector* channels = h.Page().SelectorOf(18);
  ASSERT_NE(channels, nullptr);
  // One click takes the selector to 1, which it shows as L/L and sends under code 17 for parameter
  // 18.
  QTest::mouseClick(channels->UpArrow(), Qt::LeftButton);
  EXPECT_EQ(channels->Text(), QStringLiteral("L/L"));
  EXPECT_EQ(h.Sent(), (std::vector<Bytes>{F(17, 1)}));

  // Editor 1 of chart 0 goes out with index 1 and is band 2 on the chart.
  RingWnd_WndPEQ* editor = h.Page().Editor(0, 1);
  QWidget* edit = editor->FrequencyEdit();
  edit->setFocus();
  // Selects the old text, so that the typed 95 replaces it instead of being added to it.
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(edit, QStringLiteral("95"));
  // Return enters the value. The single frame expected below shows that the keystrokes before it
  // sent nothing.
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(h.Sent(), (std::vector<Bytes>{F(108, 1, 0x00, 95)}));
  EXPECT_EQ(h.Page().Chart(0)->GetBandFrequency(2), 95);
}

// A slider sends while it is being dragged, and the last of those frames has to match the place
// where it stops.
TEST(PageWiring, SliderDragSendsEveryWholeStep) {
  PageHarness h(3);
  RingWnd_WndHSlider* delay = h.Page().SliderOf(15, 0);
  ASSERT_NE(delay, nullptr);
  // Has to land on the thumb while the delay is still at its starting value, so it is worked out
  // from the slider's width; a change to the slider's layout must be carried over here.
  const QPoint thumb(8 + (delay->width() - 58) / 2, 10);
  PageHarness::Press(delay, thumb);
  PageHarness::Move(delay, thumb + QPoint(30, 0));
  PageHarness::Release(delay, thumb + QPoint(30, 0));
  const std::vector<Bytes> sent = h.Sent();
  // The loop below would pass on an empty list, and back() needs at least one frame.
  ASSERT_FALSE(sent.empty());
  for (const Bytes& f : sent)
    EXPECT_EQ(f[2], 14);
  // Otherwise the device would be left on a value that the page no longer shows.
  EXPECT_EQ(sent.back()[3], static_cast<uint8_t>(delay->GetValue()));
  // The delay starts at 10, so this proves that the move to the right really took hold of the
  // thumb.
  EXPECT_GT(delay->GetValue(), 10);
}

}  // namespace
}  // namespace pagetest
