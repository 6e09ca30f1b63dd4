/*
 * Builds the bar with the audio source list, the stream format display, three level sliders with
 * their limits and the A/B button. Values travel two ways. SetParameter takes reported values and
 * only updates the display and the stored source byte. User changes arrive through OnSourcePicked
 * or OnMessage, which send a command to the sink and then hand the edit to the undo history
 * through Record. ApplyUserValue feeds a value from code into that second path, so it is treated
 * like a change by hand.
 */
#include "shell/control_bar.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <string>
#include <vector>

#include "controls/indicators.h"
#include "controls/slider.h"
#include "link/command_sink.h"
#include "params/codecs.h"
#include "params/directory.h"
#include "params/names.h"
#include "params/shared_flags.h"
#include "ui/colours.h"
#include "ui/messages.h"
#include "ui/paint.h"
#include "ui/texts.h"

namespace {

// A level slider with its limit under it, captioned and ranged as the directory says.
struct PairLayout {
  int level;
  int limit;
  int labelX;
  int sliderX;
};

// The constructor walks pairs_ and reads this table at the same index, so both need the same
// number of entries.
constexpr PairLayout kPairs[] = {
    {.level = params::num::kMusicVolume,
     .limit = params::num::kMusicLimit,
     .labelX = 155,
     .sliderX = 220},
    {.level = params::num::kMicVolume,
     .limit = params::num::kMicLimit,
     .labelX = 410,
     .sliderX = 490},
    {.level = params::num::kEffectVolume,
     .limit = params::num::kEffectLimit,
     .labelX = 690,
     .sliderX = 760},
};

// Entry i of the list stands for kSourceValues[i], so names and values must keep the same order.
constexpr const char* kSourceNames[] = {
    QT_TRANSLATE_NOOP("RingWnd_WindCtrl", "K歌1"),  QT_TRANSLATE_NOOP("RingWnd_WindCtrl", "K歌2"),
    QT_TRANSLATE_NOOP("RingWnd_WindCtrl", "电影1"), QT_TRANSLATE_NOOP("RingWnd_WindCtrl", "电影2"),
    QT_TRANSLATE_NOOP("RingWnd_WindCtrl", "电视1"), QT_TRANSLATE_NOOP("RingWnd_WindCtrl", "电视2"),
    QT_TRANSLATE_NOOP("RingWnd_WindCtrl", "游戏")};

// Dereferences the directory entry unchecked, so the number must be one the directory knows.
QString CaptionOf(int number) {
  return ui::Translate(params::FindParameter(number)->caption);
}

QLabel* MakeLabel(QWidget* parent, const QString& text, int x, int y) {
  auto* label = new QLabel(text, parent);
  label->setGeometry(x, y, 50, 20);
  return label;
}

}  // namespace

RingWnd_WindCtrl::RingWnd_WindCtrl(QWidget* parent, devlink::CommandSink& sink)
    : ui::Window(parent), sink_(sink) {
  ui::SetFaceColour(this, ui::kFaceColour);
  setFixedSize(1000, 60);

  MakeLabel(this, CaptionOf(params::num::kAudioSource), 5, 10);
  sourceList_ = new QComboBox(this);
  sourceList_->setGeometry(65, 5, 60, 22);
  sourceList_->setMaxVisibleItems(7);
  for (const char* name : kSourceNames)
    sourceList_->addItem(tr(name));
  sourceList_->setCurrentIndex(0);
  // QComboBox emits activated only for a choice by the user, not for setCurrentIndex, so showing a
  // reported source does not send it back to the device.
  connect(sourceList_, &QComboBox::activated, this, [this](int entry) { OnSourcePicked(entry); });

  MakeLabel(this, CaptionOf(params::num::kStreamFormat), 5, 35);
  format_ = new RingWnd_WndCodeFormat(this, QRect(65, 35, 60, 15));
  format_->SetValue(0);

  for (size_t i = 0; i < pairs_.size(); ++i) {
    const PairLayout& layout = kPairs[i];
    MakeLabel(this, CaptionOf(layout.level), layout.labelX, 10);
    MakeLabel(this, tr("最大限制"), layout.labelX, 30);
    // The level starts silent under a limit that starts fully open.
    const params::ValueRange range = *params::RangeOf(layout.level, 0);
    auto* level = new RingWnd_WndHSlider(this, QRect(layout.sliderX, 5, 170, 20));
    level->Setup(layout.level, 0, controls::LabelMode::kPlain, range.maximum, range.minimum,
                 range.minimum);
    auto* limit = new RingWnd_WndHSlider(this, QRect(layout.sliderX, 25, 170, 20));
    limit->Setup(layout.limit, 0, controls::LabelMode::kPlain, range.maximum, range.minimum,
                 range.maximum);
    pairs_[i] = Pair{layout.level, layout.limit, level, limit};
  }

  abButton_ = new QPushButton(this);
  abButton_->setObjectName(QStringLiteral("ab"));
  abButton_->setGeometry(940, 15, 50, 26);
  // A click leaves the keyboard focus on the control that had it.
  abButton_->setFocusPolicy(Qt::NoFocus);
  // The callback is looked up at the time of the click, so SetAbSwitch may be called after
  // construction; until then a click does nothing.
  connect(abButton_, &QPushButton::clicked, this, [this] {
    if (onAbSwitch_) onAbSwitch_();
  });
  ShowAbLive(false, false);
}

void RingWnd_WindCtrl::SetAbSwitch(std::function<void()> onSwitch) {
  onAbSwitch_ = std::move(onSwitch);
}

// While there is no B the button is disabled, and its tooltip says how to get one instead of
// naming the shortcut.
void RingWnd_WindCtrl::ShowAbLive(bool hasB, bool bLive) {
  abButton_->setText(bLive ? tr("B 在用") : tr("A 在用"));
  abButton_->setEnabled(hasB);
  abButton_->setToolTip(hasB ? tr("在 A 和 B 之间切换 (F9)") : tr("还没有 B: 先调出 B"));
}

// Finds the pair by either of its two numbers; the caller compares again to tell level from limit.
// Returns nullptr for a number that belongs to no slider.
RingWnd_WindCtrl::Pair* RingWnd_WindCtrl::PairOf(int number) {
  for (Pair& p : pairs_) {
    if (p.level == number || p.limit == number) return &p;
  }
  return nullptr;
}

const RingWnd_WindCtrl::Pair* RingWnd_WindCtrl::PairOf(int number) const {
  // Shares the search with the other overload; the cast is harmless because that search changes
  // nothing.
  return const_cast<RingWnd_WindCtrl*>(this)->PairOf(number);
}

RingWnd_WndHSlider* RingWnd_WindCtrl::Slider(int number) const {
  const Pair* p = PairOf(number);
  if (!p) return nullptr;
  return p->level == number ? p->levelSlider : p->limitSlider;
}

void RingWnd_WindCtrl::SetParameter(int number, int /*sub*/, double value) {
  if (Pair* p = PairOf(number)) {
    if (number == p->limit) {
      // A reported limit moves the level's maximum, never the level itself.
      p->levelSlider->SetMax(value);
      p->limitSlider->SetValue(value);
    } else {
      p->levelSlider->SetValue(value);
    }
    return;
  }
  switch (number) {
    case params::num::kAudioSource:
      // The byte has to be stored before ShowSource, which reads it back. Fractions are dropped,
      // so 2.9 is stored as 2.
      params::SetSourceByte(static_cast<int>(params::TruncateTowardZero(value)));
      ShowSource();
      break;
    case params::num::kModeFlags:
      // The mode value itself is not used here; the list is just set again from the stored source
      // byte.
      ShowSource();
      break;
    case params::num::kStreamFormat:
      format_->SetValue(value);
      break;
    default:
      break;
  }
}

double RingWnd_WindCtrl::GetParameter(int number, int /*sub*/) const {
  if (RingWnd_WndHSlider* slider = Slider(number)) return slider->GetValue();
  if (number == params::num::kStreamFormat) return format_->GetValue();
  // Answers from the stored byte and not from the list, so a source that the list has no entry for
  // is still reported correctly.
  if (number == params::num::kAudioSource) return params::GetSourceByte();
  return 0.0;
}

void RingWnd_WindCtrl::ShowSource() {
  const int source = params::GetSourceByte();
  // Stays -1 when the stored byte matches no entry, and the list then shows no selection.
  int entry = -1;
  for (size_t i = 0; i < kSourceValues.size(); ++i) {
    if (kSourceValues[i] == source) entry = static_cast<int>(i);
  }
  sourceList_->setCurrentIndex(entry);
}

void RingWnd_WindCtrl::OnSourcePicked(int entry) {
  // Guards the index into kSourceValues, since a combo box uses -1 for no entry.
  if (entry < 0 || entry >= static_cast<int>(kSourceValues.size())) return;
  devlink::SendValue(sink_, params::CommandCode(params::num::kAudioSource), kSourceValues[entry]);
  const params::EditValue v{params::num::kAudioSource, 0,
                            static_cast<double>(kSourceValues[entry])};
  Record(std::span(&v, 1));
}

void RingWnd_WindCtrl::Record(std::span<const params::EditValue> values) {
  // The empty check also protects values.back() below. Without a history attached, the edit has
  // been sent but is not recorded.
  if (!edits_ || values.empty()) return;
  // Named after the value the user moved: a limit's own, not the level it pulled down.
  const params::NamedParameter* named = params::FindParameterName(values.back().number, 0);
  const std::string label = named ? ui::Translate(named->labelText).toStdString() : std::string();
  edits_->RecordEdit(params::kOriginControlBar, label, values);
}

void RingWnd_WindCtrl::ApplyUserValue(int number, double value) {
  if (RingWnd_WndHSlider* slider = Slider(number)) {
    slider->SetValue(value);
    // The value is read back so that what is sent and recorded is what the slider holds. The
    // message carries a pointer to this local, which works because OnMessage is called directly
    // and has finished with it before the return.
    const double v = slider->GetValue();
    OnMessage(ui::kMsgSliderValue, static_cast<uintptr_t>(number), ui::PointerArg(&v));
    return;
  }
  if (number != params::num::kAudioSource) return;
  for (size_t i = 0; i < kSourceValues.size(); ++i) {
    if (kSourceValues[i] != static_cast<int>(params::TruncateTowardZero(value))) continue;
    // Selecting the entry from code emits no activated signal, so OnSourcePicked has to be called
    // explicitly. A value that matches no entry changes nothing.
    sourceList_->setCurrentIndex(static_cast<int>(i));
    OnSourcePicked(static_cast<int>(i));
  }
}

intptr_t RingWnd_WindCtrl::OnMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) {
  if (msg != ui::kMsgSliderValue) return ui::Window::OnMessage(msg, wParam, lParam);
  const int number = static_cast<int>(wParam);
  Pair* p = PairOf(number);
  const std::optional<double> arg = ui::DoubleArg(lParam);
  // Messages for number 0, for a number outside the three pairs or without a readable value are
  // dropped without sending anything.
  if (number == 0 || !p || !arg) return 0;
  const double v = *arg;
  if (number == p->limit) {
    // A limit only ever lowers its level, and the new level leaves before the limit.
    std::vector<params::EditValue> sent;
    // Compared before SetMax, so this sees the level as it was. With the level at 60 and the limit
    // dragged to 40, level 40 is sent first, then limit 40, and both go into one edit. With the
    // limit dragged to 80 only the limit is sent.
    if (v < p->levelSlider->GetValue()) {
      p->levelSlider->SetValue(v);
      devlink::SendValue(sink_, params::CommandCode(p->level), v);
      sent.push_back({p->level, 0, v});
    }
    p->levelSlider->SetMax(v);
    devlink::SendValue(sink_, params::CommandCode(p->limit), v);
    // The limit has to be the last entry, because Record names the edit after the last value.
    sent.push_back({p->limit, 0, v});
    Record(sent);
  } else {
    devlink::SendValue(sink_, params::CommandCode(p->level), v);
    const params::EditValue edit{p->level, 0, v};
    Record(std::span(&edit, 1));
  }
  return 0;
}
