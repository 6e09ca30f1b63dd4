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

namespace {

using pages::ButtonGroupSpec;
using pages::GroupButton;

constexpr int kListenMode = 31;
constexpr int kNoiseTest = 35;

constexpr GroupButton kListenButtons[] = {{0, "切换模式"}};
constexpr GroupButton kEffectButtons[] = {{1, "DSP1"}, {2, "DSP2"}, {3, "DSP3"}, {4, "DSP4"}};
constexpr GroupButton kSpeakerButtons[] = {{1, "小喇叭"}, {2, "大喇叭"}};
constexpr GroupButton kNoiseButtons[] = {{0, "OFF"}, {1, "ON"}};
constexpr GroupButton kCompressionButtons[] = {{0, "OFF"}, {1, "1"}, {2, "2"}, {3, "3"}};
constexpr GroupButton kDecodeButtons[] = {{0, "原码模式"}, {1, "LPCM模式"}};

constexpr ButtonGroupSpec kGroups[] = {
    {{20, 25, 180, 35}, kListenMode, "聆听模式:", kListenButtons},
    {{20, 65, 900, 30}, 32, "效果模式:", kEffectButtons},
    {{20, 105, 900, 30}, 33, "大小喇叭:", kSpeakerButtons},
    {{20, 145, 250, 30}, kNoiseTest, "噪声测试:", kNoiseButtons},
    {{20, 180, 900, 30}, 34, "动态压缩:", kCompressionButtons},
    {{20, 215, 900, 30}, params::num::kModeFlags, "解码模式:", kDecodeButtons},
};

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
  setObjectName(QStringLiteral("RingWnd_WndFunctn"));
  ui::SetFaceColour(this, ui::kFaceColour);
  for (const ButtonGroupSpec& spec : kGroups) {
    auto* group = new RingWnd_WndBtnGroup(this, spec.rect);
    group->SetTitle(spec.param, 0, QString::fromUtf8(spec.title));
    for (const GroupButton& button : spec.buttons)
      group->AddButton(button.value, QString::fromUtf8(button.text));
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
    if (spec.param == param) label = spec.title;
  }
  // The titles end in a colon.
  if (!label.empty() && label.back() == ':') label.pop_back();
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
