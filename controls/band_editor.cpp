#include "controls/band_editor.h"

#include <array>

#include "controls/control_support.h"
#include "controls/fader.h"
#include "controls/step_arrows.h"
#include "controls/value_edits.h"
#include "eqmath/eq_math.h"
#include "ui/colours.h"
#include "ui/messages.h"
#include "ui/paint.h"

namespace {
constexpr double kQMinimum = 0.3;
constexpr double kQMaximum = 8.0;
}  // namespace

RingWnd_WndGain::RingWnd_WndGain(QWidget* parent, const QRect& rect) : ui::Window(parent) {
  ui::SetFaceColour(this, ui::kFaceColour);
  const int w = rect.width();
  edit_ = new RingEditGain(this, QRect(3, 3, w, 20));
  edit_->setMaxLength(8);
  fader_ = new RingWnd_WndVGain(this, QRect(3, 30, w, 105));
  edit_->SetValue(value_);
  fader_->SetValue(value_);
  controls::PlaceChild(this, rect);
}

void RingWnd_WndGain::SetValue(double value) {
  Store(value);
  fader_->SetValue(value_);
}

void RingWnd_WndGain::Store(double value) {
  // The control holds what its edit shows, on the edit's grid.
  edit_->SetValue(value);
  value_ = edit_->GetValue();
}

void RingWnd_WndGain::SetStep(double step) {
  edit_->SetStep(step);
  fader_->SetStep(step);
}

void RingWnd_WndGain::Report(unsigned msg) {
  NotifyParent(msg, controls::PointerWParam(&value_), 0);
}

intptr_t RingWnd_WndGain::OnMessage(unsigned msg, uintptr_t wParam, intptr_t) {
  const std::optional<double> value = ui::DoubleArg(wParam);
  if (!value) return 0;
  switch (msg) {
    case ui::kMsgGainEntered:
      Store(*value);
      fader_->SetValue(value_);
      Report(ui::kMsgGainEntered);
      break;
    case ui::kMsgFaderMoved:
      Store(*value);
      Report(ui::kMsgGainEntered);
      break;
    case ui::kMsgSetGain:
      Store(*value);
      // Keep the fader on the new value too, or its next drag would start from the old one.
      fader_->SetValue(value_);
      Report(ui::kMsgGainPreview);
      break;
    default:
      break;
  }
  return 0;
}

RingWnd_WndQVal::RingWnd_WndQVal(QWidget* parent, const QRect& rect) : ui::Window(parent) {
  ui::SetFaceColour(this, ui::kFaceColour);
  const int w = rect.width();
  down_ = new RingWnd_WndVDwn(this, QRect(0, 3, 10, 20));
  down_->SetAutoRepeat(1);
  edit_ = new RingEditQ(this, QRect(10, 3, w - 20, 20));
  edit_->setMaxLength(6);
  up_ = new RingWnd_WndVUp(this, QRect(w - 10, 3, 10, 20));
  up_->SetAutoRepeat(1);
  edit_->SetValue(q_);
  controls::PlaceChild(this, rect);
}

void RingWnd_WndQVal::SetValue(double q) {
  Store(q);
}

void RingWnd_WndQVal::Store(double q) {
  // On the edit's grid, so repeated steps of 0.05 do not drift off the device's Q codes.
  edit_->SetValue(q);
  q_ = edit_->GetValue();
}

void RingWnd_WndQVal::SetLock(int lock) {
  locked_ = lock != 0;
  if (locked_) edit_->ShowReadOnly();
}

void RingWnd_WndQVal::Report() {
  Store(q_);
  NotifyParent(ui::kMsgQEntered, controls::PointerWParam(&q_), 0);
}

intptr_t RingWnd_WndQVal::OnMessage(unsigned msg, uintptr_t wParam, intptr_t) {
  if (locked_) return 0;
  switch (msg) {
    case ui::kMsgStepDown:
      q_ -= eqmath::kQStep;
      if (q_ < kQMinimum) q_ = kQMinimum;
      Report();
      break;
    case ui::kMsgStepUp:
      q_ += eqmath::kQStep;
      if (q_ > kQMaximum) q_ = kQMaximum;
      Report();
      break;
    case ui::kMsgQEntered:
      if (const std::optional<double> q = ui::DoubleArg(wParam)) {
        q_ = *q;
        Report();
      }
      break;
    default:
      break;
  }
  return 0;
}

namespace {

// Which child report becomes which band report, and the component it changes.
struct BandRoute {
  unsigned in;
  unsigned out;
  double eqmath::BandTriple::*component;
};

constexpr std::array<BandRoute, 4> kBandRoutes{{
    {ui::kMsgGainPreview, ui::kMsgBandGainPreview, &eqmath::BandTriple::gain},
    {ui::kMsgGainEntered, ui::kMsgBandGain, &eqmath::BandTriple::gain},
    {ui::kMsgFrequencyEntered, ui::kMsgBandFrequency, &eqmath::BandTriple::frequency},
    {ui::kMsgQEntered, ui::kMsgBandQ, &eqmath::BandTriple::q},
}};

}  // namespace

RingWnd_WndPEQ::RingWnd_WndPEQ(QWidget* parent, const QRect& rect) : ui::Window(parent) {
  ui::SetFaceColour(this, ui::kFaceColour);
  const int w = rect.width();
  gain_ = new RingWnd_WndGain(this, QRect(0, 0, w, 140));
  frequency_ = new RingEditFq(this, QRect(0, 145, w, 20));
  frequency_->setMaxLength(10);
  q_ = new RingWnd_WndQVal(this, QRect(0, 165, w, 20));
  gain_->SetValue(values_.gain);
  frequency_->SetValue(values_.frequency);
  q_->SetValue(values_.q);
  controls::PlaceChild(this, rect);
}

void RingWnd_WndPEQ::Setup(int band, double frequency, double gain, double q) {
  band_ = band;
  SetGain(gain);
  SetFrequency(frequency);
  SetQ(q);
}

// Each setter keeps the value as its control holds it, so what the page reads back, saves
// and copies is what the editor shows.
void RingWnd_WndPEQ::SetFrequency(double frequency) {
  frequency_->SetValue(frequency);
  // A fixed-text edit ignores values; the band still takes the frequency on the same grid.
  values_.frequency = controls::SnapToGrid(frequency, eqmath::kFrequencyStep);
}

void RingWnd_WndPEQ::SetGain(double gain) {
  gain_->SetValue(gain);
  values_.gain = gain_->GetValue();
}

void RingWnd_WndPEQ::SetQ(double q) {
  q_->SetValue(q);
  values_.q = q_->GetValue();
}

void RingWnd_WndPEQ::SetFreqMode(int mode) {
  frequency_->SetMode(mode);
}

void RingWnd_WndPEQ::SetGainStep(double step) {
  gain_->SetStep(step);
}

void RingWnd_WndPEQ::SetQLock(int lock) {
  q_->SetLock(lock);
}

intptr_t RingWnd_WndPEQ::OnMessage(unsigned msg, uintptr_t, intptr_t) {
  for (const BandRoute& route : kBandRoutes) {
    if (route.in != msg) continue;
    eqmath::BandTriple triple{frequency_->GetValue(), gain_->GetValue(), q_->GetValue()};
    values_.*route.component = triple.*route.component;
    NotifyParent(route.out, static_cast<uintptr_t>(band_), controls::PointerLParam(&triple));
    break;
  }
  return 0;
}
