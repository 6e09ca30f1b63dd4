#pragma once
// The engine of the channel pages: builds a page from its description and runs every edit,
// device value and joint-tuning copy of it.
#include <QCoreApplication>
#include <array>
#include <optional>
#include <vector>

#include "eqmath/band_triple.h"
#include "pages/device_page.h"
#include "pages/page_spec.h"

class RingWnd_WndEQChart;
class RingWnd_WndHSlider;
class RingWnd_WndPEQ;
namespace controls {
class StepSelector;
}

namespace pages {

struct BandField;

class ChannelPage : public DevicePage {
  Q_DECLARE_TR_FUNCTIONS(ChannelPage)

 public:
  static constexpr int kMaxChannels = 2;

  ChannelPage(QWidget* parent, const PageSpec& spec, const PageContext& context);

  void SetParameter(int number, int sub, double value) override;
  double GetParameter(int number, int sub) override;
  void RefreshCharts() override;
  void ApplyLinkFlag() override;
  void ApplyUserValues(std::span<const params::EditValue> values) override;
  QWidget* ControlOf(int number, int sub) const override;

  intptr_t OnMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) override;

  const PageSpec& Spec() const { return spec_; }
  int ChannelCount() const { return static_cast<int>(spec_.channels.size()); }
  RingWnd_WndEQChart* Chart(int c) const { return channels_[static_cast<size_t>(c)].chart; }
  RingWnd_WndPEQ* Editor(int c, int k) const;
  RingWnd_WndHSlider* HighPass(int c) const { return channels_[static_cast<size_t>(c)].hp; }
  RingWnd_WndHSlider* LowPass(int c) const { return channels_[static_cast<size_t>(c)].lp; }
  // The page's slider or selector of (param, sub); nullptr when it has none.
  RingWnd_WndHSlider* SliderOf(int param, int sub) const;
  controls::StepSelector* SelectorOf(int param) const;
  int LastBand() const { return static_cast<int>(spec_.chartBands.size()) - 1; }

 private:
  enum class Target { kSlider, kHighPass, kLowPass, kSelector, kFrequency, kGain, kQ };
  struct Binding {
    int key;  // (number << 8) | sub
    Target target;
    QWidget* control;
    int channel;
    int band;
  };
  struct ChannelControls {
    RingWnd_WndEQChart* chart = nullptr;
    std::vector<RingWnd_WndPEQ*> editors;
    RingWnd_WndHSlider* hp = nullptr;
    RingWnd_WndHSlider* lp = nullptr;
  };
  // A filter corner of one channel: its slider and the chart band it moves.
  struct Corner {
    RingWnd_WndHSlider* slider;
    int param;
    int band;
    double unit;  // chart hertz per slider unit
  };

  void Build(const Item& item);
  void AddLabel(const QRect& rect, const QString& text);
  void BuildEditors(const Editors& block);
  void BuildCharts();
  void Bind(int number, int sub, Target target, QWidget* control, int channel, int band);
  const Binding* Find(int number, int sub) const;

  void OnSlider(int param, int sub, double value);
  void OnEditor(unsigned msg, unsigned band, const eqmath::BandTriple& triple);
  void OnChart(unsigned msg, int c, int b, eqmath::BandTriple triple);

  // The band value a band target shows: frequency, gain or Q.
  static const BandField& FieldOf(Target target);
  Corner CornerOf(int c, Target which) const;
  void SendCorner(int c, const Corner& corner, double value);
  // Shows a corner the user moved on the partner channel while joint tuning is on.
  void MirrorCorner(int c, const Corner& corner, double value, double hertz);
  void MirrorBand(int c, int k, const eqmath::BandTriple& triple);
  bool Mirroring() const;
  void SendValue(int param, double value);
  void ApplyUserValue(const params::EditValue& v);
  // A user edit for undo, named after the control's caption (point: a band point).
  void Record(std::initializer_list<params::EditValue> values, bool point = false);
  // Values shown on a joint-tuned partner: known to the history, not edits of their own.
  void ObserveBand(int c, int k, const eqmath::BandTriple& triple);
  void ObserveCorner(int c, const Corner& corner, double value);

  const PageSpec& spec_;
  PageContext context_;
  std::array<ChannelControls, kMaxChannels> channels_{};
  std::vector<std::pair<RingWnd_WndHSlider*, const Slider*>> sliders_;
  std::vector<std::pair<controls::StepSelector*, const Selector*>> selectors_;
  std::vector<Binding> bindings_;  // sorted by key
};

}  // namespace pages
