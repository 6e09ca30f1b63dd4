/*
 * Provides two kinds of choice control: a row of buttons with one selected, and a number or name
 * stepped by two arrows. Both keep the selection themselves, refresh their look first and then
 * notify the parent with the packed ids, whereas setting a value from code only refreshes. In the
 * stepper, the arrows send messages to OnMessage, which checks the limits, and the subclasses
 * supply the wording through TextFor.
 */
#include "controls/selectors.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "controls/control_support.h"
#include "controls/step_arrows.h"
#include "ui/colour_button.h"
#include "ui/colours.h"
#include "ui/messages.h"
#include "ui/paint.h"

RingWnd_WndBtnGroup::RingWnd_WndBtnGroup(QWidget* parent, const QRect& rect)
    : ui::Window(parent), title_(new QLabel(tr("标题"), this)) {
  // selected_ starts at slot 0, so GetValue returns -1 until the first button is added, and that
  // button's value afterwards.
  values_.fill(-1);
  ui::SetFaceColour(this, ui::kFaceColour);
  controls::PlaceChild(title_, QRect(30, 12, 70, 20));
  controls::PlaceChild(this, rect);
}

int RingWnd_WndBtnGroup::AddButton(int value, const QString& text) {
  if (count_ >= kMaxButtons) return 0;
  const int slot = count_;
  values_[static_cast<size_t>(slot)] = value;
  // Flat faces as on the page-button bar: a palette colour alone would be shaded by the style.
  auto* button = new ui::ColourButton(text, this);
  button->setFocusPolicy(Qt::StrongFocus);
  // Slots are 70 pixels apart: slot 0 sits at x = 120, slot 2 at 260.
  controls::PlaceChild(button, QRect(slot * 70 + 120, 5, 60, 25));
  button->SetFaceColour(ui::kNormalColour);
  // slot is captured by value, since the local variable is gone by the time a click arrives.
  QObject::connect(button, &QPushButton::clicked, this, [this, slot] { Clicked(slot); });
  buttons_[static_cast<size_t>(slot)] = button;
  // Raised only after the button is stored, because Recolour touches every slot below count_.
  ++count_;
  // The colours always show the selection, from the first button on.
  Recolour();
  return 1;
}

ui::ColourButton* RingWnd_WndBtnGroup::Button(int slot) const {
  return slot >= 0 && slot < count_ ? buttons_[static_cast<size_t>(slot)] : nullptr;
}

void RingWnd_WndBtnGroup::SetTitle(int idLow, int idHigh, const QString& text) {
  idLow_ = idLow;
  idHigh_ = idHigh;
  title_->setText(text);
  Recolour();
}

void RingWnd_WndBtnGroup::SetValue(double value) {
  for (int slot = 0; slot < count_; ++slot) {
    // Compared as doubles without truncation: 2.5 matches no button, not the one with value 2.
    if (static_cast<double>(values_[static_cast<size_t>(slot)]) == value) {
      selected_ = slot;
      break;
    }
  }
  Recolour();
}

void RingWnd_WndBtnGroup::Recolour() {
  // With no buttons yet, slot 0 is not below count_, so SetTitle and SetValue may be called early.
  if (selected_ < 0 || selected_ >= count_) return;
  for (int slot = 0; slot < count_; ++slot) {
    buttons_[static_cast<size_t>(slot)]->SetFaceColour(slot == selected_ ? ui::kSelectedColour
                                                                         : ui::kNormalColour);
  }
}

void RingWnd_WndBtnGroup::Clicked(int slot) {
  selected_ = slot;
  Recolour();
  NotifyParent(ui::kMsgButtonGroupValue,
               ui::PackId(static_cast<unsigned>(idHigh_), static_cast<unsigned>(idLow_)),
               values_[static_cast<size_t>(slot)]);
}

namespace controls {

// The text is left empty here because TextFor is pure virtual and can't be reached from the base
// constructor; each subclass constructor calls ShowValue itself.
StepSelector::StepSelector(QWidget* parent, const QRect& rect, int maximum)
    : ui::Window(parent), maximum_(maximum) {
  ui::SetFaceColour(this, ui::kFaceColour);
  const int w = rect.width();
  down_ = new RingWnd_WndVDwn(this, QRect(0, 3, 10, 20));
  edit_ = new QLineEdit(this);
  edit_->setReadOnly(true);
  edit_->setAlignment(Qt::AlignCenter);
  PlaceChild(edit_, QRect(10, 3, w - 20, 20));
  up_ = new RingWnd_WndVUp(this, QRect(w - 10, 3, 10, 20));
  PlaceChild(this, rect);
}

void StepSelector::Configure(int idLow, int idHigh, int minimum, int maximum) {
  idLow_ = idLow;
  idHigh_ = idHigh;
  minimum_ = minimum;
  maximum_ = maximum;
  // The value is not pulled into the new limits; only the display is refreshed.
  ShowValue();
}

void StepSelector::SetValue(int value) {
  value_ = value;
  ShowValue();
}

QString StepSelector::Text() const {
  return edit_->text();
}

void StepSelector::ShowValue(bool afterUp) {
  controls::ShowText(edit_, TextFor(value_, afterUp));
}

void StepSelector::Step(int delta) {
  value_ += delta;
  // Only an up step passes true, which lets a subclass word the same value differently depending
  // on the direction.
  ShowValue(delta > 0);
  NotifyParent(ui::kMsgSelectorValue,
               ui::PackId(static_cast<unsigned>(idHigh_), static_cast<unsigned>(idLow_)), value_);
}

intptr_t StepSelector::OnMessage(unsigned msg, uintptr_t, intptr_t) {
  // The strict comparisons stop at the limits. A value set outside them can only step back toward
  // the range: at 12 with a maximum of 10, up is ignored and down gives 11.
  if (msg == ui::kMsgStepDown && value_ > minimum_) Step(-1);
  if (msg == ui::kMsgStepUp && value_ < maximum_) Step(+1);
  return 0;
}

}  // namespace controls

RingWnd_WndEditSel::RingWnd_WndEditSel(QWidget* parent, const QRect& rect)
    : controls::StepSelector(parent, rect, 10) {
  ShowValue();
}

void RingWnd_WndEditSel::Setup(int idLow, int idHigh, int minimum, int maximum, int offValue) {
  // Stored before Configure, which already builds the text from it.
  offValue_ = offValue;
  Configure(idLow, idHigh, minimum, maximum);
}

QString RingWnd_WndEditSel::TextFor(int value, bool afterUp) const {
  // With offValue_ 3, stepping down from 4 shows "OFF", while stepping up from 2 shows "3";
  // SetValue(3) shows "OFF".
  return value == offValue_ && !afterUp ? QStringLiteral("OFF") : QString::number(value);
}

RingWnd_WndChSel::RingWnd_WndChSel(QWidget* parent, const QRect& rect)
    : controls::StepSelector(parent, rect, 0) {
  ShowValue();
}

void RingWnd_WndChSel::Setup(int idLow, int idHigh, int minimum, int maximum, int) {
  // Limits beyond 0 .. 3 are accepted, but the extra values all read "L/R".
  Configure(idLow, idHigh, minimum, maximum);
}

QString RingWnd_WndChSel::TextFor(int value, bool) const {
  static const std::array<QString, 4> kNames{QStringLiteral("L/R"), QStringLiteral("L/L"),
                                             QStringLiteral("R/R"), QStringLiteral("L-R")};
  return value >= 0 && value < 4 ? kNames[static_cast<size_t>(value)] : kNames[0];
}
