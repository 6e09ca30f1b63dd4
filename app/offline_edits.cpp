/*
 * Decides whose values stay when a device reconnects while edits are unsent. LinkUp starts holding
 * reports, Hold collects them, and Settle runs once the last parameter arrives or Tick has waited
 * long enough. Settle asks only on a real conflict, then sends the window's tuning or applies the
 * held reports. Without unsent edits, reports pass straight through.
 */
#include "app/offline_edits.h"

#include <algorithm>
#include <cmath>

#include "app/difference_list.h"
#include "link/tuning_diff.h"
#include "params/directory.h"
#include "ui/dialogs.h"

namespace app {

namespace {
constexpr double kSame = 1e-6;
constexpr int kTicksBeforeAsking = 4;
}  // namespace

QString OfflineEdits::Question() {
  return tr(
      "设备中的调音数据与本机的不同: 没有联机时修改的数值还没有发送到设备。\n"
      "要把本机的调音数据发送到设备，还是使用设备中的调音数据?");
}

void OfflineEdits::TakeDeviceView() {
  deviceView_.clear();
  for (const params::ParamInfo& p : params::ParameterDirectory()) {
    if (!params::IsUserEditable(p)) continue;
    for (int sub = 0; sub < p.subCount; ++sub)
      deviceView_[params::AddressKey(p.number, sub)] = window_.GetParameter(p.number, sub);
  }
}

void OfflineEdits::LinkUp() {
  if (!unsent_) return;
  holding_ = true;
  held_.clear();
  heldRefresh_ = false;
  holdTicks_ = 0;
}

// unsent_ stays set for the next connection. Clearing holding_ also tells a Settle still waiting
// for its answer to drop it.
void OfflineEdits::LinkDown() {
  holding_ = false;
  held_.clear();
}

bool OfflineEdits::Hold(const std::vector<devlink::ParameterValue>& values, bool refresh) {
  if (!holding_) return false;
  held_.insert(held_.end(), values.begin(), values.end());
  heldRefresh_ = heldRefresh_ || refresh;
  // The device's state ends with the frame that carries the last parameter.
  const bool last = refresh && std::any_of(values.begin(), values.end(), [](const auto& v) {
                      return v.number == params::kLastParameter;
                    });
  // Reports that arrive while the question is open are still collected but must not open a second
  // one.
  if (last && !asking_) Settle();
  return true;
}

void OfflineEdits::Tick() {
  // Only ticks with something held count, and new reports do not restart the count: the fourth
  // such tick settles.
  if (holding_ && !asking_ && !held_.empty() && ++holdTicks_ >= kTicksBeforeAsking) Settle();
}

devlink::FullStateBlock OfflineEdits::DeviceBlock() {
  devlink::FullStateBlock devices = devlink::BuildFullStateBlock(window_);
  for (const devlink::ParameterValue& v : held_) {
    if (const devlink::BlockField* f = devlink::FindBlockField(v.number, v.sub))
      devlink::WriteBlockField(devices.data(), *f, v.value);
  }
  devlink::SealFullStateBlock(devices.data());
  return devices;
}

QString OfflineEdits::Differences() {
  const QStringList lines =
      DifferenceLines(devlink::DiffTunings(devlink::BuildFullStateBlock(window_), DeviceBlock()));
  if (lines.isEmpty()) return {};
  // A box is no place for hundreds of lines; the difference list shows them all.
  constexpr qsizetype kShown = 12;
  QString text = QStringLiteral("\n\n") + tr("不同的参数（本机 → 设备）:") + QLatin1Char('\n') +
                 lines.mid(0, kShown).join(QLatin1Char('\n'));
  // With 15 differences, 12 are listed and the closing line says 3 more.
  if (lines.size() > kShown)
    text += QLatin1Char('\n') + tr("……另外还有%1个").arg(lines.size() - kShown);
  return text;
}

void OfflineEdits::Settle() {
  // A conflict is a value the window changed since the device last had its say, which the
  // device now holds otherwise.
  const bool differs = std::any_of(held_.begin(), held_.end(), [this](const auto& v) {
    if (!params::IsUserEditable(v.number, v.sub)) return false;
    const double shown = window_.GetParameter(v.number, v.sub);
    const auto known = deviceView_.find(params::AddressKey(v.number, v.sub));
    const bool changed = known == deviceView_.end() || std::fabs(known->second - shown) > kSame;
    // If the device last had 3 and the window now shows 5, a report of 3 is a conflict and a
    // report of 5 is not. A value the window never changed raises no question.
    return changed && std::fabs(shown - v.value) > kSame;
  });
  int answer = kAnswerUseDevices;
  if (differs) {
    asking_ = true;
    answer = dialogs_.AskChoice(parent_, tr("确认"), Question() + Differences(),
                                {tr("发送本机的"), tr("使用设备的")});
    asking_ = false;
    // The link went while the question was open: nothing was decided.
    if (!holding_) return;
  }
  holding_ = false;
  unsent_ = false;
  // The block is built from held_ and the window, so this comes before held_ is moved out and
  // before apply can change the window.
  if (actions_.deviceState) actions_.deviceState(DeviceBlock());
  const std::vector<devlink::ParameterValue> held = std::move(held_);
  held_.clear();
  if (answer == kAnswerSendWindows) {
    actions_.sendWindows();
    actions_.status(tr("已把本机的调音数据发送到设备"));
    return;
  }
  actions_.apply(held, heldRefresh_);
  if (differs) actions_.status(tr("已使用设备中的调音数据"));
}

}  // namespace app
