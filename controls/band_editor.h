#pragma once
#include "eqmath/band_triple.h"
#include "ui/window.h"

class RingEditFq;
class RingEditGain;
class RingEditQ;
class RingWnd_WndVDwn;
class RingWnd_WndVGain;
class RingWnd_WndVUp;

// Gain edit above a fader. Reports to its parent with wParam = pointer to its value (valid
// during the call): kMsgGainEntered after an Enter in the edit or a fader move, kMsgGainPreview
// after a kMsgSetGain it received.
class RingWnd_WndGain : public ui::Window {
 public:
  RingWnd_WndGain(QWidget* parent, const QRect& rect);

  // No notification.
  void SetValue(double value);
  void SetStep(double step);
  double GetValue() const { return value_; }

  RingEditGain* Edit() const { return edit_; }
  RingWnd_WndVGain* Fader() const { return fader_; }

  // kMsgSetGain from anyone (wParam = pointer to a double), and its children's reports.
  intptr_t OnMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) override;

 private:
  void Report(unsigned msg);
  void Store(double value);

  double value_ = 375.0;  // until the owner sets it
  RingEditGain* edit_;
  RingWnd_WndVGain* fader_;
};

// Q edit between a down and an up arrow, stepping 0.05 within 0.3 .. 8 on the Q grid. Reports
// kMsgQEntered to its parent with wParam = pointer to its Q, unless locked.
class RingWnd_WndQVal : public ui::Window {
 public:
  RingWnd_WndQVal(QWidget* parent, const QRect& rect);

  // No notification.
  void SetValue(double q);
  double GetValue() const { return q_; }
  // A locked control ignores arrows and Enter; locking also makes the edit read-only for good.
  void SetLock(int lock);

  RingEditQ* Edit() const { return edit_; }
  RingWnd_WndVDwn* DownArrow() const { return down_; }
  RingWnd_WndVUp* UpArrow() const { return up_; }

  intptr_t OnMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) override;

 private:
  void Report();
  void Store(double q);

  double q_ = 1.0;
  bool locked_ = false;
  RingWnd_WndVDwn* down_;
  RingEditQ* edit_;
  RingWnd_WndVUp* up_;
};

// The column of controls under one equaliser band: gain, frequency and Q. Every user change
// reaches the parent with wParam = band number and lParam = pointer to the band's
// {frequency, gain, Q} read fresh from the children (valid during the call):
// kMsgBandGainPreview, kMsgBandFrequency, kMsgBandGain, kMsgBandQ. The setters never notify.
class RingWnd_WndPEQ : public ui::Window {
 public:
  RingWnd_WndPEQ(QWidget* parent, const QRect& rect);

  void Setup(int band, double frequency, double gain, double q);
  void SetFrequency(double frequency);
  void SetGain(double gain);
  void SetQ(double q);
  double GetFrequency() const { return values_.frequency; }
  double GetGain() const { return values_.gain; }
  double GetQ() const { return values_.q; }
  int GetBand() const { return band_; }
  // 0 editable; 1, 2, 3 the fixed texts "低", "中", "高".
  void SetFreqMode(int mode);
  void SetGainStep(double step);
  void SetQLock(int lock);

  RingWnd_WndGain* GainControl() const { return gain_; }
  RingEditFq* FrequencyEdit() const { return frequency_; }
  RingWnd_WndQVal* QControl() const { return q_; }

  intptr_t OnMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) override;

 private:
  int band_ = 0;
  eqmath::BandTriple values_{100.0, 0.0, 1.0};
  RingWnd_WndGain* gain_;
  RingEditFq* frequency_;
  RingWnd_WndQVal* q_;
};
