#include "params/names.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace params {

namespace {

constexpr std::string_view kSinging = "唱歌模式";
constexpr std::string_view kMovie = "电影模式";
constexpr std::string_view kBoth = "";

// Page-button captions; the control bar and the menu are named like the rest of the window.
constexpr std::string_view kMicPage = "话 筒";
constexpr std::string_view kEffectPage = "效 果";
constexpr std::string_view kFrontPage = "左 右";
constexpr std::string_view kCentrePage = "中 置";
constexpr std::string_view kSurroundPage = "后环/侧环";
constexpr std::string_view kSubwooferPage = "超重低";
constexpr std::string_view kFunctionPage = "功 能";
constexpr std::string_view kControlBar = "控制栏";
constexpr std::string_view kMenu = "菜单";

using U = Unit;

// Values that are not part of an equaliser channel.
struct Single {
  int number;
  std::string_view name;
  std::string_view mode;
  std::string_view page;
  Unit unit;
  std::string_view label;
};

constexpr Single kSingles[] = {
    {1, "music.volume", kBoth, kControlBar, U::kNone, "音乐音量"},
    {2, "front-left.volume", kBoth, kFrontPage, U::kNone, "左声道音量"},
    {3, "front-right.volume", kBoth, kFrontPage, U::kNone, "右声道音量"},
    {4, "centre.volume", kBoth, kCentrePage, U::kNone, "中置音量"},
    {5, "rear-left.volume", kBoth, kSurroundPage, U::kNone, "后环左音量"},
    {6, "rear-right.volume", kBoth, kSurroundPage, U::kNone, "后环右音量"},
    {7, "side-left.volume", kBoth, kSurroundPage, U::kNone, "侧环左音量"},
    {8, "side-right.volume", kBoth, kSurroundPage, U::kNone, "侧环右音量"},
    {9, "subwoofer.volume", kBoth, kSubwooferPage, U::kNone, "超重低音音量"},
    {10, "mic.volume", kBoth, kControlBar, U::kNone, "话筒音量"},
    {11, "effect.mic-front.volume", kSinging, kEffectPage, U::kNone, "前置话筒音量"},
    {12, "effect.mic-centre.volume", kSinging, kEffectPage, U::kNone, "中置话筒音量"},
    {13, "effect.mic-rear.volume", kSinging, kEffectPage, U::kNone, "后环话筒音量"},
    {14, "effect.mic-side.volume", kSinging, kEffectPage, U::kNone, "侧环话筒音量"},
    {15, "centre.delay", kBoth, kCentrePage, U::kMs, "中置延时"},
    {16, "surround.delay", kBoth, kSurroundPage, U::kMs, "环绕延时"},
    {17, "source", kBoth, kControlBar, U::kNone, "音源输入"},
    {18, "front.channel-switch", kSinging, kFrontPage, U::kNone, "声道切换"},
    {19, "front.pitch", kSinging, kFrontPage, U::kNone, "变调"},
    {20, "mic.feedback-mode", kSinging, kMicPage, U::kNone, "话筒反馈模式"},
    {22, "preset.store", kBoth, kMenu, U::kNone, "保存到预设"},
    {23, "mode-flags", kBoth, kMenu, U::kNone, "模式标志"},
    {24, "music.limit", kBoth, kControlBar, U::kNone, "音乐音量上限"},
    {25, "mic.limit", kBoth, kControlBar, U::kNone, "话筒音量上限"},
    {26, "preset.slot", kBoth, kMenu, U::kNone, "当前预设"},
    {27, "lock", kBoth, kMenu, U::kNone, "锁键"},
    {30, "mute", kBoth, kControlBar, U::kNone, "静音"},
    {31, "function.listening-mode", kMovie, kFunctionPage, U::kNone, "聆听模式"},
    {32, "function.effect-mode", kMovie, kFunctionPage, U::kNone, "效果模式"},
    {33, "function.speaker-size", kMovie, kFunctionPage, U::kNone, "大小喇叭"},
    {34, "function.compression", kMovie, kFunctionPage, U::kNone, "动态压缩"},
    {35, "function.noise-test", kMovie, kFunctionPage, U::kNone, "噪声测试"},
    {36, "stream-format", kBoth, kControlBar, U::kNone, "码流格式"},
    {140, "link", kBoth, kMenu, U::kNone, "联调模式"},
    {152, "effect.echo.delay", kSinging, kEffectPage, U::kMs, "Echo回响延时"},
    {153, "effect.echo.repeats", kSinging, kEffectPage, U::kNone, "Echo回响次数"},
    {154, "effect.echo.gain", kSinging, kEffectPage, U::kDb, "Echo回响增益"},
    {155, "effect.reverb.delay", kSinging, kEffectPage, U::kMs, "Rev混响延时"},
    {156, "effect.reverb.gain", kSinging, kEffectPage, U::kDb, "Rev混响增益"},
    {157, "effect.reverb.lowpass", kSinging, kEffectPage, U::kKHz, "Rev混响低通"},
    {158, "effect.mic-direct.lowpass", kSinging, kEffectPage, U::kKHz, "话筒直达低通"},
    {159, "effect.mic-direct.highpass", kSinging, kEffectPage, U::kHz, "话筒直达高通"},
    {160, "effect.mic-effect.lowpass", kSinging, kEffectPage, U::kKHz, "话筒效果低通"},
    {161, "effect.mic-effect.highpass", kSinging, kEffectPage, U::kHz, "话筒效果高通"},
    {162, "effect.low.gain", kSinging, kEffectPage, U::kDb, "效果 低音 增益"},
    {163, "effect.mid.gain", kSinging, kEffectPage, U::kDb, "效果 中音 增益"},
    {164, "effect.high.gain", kSinging, kEffectPage, U::kDb, "效果 高音 增益"},
    {165, "effect.noise-gate", kSinging, kEffectPage, U::kNone, "话筒噪声门"},
    {167, "mic.highpass", kSinging, kMicPage, U::kHz, "话筒输出高通"},
    {170, "mic.lowpass", kSinging, kMicPage, U::kKHz, "话筒输出低通"},
    {172, "effect.volume", kBoth, kControlBar, U::kNone, "效果音量"},
    {173, "effect.limit", kBoth, kControlBar, U::kNone, "效果音量上限"},
    {176, "mic.phase", kBoth, kMenu, U::kNone, "话筒相位调节"},
};

constexpr EqChannel kEqChannels[] = {
    {"front-left", kSinging, kFrontPage, "左声道", SingEqGroup(0), kFrontLeft},
    {"front-right", kSinging, kFrontPage, "右声道", SingEqGroup(1), kFrontRight},
    {"centre", kSinging, kCentrePage, "中置声道", SingEqGroup(2), kCentre},
    {"surround-left", kSinging, kSurroundPage, "左环绕", SingEqGroup(3), kSurroundLeft},
    {"surround-right", kSinging, kSurroundPage, "右环绕", SingEqGroup(4), kSurroundRight},
    {"subwoofer", kSinging, kSubwooferPage, "超重低音", SingEqGroup(5), kSubwoofer},
    {"mic", kSinging, kMicPage, "话筒", SingEqGroup(7), -1},
    {"movie.front-left", kMovie, kFrontPage, "左声道", MovieEqGroup(0), kFrontLeft},
    {"movie.front-right", kMovie, kFrontPage, "右声道", MovieEqGroup(1), kFrontRight},
    {"movie.centre", kMovie, kCentrePage, "中置声道", MovieEqGroup(2), kCentre},
    {"movie.surround-left", kMovie, kSurroundPage, "左环绕", MovieEqGroup(3), kSurroundLeft},
    {"movie.surround-right", kMovie, kSurroundPage, "右环绕", MovieEqGroup(4), kSurroundRight},
    {"movie.subwoofer", kMovie, kSubwooferPage, "超重低音", MovieEqGroup(5), kSubwoofer},
};

// The range comes from the parameter directory, the one table of what each control holds.
ValueRange RangeOrNone(int number, int sub) {
  return RangeOf(number, sub).value_or(ValueRange{0, 0});
}

std::string Join(std::string_view a, std::string_view b) {
  std::string s(a);
  s += b;
  return s;
}

void AddEqChannel(std::vector<NamedParameter>& out, const EqChannel& c) {
  const bool movie = c.mode == kMovie;
  // Movie pages look like the singing ones, so their labels say which mode they belong to.
  const std::string labelHead = Join(movie ? "电影 " : "", c.channel);
  for (int band = 1; band <= c.group.bands; ++band) {
    const std::string name = Join(c.name, ".band") + std::to_string(band);
    const std::string label = labelHead + " 频段" + std::to_string(band);
    const int sub = band - 1;
    const ValueRange frequency = RangeOrNone(c.group.frequency, sub);
    const ValueRange gain = RangeOrNone(c.group.gain, sub);
    const ValueRange q = RangeOrNone(c.group.q, sub);
    out.push_back({name + ".frequency", c.group.frequency, sub, c.mode, c.page, c.channel, band,
                   U::kHz, label + " 频率", frequency.minimum, frequency.maximum, 1});
    out.push_back({name + ".gain", c.group.gain, sub, c.mode, c.page, c.channel, band, U::kDb,
                   label + " 增益", gain.minimum, gain.maximum, 0.1});
    out.push_back({name + ".q", c.group.q, sub, c.mode, c.page, c.channel, band, U::kQ,
                   label + " Q值", q.minimum, q.maximum, 0.05});
  }
  if (c.filterSub < 0) return;  // the microphone's filters are single values of its page
  const int highPass = movie ? num::kMovieHighPass : num::kSingHighPass;
  const int lowPass = movie ? num::kMovieLowPass : num::kSingLowPass;
  // The subwoofer's low-pass is in hertz like its high-pass; the others are in kilohertz.
  const bool subwoofer = c.filterSub == kSubwoofer;
  const ValueRange high = RangeOrNone(highPass, c.filterSub);
  const ValueRange low = RangeOrNone(lowPass, c.filterSub);
  out.push_back({Join(c.name, ".highpass"), highPass, c.filterSub, c.mode, c.page, c.channel, 0,
                 U::kHz, labelHead + " 高通", high.minimum, high.maximum, 1});
  out.push_back({Join(c.name, ".lowpass"), lowPass, c.filterSub, c.mode, c.page, c.channel, 0,
                 subwoofer ? U::kHz : U::kKHz, labelHead + " 低通", low.minimum, low.maximum, 1});
}

struct Table {
  std::vector<NamedParameter> rows;
  std::map<std::string, size_t, std::less<>> byName;
  std::map<std::pair<int, int>, size_t> byAddress;
};

Table MakeTable() {
  Table t;
  for (const Single& s : kSingles) {
    const ValueRange range = RangeOrNone(s.number, 0);
    t.rows.push_back({std::string(s.name), s.number, 0, s.mode, s.page, "", 0, s.unit,
                      std::string(s.label), range.minimum, range.maximum, 1});
  }
  for (const EqChannel& c : kEqChannels)
    AddEqChannel(t.rows, c);
  std::sort(t.rows.begin(), t.rows.end(), [](const NamedParameter& a, const NamedParameter& b) {
    return std::pair(a.number, a.sub) < std::pair(b.number, b.sub);
  });
  for (size_t i = 0; i < t.rows.size(); ++i) {
    t.byName.emplace(t.rows[i].name, i);
    t.byAddress.emplace(std::pair(t.rows[i].number, t.rows[i].sub), i);
  }
  return t;
}

const Table& TheTable() {
  static const Table table = MakeTable();
  return table;
}

}  // namespace

std::string_view UnitText(Unit unit) {
  switch (unit) {
    case Unit::kHz:
      return "Hz";
    case Unit::kKHz:
      return "kHz";
    case Unit::kDb:
      return "dB";
    case Unit::kMs:
      return "ms";
    case Unit::kQ:
      return "Q";
    case Unit::kNone:
      break;
  }
  return "";
}

std::span<const NamedParameter> ParameterNames() {
  return TheTable().rows;
}

const NamedParameter* FindParameterName(std::string_view name) {
  const Table& t = TheTable();
  const auto it = t.byName.find(name);
  return it == t.byName.end() ? nullptr : &t.rows[it->second];
}

const NamedParameter* FindParameterName(int number, int sub) {
  const Table& t = TheTable();
  const auto it = t.byAddress.find(std::pair(number, sub));
  return it == t.byAddress.end() ? nullptr : &t.rows[it->second];
}

std::span<const EqChannel> EqChannels() {
  return kEqChannels;
}

const EqChannel* FindEqChannel(std::string_view name) {
  for (const EqChannel& c : kEqChannels) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

}  // namespace params
