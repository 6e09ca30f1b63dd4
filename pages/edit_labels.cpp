#include "pages/edit_labels.h"

#include <cstdlib>
#include <variant>

namespace pages {

namespace {

// Pages whose channel has no caption of its own go by the page's name.
constexpr const char* kPageNames[] = {"话筒", "效果", "左右", "中置", "环绕",  "超重低",
                                      "功能", "左右", "中置", "环绕", "超重低"};

// The label standing left of a control on its row, the nearest one.
std::string CaptionLeftOf(const PageSpec& spec, const QRect& control) {
  const Label* best = nullptr;
  for (const Item& item : spec.items) {
    const auto* label = std::get_if<Label>(&item);
    if (!label || std::abs(label->rect.top() - control.top()) > 5) continue;
    if (label->rect.left() >= control.left()) continue;
    if (!best || label->rect.left() > best->rect.left()) best = label;
  }
  return best ? best->text : "";
}

std::string ChannelName(int pageNumber, const PageSpec& spec, int c) {
  int n = 0;
  for (const Item& item : spec.items) {
    if (const auto* stacked = std::get_if<Stacked>(&item)) {
      if (n++ == c) return stacked->text;
    }
  }
  return pageNumber >= 0 && pageNumber < static_cast<int>(std::size(kPageNames))
             ? kPageNames[pageNumber]
             : "";
}

}  // namespace

std::string EditLabel(int pageNumber, const PageSpec& spec, int number, int sub, bool point) {
  for (const Item& item : spec.items) {
    if (const auto* s = std::get_if<Slider>(&item)) {
      if (s->param == number && s->sub == sub) return CaptionLeftOf(spec, s->rect);
    } else if (const auto* sel = std::get_if<Selector>(&item)) {
      if (sel->param == number) return CaptionLeftOf(spec, sel->rect);
    }
  }
  for (size_t c = 0; c < spec.channels.size(); ++c) {
    const Channel& ch = spec.channels[c];
    const std::string channel = ChannelName(pageNumber, spec, static_cast<int>(c));
    auto band = [&](int k, const char* field) {
      return channel + " 频段" + std::to_string(k + 1) + " " + (point ? "频率与增益" : field);
    };
    if (spec.group == GroupKind::kTone) {
      if (number >= ch.gainParam && number < ch.gainParam + spec.bands)
        return band(number - ch.gainParam, "增益");
      continue;
    }
    if (number == ch.freqParam) return band(sub, "频率");
    if (number == ch.gainParam) return band(sub, "增益");
    if (number == ch.qParam) return band(sub, "Q值");
  }
  return "";
}

}  // namespace pages
