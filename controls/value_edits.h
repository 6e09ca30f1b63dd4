#pragma once
#include <QColor>
#include <QLineEdit>
#include <QString>

#include "controls/eq_math.h"

namespace controls {

// How one filtered edit treats the keyboard and Enter.
struct EditRules {
  const char* extraCharacters;  // accepted besides digits, "." and the codes 7 and 8
  int parseLimit;               // Enter reads at most this many characters
  double low;                   // Enter clamps the entry to low .. high
  double high;
  unsigned message;         // sent to the nearest window above on Enter
  bool reportsStoredValue;  // wParam points to the stored value, else to the clamped entry
};

// A single-line edit holding a double. Characters outside its set are dropped; Enter parses
// the text as a plain decimal number (anything else reads 0), clamps it, shows it through
// SetValue and reports it upward.
class FilteredEdit : public QLineEdit {
 public:
  double GetValue() const { return value_; }
  virtual void SetValue(double value) = 0;
  // Read-only with the face colour behind the text.
  void ShowReadOnly();

 protected:
  FilteredEdit(QWidget* parent, const QRect& rect, const EditRules& rules);

  void keyPressEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;

  double value_ = 0.0;

 private:
  bool Accepts(const QString& text) const;
  void Enter();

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

 private:
  void ShowValue();

  double step_ = controls::kDefaultGainStep;
};

// Frequency in Hz; reports kMsgFrequencyEntered with a pointer to the clamped entry. Modes 1, 2
// and 3 show the fixed texts "低", "中", "高", read-only, and ignore new values.
class RingEditFq : public controls::FilteredEdit {
 public:
  RingEditFq(QWidget* parent, const QRect& rect);
  // Only in mode 0: shows "%d" of the value.
  void SetValue(double value) override;
  void SetMode(int mode);
  int GetMode() const { return mode_; }

 private:
  int mode_ = 0;
  QColor editableBase_;
};

// Q; reports kMsgQEntered with a pointer to the clamped entry. Shows "%.1f".
class RingEditQ : public controls::FilteredEdit {
 public:
  RingEditQ(QWidget* parent, const QRect& rect);
  void SetValue(double value) override;
};
