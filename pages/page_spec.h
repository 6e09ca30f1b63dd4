#pragma once
// Descriptions of the channel pages: everything that differs between them is a row here, and
// one engine (ChannelPage) builds and runs every page from its description.
#include <QRect>
#include <optional>
#include <span>
#include <variant>

#include "controls/slider.h"
#include "eqmath/eq_math.h"

namespace pages {

// How a filter corner is sent: SendBandValue(number - 1, filter channel, v) or
// SendValue(number - 1, v).
enum class CornerForm { kBand, kValue };
// An equaliser group with frequency, gain and Q per band, or fixed tone bands whose gains are
// single values (gain parameter + band) in whole decibels.
enum class GroupKind { kParametric, kTone };
enum class SelectorKind { kNumber, kChannelPair };

// A static text, created where it stands in the item list: its own text, or the caption the
// parameter directory gives captionOf. The tables' own texts are in the translation context
// "ChannelPage".
struct Label {
  QRect rect;
  const char* text = nullptr;  // UTF-8
  int captionOf = 0;
};
// The captions of a channel's editor column: gain, frequency and Q, 35 x 20 each at x.
struct EditorLabels {
  int x;
  int gainY;
  int frequencyY;
  int qY;
};
// A caption written downwards, one 20 x 20 character every pitch pixels from top. Letters, as a
// translation may have them, stand one under the other, cell under cell.
struct Stacked {
  int x;
  int top;
  int pitch;
  const char* text;  // UTF-8
};
// A slider of (param, sub) over the range the parameter directory gives it; its label shows
// the parameter's unit unless mode says otherwise.
struct Slider {
  QRect rect;
  int param;
  int sub = 0;
  int value;  // at creation
  std::optional<controls::LabelMode> mode = std::nullopt;
};
// A step selector of param over the directory's range, reading "OFF" at off.
struct Selector {
  SelectorKind kind = SelectorKind::kNumber;
  QRect rect;
  int param;
  int off;
};
// The band editors of every channel, channel 0 first, at (editorX + 50 k, top, 45, height).
struct Editors {
  int top;
  int height;
};
// The charts of every channel, chart 0 first.
struct Charts {};

using Item = std::variant<Label, EditorLabels, Stacked, Slider, Selector, Editors, Charts>;

struct ChartBand {
  eqmath::EqBandKind kind;
  double frequency;  // at creation; also the editor's start frequency
};

struct Channel {
  int freqParam = 0;  // F(c), band k as sub-index; none for a tone group
  int gainParam;      // G(c); a tone group's first gain number
  int qParam = 0;     // Q(c); none for a tone group
  int hpParam;        // high-pass corner, chart band 0
  int lpParam;        // low-pass corner, the last chart band
  int filterSub = 0;  // sub-index of both corners
  int editorX;
  QRect chart;
};

// Band gains step on the device's 0.1 dB; the tone bands in whole decibels.
constexpr double kBandGainStep = eqmath::kDefaultGainStep;
constexpr double kToneGainStep = 1.0;

struct PageSpec {
  GroupKind group = GroupKind::kParametric;
  int bands;  // editors per channel; also the stride of the editors' band numbers
  CornerForm corners = CornerForm::kBand;
  int lpUnit = 1000;  // chart hertz per low-pass slider unit: 1000 (kHz slider) or 1
  std::span<const Channel> channels;
  std::span<const ChartBand> chartBands;  // high-pass, the bands, low-pass
  bool subwooferAxis = false;
  double gainStep = kBandGainStep;  // of the charts, the editors and their faders
  std::span<const Item> items;      // in creation order
  int plainSubs = 1;                // sub-indices 0 .. plainSubs-1 a single value answers to
};

// The channel pages of both modes.
extern const PageSpec kMicrophonePage;
extern const PageSpec kEffectPage;
extern const PageSpec kFrontPage;
extern const PageSpec kCentrePage;
extern const PageSpec kSurroundPage;
extern const PageSpec kSubwooferPage;
extern const PageSpec kMovieFrontPage;
extern const PageSpec kMovieCentrePage;
extern const PageSpec kMovieSurroundPage;
extern const PageSpec kMovieSubwooferPage;

// The description of a channel page; nullptr for the function page and numbers out of range.
const PageSpec* SpecOfPage(int page);

}  // namespace pages
