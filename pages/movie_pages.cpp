// The four movie-mode output pages: front, centre, surround, subwoofer. Six bands per channel,
// filters 136/137; the levels and delays are the same parameters as on the singing pages.
#include "pages/page_spec.h"

namespace pages {

namespace {

using K = controls::EqBandKind;
using enum controls::LabelMode;

// ---- front left/right (page 7) ----

constexpr Channel kFrontChannels[] = {
    {91, 97, 103, 136, 137, 0, 50, {0, 280, 480, 240}},
    {92, 98, 104, 136, 137, 1, 550, {500, 280, 480, 240}},
};
constexpr ChartBand kFrontBands[] = {
    {K::HighPass, 20},  {K::Peaking, 50},   {K::Peaking, 200},  {K::Peaking, 500},
    {K::Peaking, 1000}, {K::Peaking, 3780}, {K::Peaking, 8000}, {K::LowPass20k, 20000},
};
constexpr Item kFrontItems[] = {
    EditorLabels{15, 95, 235, 260},
    Stacked{15, 130, 20, "左声道"},
    EditorLabels{515, 95, 235, 260},
    Stacked{515, 130, 20, "右声道"},
    Label{{20, 35, 70, 20}, "左声道音量"},
    Label{{250, 35, 70, 20}, "右声道音量"},
    Label{{20, 65, 80, 20}, "左声道高通"},
    Label{{250, 65, 80, 20}, "左声道低通"},
    Label{{520, 65, 80, 20}, "右声道高通"},
    Label{{750, 65, 80, 20}, "右声道低通"},
    Slider{{90, 30, 150, 20}, 2, 0, kPlain, 10, -10, 0},
    Slider{{320, 30, 150, 20}, 3, 0, kPlain, 10, -10, 0},
    Slider{{90, 60, 150, 20}, 136, 0, kHz, 200, 20, 20},
    Slider{{320, 60, 150, 20}, 137, 0, kKHz, 20, 6, 20},
    Slider{{590, 60, 150, 20}, 136, 1, kHz, 200, 20, 20},
    Slider{{820, 60, 150, 20}, 137, 1, kKHz, 20, 6, 20},
    Editors{90, 200},
    Charts{},
};

// ---- centre (page 8): one channel, the sliders in a column right of the editors ----

constexpr Channel kCentreChannels[] = {{93, 99, 105, 136, 137, 2, 50, {0, 250, 985, 240}}};
constexpr ChartBand kCentreBands[] = {
    {K::HighPass, 20},  {K::Peaking, 80},   {K::Peaking, 200},  {K::Peaking, 500},
    {K::Peaking, 1000}, {K::Peaking, 3780}, {K::Peaking, 6000}, {K::LowPass20k, 20000},
};
constexpr Item kCentreItems[] = {
    EditorLabels{15, 65, 205, 230},
    Label{{460, 35, 50, 20}, "音乐音量"},
    Slider{{480, 55, 150, 20}, 4, 0, kPlain, 10, -10, 0},
    Label{{460, 85, 50, 20}, "中置延时"},
    Slider{{480, 105, 150, 20}, 15, 0, kMs, 20, 0, 10},
    Label{{460, 135, 80, 20}, "中置声道高通"},
    Slider{{480, 155, 170, 20}, 136, 2, kHz, 200, 20, 20},
    Label{{460, 185, 80, 20}, "中置声道低通"},
    Slider{{480, 205, 170, 20}, 137, 2, kKHz, 20, 6, 20},
    Editors{60, 200},
    Charts{},
};

// ---- surround (page 9): side and rear levels above the two channels ----

constexpr Channel kSurroundChannels[] = {
    {94, 100, 106, 136, 137, 3, 50, {0, 280, 480, 240}},
    {95, 101, 107, 136, 137, 4, 550, {500, 280, 480, 240}},
};
constexpr ChartBand kSurroundBands[] = {
    {K::HighPass, 20},  {K::Peaking, 80},   {K::Peaking, 200},  {K::Peaking, 500},
    {K::Peaking, 1000}, {K::Peaking, 2080}, {K::Peaking, 6000}, {K::LowPass20k, 20000},
};
constexpr Item kSurroundItems[] = {
    EditorLabels{15, 95, 235, 260},
    Stacked{15, 130, 20, "左环绕"},
    EditorLabels{515, 95, 235, 260},
    Stacked{515, 130, 20, "右环绕"},
    Label{{30, 5, 60, 20}, "侧环左音量"},
    Slider{{90, 5, 150, 20}, 7, 0, kPlain, 10, -10, 0},
    Label{{260, 5, 60, 20}, "侧环右音量"},
    Slider{{320, 5, 150, 20}, 8, 0, kPlain, 10, -10, 0},
    Label{{30, 35, 80, 20}, "后环左音量"},
    Slider{{90, 30, 150, 20}, 5, 0, kPlain, 10, -10, 0},
    Label{{260, 35, 80, 20}, "后环右音量"},
    Slider{{320, 30, 150, 20}, 6, 0, kPlain, 10, -10, 0},
    Label{{530, 35, 80, 20}, "环绕延时"},
    Slider{{590, 30, 150, 20}, 16, 0, kMs, 20, 0, 0},
    Label{{30, 65, 80, 20}, "左环绕高通"},
    Slider{{90, 60, 150, 20}, 136, 3, kHz, 200, 20, 20},
    Label{{260, 65, 80, 20}, "左环绕低通"},
    Slider{{320, 60, 150, 20}, 137, 3, kKHz, 20, 6, 20},
    Label{{530, 65, 80, 20}, "右环绕高通"},
    Slider{{590, 60, 150, 20}, 136, 4, kHz, 200, 20, 20},
    Label{{760, 65, 60, 20}, "右环绕低通"},
    Slider{{830, 60, 150, 20}, 137, 4, kKHz, 20, 6, 20},
    Editors{90, 200},
    Charts{},
};

// ---- subwoofer (page 10): its own axis, low-pass in hertz ----

constexpr Channel kSubwooferChannels[] = {{96, 102, 108, 136, 137, 5, 50, {0, 280, 990, 240}}};
constexpr ChartBand kSubwooferBands[] = {
    {K::HighPass, 20}, {K::Peaking, 40},  {K::Peaking, 80},  {K::Peaking, 100},
    {K::Peaking, 120}, {K::Peaking, 140}, {K::Peaking, 160}, {K::LowPass200, 200},
};
constexpr Item kSubwooferItems[] = {
    EditorLabels{15, 65, 205, 230},
    Label{{510, 80, 80, 20}, "超重低音音量"},
    Slider{{600, 80, 170, 20}, 9, 0, kPlain, 10, -10, 0},
    Label{{510, 130, 80, 20}, "超重低音高通"},
    Slider{{600, 130, 170, 20}, 136, 5, kHz, 200, 20, 20},
    Label{{510, 180, 80, 20}, "超重低音低通"},
    Slider{{600, 180, 170, 20}, 137, 5, kHz, 200, 20, 200},
    Editors{60, 200},
    Charts{},
};

}  // namespace

extern const PageSpec kMovieFrontPage = {
    .bands = 6,
    .channels = kFrontChannels,
    .chartBands = kFrontBands,
    .items = kFrontItems,
};

extern const PageSpec kMovieCentrePage = {
    .bands = 6,
    .channels = kCentreChannels,
    .chartBands = kCentreBands,
    .items = kCentreItems,
};

extern const PageSpec kMovieSurroundPage = {
    .bands = 6,
    .channels = kSurroundChannels,
    .chartBands = kSurroundBands,
    .items = kSurroundItems,
};

extern const PageSpec kMovieSubwooferPage = {
    .bands = 6,
    .lpUnit = 1,
    .channels = kSubwooferChannels,
    .chartBands = kSubwooferBands,
    .subwooferAxis = true,
    .items = kSubwooferItems,
};

}  // namespace pages
