#include "pages/channel_page.h"

#include <QLabel>
#include <algorithm>

#include "controls/band_editor.h"
#include "controls/control_support.h"
#include "controls/eq_chart.h"
#include "controls/selectors.h"
#include "controls/slider.h"
#include "link/send_pacer.h"
#include "pages/edit_labels.h"
#include "params/directory.h"
#include "params/page_registry.h"
#include "params/shared_flags.h"
#include "ui/colours.h"
#include "ui/messages.h"
#include "ui/paint.h"
#include "ui/texts.h"

namespace pages {

namespace {

using eqmath::BandTriple;

constexpr int kEditorPitch = 50;
constexpr int kEditorWidth = 45;
constexpr int kStackedCell = 20;

bool AllHan(const QString& text) {
  return std::all_of(text.begin(), text.end(),
                     [](QChar c) { return c.script() == QChar::Script_Han; });
}

// The levels and delays that a singing and a movie page both show.
bool ShownInBothModes(int number) {
  return params::PagesShowing(number, 0).size() > 1;
}

// The label of a slider shows its parameter's unit.
controls::LabelMode LabelModeOf(params::Unit unit) {
  switch (unit) {
    case params::Unit::kHz:
      return controls::LabelMode::kHz;
    case params::Unit::kKHz:
      return controls::LabelMode::kKHz;
    case params::Unit::kDb:
      return controls::LabelMode::kDb;
    case params::Unit::kMs:
      return controls::LabelMode::kMs;
    default:
      return controls::LabelMode::kPlain;
  }
}

// What the directory says a page control of (number, sub) holds.
params::ValueRange ControlRange(int number, int sub) {
  return params::RangeOf(number, sub).value_or(params::ValueRange{0, 0});
}

void SetBandTriple(RingWnd_WndEQChart* chart, int band, const BandTriple& t) {
  chart->SetBandFrequency(band, t.frequency);
  chart->SetBandGain(band, t.gain);
  chart->SetBandQ(band, t.q);
}

void SetEditorTriple(RingWnd_WndPEQ* editor, const BandTriple& t) {
  editor->SetFrequency(t.frequency);
  editor->SetGain(t.gain);
  editor->SetQ(t.q);
}

}  // namespace

// One of a band's three values: where it lives in the triple, the chart and the editor, the
// editor message that enters it, and how it is sent.
struct BandField {
  double BandTriple::*component;
  void (RingWnd_WndEQChart::*setBand)(int, double);
  void (RingWnd_WndPEQ::*setEditor)(double);
  double (RingWnd_WndPEQ::*getEditor)() const;
  unsigned message;
  int Channel::*param;
  devlink::CommandFrame (*frame)(int, int, double);
};

namespace {

const BandField kBandFields[] = {
    {&BandTriple::frequency, &RingWnd_WndEQChart::SetBandFrequency, &RingWnd_WndPEQ::SetFrequency,
     &RingWnd_WndPEQ::GetFrequency, ui::kMsgBandFrequency, &Channel::freqParam,
     devlink::FrequencyFrame},
    {&BandTriple::gain, &RingWnd_WndEQChart::SetBandGain, &RingWnd_WndPEQ::SetGain,
     &RingWnd_WndPEQ::GetGain, ui::kMsgBandGain, &Channel::gainParam, devlink::GainFrame},
    {&BandTriple::q, &RingWnd_WndEQChart::SetBandQ, &RingWnd_WndPEQ::SetQ, &RingWnd_WndPEQ::GetQ,
     ui::kMsgBandQ, &Channel::qParam, devlink::QFrame},
};

// The field an editor message enters; the Q for any other message.
const BandField& FieldOfMessage(unsigned msg) {
  for (const BandField& field : kBandFields) {
    if (field.message == msg) return field;
  }
  return kBandFields[2];
}

}  // namespace

const BandField& ChannelPage::FieldOf(Target target) {
  return target == Target::kFrequency ? kBandFields[0]
         : target == Target::kGain    ? kBandFields[1]
                                      : kBandFields[2];
}

ChannelPage::ChannelPage(QWidget* parent, const PageSpec& spec, const PageContext& context)
    : DevicePage(parent), spec_(spec), context_(context) {
  ui::SetFaceColour(this, ui::kFaceColour);
  for (const Item& item : spec_.items)
    Build(item);
  std::sort(bindings_.begin(), bindings_.end(),
            [](const Binding& a, const Binding& b) { return a.key < b.key; });
}

// ---- building ----

void ChannelPage::Build(const Item& item) {
  if (const auto* label = std::get_if<Label>(&item)) {
    const params::ParamInfo* info = params::FindParameter(label->captionOf);
    AddLabel(label->rect, label->text ? tr(label->text)
                          : info      ? ui::Translate(info->caption)
                                      : QString());
  } else if (const auto* captions = std::get_if<EditorLabels>(&item)) {
    AddLabel({captions->x, captions->gainY, 35, 20}, tr("增益:"));
    AddLabel({captions->x, captions->frequencyY, 35, 20}, tr("频率:"));
    AddLabel({captions->x, captions->qY, 35, 20}, tr("Q值:"));
  } else if (const auto* stacked = std::get_if<Stacked>(&item)) {
    const QString text = tr(stacked->text);
    // The spacing is the Chinese characters'; letters would run past what is below.
    const int pitch = AllHan(text) ? stacked->pitch : kStackedCell;
    for (int i = 0; i < text.size(); ++i) {
      auto* character = new QLabel(text.mid(i, 1), this);
      character->setGeometry(stacked->x, stacked->top + pitch * i, kStackedCell, kStackedCell);
    }
  } else if (const auto* s = std::get_if<Slider>(&item)) {
    auto* slider = new RingWnd_WndHSlider(this, s->rect);
    const params::ValueRange range = ControlRange(s->param, s->sub);
    slider->Setup(s->param, s->sub, s->mode.value_or(LabelModeOf(params::UnitOf(s->param, s->sub))),
                  range.maximum, range.minimum, s->value);
    sliders_.emplace_back(slider, s);
    Target target = Target::kSlider;
    int channel = 0;
    int band = 0;
    for (int c = 0; c < ChannelCount(); ++c) {
      const Channel& ch = spec_.channels[static_cast<size_t>(c)];
      if (s->sub != ch.filterSub) continue;
      if (s->param == ch.hpParam) {
        target = Target::kHighPass;
        channels_[static_cast<size_t>(c)].hp = slider;
        channel = c;
      } else if (s->param == ch.lpParam) {
        target = Target::kLowPass;
        channels_[static_cast<size_t>(c)].lp = slider;
        channel = c;
        band = LastBand();
      }
    }
    // A single value (sub-index 0) answers to every plain sub-index of the page.
    const int subs = s->sub == 0 ? spec_.plainSubs : 1;
    for (int sub = 0; sub < subs; ++sub)
      Bind(s->param, s->sub + sub, target, slider, channel, band);
  } else if (const auto* sel = std::get_if<Selector>(&item)) {
    controls::StepSelector* selector = nullptr;
    const params::ValueRange range = ControlRange(sel->param, 0);
    const int minimum = static_cast<int>(range.minimum);
    const int maximum = static_cast<int>(range.maximum);
    if (sel->kind == SelectorKind::kChannelPair) {
      auto* pair = new RingWnd_WndChSel(this, sel->rect);
      pair->Setup(sel->param, 0, minimum, maximum, sel->off);
      selector = pair;
    } else {
      auto* number = new RingWnd_WndEditSel(this, sel->rect);
      number->Setup(sel->param, 0, minimum, maximum, sel->off);
      selector = number;
    }
    selectors_.emplace_back(selector, sel);
    for (int sub = 0; sub < spec_.plainSubs; ++sub)
      Bind(sel->param, sub, Target::kSelector, selector, 0, 0);
  } else if (const auto* editors = std::get_if<Editors>(&item)) {
    BuildEditors(*editors);
  } else if (std::holds_alternative<Charts>(item)) {
    BuildCharts();
  }
}

void ChannelPage::AddLabel(const QRect& rect, const QString& text) {
  auto* label = new QLabel(text, this);
  label->setGeometry(rect);
}

void ChannelPage::BuildEditors(const Editors& block) {
  const bool tone = spec_.group == GroupKind::kTone;
  for (int c = 0; c < ChannelCount(); ++c) {
    const Channel& ch = spec_.channels[static_cast<size_t>(c)];
    auto& editors = channels_[static_cast<size_t>(c)].editors;
    for (int k = 0; k < spec_.bands; ++k) {
      auto* editor = new RingWnd_WndPEQ(
          this, QRect(ch.editorX + kEditorPitch * k, block.top, kEditorWidth, block.height));
      editor->Setup(spec_.bands * c + k, spec_.chartBands[static_cast<size_t>(k) + 1].frequency,
                    0.0, 1.0);
      editors.push_back(editor);
      // The editor, its fader and the chart share the page's gain grid.
      editor->SetGainStep(spec_.gainStep);
      if (tone) {
        // Fixed frequency and Q: only the gain moves, in whole steps.
        editor->SetQLock(1);
        editor->SetFreqMode(k + 1);
        for (int sub = 0; sub < spec_.plainSubs; ++sub)
          Bind(ch.gainParam + k, sub, Target::kGain, editor, c, k);
      } else {
        Bind(ch.freqParam, k, Target::kFrequency, editor, c, k);
        Bind(ch.gainParam, k, Target::kGain, editor, c, k);
        Bind(ch.qParam, k, Target::kQ, editor, c, k);
      }
    }
  }
}

void ChannelPage::BuildCharts() {
  const int bandCount = static_cast<int>(spec_.chartBands.size());
  for (int c = 0; c < ChannelCount(); ++c) {
    auto* chart = new RingWnd_WndEQChart(this, spec_.channels[static_cast<size_t>(c)].chart);
    chart->SetIdentity(c, bandCount);
    if (spec_.subwooferAxis) chart->SetFrequencyAxis(eqmath::SubwooferFrequencyAxis());
    chart->SetGainStep(spec_.gainStep);
    for (int b = 0; b < bandCount; ++b) {
      const ChartBand& band = spec_.chartBands[static_cast<size_t>(b)];
      chart->SetBand(b, band.kind, band.frequency, 0.0, 1.0);
    }
    chart->Refresh();
    channels_[static_cast<size_t>(c)].chart = chart;
  }
}

void ChannelPage::Bind(int number, int sub, Target target, QWidget* control, int channel,
                       int band) {
  bindings_.push_back({params::AddressKey(number, sub), target, control, channel, band});
}

const ChannelPage::Binding* ChannelPage::Find(int number, int sub) const {
  if (number <= 0 || number > 0xFFFF || sub < 0 || sub > 0xFF) return nullptr;
  const int key = params::AddressKey(number, sub);
  auto it = std::lower_bound(bindings_.begin(), bindings_.end(), key,
                             [](const Binding& b, int k) { return b.key < k; });
  return it != bindings_.end() && it->key == key ? &*it : nullptr;
}

QWidget* ChannelPage::ControlOf(int number, int sub) const {
  const Binding* b = Find(number, sub);
  return b ? b->control : nullptr;
}

RingWnd_WndPEQ* ChannelPage::Editor(int c, int k) const {
  const auto& editors = channels_[static_cast<size_t>(c)].editors;
  return k >= 0 && k < static_cast<int>(editors.size()) ? editors[static_cast<size_t>(k)] : nullptr;
}

RingWnd_WndHSlider* ChannelPage::SliderOf(int param, int sub) const {
  for (const auto& [slider, s] : sliders_) {
    if (s->param == param && s->sub == sub) return slider;
  }
  return nullptr;
}

controls::StepSelector* ChannelPage::SelectorOf(int param) const {
  for (const auto& [selector, s] : selectors_) {
    if (s->param == param) return selector;
  }
  return nullptr;
}

// ---- values from the device, a file or the host: shown, never sent ----

void ChannelPage::SetParameter(int number, int sub, double value) {
  const Binding* b = Find(number, sub);
  if (!b) return;
  RingWnd_WndEQChart* chart = Chart(b->channel);
  switch (b->target) {
    case Target::kSlider:
      static_cast<RingWnd_WndHSlider*>(b->control)->SetValue(value);
      break;
    case Target::kHighPass:
    case Target::kLowPass: {
      const Corner corner = CornerOf(b->channel, b->target);
      corner.slider->SetValue(value);
      chart->SetBandFrequency(corner.band, value * corner.unit);
      break;
    }
    case Target::kSelector:
      static_cast<controls::StepSelector*>(b->control)->SetValue(controls::TruncateToInt(value));
      break;
    case Target::kFrequency:
    case Target::kGain:
    case Target::kQ: {
      const BandField& field = FieldOf(b->target);
      (static_cast<RingWnd_WndPEQ*>(b->control)->*field.setEditor)(value);
      (chart->*field.setBand)(b->band + 1, value);
      break;
    }
  }
}

double ChannelPage::GetParameter(int number, int sub) {
  const Binding* b = Find(number, sub);
  if (!b) return 0.0;
  switch (b->target) {
    case Target::kSlider:
    case Target::kHighPass:
    case Target::kLowPass:
      return static_cast<RingWnd_WndHSlider*>(b->control)->GetValue();
    case Target::kSelector:
      return static_cast<controls::StepSelector*>(b->control)->GetValue();
    case Target::kFrequency:
    case Target::kGain:
    case Target::kQ:
      return (static_cast<RingWnd_WndPEQ*>(b->control)->*FieldOf(b->target).getEditor)();
  }
  return 0.0;
}

void ChannelPage::RefreshCharts() {
  for (int c = 0; c < ChannelCount(); ++c)
    Chart(c)->Refresh();
}

void ChannelPage::ApplyLinkFlag() {
  if (!Mirroring()) return;
  // From the controls that hold the device's values: the chart keeps its own snapped copy.
  RingWnd_WndEQChart* to = Chart(1);
  const int last = LastBand();
  for (int b = 0; b <= last; ++b) {
    if (b == 0 || b == last) {
      const Target which = b == 0 ? Target::kHighPass : Target::kLowPass;
      const double value = CornerOf(0, which).slider->GetValue();
      const Corner corner = CornerOf(1, which);
      corner.slider->SetValue(value);
      to->SetBandFrequency(corner.band, value * corner.unit);
      ObserveCorner(1, corner, value);
      continue;
    }
    const RingWnd_WndPEQ* from = Editor(0, b - 1);
    const BandTriple t{from->GetFrequency(), from->GetGain(), from->GetQ()};
    SetBandTriple(to, b, t);
    SetEditorTriple(Editor(1, b - 1), t);
    ObserveBand(1, b - 1, t);
  }
  to->Refresh();
}

// ---- recorded edits, applied again through the same paths as the user's ----

void ChannelPage::ApplyUserValues(std::span<const params::EditValue> values) {
  if (values.size() == 2 && spec_.group == GroupKind::kParametric) {
    // A band point goes as the chart's release sends it: frequency, then gain after a pause.
    for (int c = 0; c < ChannelCount(); ++c) {
      const Channel& ch = spec_.channels[static_cast<size_t>(c)];
      const params::EditValue* f = nullptr;
      const params::EditValue* g = nullptr;
      for (const params::EditValue& v : values) {
        if (v.number == ch.freqParam) f = &v;
        if (v.number == ch.gainParam) g = &v;
      }
      if (!f || !g || f->sub != g->sub || !Editor(c, f->sub)) continue;
      const int k = f->sub;
      const BandTriple t{f->value, g->value, Editor(c, k)->GetQ()};
      SetBandTriple(Chart(c), k + 1, t);
      Chart(c)->Refresh();
      OnChart(ui::kMsgChartPointReleased, c, k + 1, t);
      return;
    }
  }
  for (const params::EditValue& v : values)
    ApplyUserValue(v);
}

void ChannelPage::ApplyUserValue(const params::EditValue& v) {
  const Binding* b = Find(v.number, v.sub);
  if (!b) return;
  switch (b->target) {
    case Target::kSlider:
    case Target::kHighPass:
    case Target::kLowPass: {
      auto* slider = static_cast<RingWnd_WndHSlider*>(b->control);
      slider->SetValue(v.value);
      OnSlider(v.number, v.sub, slider->GetValue());
      break;
    }
    case Target::kSelector: {
      auto* selector = static_cast<controls::StepSelector*>(b->control);
      selector->SetValue(controls::TruncateToInt(v.value));
      SendValue(v.number, selector->GetValue());
      break;
    }
    case Target::kFrequency:
    case Target::kGain:
    case Target::kQ: {
      auto* editor = static_cast<RingWnd_WndPEQ*>(b->control);
      const BandField& field = FieldOf(b->target);
      (editor->*field.setEditor)(v.value);
      const BandTriple t{editor->GetFrequency(), editor->GetGain(), editor->GetQ()};
      OnEditor(field.message, static_cast<unsigned>(spec_.bands * b->channel + b->band), t);
      break;
    }
  }
}

// ---- user edits: sent first, then shown on the other controls ----

intptr_t ChannelPage::OnMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) {
  switch (msg) {
    case ui::kMsgSelectorValue: {
      const int param = static_cast<int>(ui::IdLow(wParam));
      if (param != 0) {
        SendValue(param, static_cast<double>(lParam));
        Record({{param, 0, static_cast<double>(lParam)}});
      }
      return 0;
    }
    case ui::kMsgSliderValue:
      if (const auto v = ui::DoubleArg(lParam)) {
        OnSlider(static_cast<int>(ui::IdLow(wParam)), static_cast<int>(ui::IdHigh(wParam)), *v);
      }
      return 0;
    case ui::kMsgBandGainPreview:
    case ui::kMsgBandFrequency:
    case ui::kMsgBandGain:
    case ui::kMsgBandQ:
      if (const auto t = ui::TripleArg(lParam)) OnEditor(msg, static_cast<unsigned>(wParam), *t);
      return 0;
    case ui::kMsgChartDrag:
    case ui::kMsgChartPointReleased:
    case ui::kMsgChartHandleReleased:
      if (const auto t = ui::TripleArg(lParam)) {
        OnChart(msg, static_cast<int>(ui::IdHigh(wParam)), static_cast<int>(ui::IdLow(wParam)), *t);
      }
      return 0;
    default:
      return DevicePage::OnMessage(msg, wParam, lParam);
  }
}

void ChannelPage::OnSlider(int param, int sub, double value) {
  if (param == 0) return;
  // Only the page's own sliders send: a stray filter message would reach the device in the
  // value form, which it reads as a channel.
  const Binding* b = Find(param, sub);
  if (!b) return;
  switch (b->target) {
    case Target::kSlider:
      SendValue(param, value);
      Record({{param, sub, value}});
      if (ShownInBothModes(param)) context_.showOnTwins(this, param, 0, value);
      break;
    case Target::kHighPass:
    case Target::kLowPass: {
      const int c = b->channel;
      const Corner corner = CornerOf(c, b->target);
      SendCorner(c, corner, value);
      Record({{param, sub, value}});
      const double hertz = value * corner.unit;
      Chart(c)->SetBandFrequency(corner.band, hertz);
      Chart(c)->Refresh();
      MirrorCorner(c, corner, value, hertz);
      break;
    }
    default:
      break;
  }
}

void ChannelPage::OnEditor(unsigned msg, unsigned band, const BandTriple& triple) {
  const unsigned stride = static_cast<unsigned>(spec_.bands);
  if (band / stride >= static_cast<unsigned>(ChannelCount())) return;
  const int c = static_cast<int>(band / stride);
  const int k = static_cast<int>(band % stride);
  RingWnd_WndEQChart* chart = Chart(c);

  if (msg == ui::kMsgBandGainPreview) {
    SetBandTriple(chart, k + 1, triple);
    chart->Refresh();
    MirrorBand(c, k, triple);
    return;
  }
  if (spec_.group == GroupKind::kTone) {
    // Fixed frequency, locked Q: only a gain can be entered, sent as whole decibels.
    if (msg != ui::kMsgBandGain) return;
    SendValue(spec_.channels[0].gainParam + k, triple.gain);
    Record({{spec_.channels[0].gainParam + k, 0, triple.gain}});
    chart->SetBandGain(k + 1, triple.gain);
    chart->Refresh();
    return;
  }
  const BandField& field = FieldOfMessage(msg);
  const double value = triple.*field.component;
  const Channel& ch = spec_.channels[static_cast<size_t>(c)];
  context_.pacer.Enqueue(field.frame(ch.*field.param - 1, k, value));
  Record({{ch.*field.param, k, value}});
  (chart->*field.setBand)(k + 1, value);
  chart->Refresh();
  if (Mirroring()) {
    RingWnd_WndEQChart* partner = Chart(1 - c);
    (partner->*field.setBand)(k + 1, value);
    partner->Refresh();
    (Editor(1 - c, k)->*field.setEditor)(value);
    if (context_.edits) {
      const Channel& other = spec_.channels[static_cast<size_t>(1 - c)];
      context_.edits->ObserveValue(other.*field.param, k, value);
    }
  }
}

void ChannelPage::OnChart(unsigned msg, int c, int b, BandTriple triple) {
  if (c >= ChannelCount() || b > LastBand()) return;
  RingWnd_WndEQChart* chart = Chart(c);

  if (b == 0 || b == LastBand()) {
    if (msg == ui::kMsgChartHandleReleased) return;
    const Corner corner = CornerOf(c, b == 0 ? Target::kHighPass : Target::kLowPass);
    double hertz = triple.frequency;
    double value = hertz / corner.unit;
    // The chart lets some corners go further than the device's parameter does.
    const double clamped = std::clamp(value, static_cast<double>(corner.slider->GetMin()),
                                      static_cast<double>(corner.slider->GetMax()));
    if (clamped != value) {
      value = clamped;
      hertz = value * corner.unit;
      chart->SetBandFrequency(b, hertz);
    }
    if (msg == ui::kMsgChartPointReleased) {
      SendCorner(c, corner, value);
      Record({{corner.param, spec_.channels[static_cast<size_t>(c)].filterSub, value}});
    }
    corner.slider->SetValue(value);
    MirrorCorner(c, corner, value, hertz);
    return;
  }

  const int k = b - 1;
  const Channel& ch = spec_.channels[static_cast<size_t>(c)];
  if (spec_.group == GroupKind::kTone) {
    // A tone band keeps its frequency and Q whatever was dragged.
    triple.frequency = spec_.chartBands[static_cast<size_t>(b)].frequency;
    triple.q = 1.0;
    SetBandTriple(chart, b, triple);
    if (msg == ui::kMsgChartHandleReleased) {
      chart->Refresh();
      return;
    }
    if (msg == ui::kMsgChartPointReleased) {
      SendValue(ch.gainParam + k, triple.gain);
      Record({{ch.gainParam + k, 0, triple.gain}});
    }
    Editor(c, k)->Setup(spec_.bands * c + k, triple.frequency, triple.gain, triple.q);
    return;
  }
  if (msg == ui::kMsgChartPointReleased) {
    // The device needs time between the two; the Q is not sent.
    context_.pacer.Enqueue(devlink::FrequencyFrame(ch.freqParam - 1, k, triple.frequency));
    context_.pacer.EnqueueAfter(devlink::SendPacer::kReleasePauseMs,
                                devlink::GainFrame(ch.gainParam - 1, k, triple.gain));
    Record({{ch.freqParam, k, triple.frequency}, {ch.gainParam, k, triple.gain}}, true);
  } else if (msg == ui::kMsgChartHandleReleased) {
    context_.pacer.Enqueue(devlink::QFrame(ch.qParam - 1, k, triple.q));
    Record({{ch.qParam, k, triple.q}});
  }
  Editor(c, k)->Setup(spec_.bands * c + k, triple.frequency, triple.gain, triple.q);
  MirrorBand(c, k, triple);
}

// ---- helpers ----

ChannelPage::Corner ChannelPage::CornerOf(int c, Target which) const {
  const Channel& ch = spec_.channels[static_cast<size_t>(c)];
  if (which == Target::kHighPass) return {HighPass(c), ch.hpParam, 0, 1.0};
  return {LowPass(c), ch.lpParam, LastBand(), static_cast<double>(spec_.lpUnit)};
}

void ChannelPage::SendCorner(int c, const Corner& corner, double value) {
  if (spec_.corners == CornerForm::kBand) {
    devlink::SendBandValue(context_.pacer, corner.param - 1,
                           spec_.channels[static_cast<size_t>(c)].filterSub, value);
  } else {
    SendValue(corner.param, value);
  }
}

void ChannelPage::MirrorCorner(int c, const Corner& corner, double value, double hertz) {
  if (!Mirroring()) return;
  const int partner = 1 - c;
  const Corner other = CornerOf(partner, corner.band == 0 ? Target::kHighPass : Target::kLowPass);
  other.slider->SetValue(value);
  Chart(partner)->SetBandFrequency(other.band, hertz);
  Chart(partner)->Refresh();
  ObserveCorner(partner, other, value);
}

void ChannelPage::MirrorBand(int c, int k, const BandTriple& triple) {
  if (!Mirroring()) return;
  const int partner = 1 - c;
  SetBandTriple(Chart(partner), k + 1, triple);
  Chart(partner)->Refresh();
  SetEditorTriple(Editor(partner, k), triple);
  ObserveBand(partner, k, triple);
}

bool ChannelPage::Mirroring() const {
  return ChannelCount() == 2 && params::GetLinkFlag() != 0;
}

void ChannelPage::SendValue(int param, double value) {
  devlink::SendValue(context_.pacer, param - 1, value);
}

void ChannelPage::Record(std::initializer_list<params::EditValue> values, bool point) {
  if (!context_.edits) return;
  const params::EditValue& first = *values.begin();
  const std::string label = EditLabel(first.number, first.sub, point);
  context_.edits->RecordEdit(context_.page, label, std::span(values.begin(), values.size()));
}

void ChannelPage::ObserveBand(int c, int k, const BandTriple& triple) {
  if (!context_.edits || spec_.group == GroupKind::kTone) return;
  const Channel& ch = spec_.channels[static_cast<size_t>(c)];
  context_.edits->ObserveValue(ch.freqParam, k, triple.frequency);
  context_.edits->ObserveValue(ch.gainParam, k, triple.gain);
  context_.edits->ObserveValue(ch.qParam, k, triple.q);
}

void ChannelPage::ObserveCorner(int c, const Corner& corner, double value) {
  if (context_.edits) {
    context_.edits->ObserveValue(corner.param, spec_.channels[static_cast<size_t>(c)].filterSub,
                                 value);
  }
}

}  // namespace pages
