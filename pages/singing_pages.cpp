// The six singing-mode pages: microphone, effect, front, centre, surround, subwoofer.
#include "pages/page_spec.h"

namespace pages {

namespace {

using K = controls::EqBandKind;
using enum controls::LabelMode;

// ---- microphone (page 0) ----

constexpr Channel kMicChannels[] = {{116, 125, 134, 167, 170, 0, 50, {0, 280, 985, 240}}};
constexpr ChartBand kMicBands[] = {
    {K::HighPass, 20},  {K::Peaking, 80},       {K::Peaking, 150},  {K::Peaking, 200},
    {K::Peaking, 500},  {K::Peaking, 900},      {K::Peaking, 1860}, {K::Peaking, 3780},
    {K::Peaking, 6000}, {K::LowPass20k, 20000},
};
constexpr Item kMicItems[] = {
    Label{{510, 80, 80, 20}, "话筒输出高通"},
    Label{{510, 130, 80, 20}, "话筒输出低通"},
    Label{{510, 180, 80, 20}, "话筒反馈模式"},
    Slider{{600, 80, 170, 20}, 167, 0, kHz, 200, 20, 20},
    Slider{{600, 130, 170, 20}, 170, 0, kKHz, 20, 6, 20},
    Selector{SelectorKind::kNumber, {600, 180, 70, 22}, 20, 0, 3, 0},
    EditorLabels{15, 60, 200, 220},
    Editors{50, 200},
    Charts{},
};

// ---- effect (page 1): three fixed tone bands, every parameter a single value ----

constexpr Channel kEffectChannels[] = {{0, 162, 0, 161, 160, 0, 50, {0, 280, 985, 240}}};
constexpr ChartBand kEffectBands[] = {
    {K::HighPass, 20},       {K::FixedPeaking, 200}, {K::FixedPeaking, 1000},
    {K::FixedPeaking, 3000}, {K::LowPass16k, 16000},
};
constexpr Item kEffectItems[] = {
    EditorLabels{15, 60, 200, 220},
    Editors{50, 200},
    Charts{},
    // A grid of labels with their sliders below, row by row through three columns.
    Label{{230, 45, 80, 20}, "话筒直达高通"},
    Slider{{230, 65, 170, 20}, 159, 0, kHz, 100, 20, 20},
    Label{{420, 45, 80, 20}, "Echo回响延时"},
    Slider{{420, 65, 170, 20}, 152, 0, kMs, 250, 0, 100},
    Label{{610, 45, 80, 20}, "Rev混响延时"},
    Slider{{610, 65, 170, 20}, 155, 0, kMs, 40, 0, 20},
    Label{{230, 90, 80, 20}, "话筒直达低通"},
    Slider{{230, 110, 170, 20}, 158, 0, kKHzPass16, 16, 6, 16},
    Label{{420, 90, 80, 20}, "Echo回响次数"},
    Slider{{420, 110, 170, 20}, 153, 0, kPlain, 40, 0, 10},
    Label{{610, 90, 80, 20}, "Rev混响低通"},
    Slider{{610, 110, 170, 20}, 157, 0, kKHzPass16, 16, 4, 16},
    Label{{230, 135, 80, 20}, "话筒效果高通"},
    Slider{{230, 155, 170, 20}, 161, 0, kHz, 100, 20, 20},
    Label{{420, 135, 80, 20}, "Echo回响增益"},
    Slider{{420, 155, 170, 20}, 154, 0, kDb, 40, 0, 20},
    Label{{610, 135, 80, 20}, "Rev混响增益"},
    Slider{{610, 155, 170, 20}, 156, 0, kDb, 40, 0, 20},
    Label{{230, 185, 80, 20}, "话筒效果低通"},
    Slider{{230, 205, 170, 20}, 160, 0, kKHzPass16, 16, 6, 16},
    Label{{420, 185, 80, 20}, "话筒噪声门"},
    Slider{{420, 205, 170, 20}, 165, 0, kPlain, 40, 0, 4},
    // The fourth column, top to bottom.
    Label{{800, 45, 80, 20}, "前置话筒音量"},
    Slider{{800, 65, 170, 20}, 11, 0, kPlain, 10, -10, 0},
    Label{{800, 90, 80, 20}, "中置话筒音量"},
    Slider{{800, 110, 170, 20}, 12, 0, kPlain, 10, -10, 0},
    Label{{800, 135, 80, 20}, "后环话筒音量"},
    Slider{{800, 155, 170, 20}, 13, 0, kPlain, 10, -10, 0},
    Label{{800, 185, 80, 20}, "侧环话筒音量"},
    Slider{{800, 205, 170, 20}, 14, 0, kPlain, 10, -10, 0},
};

// ---- the music outputs share one set of start frequencies ----

constexpr ChartBand kMusicBands[] = {
    {K::HighPass, 20},  {K::Peaking, 40},       {K::Peaking, 80},   {K::Peaking, 200},
    {K::Peaking, 500},  {K::Peaking, 900},      {K::Peaking, 1860}, {K::Peaking, 3780},
    {K::Peaking, 6000}, {K::LowPass20k, 20000},
};

// ---- front left/right (page 2) ----

constexpr Channel kFrontChannels[] = {
    {109, 118, 127, 138, 139, 0, 50, {0, 280, 480, 240}},
    {110, 119, 128, 138, 139, 1, 550, {500, 280, 480, 240}},
};
constexpr Item kFrontItems[] = {
    EditorLabels{15, 95, 235, 260},
    Stacked{15, 130, 20, "左声道"},
    EditorLabels{515, 95, 235, 260},
    Stacked{515, 130, 20, "右声道"},
    Label{{20, 5, 70, 20}, "左声道音量"},
    Slider{{90, 0, 150, 20}, 2, 0, kPlain, 10, -10, 0},
    Label{{250, 5, 70, 20}, "右声道音量"},
    Slider{{320, 0, 150, 20}, 3, 0, kPlain, 10, -10, 0},
    Label{{20, 35, 50, 20}, "声道切换"},
    Selector{SelectorKind::kChannelPair, {90, 30, 70, 22}, 18, 0, 3, -1},
    Label{{250, 35, 30, 25}, "变调"},
    // The off value lies outside the range, so a stepped pitch never reads "OFF".
    Selector{SelectorKind::kNumber, {320, 30, 70, 22}, 19, -5, 5, -10},
    Label{{20, 65, 60, 20}, "左声道高通"},
    Slider{{90, 60, 150, 20}, 138, 0, kHz, 200, 20, 20},
    Label{{250, 65, 60, 20}, "左声道低通"},
    Slider{{320, 60, 150, 20}, 139, 0, kKHz, 20, 6, 20},
    Label{{520, 65, 60, 20}, "右声道高通"},
    Slider{{590, 60, 150, 20}, 138, 1, kHz, 200, 20, 20},
    Label{{750, 65, 60, 20}, "右声道低通"},
    Slider{{820, 60, 150, 20}, 139, 1, kKHz, 20, 6, 20},
    Editors{90, 190},
    Charts{},
};

// ---- centre (page 3) ----

constexpr Channel kCentreChannels[] = {{111, 120, 129, 138, 139, 2, 50, {0, 280, 985, 240}}};
constexpr Item kCentreItems[] = {
    EditorLabels{15, 95, 235, 260},
    Stacked{15, 130, 40, "音乐"},
    Label{{30, 35, 50, 20}, "音乐音量"},
    Slider{{90, 30, 150, 20}, 4, 0, kPlain, 10, -10, 0},
    Label{{250, 35, 50, 20}, "中置延时"},
    Slider{{320, 30, 150, 20}, 15, 0, kMs, 20, 0, 10},
    Label{{30, 65, 50, 20}, "音乐高通"},
    Slider{{90, 60, 150, 20}, 138, 2, kHz, 200, 20, 20},
    Label{{260, 65, 60, 20}, "音乐低通"},
    Slider{{320, 60, 150, 20}, 139, 2, kKHz, 20, 6, 20},
    Editors{90, 190},
    Charts{},
};

// ---- surround (page 4) ----

constexpr Channel kSurroundChannels[] = {
    {112, 121, 130, 138, 139, 3, 50, {0, 280, 480, 240}},
    {113, 122, 131, 138, 139, 4, 550, {500, 280, 480, 240}},
};
constexpr Item kSurroundItems[] = {
    EditorLabels{15, 95, 235, 260},
    Stacked{15, 130, 20, "左环绕"},
    EditorLabels{515, 95, 235, 260},
    Stacked{515, 130, 20, "右环绕"},
    Label{{20, 35, 60, 20}, "后环左音量"},
    Slider{{90, 30, 150, 20}, 5, 0, kPlain, 10, -10, 0},
    Label{{250, 35, 60, 20}, "后环右音量"},
    Slider{{320, 30, 150, 20}, 6, 0, kPlain, 10, -10, 0},
    Label{{770, 35, 60, 20}, "环绕延时"},
    Slider{{830, 30, 150, 20}, 16, 0, kMs, 20, 0, 10},
    Label{{20, 65, 60, 20}, "环绕左高通"},
    Slider{{90, 60, 150, 20}, 138, 3, kHz, 200, 20, 20},
    Label{{250, 65, 60, 20}, "环绕左低通"},
    Slider{{320, 60, 150, 20}, 139, 3, kKHz, 20, 6, 20},
    Label{{520, 65, 60, 20}, "环绕右高通"},
    Slider{{590, 60, 150, 20}, 138, 4, kHz, 200, 20, 20},
    Label{{770, 65, 60, 20}, "环绕右低通"},
    Slider{{830, 60, 150, 20}, 139, 4, kKHz, 20, 6, 20},
    Label{{20, 5, 60, 20}, "侧环左音量"},
    Slider{{90, 5, 150, 20}, 7, 0, kPlain, 10, -10, 0},
    Label{{250, 5, 60, 20}, "侧环右音量"},
    Slider{{320, 5, 150, 20}, 8, 0, kPlain, 10, -10, 0},
    Editors{90, 190},
    Charts{},
};

// ---- subwoofer (page 5): everything below a few hundred hertz, low-pass in hertz ----

constexpr Channel kSubwooferChannels[] = {{114, 123, 132, 138, 139, 5, 50, {0, 280, 985, 240}}};
constexpr ChartBand kSubwooferBands[] = {
    {K::HighPass, 20}, {K::Peaking, 40},     {K::Peaking, 50},  {K::Peaking, 65},
    {K::Peaking, 80},  {K::Peaking, 100},    {K::Peaking, 120}, {K::Peaking, 140},
    {K::Peaking, 160}, {K::LowPass200, 200},
};
constexpr Item kSubwooferItems[] = {
    EditorLabels{15, 55, 195, 225},
    Label{{510, 80, 80, 20}, "超重低音音量"},
    Slider{{600, 80, 170, 20}, 9, 0, kPlain, 10, -10, 0},
    Label{{510, 130, 80, 20}, "超重低音高通"},
    Slider{{600, 130, 170, 20}, 138, 5, kHz, 200, 20, 20},
    Label{{510, 180, 80, 20}, "超重低音低通"},
    Slider{{600, 180, 170, 20}, 139, 5, kHz, 200, 20, 200},
    Editors{50, 200},
    Charts{},
};

}  // namespace

extern const PageSpec kMicrophonePage = {
    .bands = 8,
    .corners = CornerForm::kValue,
    .channels = kMicChannels,
    .chartBands = kMicBands,
    .items = kMicItems,
};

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

extern const PageSpec kFrontPage = {
    .bands = 8,
    .channels = kFrontChannels,
    .chartBands = kMusicBands,
    .items = kFrontItems,
};

extern const PageSpec kCentrePage = {
    .bands = 8,
    .channels = kCentreChannels,
    .chartBands = kMusicBands,
    .items = kCentreItems,
};

extern const PageSpec kSurroundPage = {
    .bands = 8,
    .channels = kSurroundChannels,
    .chartBands = kMusicBands,
    .items = kSurroundItems,
};

extern const PageSpec kSubwooferPage = {
    .bands = 8,
    .lpUnit = 1,
    .channels = kSubwooferChannels,
    .chartBands = kSubwooferBands,
    .subwooferAxis = true,
    .items = kSubwooferItems,
};

}  // namespace pages
