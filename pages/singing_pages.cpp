// The six singing-mode pages: microphone, effect, front, centre, surround, subwoofer.
#include "pages/page_spec.h"

namespace pages {

namespace {

using K = eqmath::EqBandKind;
using enum controls::LabelMode;

// ---- microphone (page 0) ----

constexpr Channel kMicChannels[] = {{.freqParam = 116,
                                     .gainParam = 125,
                                     .qParam = 134,
                                     .hpParam = 167,
                                     .lpParam = 170,
                                     .editorX = 50,
                                     .chart = {0, 280, 985, 240}}};
// The first and last entries are the filter corners, and the eight peaking entries between them
// match bands = 8 in kMicrophonePage, so adding a band means changing both places. Frequencies are
// in hertz and rise from entry to entry. Compared with kMusicBands only the first two peaking
// bands differ, 80 and 150 here against 40 and 80 there.
constexpr ChartBand kMicBands[] = {
    {.kind = K::HighPass, .frequency = 20},  {.kind = K::Peaking, .frequency = 80},
    {.kind = K::Peaking, .frequency = 150},  {.kind = K::Peaking, .frequency = 200},
    {.kind = K::Peaking, .frequency = 500},  {.kind = K::Peaking, .frequency = 900},
    {.kind = K::Peaking, .frequency = 1860}, {.kind = K::Peaking, .frequency = 3780},
    {.kind = K::Peaking, .frequency = 6000}, {.kind = K::LowPass20k, .frequency = 20000},
};
// Corner values use the directory's units: param 167 counts hertz, so 20 is 20 Hz, while param 170
// counts kilohertz, so 20 is 20 kHz. They agree with the 20 and 20000 at the ends of kMicBands.
// Both numbers are also hpParam and lpParam in kMicChannels and have to change together with them.
// The selector's off value 0 lies inside the range 0 to 3 of param 20, so the lowest setting is
// the one that reads as off.
constexpr Item kMicItems[] = {
    Label{.rect = {510, 80, 80, 20}, .captionOf = 167},
    Label{.rect = {510, 130, 80, 20}, .captionOf = 170},
    Label{.rect = {510, 180, 80, 20}, .captionOf = 20},
    Slider{.rect = {600, 80, 170, 20}, .param = 167, .value = 20},
    Slider{.rect = {600, 130, 170, 20}, .param = 170, .value = 20},
    Selector{.rect = {600, 180, 70, 22}, .param = 20, .off = 0},
    EditorLabels{.x = 15, .gainY = 60, .frequencyY = 200, .qY = 220},
    Editors{.top = 50, .height = 200},
    Charts{},
};

// ---- effect (page 1): three fixed tone bands, every parameter a single value ----

constexpr Channel kEffectChannels[] = {
    {.gainParam = 162, .hpParam = 161, .lpParam = 160, .editorX = 50, .chart = {0, 280, 985, 240}}};
// The channel names only gainParam 162; the directory gives the low, mid and high gains the
// consecutive numbers 162, 163 and 164, in the same order as 200, 1000 and 3000 here. The closing
// corner is 16000 rather than 20000 because param 160 goes no higher than 16 kHz.
constexpr ChartBand kEffectBands[] = {
    {.kind = K::HighPass, .frequency = 20},       {.kind = K::FixedPeaking, .frequency = 200},
    {.kind = K::FixedPeaking, .frequency = 1000}, {.kind = K::FixedPeaking, .frequency = 3000},
    {.kind = K::LowPass16k, .frequency = 16000},
};
// Sliders 161 and 160 edit the same parameters that kEffectChannels uses as its corners, and their
// start values 20 and 16 agree with the 20 Hz and 16000 Hz ends of kEffectBands. The mode
// kKHzPass16 is set on the three low-passes 157, 158 and 160, whose range ends at 16. Columns lie
// 190 apart, so a slider 170 wide leaves a gap of 20, and each slider sits 20 below its label.
constexpr Item kEffectItems[] = {
    EditorLabels{.x = 15, .gainY = 60, .frequencyY = 200, .qY = 220},
    Editors{.top = 50, .height = 200},
    Charts{},
    // A grid of labels with their sliders below, row by row through three columns.
    Label{.rect = {230, 45, 80, 20}, .captionOf = 159},
    Slider{.rect = {230, 65, 170, 20}, .param = 159, .value = 20},
    Label{.rect = {420, 45, 80, 20}, .captionOf = 152},
    Slider{.rect = {420, 65, 170, 20}, .param = 152, .value = 100},
    Label{.rect = {610, 45, 80, 20}, .captionOf = 155},
    Slider{.rect = {610, 65, 170, 20}, .param = 155, .value = 20},
    Label{.rect = {230, 90, 80, 20}, .captionOf = 158},
    Slider{.rect = {230, 110, 170, 20}, .param = 158, .value = 16, .mode = kKHzPass16},
    Label{.rect = {420, 90, 80, 20}, .captionOf = 153},
    Slider{.rect = {420, 110, 170, 20}, .param = 153, .value = 10},
    Label{.rect = {610, 90, 80, 20}, .captionOf = 157},
    Slider{.rect = {610, 110, 170, 20}, .param = 157, .value = 16, .mode = kKHzPass16},
    Label{.rect = {230, 135, 80, 20}, .captionOf = 161},
    Slider{.rect = {230, 155, 170, 20}, .param = 161, .value = 20},
    Label{.rect = {420, 135, 80, 20}, .captionOf = 154},
    Slider{.rect = {420, 155, 170, 20}, .param = 154, .value = 20},
    Label{.rect = {610, 135, 80, 20}, .captionOf = 156},
    Slider{.rect = {610, 155, 170, 20}, .param = 156, .value = 20},
    Label{.rect = {230, 185, 80, 20}, .captionOf = 160},
    Slider{.rect = {230, 205, 170, 20}, .param = 160, .value = 16, .mode = kKHzPass16},
    Label{.rect = {420, 185, 80, 20}, .captionOf = 165},
    Slider{.rect = {420, 205, 170, 20}, .param = 165, .value = 4},
    // The fourth column, top to bottom.
    Label{.rect = {800, 45, 80, 20}, .captionOf = 11},
    Slider{.rect = {800, 65, 170, 20}, .param = 11, .value = 0},
    Label{.rect = {800, 90, 80, 20}, .captionOf = 12},
    Slider{.rect = {800, 110, 170, 20}, .param = 12, .value = 0},
    Label{.rect = {800, 135, 80, 20}, .captionOf = 13},
    Slider{.rect = {800, 155, 170, 20}, .param = 13, .value = 0},
    Label{.rect = {800, 185, 80, 20}, .captionOf = 14},
    Slider{.rect = {800, 205, 170, 20}, .param = 14, .value = 0},
};

// ---- the music outputs share one set of start frequencies ----

constexpr ChartBand kMusicBands[] = {
    {.kind = K::HighPass, .frequency = 20},  {.kind = K::Peaking, .frequency = 40},
    {.kind = K::Peaking, .frequency = 80},   {.kind = K::Peaking, .frequency = 200},
    {.kind = K::Peaking, .frequency = 500},  {.kind = K::Peaking, .frequency = 900},
    {.kind = K::Peaking, .frequency = 1860}, {.kind = K::Peaking, .frequency = 3780},
    {.kind = K::Peaking, .frequency = 6000}, {.kind = K::LowPass20k, .frequency = 20000},
};

// ---- front left/right (page 2) ----

constexpr Channel kFrontChannels[] = {
    {.freqParam = 109,
     .gainParam = 118,
     .qParam = 127,
     .hpParam = 138,
     .lpParam = 139,
     .editorX = 50,
     .chart = {0, 280, 480, 240}},
    {.freqParam = 110,
     .gainParam = 119,
     .qParam = 128,
     .hpParam = 138,
     .lpParam = 139,
     .filterSub = 1,
     .editorX = 550,
     .chart = {500, 280, 480, 240}},
};
// Both sides share params 138 and 139 and differ only in sub: none given for the left, 1 for the
// right, matching filterSub in kFrontChannels. The directory has one caption per number, so
// captionOf could not tell left from right, and these labels carry their own text. The control
// rows end at 80, above the editors that start at 90; the editors end at 90 + 190 = 280, exactly
// where the charts begin. The right half repeats the left one's editor labels shifted by 500.
constexpr Item kFrontItems[] = {
    EditorLabels{.x = 15, .gainY = 95, .frequencyY = 235, .qY = 260},
    Stacked{.x = 15, .top = 130, .pitch = 20, .text = QT_TRANSLATE_NOOP("ChannelPage", "左声道")},
    EditorLabels{.x = 515, .gainY = 95, .frequencyY = 235, .qY = 260},
    Stacked{.x = 515, .top = 130, .pitch = 20, .text = QT_TRANSLATE_NOOP("ChannelPage", "右声道")},
    Label{.rect = {20, 5, 70, 20}, .captionOf = 2},
    Slider{.rect = {90, 0, 150, 20}, .param = 2, .value = 0},
    Label{.rect = {250, 5, 70, 20}, .captionOf = 3},
    Slider{.rect = {320, 0, 150, 20}, .param = 3, .value = 0},
    Label{.rect = {20, 35, 50, 20}, .captionOf = 18},
    Selector{.kind = SelectorKind::kChannelPair, .rect = {90, 30, 70, 22}, .param = 18, .off = -1},
    Label{.rect = {250, 35, 30, 25}, .captionOf = 19},
    // The off value lies outside the range, so a stepped pitch never reads "OFF".
    Selector{.rect = {320, 30, 70, 22}, .param = 19, .off = -10},
    Label{.rect = {20, 65, 60, 20}, .text = QT_TRANSLATE_NOOP("ChannelPage", "左声道高通")},
    Slider{.rect = {90, 60, 150, 20}, .param = 138, .value = 20},
    Label{.rect = {250, 65, 60, 20}, .text = QT_TRANSLATE_NOOP("ChannelPage", "左声道低通")},
    Slider{.rect = {320, 60, 150, 20}, .param = 139, .value = 20},
    Label{.rect = {520, 65, 60, 20}, .text = QT_TRANSLATE_NOOP("ChannelPage", "右声道高通")},
    Slider{.rect = {590, 60, 150, 20}, .param = 138, .sub = 1, .value = 20},
    Label{.rect = {750, 65, 60, 20}, .text = QT_TRANSLATE_NOOP("ChannelPage", "右声道低通")},
    Slider{.rect = {820, 60, 150, 20}, .param = 139, .sub = 1, .value = 20},
    Editors{.top = 90, .height = 190},
    Charts{},
};

// ---- centre (page 3) ----

constexpr Channel kCentreChannels[] = {{.freqParam = 111,
                                        .gainParam = 120,
                                        .qParam = 129,
                                        .hpParam = 138,
                                        .lpParam = 139,
                                        .filterSub = 2,
                                        .editorX = 50,
                                        .chart = {0, 280, 985, 240}}};
// Sub 2 on the two corner sliders has to equal filterSub in kCentreChannels, or they would set
// another channel's filter. Start values are 20 Hz for the high-pass and 20 kHz for the low-pass,
// like the ends of kMusicBands. The delay starts at 10 ms, the middle of its range of 0 to 20.
constexpr Item kCentreItems[] = {
    EditorLabels{.x = 15, .gainY = 95, .frequencyY = 235, .qY = 260},
    Stacked{.x = 15, .top = 130, .pitch = 40, .text = QT_TRANSLATE_NOOP("ChannelPage", "音乐")},
    // The page calls the centre level music, not by its caption.
    Label{.rect = {30, 35, 50, 20}, .text = QT_TRANSLATE_NOOP("ChannelPage", "音乐音量")},
    Slider{.rect = {90, 30, 150, 20}, .param = 4, .value = 0},
    Label{.rect = {250, 35, 50, 20}, .captionOf = 15},
    Slider{.rect = {320, 30, 150, 20}, .param = 15, .value = 10},
    Label{.rect = {30, 65, 50, 20}, .text = QT_TRANSLATE_NOOP("ChannelPage", "音乐高通")},
    Slider{.rect = {90, 60, 150, 20}, .param = 138, .sub = 2, .value = 20},
    Label{.rect = {260, 65, 60, 20}, .text = QT_TRANSLATE_NOOP("ChannelPage", "音乐低通")},
    Slider{.rect = {320, 60, 150, 20}, .param = 139, .sub = 2, .value = 20},
    Editors{.top = 90, .height = 190},
    Charts{},
};

// ---- surround (page 4) ----

constexpr Channel kSurroundChannels[] = {
    {.freqParam = 112,
     .gainParam = 121,
     .qParam = 130,
     .hpParam = 138,
     .lpParam = 139,
     .filterSub = 3,
     .editorX = 50,
     .chart = {0, 280, 480, 240}},
    {.freqParam = 113,
     .gainParam = 122,
     .qParam = 131,
     .hpParam = 138,
     .lpParam = 139,
     .filterSub = 4,
     .editorX = 550,
     .chart = {500, 280, 480, 240}},
};
// Four levels are set here, 5 and 6 for the rear pair and 7 and 8 for the side pair, but only two
// channels have band editors and charts. Delay 16 is a single parameter for the whole surround
// group. Subs 3 and 4 on the corner sliders pair with the filterSub values of the left and right
// channel. The top row is listed last but placed at y = 5, since each item carries its own
// position.
constexpr Item kSurroundItems[] = {
    EditorLabels{.x = 15, .gainY = 95, .frequencyY = 235, .qY = 260},
    Stacked{.x = 15, .top = 130, .pitch = 20, .text = QT_TRANSLATE_NOOP("ChannelPage", "左环绕")},
    EditorLabels{.x = 515, .gainY = 95, .frequencyY = 235, .qY = 260},
    Stacked{.x = 515, .top = 130, .pitch = 20, .text = QT_TRANSLATE_NOOP("ChannelPage", "右环绕")},
    Label{.rect = {20, 35, 60, 20}, .captionOf = 5},
    Slider{.rect = {90, 30, 150, 20}, .param = 5, .value = 0},
    Label{.rect = {250, 35, 60, 20}, .captionOf = 6},
    Slider{.rect = {320, 30, 150, 20}, .param = 6, .value = 0},
    Label{.rect = {770, 35, 60, 20}, .captionOf = 16},
    Slider{.rect = {830, 30, 150, 20}, .param = 16, .value = 10},
    Label{.rect = {20, 65, 60, 20}, .text = QT_TRANSLATE_NOOP("ChannelPage", "环绕左高通")},
    Slider{.rect = {90, 60, 150, 20}, .param = 138, .sub = 3, .value = 20},
    Label{.rect = {250, 65, 60, 20}, .text = QT_TRANSLATE_NOOP("ChannelPage", "环绕左低通")},
    Slider{.rect = {320, 60, 150, 20}, .param = 139, .sub = 3, .value = 20},
    Label{.rect = {520, 65, 60, 20}, .text = QT_TRANSLATE_NOOP("ChannelPage", "环绕右高通")},
    Slider{.rect = {590, 60, 150, 20}, .param = 138, .sub = 4, .value = 20},
    Label{.rect = {770, 65, 60, 20}, .text = QT_TRANSLATE_NOOP("ChannelPage", "环绕右低通")},
    Slider{.rect = {830, 60, 150, 20}, .param = 139, .sub = 4, .value = 20},
    Label{.rect = {20, 5, 60, 20}, .captionOf = 7},
    Slider{.rect = {90, 5, 150, 20}, .param = 7, .value = 0},
    Label{.rect = {250, 5, 60, 20}, .captionOf = 8},
    Slider{.rect = {320, 5, 150, 20}, .param = 8, .value = 0},
    Editors{.top = 90, .height = 190},
    Charts{},
};

// ---- subwoofer (page 5): everything below a few hundred hertz, low-pass in hertz ----

constexpr Channel kSubwooferChannels[] = {{.freqParam = 114,
                                           .gainParam = 123,
                                           .qParam = 132,
                                           .hpParam = 138,
                                           .lpParam = 139,
                                           .filterSub = 5,
                                           .editorX = 50,
                                           .chart = {0, 280, 985, 240}}};
// All eight peaking bands sit between 40 and 160 Hz, inside corners at 20 and 200 Hz. The list
// keeps the same shape as kMusicBands, a high-pass, eight peaking bands and a low-pass, and so
// fits bands = 8 in kSubwooferPage.
constexpr ChartBand kSubwooferBands[] = {
    {.kind = K::HighPass, .frequency = 20}, {.kind = K::Peaking, .frequency = 40},
    {.kind = K::Peaking, .frequency = 50},  {.kind = K::Peaking, .frequency = 65},
    {.kind = K::Peaking, .frequency = 80},  {.kind = K::Peaking, .frequency = 100},
    {.kind = K::Peaking, .frequency = 120}, {.kind = K::Peaking, .frequency = 140},
    {.kind = K::Peaking, .frequency = 160}, {.kind = K::LowPass200, .frequency = 200},
};
// The low-pass starts at 200, not 20, because param 139 counts hertz for the subwoofer: 200 is the
// top of its range of 20 to 200 and equals the last entry of kSubwooferBands. Sub 5 on both corner
// sliders must stay equal to filterSub in kSubwooferChannels.
constexpr Item kSubwooferItems[] = {
    EditorLabels{.x = 15, .gainY = 55, .frequencyY = 195, .qY = 225},
    Label{.rect = {510, 80, 80, 20}, .captionOf = 9},
    Slider{.rect = {600, 80, 170, 20}, .param = 9, .value = 0},
    Label{.rect = {510, 130, 80, 20}, .text = QT_TRANSLATE_NOOP("ChannelPage", "超重低音高通")},
    Slider{.rect = {600, 130, 170, 20}, .param = 138, .sub = 5, .value = 20},
    Label{.rect = {510, 180, 80, 20}, .text = QT_TRANSLATE_NOOP("ChannelPage", "超重低音低通")},
    Slider{.rect = {600, 180, 170, 20}, .param = 139, .sub = 5, .value = 200},
    Editors{.top = 50, .height = 200},
    Charts{},
};

}  // namespace

// A const object at namespace scope has internal linkage by default, so extern is what makes the
// pages visible to other translation units. The corner form is kValue because 167 and 170 are
// separate parameters with a single sub, sent as kValue, unlike 138 and 139, which hold one value
// per channel.
extern const PageSpec kMicrophonePage = {
    .bands = 8,
    .corners = CornerForm::kValue,
    .channels = kMicChannels,
    .chartBands = kMicBands,
    .items = kMicItems,
};

// Designated initializers must follow the order in which PageSpec declares its members, so
// gainStep has to stay between chartBands and items. The tone gains get a step of their own: the
// directory encodes 162 to 164 as kS8, while the band gains of the other pages use kGain, which
// works in tenths of a decibel.
extern const PageSpec kEffectPage = {
    .group = GroupKind::kTone,
    .bands = 3,
    .corners = CornerForm::kValue,
    .channels = kEffectChannels,
    .chartBands = kEffectBands,
    .gainStep = kToneGainStep,
    .items = kEffectItems,
    .plainSubs = 3,
};

// The corner form is left at its default here and on the centre, surround and subwoofer pages,
// which all address params 138 and 139 through filterSub. One chart band list serves both
// channels.
extern const PageSpec kFrontPage = {
    .bands = 8,
    .channels = kFrontChannels,
    .chartBands = kMusicBands,
    .items = kFrontItems,
};

// An edit to kMusicBands for this page also moves the front and surround pages, which use the same
// list.
extern const PageSpec kCentrePage = {
    .bands = 8,
    .channels = kCentreChannels,
    .chartBands = kMusicBands,
    .items = kCentreItems,
};

// Both surround channels start from the same bands; they differ in parameter numbers, filterSub
// and position.
extern const PageSpec kSurroundPage = {
    .bands = 8,
    .channels = kSurroundChannels,
    .chartBands = kMusicBands,
    .items = kSurroundItems,
};

// With lpUnit 1 the low-pass value is already in hertz, so 200 means 200 Hz, whereas 20 on the
// other music pages means 20000 Hz. This goes together with the start value 200 in kSubwooferItems
// and the hertz range the directory returns for this channel.
extern const PageSpec kSubwooferPage = {
    .bands = 8,
    .lpUnit = 1,
    .channels = kSubwooferChannels,
    .chartBands = kSubwooferBands,
    .subwooferAxis = true,
    .items = kSubwooferItems,
};

}  // namespace pages
