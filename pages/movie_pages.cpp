// The four movie-mode output pages: front, centre, surround, subwoofer. Six bands per channel,
// filters 136/137; the levels and delays are the same parameters as on the singing pages.
#include "pages/page_spec.h"

namespace pages {

namespace {

using K = eqmath::EqBandKind;
using enum controls::LabelMode;

// ---- front left/right (page 7) ----

constexpr Channel kFrontChannels[] = {
    {.freqParam = 91,
     .gainParam = 97,
     .qParam = 103,
     .hpParam = 136,
     .lpParam = 137,
     .editorX = 50,
     .chart = {0, 280, 480, 240}},
    {.freqParam = 92,
     .gainParam = 98,
     .qParam = 104,
     .hpParam = 136,
     .lpParam = 137,
     .filterSub = 1,
     .editorX = 550,
     .chart = {500, 280, 480, 240}},
};
// One table serves both channels, so left and right start from the same curve. Editor k belongs to
// entry k + 1: editor 0 starts at 50 Hz. The table must keep bands + 2 entries, here 8, because
// LastBand() takes the last one, 7, as the low-pass corner.
constexpr ChartBand kFrontBands[] = {
    {.kind = K::HighPass, .frequency = 20},  {.kind = K::Peaking, .frequency = 50},
    {.kind = K::Peaking, .frequency = 200},  {.kind = K::Peaking, .frequency = 500},
    {.kind = K::Peaking, .frequency = 1000}, {.kind = K::Peaking, .frequency = 3780},
    {.kind = K::Peaking, .frequency = 8000}, {.kind = K::LowPass20k, .frequency = 20000},
};
// Items are created in this order, and Qt stacks a later sibling above an earlier one. The left
// high-pass label reaches x 100 while its slider starts at 90, so the slider lies on top; the
// editors end at y 90 + 200 = 290, ten pixels into the charts that follow them. The filter labels
// need their own text because captionOf takes no sub-index and could not tell left from right.
constexpr Item kFrontItems[] = {
    EditorLabels{.x = 15, .gainY = 95, .frequencyY = 235, .qY = 260},
    Stacked{.x = 15, .top = 130, .pitch = 20, .text = QT_TRANSLATE_NOOP("ChannelPage", "左声道")},
    EditorLabels{.x = 515, .gainY = 95, .frequencyY = 235, .qY = 260},
    Stacked{.x = 515, .top = 130, .pitch = 20, .text = QT_TRANSLATE_NOOP("ChannelPage", "右声道")},
    Label{.rect = {20, 35, 70, 20}, .captionOf = 2},
    Label{.rect = {250, 35, 70, 20}, .captionOf = 3},
    Label{.rect = {20, 65, 80, 20}, .text = QT_TRANSLATE_NOOP("ChannelPage", "左声道高通")},
    Label{.rect = {250, 65, 80, 20}, .text = QT_TRANSLATE_NOOP("ChannelPage", "左声道低通")},
    Label{.rect = {520, 65, 80, 20}, .text = QT_TRANSLATE_NOOP("ChannelPage", "右声道高通")},
    Label{.rect = {750, 65, 80, 20}, .text = QT_TRANSLATE_NOOP("ChannelPage", "右声道低通")},
    Slider{.rect = {90, 30, 150, 20}, .param = 2, .value = 0},
    Slider{.rect = {320, 30, 150, 20}, .param = 3, .value = 0},
    Slider{.rect = {90, 60, 150, 20}, .param = 136, .value = 20},
    Slider{.rect = {320, 60, 150, 20}, .param = 137, .value = 20},
    Slider{.rect = {590, 60, 150, 20}, .param = 136, .sub = 1, .value = 20},
    Slider{.rect = {820, 60, 150, 20}, .param = 137, .sub = 1, .value = 20},
    Editors{.top = 90, .height = 200},
    Charts{},
};

// ---- centre (page 8): one channel, the sliders in a column right of the editors ----

constexpr Channel kCentreChannels[] = {{.freqParam = 93,
                                        .gainParam = 99,
                                        .qParam = 105,
                                        .hpParam = 136,
                                        .lpParam = 137,
                                        .filterSub = 2,
                                        .editorX = 50,
                                        .chart = {0, 250, 985, 240}}};
// Two start frequencies differ from the front page: 80 instead of 50 Hz and 6000 instead of 8000
// Hz. The low-pass entry has to agree with its slider's start value, 20 x 1000 = 20000 Hz.
constexpr ChartBand kCentreBands[] = {
    {.kind = K::HighPass, .frequency = 20},  {.kind = K::Peaking, .frequency = 80},
    {.kind = K::Peaking, .frequency = 200},  {.kind = K::Peaking, .frequency = 500},
    {.kind = K::Peaking, .frequency = 1000}, {.kind = K::Peaking, .frequency = 3780},
    {.kind = K::Peaking, .frequency = 6000}, {.kind = K::LowPass20k, .frequency = 20000},
};
// Both corner sliders use sub 2, the channel's filterSub; another sub would address a different
// channel's filter. The last editor ends at x 50 + 5 x 50 + 45 = 345, which leaves the column from
// 460 on free.
constexpr Item kCentreItems[] = {
    EditorLabels{.x = 15, .gainY = 65, .frequencyY = 205, .qY = 230},
    // The page calls the centre level music, not by its caption.
    Label{.rect = {460, 35, 50, 20}, .text = QT_TRANSLATE_NOOP("ChannelPage", "音乐音量")},
    Slider{.rect = {480, 55, 150, 20}, .param = 4, .value = 0},
    Label{.rect = {460, 85, 50, 20}, .captionOf = 15},
    Slider{.rect = {480, 105, 150, 20}, .param = 15, .value = 10},
    Label{.rect = {460, 135, 80, 20}, .text = QT_TRANSLATE_NOOP("ChannelPage", "中置声道高通")},
    Slider{.rect = {480, 155, 170, 20}, .param = 136, .sub = 2, .value = 20},
    Label{.rect = {460, 185, 80, 20}, .text = QT_TRANSLATE_NOOP("ChannelPage", "中置声道低通")},
    Slider{.rect = {480, 205, 170, 20}, .param = 137, .sub = 2, .value = 20},
    Editors{.top = 60, .height = 200},
    Charts{},
};

// ---- surround (page 9): side and rear levels above the two channels ----

constexpr Channel kSurroundChannels[] = {
    {.freqParam = 94,
     .gainParam = 100,
     .qParam = 106,
     .hpParam = 136,
     .lpParam = 137,
     .filterSub = 3,
     .editorX = 50,
     .chart = {0, 280, 480, 240}},
    {.freqParam = 95,
     .gainParam = 101,
     .qParam = 107,
     .hpParam = 136,
     .lpParam = 137,
     .filterSub = 4,
     .editorX = 550,
     .chart = {500, 280, 480, 240}},
};
// Only editor 4 starts differently from the centre page, at 2080 instead of 3780 Hz.
constexpr ChartBand kSurroundBands[] = {
    {.kind = K::HighPass, .frequency = 20},  {.kind = K::Peaking, .frequency = 80},
    {.kind = K::Peaking, .frequency = 200},  {.kind = K::Peaking, .frequency = 500},
    {.kind = K::Peaking, .frequency = 1000}, {.kind = K::Peaking, .frequency = 2080},
    {.kind = K::Peaking, .frequency = 6000}, {.kind = K::LowPass20k, .frequency = 20000},
};
// The corner sliders carry sub 3 for left and 4 for right, as in the channel table; the five
// sliders above them keep sub 0. Each stacked caption fills y 130 to 190. Five cells would end at
// 230, just above the frequency label at 235, so a longer translation would run into it.
constexpr Item kSurroundItems[] = {
    EditorLabels{.x = 15, .gainY = 95, .frequencyY = 235, .qY = 260},
    Stacked{.x = 15, .top = 130, .pitch = 20, .text = QT_TRANSLATE_NOOP("ChannelPage", "左环绕")},
    EditorLabels{.x = 515, .gainY = 95, .frequencyY = 235, .qY = 260},
    Stacked{.x = 515, .top = 130, .pitch = 20, .text = QT_TRANSLATE_NOOP("ChannelPage", "右环绕")},
    Label{.rect = {30, 5, 60, 20}, .captionOf = 7},
    Slider{.rect = {90, 5, 150, 20}, .param = 7, .value = 0},
    Label{.rect = {260, 5, 60, 20}, .captionOf = 8},
    Slider{.rect = {320, 5, 150, 20}, .param = 8, .value = 0},
    Label{.rect = {30, 35, 80, 20}, .captionOf = 5},
    Slider{.rect = {90, 30, 150, 20}, .param = 5, .value = 0},
    Label{.rect = {260, 35, 80, 20}, .captionOf = 6},
    Slider{.rect = {320, 30, 150, 20}, .param = 6, .value = 0},
    Label{.rect = {530, 35, 80, 20}, .captionOf = 16},
    Slider{.rect = {590, 30, 150, 20}, .param = 16, .value = 0},
    Label{.rect = {30, 65, 80, 20}, .text = QT_TRANSLATE_NOOP("ChannelPage", "左环绕高通")},
    Slider{.rect = {90, 60, 150, 20}, .param = 136, .sub = 3, .value = 20},
    Label{.rect = {260, 65, 80, 20}, .text = QT_TRANSLATE_NOOP("ChannelPage", "左环绕低通")},
    Slider{.rect = {320, 60, 150, 20}, .param = 137, .sub = 3, .value = 20},
    Label{.rect = {530, 65, 80, 20}, .text = QT_TRANSLATE_NOOP("ChannelPage", "右环绕高通")},
    Slider{.rect = {590, 60, 150, 20}, .param = 136, .sub = 4, .value = 20},
    Label{.rect = {760, 65, 60, 20}, .text = QT_TRANSLATE_NOOP("ChannelPage", "右环绕低通")},
    Slider{.rect = {830, 60, 150, 20}, .param = 137, .sub = 4, .value = 20},
    Editors{.top = 90, .height = 200},
    Charts{},
};

// ---- subwoofer (page 10): its own axis, low-pass in hertz ----

constexpr Channel kSubwooferChannels[] = {{.freqParam = 96,
                                           .gainParam = 102,
                                           .qParam = 108,
                                           .hpParam = 136,
                                           .lpParam = 137,
                                           .filterSub = 5,
                                           .editorX = 50,
                                           .chart = {0, 280, 990, 240}}};
// The two corners, 20 and 200 Hz, enclose all six peaking bands. The last entry is in hertz like
// the others, whatever unit the slider uses.
constexpr ChartBand kSubwooferBands[] = {
    {.kind = K::HighPass, .frequency = 20}, {.kind = K::Peaking, .frequency = 40},
    {.kind = K::Peaking, .frequency = 80},  {.kind = K::Peaking, .frequency = 100},
    {.kind = K::Peaking, .frequency = 120}, {.kind = K::Peaking, .frequency = 140},
    {.kind = K::Peaking, .frequency = 160}, {.kind = K::LowPass200, .frequency = 200},
};
// The low-pass slider counts in hertz here and starts at 200, where the other movie pages start
// the same parameter at 20 kHz.
constexpr Item kSubwooferItems[] = {
    EditorLabels{.x = 15, .gainY = 65, .frequencyY = 205, .qY = 230},
    Label{.rect = {510, 80, 80, 20}, .captionOf = 9},
    Slider{.rect = {600, 80, 170, 20}, .param = 9, .value = 0},
    Label{.rect = {510, 130, 80, 20}, .text = QT_TRANSLATE_NOOP("ChannelPage", "超重低音高通")},
    Slider{.rect = {600, 130, 170, 20}, .param = 136, .sub = 5, .value = 20},
    Label{.rect = {510, 180, 80, 20}, .text = QT_TRANSLATE_NOOP("ChannelPage", "超重低音低通")},
    Slider{.rect = {600, 180, 170, 20}, .param = 137, .sub = 5, .value = 200},
    Editors{.top = 60, .height = 200},
    Charts{},
};

}  // namespace

// The spans only point at the tables above and ChannelPage keeps a reference to the spec, so both
// must outlive every page; static storage ensures that. Fields left out keep their defaults:
// corners go out as band values, parameter 136 as index 135, and lpUnit is 1000.
extern const PageSpec kMovieFrontPage = {
    .bands = 6,
    .channels = kFrontChannels,
    .chartBands = kFrontBands,
    .items = kFrontItems,
};

// The single channel row makes ChannelCount() return 1. A table may have at most kMaxChannels = 2
// rows, the fixed size of the engine's per-channel array.
extern const PageSpec kMovieCentrePage = {
    .bands = 6,
    .channels = kCentreChannels,
    .chartBands = kCentreBands,
    .items = kCentreItems,
};

// Filter subs run on across the movie pages: front 0 and 1, centre 2, surround 3 and 4, subwoofer
// 5. Gain numbers lie 6 and Q numbers 12 above the frequency number, so left surround has 94, 100
// and 106.
extern const PageSpec kMovieSurroundPage = {
    .bands = 6,
    .channels = kSurroundChannels,
    .chartBands = kSurroundBands,
    .items = kSurroundItems,
};

// With lpUnit 1 a slider value of 200 puts the chart corner at 200 Hz; the default 1000 would make
// it 200000 Hz. Designated initialisers must follow the field order of PageSpec.
extern const PageSpec kMovieSubwooferPage = {
    .bands = 6,
    .lpUnit = 1,
    .channels = kSubwooferChannels,
    .chartBands = kSubwooferBands,
    .subwooferAxis = true,
    .items = kSubwooferItems,
};

}  // namespace pages
