#include "params/names.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace params {

namespace {

// Where both modes show a value.
constexpr std::string_view kBoth = "";
// Values off the pages are named after the bar or the menu, like the rest of the window.
constexpr std::string_view kControlBar = "控制栏";
constexpr std::string_view kMenu = "菜单";

using U = Unit;

// Values that are not part of an equaliser channel.
struct Single {
  int number;
  std::string_view name;
  Unit unit;
  std::string_view label;
};

constexpr Single kSingles[] = {
    {1, "music.volume", U::kNone, "音乐音量"},
    {2, "front-left.volume", U::kNone, "左声道音量"},
    {3, "front-right.volume", U::kNone, "右声道音量"},
    {4, "centre.volume", U::kNone, "中置音量"},
    {5, "rear-left.volume", U::kNone, "后环左音量"},
    {6, "rear-right.volume", U::kNone, "后环右音量"},
    {7, "side-left.volume", U::kNone, "侧环左音量"},
    {8, "side-right.volume", U::kNone, "侧环右音量"},
    {9, "subwoofer.volume", U::kNone, "超重低音音量"},
    {10, "mic.volume", U::kNone, "话筒音量"},
    {11, "effect.mic-front.volume", U::kNone, "前置话筒音量"},
    {12, "effect.mic-centre.volume", U::kNone, "中置话筒音量"},
    {13, "effect.mic-rear.volume", U::kNone, "后环话筒音量"},
    {14, "effect.mic-side.volume", U::kNone, "侧环话筒音量"},
    {15, "centre.delay", U::kMs, "中置延时"},
    {16, "surround.delay", U::kMs, "环绕延时"},
    {17, "source", U::kNone, "音源输入"},
    {18, "front.channel-switch", U::kNone, "声道切换"},
    {19, "front.pitch", U::kNone, "变调"},
    {20, "mic.feedback-mode", U::kNone, "话筒反馈模式"},
    {22, "preset.store", U::kNone, "保存到预设"},
    {23, "mode-flags", U::kNone, "模式标志"},
    {24, "music.limit", U::kNone, "音乐音量上限"},
    {25, "mic.limit", U::kNone, "话筒音量上限"},
    {26, "preset.slot", U::kNone, "当前预设"},
    {27, "lock", U::kNone, "锁键"},
    {30, "mute", U::kNone, "静音"},
    {31, "function.listening-mode", U::kNone, "聆听模式"},
    {32, "function.effect-mode", U::kNone, "效果模式"},
    {33, "function.speaker-size", U::kNone, "大小喇叭"},
    {34, "function.compression", U::kNone, "动态压缩"},
    {35, "function.noise-test", U::kNone, "噪声测试"},
    {36, "stream-format", U::kNone, "码流格式"},
    {140, "link", U::kNone, "联调模式"},
    {152, "effect.echo.delay", U::kMs, "Echo回响延时"},
    {153, "effect.echo.repeats", U::kNone, "Echo回响次数"},
    {154, "effect.echo.gain", U::kDb, "Echo回响增益"},
    {155, "effect.reverb.delay", U::kMs, "Rev混响延时"},
    {156, "effect.reverb.gain", U::kDb, "Rev混响增益"},
    {157, "effect.reverb.lowpass", U::kKHz, "Rev混响低通"},
    {158, "effect.mic-direct.lowpass", U::kKHz, "话筒直达低通"},
    {159, "effect.mic-direct.highpass", U::kHz, "话筒直达高通"},
    {160, "effect.mic-effect.lowpass", U::kKHz, "话筒效果低通"},
    {161, "effect.mic-effect.highpass", U::kHz, "话筒效果高通"},
    {162, "effect.low.gain", U::kDb, "效果 低音 增益"},
    {163, "effect.mid.gain", U::kDb, "效果 中音 增益"},
    {164, "effect.high.gain", U::kDb, "效果 高音 增益"},
    {165, "effect.noise-gate", U::kNone, "话筒噪声门"},
    {167, "mic.highpass", U::kHz, "话筒输出高通"},
    {170, "mic.lowpass", U::kKHz, "话筒输出低通"},
    {172, "effect.volume", U::kNone, "效果音量"},
    {173, "effect.limit", U::kNone, "效果音量上限"},
    {176, "mic.phase", U::kNone, "话筒相位调节"},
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

// The mode and page the user finds a value on: one page's, or both modes' of twin pages.
struct Place {
  std::string_view mode;
  std::string_view page;
};

Place PlaceOf(int number) {
  const std::vector<int> pages = PagesShowing(number, 0);
  if (!pages.empty()) {
    const PageInfo& first = *FindPage(pages.front());
    return {pages.size() > 1 ? kBoth : ModeText(first.mode), first.button};
  }
  const ParamInfo* info = FindParameter(number);
  const bool bar = info->owner == Owner::kControlBar || info->owner == Owner::kPageButtonBar;
  return {kBoth, bar ? kControlBar : kMenu};
}

void AddEqChannel(std::vector<NamedParameter>& out, const EqChannel& c) {
  const PageInfo& page = PageOf(c);
  const std::string_view mode = ModeText(page.mode);
  const bool movie = page.mode == Mode::kMovie;
  // Movie pages look like the singing ones, so their labels say which mode they belong to.
  const std::string labelHead = Join(movie ? "电影 " : "", c.channel);
  for (int band = 1; band <= c.group.bands; ++band) {
    const std::string name = Join(c.name, ".band") + std::to_string(band);
    const std::string label = labelHead + " 频段" + std::to_string(band);
    const int sub = band - 1;
    const ValueRange frequency = RangeOrNone(c.group.frequency, sub);
    const ValueRange gain = RangeOrNone(c.group.gain, sub);
    const ValueRange q = RangeOrNone(c.group.q, sub);
    out.push_back({name + ".frequency", c.group.frequency, sub, mode, page.button, c.channel, band,
                   U::kHz, label + " 频率", frequency.minimum, frequency.maximum, 1});
    out.push_back({name + ".gain", c.group.gain, sub, mode, page.button, c.channel, band, U::kDb,
                   label + " 增益", gain.minimum, gain.maximum, 0.1});
    out.push_back({name + ".q", c.group.q, sub, mode, page.button, c.channel, band, U::kQ,
                   label + " Q值", q.minimum, q.maximum, 0.05});
  }
  if (c.filterSub < 0) return;  // the microphone's filters are single values of its page
  const int highPass = movie ? num::kMovieHighPass : num::kSingHighPass;
  const int lowPass = movie ? num::kMovieLowPass : num::kSingLowPass;
  // The subwoofer's low-pass is in hertz like its high-pass; the others are in kilohertz.
  const bool subwoofer = c.filterSub == kSubwoofer;
  const ValueRange high = RangeOrNone(highPass, c.filterSub);
  const ValueRange low = RangeOrNone(lowPass, c.filterSub);
  out.push_back({Join(c.name, ".highpass"), highPass, c.filterSub, mode, page.button, c.channel, 0,
                 U::kHz, labelHead + " 高通", high.minimum, high.maximum, 1});
  out.push_back({Join(c.name, ".lowpass"), lowPass, c.filterSub, mode, page.button, c.channel, 0,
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
    const Place place = PlaceOf(s.number);
    t.rows.push_back({std::string(s.name), s.number, 0, place.mode, place.page, "", 0, s.unit,
                      std::string(s.label), range.minimum, range.maximum, 1});
  }
  for (const EqChannel& c : EqChannels())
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

}  // namespace params
