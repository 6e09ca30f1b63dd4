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
constexpr std::string_view kControlBar = QT_TRANSLATE_NOOP("veltrano", "控制栏");
constexpr std::string_view kMenu = QT_TRANSLATE_NOOP("veltrano", "菜单");

// The range comes from the parameter directory, the one table of what each control holds.
ValueRange RangeOrNone(int number, int sub) {
  return RangeOf(number, sub).value_or(ValueRange{0, 0});
}

// Values are whole multiples of their wire form's grid.
double StepOf(int number) {
  switch (FindParameter(number)->encoding) {
    case Encoding::kGain:
      return 0.1;
    case Encoding::kQ:
      return 0.05;
    default:
      return 1;
  }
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

// One entry of a channel's table: named and labelled after the channel, the band and what the
// directory calls the table's entries.
NamedParameter Entry(const EqChannel& c, int number, int sub, int band) {
  const PageInfo& page = PageOf(c);
  // Movie pages look like the singing ones, so their labels say which mode they belong to.
  std::string name(c.name);
  Text channel = Tr(c.channel);
  if (page.mode == Mode::kMovie) channel = Tr(QT_TRANSLATE_NOOP("veltrano", "电影 %1"), {channel});
  const ParamInfo& info = *FindParameter(number);
  Text label;
  if (band > 0) {
    name += ".band" + std::to_string(band);
    label = Tr(QT_TRANSLATE_NOOP("veltrano", "%1 频段%2 %3"),
               {channel, Literal(std::to_string(band)), Tr(info.caption)});
  } else {
    label = Tr(QT_TRANSLATE_NOOP("veltrano", "%1 %2"), {channel, Tr(info.caption)});
  }
  const ValueRange range = RangeOrNone(number, sub);
  return {.name = name + "." + std::string(info.name),
          .number = number,
          .sub = sub,
          .mode = ModeText(page.mode),
          .page = page.button,
          .channel = c.channel,
          .band = band,
          .unit = UnitOf(number, sub),
          .label = Render(label),
          .labelText = label,
          .minimum = range.minimum,
          .maximum = range.maximum,
          .step = StepOf(number)};
}

void AddEqChannel(std::vector<NamedParameter>& out, const EqChannel& c) {
  for (int band = 1; band <= c.group.bands; ++band) {
    for (int number : {c.group.frequency, c.group.gain, c.group.q})
      out.push_back(Entry(c, number, band - 1, band));
  }
  if (c.filterSub < 0) return;  // the microphone's filters are single values of its page
  const bool movie = PageOf(c).mode == Mode::kMovie;
  for (int number : {movie ? num::kMovieHighPass : num::kSingHighPass,
                     movie ? num::kMovieLowPass : num::kSingLowPass})
    out.push_back(Entry(c, number, c.filterSub, 0));
}

struct Table {
  std::vector<NamedParameter> rows;
  std::map<std::string, size_t, std::less<>> byName;
  std::map<std::pair<int, int>, size_t> byAddress;
};

Table MakeTable() {
  Table t;
  for (const ParamInfo& info : ParameterDirectory()) {
    // The tables' entries are named by channel and band.
    if (info.name.empty() || info.subCount > 1) continue;
    const ValueRange range = RangeOrNone(info.number, 0);
    const Place place = PlaceOf(info.number);
    t.rows.push_back({.name = std::string(info.name),
                      .number = info.number,
                      .sub = 0,
                      .mode = place.mode,
                      .page = place.page,
                      .channel = "",
                      .band = 0,
                      .unit = info.unit,
                      .label = std::string(info.caption),
                      .labelText = Tr(info.caption),
                      .minimum = range.minimum,
                      .maximum = range.maximum,
                      .step = 1});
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
