#pragma once
#include <QCoreApplication>
#include <QString>
#include <array>

#include "ui/window.h"

class QLabel;
class QLineEdit;
class RingWnd_WndVDwn;
class RingWnd_WndVUp;
namespace ui {
class ColourButton;
}

// A titled row of up to ten push buttons, one of them selected (green, the others brown). A
// click selects its button and reports kMsgButtonGroupValue with wParam = (idHigh << 8) | idLow
// and lParam = the button's value.
class RingWnd_WndBtnGroup : public ui::Window {
  Q_DECLARE_TR_FUNCTIONS(RingWnd_WndBtnGroup)

 public:
  static constexpr int kMaxButtons = 10;

  RingWnd_WndBtnGroup(QWidget* parent, const QRect& rect);

  // Returns 0 when ten buttons exist already, otherwise 1.
  int AddButton(int value, const QString& text);
  void SetTitle(int idLow, int idHigh, const QString& text);
  // Selects the first button carrying the value; an unknown value changes nothing. No
  // notification.
  void SetValue(double value);
  double GetValue() const { return values_[static_cast<size_t>(selected_)]; }
  int ButtonCount() const { return count_; }
  ui::ColourButton* Button(int slot) const;

 private:
  void Recolour();
  void Clicked(int slot);

  std::array<ui::ColourButton*, kMaxButtons> buttons_{};
  std::array<int, kMaxButtons> values_;
  int count_ = 0;
  int selected_ = 0;
  int idLow_ = 0;
  int idHigh_ = 0;
  QLabel* title_;
};

namespace controls {

// A read-only text between a down and an up arrow (no auto-repeat: down acts on release, up on
// press), stepping an integer by one within minimum .. maximum. Each step reports
// kMsgSelectorValue with wParam = (idHigh << 8) | idLow and lParam = the new value.
class StepSelector : public ui::Window {
 public:
  // No range check, no notification.
  void SetValue(int value);
  double GetValue() const { return value_; }
  int GetMin() const { return minimum_; }
  int GetMax() const { return maximum_; }
  QString Text() const;

  RingWnd_WndVDwn* DownArrow() const { return down_; }
  RingWnd_WndVUp* UpArrow() const { return up_; }

  intptr_t OnMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) override;

 protected:
  StepSelector(QWidget* parent, const QRect& rect, int maximum);

  void Configure(int idLow, int idHigh, int minimum, int maximum);
  // The text of the current value; afterUp is set right after an up step.
  virtual QString TextFor(int value, bool afterUp) const = 0;
  void ShowValue(bool afterUp = false);

 private:
  void Step(int delta);

  int value_ = 0;
  int minimum_ = 0;
  int maximum_;
  int idLow_ = 0;
  int idHigh_ = 0;
  RingWnd_WndVDwn* down_;
  QLineEdit* edit_;
  RingWnd_WndVUp* up_;
};

}  // namespace controls

// A number within a range, one value of which reads "OFF" (except right after an up step).
class RingWnd_WndEditSel : public controls::StepSelector {
 public:
  RingWnd_WndEditSel(QWidget* parent, const QRect& rect);
  void Setup(int idLow, int idHigh, int minimum, int maximum, int offValue);

 protected:
  QString TextFor(int value, bool afterUp) const override;

 private:
  int offValue_ = -1;
};

// A channel pair: 0 "L/R", 1 "L/L", 2 "R/R", 3 "L-R"; any other value reads "L/R".
class RingWnd_WndChSel : public controls::StepSelector {
 public:
  RingWnd_WndChSel(QWidget* parent, const QRect& rect);
  // The fifth argument is not used.
  void Setup(int idLow, int idHigh, int minimum, int maximum, int unused);

 protected:
  QString TextFor(int value, bool afterUp) const override;
};
