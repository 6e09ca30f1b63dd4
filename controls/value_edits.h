#pragma once
#include <QColor>
#include <QCoreApplication>
#include <QFont>
#include <QLineEdit>
#include <QString>

#include "eqmath/eq_math.h"

namespace controls {

// How one filtered edit treats the keyboard and Enter.
struct EditRules {
  const char* extraCharacters;  // accepted besides digits, "." and the codes 7 and 8
  int parseLimit;               // Enter reads at most this many characters
  double low;                   // Enter clamps the entry to low .. high
  double high;
  unsigned message;  // sent to the nearest window above on Enter, wParam = the stored value
};

// A single-line edit holding a double on the device's grid. Characters outside its set are
// dropped; Enter parses the text as a plain decimal number (anything else reads 0), clamps it,
// stores and shows it through SetValue and reports the stored value upward. Up and Down step
// the value shown by one step of its grid, Page Up and Page Down by ten, and report it as Enter
// does.
class FilteredEdit : public QLineEdit {
 public:
  double GetValue() const { return value_; }
  virtual void SetValue(double value) = 0;
  // The step of the value's grid.
  virtual double GridStep() const = 0;
  // Read-only with the face colour behind the text.
  void ShowReadOnly();

 protected:
  FilteredEdit(QWidget* parent, const QRect& rect, const EditRules& rules);

  void keyPressEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;

  double value_ = 0.0;

 private:
  bool Accepts(const QString& text) const;
  void Enter(double steps = 0);

  const EditRules& rules_;
};

// The leading plain decimal number of a text (optional sign, digits, optional point); 0 when
// there is none.
double ParseDecimal(const QString& text);

}  // namespace controls

// Gain in dB, snapped to its step; reports kMsgGainEntered.
class RingEditGain : public controls::FilteredEdit {
 public:
  RingEditGain(QWidget* parent, const QRect& rect);
  void SetStep(double step);
  double GetStep() const { return step_; }
  // Snapped to the step; shows "%d" when the step is 1 or more, otherwise "%.1f".
  void SetValue(double value) override;
  double GridStep() const override { return step_; }

 private:
  void ShowValue();

  double step_ = eqmath::kDefaultGainStep;
};

// Frequency in whole Hz; reports kMsgFrequencyEntered. Modes 1, 2 and 3 show the fixed texts
// "低", "中", "高", read-only, and ignore new values.
class RingEditFq : public controls::FilteredEdit {
  Q_DECLARE_TR_FUNCTIONS(RingEditFq)

 public:
  RingEditFq(QWidget* parent, const QRect& rect);
  // Only in mode 0: stores the value truncated to whole hertz, as the device takes it.
  void SetValue(double value) override;
  double GridStep() const override { return eqmath::kFrequencyStep; }
  void SetMode(int mode);

 private:
  int mode_ = 0;
  QColor editableBase_;
};

// Q on the 0.05 grid of the device's Q codes; reports kMsgQEntered.
class RingEditQ : public controls::FilteredEdit {
 public:
  RingEditQ(QWidget* parent, const QRect& rect);
  // Shows "%.1f" where that is exact, otherwise "%.2f" (2.55, not 2.5 or 2.6).
  void SetValue(double value) override;
  double GridStep() const override { return eqmath::kQStep; }

 private:
  void FitText();

  QFont dialogFont_;
};
