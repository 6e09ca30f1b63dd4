#pragma once
// Descriptions of the channel pages: everything that differs between them is a row here, and
// one engine (ChannelPage) builds and runs every page from its description.
#include <QRect>
#include <span>
#include <variant>

#include "controls/eq_math.h"

namespace pages {

// How a filter corner is sent: SendBandValue(number - 1, filter channel, v) or
// SendValue(number - 1, v).
enum class CornerForm { kBand, kValue };
// An equaliser group with frequency, gain and Q per band, or fixed tone bands whose gains are
// single values (gain parameter + band) in whole decibels.
enum class GroupKind { kParametric, kTone };
enum class SelectorKind { kNumber, kChannelPair };

// A static text, created where it stands in the item list.
struct Label {
  QRect rect;
  const char* text;  // UTF-8
};
// A slider set up with Setup(param, sub, labelMode, maximum, minimum, value).
struct Slider {
  QRect rect;
  int param;
  int sub;
  int labelMode;
  int maximum;
  int minimum;
  int value;
};
// A step selector set up with Setup(param, 0, minimum, maximum, off).
struct Selector {
  SelectorKind kind;
  QRect rect;
  int param;
  int minimum;
  int maximum;
  int off;
};
// The band editors of every channel, channel 0 first, at (editorX + 50 k, top, 45, height).
struct Editors {
  int top;
  int height;
};
// The charts of every channel, chart 0 first.
struct Charts {};

using Item = std::variant<Label, Slider, Selector, Editors, Charts>;

struct ChartBand {
  controls::EqBandKind kind;
  double frequency;  // at creation; also the editor's start frequency
};

struct Channel {
  int freqParam;  // F(c), band k as sub-index; 0 for a tone group
  int gainParam;  // G(c); a tone group's first gain number
  int qParam;     // Q(c); 0 for a tone group
  int hpParam;    // high-pass corner, chart band 0
  int lpParam;    // low-pass corner, the last chart band
  int filterSub;  // sub-index of both corners
  int editorX;
  QRect chart;
};

struct PageSpec {
  const char* className;
  GroupKind group;
  int bands;  // editors per channel; also the stride of the editors' band numbers
  CornerForm corners;
  int lpUnit;  // chart hertz per low-pass slider unit: 1000 (kHz slider) or 1
  std::span<const Channel> channels;
  std::span<const ChartBand> chartBands;  // high-pass, the bands, low-pass
  bool subwooferAxis;
  double gainStep;              // of the chart and, for a tone group, of the editors
  std::span<const Item> items;  // in creation order
  int plainSubs;                // sub-indices 0 .. plainSubs-1 a single value answers to
};

// The description of page 0..5; nullptr for the pages that are not channel pages.
const PageSpec* SpecOfPage(int page);

}  // namespace pages
