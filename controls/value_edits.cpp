#include "controls/value_edits.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>
#include <array>
#include <cmath>

#include "controls/control_support.h"
#include "ui/colours.h"
#include "ui/messages.h"
#include "ui/window.h"

namespace {

const controls::EditRules kGainRules{"+-", 10, -10.0, 10.0, ui::kMsgGainEntered};
const controls::EditRules kFrequencyRules{"", 10, 0.0, 20000.0, ui::kMsgFrequencyEntered};
const controls::EditRules kQRules{"", 5, 0.3, 8.0, ui::kMsgQEntered};

// QLineEdit keeps this many pixels between its contents rectangle and the text on each side.
constexpr int kInnerMargin = 2;
constexpr double kSmallestPoints = 6.0;

constexpr const char* kFixedFrequencyTexts[] = {QT_TRANSLATE_NOOP("RingEditFq", "低"),
                                                QT_TRANSLATE_NOOP("RingEditFq", "中"),
                                                QT_TRANSLATE_NOOP("RingEditFq", "高")};

ui::Window* NearestWindow(QWidget* widget) {
  for (QWidget* w = widget->parentWidget(); w; w = w->parentWidget()) {
    if (auto* window = dynamic_cast<ui::Window*>(w)) return window;
  }
  return nullptr;
}

// The grid steps a key moves an edit's value by; 0 for other keys.
int StepsOfKey(int key) {
  switch (key) {
    case Qt::Key_Up:
      return 1;
    case Qt::Key_Down:
      return -1;
    case Qt::Key_PageUp:
      return 10;
    case Qt::Key_PageDown:
      return -10;
    default:
      return 0;
  }
}

bool IsDigit(QChar c) {
  return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

}  // namespace

namespace controls {

double ParseDecimal(const QString& text) {
  qsizetype i = 0;
  while (i < text.size() && text[i].isSpace())
    ++i;
  QString sign;
  if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
    sign = text[i++];
  }
  const auto takeDigits = [&] {
    const qsizetype first = i;
    while (i < text.size() && IsDigit(text[i]))
      ++i;
    return text.mid(first, i - first);
  };
  const QString whole = takeDigits();
  QString fraction;
  if (i < text.size() && text[i] == QLatin1Char('.')) {
    ++i;
    fraction = takeDigits();
  }
  if (whole.isEmpty() && fraction.isEmpty()) return 0.0;
  const QString zero(QLatin1Char('0'));
  return (sign + (whole.isEmpty() ? zero : whole) + QLatin1Char('.') +
          (fraction.isEmpty() ? zero : fraction))
      .toDouble();
}

FilteredEdit::FilteredEdit(QWidget* parent, const QRect& rect, const EditRules& rules)
    : QLineEdit(parent), rules_(rules) {
  setAlignment(Qt::AlignCenter);
  // Input methods would bypass the character filter.
  setAttribute(Qt::WA_InputMethodEnabled, false);
  PlaceChild(this, rect);
}

bool FilteredEdit::Accepts(const QString& text) const {
  const QLatin1String extra(rules_.extraCharacters);
  return std::all_of(text.begin(), text.end(), [&](QChar c) {
    return IsDigit(c) || c == QLatin1Char('.') || c == QChar(7) || c == QChar(8) ||
           extra.contains(c);
  });
}

void FilteredEdit::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    Enter();
    return;
  }
  const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
  if (const int steps = StepsOfKey(event->key()); steps != 0 && plain && !isReadOnly()) {
    event->accept();
    Enter(steps);
    return;
  }
  // Keys without a character (cursor movement, delete) and the edit's own shortcuts keep their
  // standard behaviour; typed characters outside the set are dropped. Delete is a key, though
  // X11 and Wayland hand it over with the text "\x7f".
  const bool shortcut = event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
  const bool noCharacter = event->text().isEmpty() || event->key() == Qt::Key_Delete;
  if (noCharacter || shortcut || Accepts(event->text())) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  event->accept();
}

bool FilteredEdit::event(QEvent* event) {
  // Undo and redo belong to the window's edit history, not to the few characters typed here:
  // the keys are left to the window's shortcuts.
  if (event->type() == QEvent::ShortcutOverride) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const auto combo = key->keyCombination();
    const bool ctrl = combo.keyboardModifiers() & Qt::ControlModifier;
    if (ctrl && (combo.key() == Qt::Key_Z || combo.key() == Qt::Key_Y)) {
      event->ignore();
      return true;
    }
  }
  return QLineEdit::event(event);
}

void FilteredEdit::Enter(double steps) {
  const double shown = ParseDecimal(text().left(rules_.parseLimit));
  const double entry = std::clamp(shown + steps * GridStep(), rules_.low, rules_.high);
  // What is reported is what the edit now holds and shows, never a finer entry.
  SetValue(entry);
  ui::Window::SendMessage(NearestWindow(this), rules_.message, PointerWParam(&value_), 0);
}

void FilteredEdit::ShowReadOnly() {
  setReadOnly(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Base, ui::kFaceColour);
  setPalette(pal);
}

}  // namespace controls

RingEditGain::RingEditGain(QWidget* parent, const QRect& rect)
    : controls::FilteredEdit(parent, rect, kGainRules) {
  ShowValue();
}

void RingEditGain::SetStep(double step) {
  step_ = step;
  // The format follows the step at once.
  ShowValue();
}

void RingEditGain::SetValue(double value) {
  value_ = controls::SnapToGrid(value, step_);
  ShowValue();
}

void RingEditGain::ShowValue() {
  controls::ShowText(this, step_ >= 1.0 ? QString::number(controls::TruncateToInt(value_))
                                        : QString::asprintf("%.1f", value_));
}

RingEditFq::RingEditFq(QWidget* parent, const QRect& rect)
    : controls::FilteredEdit(parent, rect, kFrequencyRules),
      editableBase_(palette().color(QPalette::Base)) {
  setText(QString::number(controls::TruncateToInt(value_)));
}

void RingEditFq::SetValue(double value) {
  if (mode_ != 0) return;
  value_ = controls::SnapToGrid(value, eqmath::kFrequencyStep);
  controls::ShowText(this, QString::number(controls::TruncateToInt(value_)));
}

void RingEditFq::SetMode(int mode) {
  mode_ = mode;
  if (mode == 0) {
    setReadOnly(false);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, editableBase_);
    setPalette(pal);
    setText(QString::number(controls::TruncateToInt(value_)));
  } else if (mode >= 1 && mode <= 3) {
    setText(tr(kFixedFrequencyTexts[mode - 1]));
    ShowReadOnly();
  }
}

RingEditQ::RingEditQ(QWidget* parent, const QRect& rect)
    : controls::FilteredEdit(parent, rect, kQRules), dialogFont_(font()) {
  // The box between the arrows is 25 pixels wide: the text may use the line edit's inner
  // margins, which it never needs for a cursor at either end of a centred number.
  setTextMargins(-kInnerMargin, 0, -kInnerMargin, 0);
  SetValue(value_);
}

void RingEditQ::FitText() {
  QStyleOptionFrame option;
  initStyleOption(&option);
  const int room = style()->subElementRect(QStyle::SE_LineEditContents, &option, this).width();
  // Two decimals would not fit in the dialog font and scroll to ".55": a smaller size shows
  // them whole.
  QFont face = dialogFont_;
  double points = QFontInfo(face).pointSizeF();
  while (QFontMetrics(face).horizontalAdvance(text()) > room && points > kSmallestPoints) {
    points -= 0.5;
    face.setPointSizeF(points);
  }
  setFont(face);
}

void RingEditQ::SetValue(double value) {
  value_ = eqmath::SnapQToStep(value, eqmath::kQStep);
  const double tenths = value_ * 10;
  const bool oneDecimal = std::fabs(tenths - std::round(tenths)) < 1e-6;
  if (controls::ShowText(this, QString::asprintf(oneDecimal ? "%.1f" : "%.2f", value_))) FitText();
}
