#include "pages/function_page.h"

#include <QComboBox>
#include <algorithm>
#include <string>

#include "controls/control_support.h"
#include "controls/indicators.h"
#include "controls/selectors.h"
#include "link/send_pacer.h"
#include "params/directory.h"
#include "params/shared_flags.h"
#include "ui/colours.h"
#include "ui/messages.h"
#include "ui/paint.h"
#include "ui/texts.h"

namespace {

using pages::ButtonGroupSpec;
using pages::GroupButton;

constexpr int kListenMode = 31;
constexpr int kNoiseTest = 35;

// Texts of the translation context "RingWnd_WndFunctn"; the device's own terms (DSP1, OFF, ON)
// read the same in every language.
constexpr GroupButton kListenButtons[] = {
    {.value = 0, .text = QT_TRANSLATE_NOOP("RingWnd_WndFunctn", "切换模式")}};
constexpr GroupButton kEffectButtons[] = {{.value = 1, .text = "DSP1"},
                                          {.value = 2, .text = "DSP2"},
                                          {.value = 3, .text = "DSP3"},
                                          {.value = 4, .text = "DSP4"}};
constexpr GroupButton kSpeakerButtons[] = {
    {.value = 1, .text = QT_TRANSLATE_NOOP("RingWnd_WndFunctn", "小喇叭")},
    {.value = 2, .text = QT_TRANSLATE_NOOP("RingWnd_WndFunctn", "大喇叭")}};
constexpr GroupButton kNoiseButtons[] = {{.value = 0, .text = "OFF"}, {.value = 1, .text = "ON"}};
constexpr GroupButton kCompressionButtons[] = {{.value = 0, .text = "OFF"},
                                               {.value = 1, .text = "1"},
                                               {.value = 2, .text = "2"},
                                               {.value = 3, .text = "3"}};
constexpr GroupButton kDecodeButtons[] = {
    {.value = 0, .text = QT_TRANSLATE_NOOP("RingWnd_WndFunctn", "原码模式")},
    {.value = 1, .text = QT_TRANSLATE_NOOP("RingWnd_WndFunctn", "LPCM模式")}};

constexpr ButtonGroupSpec kGroups[] = {
    {.rect = {20, 25, 180, 35}, .param = kListenMode, .buttons = kListenButtons},
    {.rect = {20, 65, 900, 30}, .param = 32, .buttons = kEffectButtons},
    {.rect = {20, 105, 900, 30}, .param = 33, .buttons = kSpeakerButtons},
    {.rect = {20, 145, 250, 30}, .param = kNoiseTest, .buttons = kNoiseButtons},
    {.rect = {20, 180, 900, 30}, .param = 34, .buttons = kCompressionButtons},
    // The mode flags' bit 1, under the name the page gives it.
    {.rect = {20, 215, 900, 30},
     .param = params::num::kModeFlags,
     .title = QT_TRANSLATE_NOOP("RingWnd_WndFunctn", "解码模式"),
     .buttons = kDecodeButtons},
};

// A group's title without its colon: its own, or its parameter's caption.
QString TitleOf(const ButtonGroupSpec& spec) {
  if (spec.title) return RingWnd_WndFunctn::tr(spec.title);
  return ui::Translate(params::FindParameter(spec.param)->caption);
}

constexpr QRect kListenModeRect{210, 32, 60, 20};
constexpr QRect kNoiseTestRect{280, 152, 60, 20};
// The closed list; its drop-down part reaches 250 pixels below the top.
constexpr QRect kNoiseChannelsRect{360, 152, 60, 22};
constexpr const char* kNoiseChannelTexts[] = {"", "FL", "CENT", "FR", "SR", "SL", "SW"};

// The decode mode is bit 1 of the mode flags; bit 0 is singing or movie mode.
int DecodeBit(double modeFlags) {
  return (controls::TruncateToInt(modeFlags) >> 1) & 1;
}

}  // namespace

RingWnd_WndFunctn::RingWnd_WndFunctn(QWidget* parent, const PageContext& context)
    : DevicePage(parent), context_(context) {
  ui::SetFaceColour(this, ui::kFaceColour);
  for (const ButtonGroupSpec& spec : kGroups) {
    auto* group = new RingWnd_WndBtnGroup(this, spec.rect);
    group->SetTitle(spec.param, 0, tr("%1:").arg(TitleOf(spec)));
    for (const GroupButton& button : spec.buttons)
      group->AddButton(button.value, tr(button.text));
    groups_.emplace_back(spec.param, group);
  }
  listenMode_ = new RingWnd_WndListenMode(this, kListenModeRect);
  noiseTest_ = new RingWnd_WndNoiseTest(this, kNoiseTestRect);
  noiseChannels_ = new QComboBox(this);
  for (const char* text : kNoiseChannelTexts)
    noiseChannels_->addItem(QString::fromLatin1(text));
  noiseChannels_->setMaxVisibleItems(static_cast<int>(std::size(kNoiseChannelTexts)));
  controls::PlaceChild(noiseChannels_, kNoiseChannelsRect);
  ResetNoiseChannels(false);
  // Only the user's choices send; the page's own resets to the empty entry do not.
  QObject::connect(noiseChannels_, &QComboBox::activated, this,
                   [this](int entry) { OnNoiseChannel(entry); });
}

QWidget* RingWnd_WndFunctn::ControlOf(int number, int /*sub*/) const {
  return GroupOf(number);
}

RingWnd_WndBtnGroup* RingWnd_WndFunctn::GroupOf(int param) const {
  for (const auto& [p, group] : groups_) {
    if (p == param) return group;
  }
  return nullptr;
}

// ---- values from the device, a file or the host: shown, never sent ----

void RingWnd_WndFunctn::SetParameter(int number, int /*sub*/, double value) {
  switch (number) {
    case params::num::kModeFlags:
      GroupOf(number)->SetValue(DecodeBit(value));
      break;
    case kListenMode:
      listenMode_->SetValue(value);
      break;
    case kNoiseTest:
      // A report moves the indicator only; the group keeps the user's last choice.
      noiseTest_->SetValue(value);
      ResetNoiseChannels(noiseTest_->GetValue() != 0);
      break;
    default:
      if (RingWnd_WndBtnGroup* group = GroupOf(number)) group->SetValue(value);
      break;
  }
}

double RingWnd_WndFunctn::GetParameter(int number, int /*sub*/) {
  switch (number) {
    case params::num::kModeFlags:
      return params::GetModeFlags();
    case kListenMode:
      return listenMode_->GetValue();
    default:
      if (RingWnd_WndBtnGroup* group = GroupOf(number)) return group->GetValue();
      return 0.0;
  }
}

// ---- user choices ----

intptr_t RingWnd_WndFunctn::OnMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) {
  if (msg == ui::kMsgButtonGroupValue) {
    OnGroup(static_cast<int>(ui::IdLow(wParam)), static_cast<int>(lParam));
    return 0;
  }
  return DevicePage::OnMessage(msg, wParam, lParam);
}

void RingWnd_WndFunctn::OnGroup(int param, int value) {
  switch (param) {
    case 0:
      return;
    case params::num::kModeFlags: {
      const int mode = controls::TruncateToInt(listenMode_->GetValue());
      if (std::find(std::begin(kDecodeModes), std::end(kDecodeModes), mode) ==
          std::end(kDecodeModes)) {
        // The device keeps its decode mode here: show that one, not the refused click.
        GroupOf(param)->SetValue(DecodeBit(params::GetModeFlags()));
        return;
      }
      params::SetModeUpperBits(value);
      SendValue(param, params::GetModeFlags());
      Record(param, params::GetModeFlags());
      return;
    }
    case kNoiseTest:
      ResetNoiseChannels(value != 0);
      SendValue(param, value);
      Record(param, value);
      return;
    case kListenMode:
      // The listening-mode button sends 0, "next mode": a step, not a value to go back to. The
      // indicator moves on the report.
      SendValue(param, value);
      return;
    default:
      SendValue(param, value);
      Record(param, value);
      return;
  }
}

void RingWnd_WndFunctn::OnNoiseChannel(int entry) {
  if (entry < 1 || entry > static_cast<int>(std::size(kNoiseChannels))) return;
  SendValue(kNoiseTest, kNoiseChannels[entry - 1]);
  // Which speaker plays the test noise is no setting to undo; the test itself is.
  if (context_.edits) context_.edits->ObserveValue(kNoiseTest, 0, kNoiseChannels[entry - 1]);
}

void RingWnd_WndFunctn::ApplyUserValues(std::span<const params::EditValue> values) {
  for (const params::EditValue& v : values) {
    RingWnd_WndBtnGroup* group = GroupOf(v.number);
    if (!group || v.number == kListenMode) continue;
    const int choice = v.number == params::num::kModeFlags ? DecodeBit(v.value)
                       : v.number == kNoiseTest            ? (v.value != 0 ? 1 : 0)
                                                           : controls::TruncateToInt(v.value);
    group->SetValue(choice);
    OnGroup(v.number, choice);
  }
}

void RingWnd_WndFunctn::Record(int param, double value) {
  if (!context_.edits) return;
  std::string label;
  for (const ButtonGroupSpec& spec : kGroups) {
    if (spec.param == param) label = TitleOf(spec).toStdString();
  }
  const params::EditValue v{param, 0, value};
  context_.edits->RecordEdit(context_.page, label, std::span(&v, 1));
}

void RingWnd_WndFunctn::ResetNoiseChannels(bool testing) {
  noiseChannels_->setEnabled(testing);
  noiseChannels_->setCurrentIndex(0);
}

void RingWnd_WndFunctn::SendValue(int param, double value) {
  devlink::SendValue(context_.pacer, param - 1, value);
}
