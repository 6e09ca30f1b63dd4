#include "app/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>
#include <QSettings>
#include <QShortcut>
#include <QStandardPaths>
#include <QStatusBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>
#include <utility>

#include "app/filter_import_command.h"
#include "link/device_link.h"
#include "link/full_state.h"
#include "link/tuning_file.h"
#include "params/codecs.h"
#include "params/directory.h"
#include "params/names.h"
#include "params/routing.h"
#include "params/shared_flags.h"
#include "resources/resources.h"
#include "shell/control_bar.h"
#include "shell/edit_undo.h"
#include "shell/page_host.h"
#include "shell/tab_buttons.h"
#include "ui/colours.h"
#include "ui/dialogs.h"
#include "ui/menu_bar.h"
#include "ui/messages.h"
#include "ui/paint.h"

namespace {

const QString kTitle = QStringLiteral("Veltrano V1.2");
// The title once a tuning file is loaded or saved: its name, the modified mark, the program.
const QString kFileTitle = QStringLiteral("%1[*] - Veltrano 调音软件");
const QString kTuningFilter = QStringLiteral("调音数据|*.slv;*.dat|所有文件|*.*||");
const QColor kMenuSelection{128, 128, 255};

// The four phase submenus: bit of the phase byte and the "0度" / "180度" identifiers.
struct PhaseMenu {
  const char* title;
  int bit;
  unsigned id0;
  unsigned id180;
};
constexpr PhaseMenu kPhaseMenus[] = {
    {"前置声道话筒", 0, cmd::kFrontPhase0, cmd::kFrontPhase180},
    {"中置声道话筒", 1, cmd::kCentrePhase0, cmd::kCentrePhase180},
    {"后环声道话筒", 2, cmd::kRearPhase0, cmd::kRearPhase180},
    {"侧环声道话筒", 3, cmd::kSidePhase0, cmd::kSidePhase180},
};

// Positions of the lock items in the "设备" menu.
constexpr int kLockPosition = 2;
constexpr int kUnlockPosition = 3;

QString StatusMessage(int port, int status) {
  switch (status) {
    case devlink::kStatusTrying:
      return QStringLiteral("尝试串口%1连接到效果器").arg(port);
    case devlink::kStatusOpenFailed:
      return QStringLiteral("打开串口%1失败").arg(port);
    case devlink::kStatusHandshakeWriteFailed:
      return QStringLiteral("串口%1发送握手信息失败").arg(port);
    case devlink::kStatusBadReply:
      return QStringLiteral("串口%1握手数据不正确").arg(port);
    default:
      return {};
  }
}

int Truncate(double value) {
  return static_cast<int>(params::TruncateTowardZero(value));
}

// Undo and redo: the menu item, its keys (the first one shown in the menu) and the action.
struct HistoryStep {
  unsigned id;
  const char* verb;
  QKeyCombination keys[2];
  void (RingWnd_window::*action)();
};
const HistoryStep kHistorySteps[] = {
    {cmd::kUndo, "撤销", {Qt::CTRL | Qt::Key_Z, {}}, &RingWnd_window::UndoEdit},
    {cmd::kRedo,
     "重做",
     {Qt::CTRL | Qt::Key_Y, Qt::CTRL | Qt::SHIFT | Qt::Key_Z},
     &RingWnd_window::RedoEdit},
};

// Where the file dialogs opened last, kept in the user's config folder.
const QString kFolderKey = QStringLiteral("files/folder");
QSettings Settings() {
  return QSettings(QSettings::UserScope, QStringLiteral("Veltrano"), QStringLiteral("veltrano"));
}

}  // namespace

const QString RingWnd_window::kUnsentQuestion = QStringLiteral(
    "设备中的调音数据与本机的不同: 没有联机时修改的数值还没有发送到设备。\n"
    "要把本机的调音数据发送到设备，还是使用设备中的调音数据?");

RingWnd_window::RingWnd_window(devlink::DeviceLink& link, ui::Dialogs& dialogs, bool startScan,
                               int firstPort)
    : link_(link),
      scheduler_(this),
      pacer_(link_, scheduler_, devlink::DeviceLink::kMaxHoldMs),
      dialogs_(dialogs) {
  setWindowTitle(kTitle);
  setWindowIcon(QIcon(resources::ImagePath(111)));
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  ui::SetFaceColour(this, ui::kFaceColour);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  BuildMenu();
  layout->setMenuBar(menu_);

  auto* client = new QWidget(this);
  client->setFixedSize(1000, 650);
  layout->addWidget(client);
  host_ = new RingWnd_WndTabs(client, pacer_, CreatePage, &history_);
  host_->move(0, 130);
  controlBar_ = new RingWnd_WindCtrl(client, pacer_);
  controlBar_->move(0, 0);
  controlBar_->SetEditRecorder(&history_);
  tabButtons_ =
      new RingWnd_WindTabBtn(client, host_, controlBar_, pacer_, [this] { return IsOnline(); });
  tabButtons_->move(0, 60);
  tabButtons_->SetEditRecorder(&history_);
  undo_ = new EditUndo(history_, host_, controlBar_, tabButtons_, [this](int number, double v) {
    if (number != params::num::kMicPhase) return;
    micPhase_ = Truncate(v);
    SendValue(params::num::kMicPhase, micPhase_);
    ShowPhaseMarks();
  });
  undo_->setParent(this);
  // Keys of the whole window, working also when there is nothing to undo (the status bar then
  // says so); the "编辑" menu shows them.
  for (const HistoryStep& step : kHistorySteps) {
    for (const QKeyCombination& keys : step.keys) {
      if (keys == QKeyCombination()) continue;
      auto* shortcut = new QShortcut(QKeySequence(keys), this,
                                     [this, action = step.action] { (this->*action)(); });
      shortcut->setContext(Qt::ApplicationShortcut);
    }
  }
  history_.SetListener([this](bool edited) { OnHistoryChanged(edited); });

  auto* status = new QStatusBar(this);
  status->setSizeGripEnabled(false);
  status->setFixedWidth(1000);
  // Two panes of 850 and 150 pixels: the bar's own margins come off in proportion.
  pane0_ = new QLabel(QStringLiteral("没有联机"), status);
  pane1_ = new QLabel(QStringLiteral("通讯端口:COM1"), status);
  for (QLabel* pane : {pane0_, pane1_})
    pane->setMinimumWidth(1);
  status->addWidget(pane0_, 850);
  status->addWidget(pane1_, 150);
  layout->addWidget(status);

  // The window keeps its size: no resizing, no maximising.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  presetSlot_ = 0;
  micPhase_ = 0;
  lockState_ = 0;
  online_ = 0;
  SetOnlineState(false);
  RestartHistory();
  TakeDeviceView();
  // A save killed in the last run may have left its temporary where the user saves.
  devlink::RemoveStaleTemporaries(QFile::encodeName(FileFolder()).toStdString());
  lastPort_ = firstPort;
  if (startScan) StartScan(firstPort);
  SetTimer(kPollTimer, kPollPeriodMs);
}

RingWnd_window::~RingWnd_window() {
  history_.SetListener({});
  // No worker may outlive the window it reports to.
  attempt_ = 0;
  link_.Disconnect();
  // It watches the whole application; the history it feeds goes before the child widgets do.
  delete undo_;
}

void RingWnd_window::BuildMenu() {
  menu_ = new ui::MenuBar(this);
  deviceMenu_ = menu_->AddMenu(QStringLiteral("设备"));
  menu_->AddItem(deviceMenu_, QStringLiteral("连接"), cmd::kConnect);
  menu_->AddItem(deviceMenu_, QStringLiteral("断开"), cmd::kDisconnect);
  menu_->AddItem(deviceMenu_, QStringLiteral("锁键"), cmd::kLock);
  menu_->AddItem(deviceMenu_, QStringLiteral("开锁"), cmd::kUnlock);
  menu_->AddItem(deviceMenu_, QStringLiteral("联调模式"), cmd::kJointTuning);
  menu_->AddItem(deviceMenu_, QStringLiteral("退出"), cmd::kExit);

  QMenu* store = menu_->AddMenu(QStringLiteral("保存与调用"));
  presetMenu_ = menu_->AddSubmenu(store, QStringLiteral("保存到设备"));
  for (unsigned n = 0; n < 5; ++n) {
    menu_->AddItem(presetMenu_, QString::number(n + 1), cmd::kStorePreset1 + n);
  }
  menu_->AddItem(store, QStringLiteral("保存到电脑"), cmd::kSaveToComputer);
  menu_->AddItem(store, QStringLiteral("从电脑调出"), cmd::kLoadFromComputer);
  menu_->AddItem(store, QStringLiteral("复位"), cmd::kReset);
  menu_->AddItem(store, QStringLiteral("导入滤波器..."), cmd::kImportFilters);

  editMenu_ = menu_->AddMenu(QStringLiteral("编辑"));
  for (const HistoryStep& step : kHistorySteps)
    menu_->AddItem(editMenu_, QString::fromUtf8(step.verb), step.id);

  QMenu* phase = menu_->AddMenu(QStringLiteral("话筒相位调节"));
  for (int s = 0; s < 4; ++s) {
    phaseMenus_[s] = menu_->AddSubmenu(phase, QString::fromUtf8(kPhaseMenus[s].title));
    menu_->AddItem(phaseMenus_[s], QStringLiteral("0度"), kPhaseMenus[s].id0);
    menu_->AddItem(phaseMenus_[s], QStringLiteral("180度"), kPhaseMenus[s].id180);
  }

  QMenu* help = menu_->AddMenu(QStringLiteral("帮助"));
  menu_->AddItem(help, QStringLiteral("关于"), cmd::kAbout);

  menu_->SetColours(QApplication::palette().color(QPalette::Highlight), Qt::white, kMenuSelection);
  ShowPresetMark();
  ShowPhaseMarks();
  menu_->SetChecked(cmd::kJointTuning, false);
}

// ---- parameter routing ----

void RingWnd_window::SetParameter(int number, int sub, double value) {
  history_.ObserveValue(number, sub, value);
  switch (params::RouteOf(number)) {
    case params::Route::kControlBar:
    case params::Route::kSource:
      controlBar_->SetParameter(number, sub, value);
      break;
    case params::Route::kMode: {
      const int v = Truncate(value);
      params::SetModeFlags(v);
      tabButtons_->SetMode(v & 1);
      controlBar_->SetParameter(number, sub, value);
      host_->BroadcastParameter(number, sub, value);
      break;
    }
    case params::Route::kPresetSlot:
      presetSlot_ = Truncate(value);
      ShowPresetMark();
      break;
    case params::Route::kLockState:
      lockState_ = Truncate(value);
      ApplyLockState();
      break;
    case params::Route::kMuteBits:
      tabButtons_->SetMuteBits(Truncate(value));
      host_->BroadcastParameter(number, sub, value);
      break;
    case params::Route::kLinkFlag:
      params::SetLinkFlag(Truncate(value));
      menu_->SetChecked(cmd::kJointTuning, params::GetLinkFlag() != 0);
      host_->ApplyLinkFlag();
      break;
    case params::Route::kMicPhase:
      micPhase_ = Truncate(value);
      ShowPhaseMarks();
      break;
    case params::Route::kPages:
      host_->BroadcastParameter(number, sub, value);
      break;
  }
}

double RingWnd_window::GetParameter(int number, int sub) {
  switch (params::RouteOf(number)) {
    case params::Route::kControlBar:
    case params::Route::kSource:
      return controlBar_->GetParameter(number, sub);
    case params::Route::kMode:
      return params::GetModeFlags();
    case params::Route::kPresetSlot:
      return presetSlot_;
    case params::Route::kLockState:
      return lockState_;
    case params::Route::kMuteBits:
      return tabButtons_->GetMuteBits();
    case params::Route::kLinkFlag:
      return params::GetLinkFlag();
    case params::Route::kMicPhase:
      return micPhase_;
    case params::Route::kPages:
      return host_->QueryParameter(number, sub);
  }
  return 0.0;
}

void RingWnd_window::ShowPresetMark() {
  menu_->SetRadioMark(presetMenu_, 0, 4, presetSlot_);
}

void RingWnd_window::ShowPhaseMarks() {
  for (int s = 0; s < 4; ++s) {
    menu_->SetRadioMark(phaseMenus_[s], 0, 1, (micPhase_ >> kPhaseMenus[s].bit) & 1);
  }
}

void RingWnd_window::ApplyLockState() {
  menu_->SetEnabledAt(deviceMenu_, kLockPosition, lockState_ == 0);
  menu_->SetEnabledAt(deviceMenu_, kUnlockPosition, lockState_ != 0);
}

// ---- connection ----

void RingWnd_window::SetOnlineState(bool online) {
  menu_->SetEnabled(cmd::kConnect, !online);
  for (unsigned id : {cmd::kDisconnect, cmd::kLock, cmd::kUnlock, cmd::kJointTuning}) {
    menu_->SetEnabled(id, online);
  }
  if (online) {
    ApplyLockState();
    online_ = 1;
    ShowStatus(QStringLiteral("联机成功"));
  } else {
    online_ = 0;
    ShowStatus(QStringLiteral("没有联机"));
    // While the device is waited for, "断开" is how the user ends the wait.
    if (waiting_) menu_->SetEnabled(cmd::kDisconnect, true);
  }
}

void RingWnd_window::StartScan(int firstPort) {
  // A scan that is already running goes on; a second one never runs beside it.
  if (link_.IsScanning()) return;
  firstBusyPort_ = 0;
  if (link_.StartScanWorker(this, firstPort) == 0) attempt_ = link_.CurrentAttempt();
}

void RingWnd_window::TakeDeviceView() {
  deviceView_.clear();
  for (const params::ParamInfo& p : params::ParameterDirectory()) {
    if (!params::IsUserEditable(p)) continue;
    for (int sub = 0; sub < p.subCount; ++sub)
      deviceView_[params::AddressKey(p.number, sub)] = GetParameter(p.number, sub);
  }
}

void RingWnd_window::DisconnectLink() {
  // What the window shows now, the device had been sent, unless the link said otherwise:
  // offline edits differ from it.
  if (online_ != 0 && !unsentEdits_) TakeDeviceView();
  attempt_ = 0;
  link_.Disconnect();
  // Held reports of an ended connection are the device's no longer; the edits stay unsent.
  holding_ = false;
  held_.clear();
}

void RingWnd_window::OnLinkLost() {
  const bool stalled = stalled_;
  stalled_ = false;
  DisconnectLink();
  waiting_ = true;
  SetOnlineState(false);
  waitingText_ = stalled ? QStringLiteral("设备不再接收数据，正在等待设备重新连接")
                         : QStringLiteral("与设备的连接已断开，正在等待设备重新连接");
  if (!undeliveredText_.isEmpty()) waitingText_ += QStringLiteral("；") + undeliveredText_;
  undeliveredText_.clear();
  ShowStatus(waitingText_);
  SetTimer(kRetryTimer, kRetryPeriodMs);
}

void RingWnd_window::OnUndeliveredEdits(int count) {
  // As edits made offline: the next connection asks whose values stay.
  unsentEdits_ = true;
  undeliveredText_ =
      QStringLiteral("有%1条修改没有送到设备，设备中的数值可能不是最新的").arg(count);
  ShowStatus(undeliveredText_);
}

void RingWnd_window::StopWaiting() {
  if (!waiting_) return;
  waiting_ = false;
  KillTimer(kRetryTimer);
  if (online_ == 0) menu_->SetEnabled(cmd::kDisconnect, false);
}

void RingWnd_window::OnLinkStatus(int port, int status) {
  switch (status) {
    case devlink::kStatusTrying:
    case devlink::kStatusOpenFailed:
    case devlink::kStatusHandshakeWriteFailed:
    case devlink::kStatusBadReply: {
      online_ = 0;
      QString text = StatusMessage(port, status);
      if (status == devlink::kStatusOpenFailed && deniedPort_ == port) {
        text += QStringLiteral(" (没有访问权限: 请把当前用户加入 dialout 组后重新登录)");
      }
      if (status == devlink::kStatusOpenFailed && busyPort_ == port) {
        text += QStringLiteral(" (串口已被其他程序占用)");
        if (firstBusyPort_ == 0) firstBusyPort_ = port;
      }
      deniedPort_ = 0;
      busyPort_ = 0;
      // While waiting for the device after a loss, the tries are quiet.
      ShowStatus(waiting_ ? waitingText_ : text);
      break;
    }
    case devlink::kStatusFound:
      StopWaiting();
      lastPort_ = port;
      link_.StartReceiveWorker(this);
      link_.StartTransmitWorker();
      pane1_->setText(QStringLiteral("通讯端口:COM%1").arg(port));
      SetOnlineState(true);
      if (unsentEdits_) {
        holding_ = true;
        held_.clear();
        heldRefresh_ = false;
        holdTicks_ = 0;
      }
      break;
    default:
      DisconnectLink();
      SetOnlineState(false);
      if (waiting_) {
        ShowStatus(waitingText_);
      } else if (firstBusyPort_ != 0) {
        // The lock tells why: say so rather than leave a bare "没有联机".
        ShowStatus(QStringLiteral("没有联机 (串口%1已被其他程序占用)").arg(firstBusyPort_));
      }
      break;
  }
}

template <typename Handler>
void RingWnd_window::PostForAttempt(uint64_t attempt, Handler handler) {
  // Workers never wait for the UI thread; a report of an ended attempt is dropped there.
  QMetaObject::invokeMethod(
      this,
      [this, attempt, handler = std::move(handler)] {
        if (attempt == attempt_) handler();
      },
      Qt::QueuedConnection);
}

void RingWnd_window::ReportStatus(uint64_t attempt, int port, int status) {
  PostForAttempt(attempt, [this, port, status] { OnMessage(ui::kMsgLinkStatus, port, status); });
}

void RingWnd_window::ReportFrame(uint64_t attempt, std::vector<devlink::ParameterValue> values,
                                 bool refresh) {
  PostForAttempt(attempt, [this, values = std::move(values), refresh] {
    if (holding_) {
      HoldReport(values, refresh);
    } else {
      ApplyReport(values, refresh);
    }
  });
}

void RingWnd_window::ApplyReport(const std::vector<devlink::ParameterValue>& values, bool refresh) {
  for (const devlink::ParameterValue& v : values)
    SetParameter(v.number, v.sub, v.value);
  if (refresh) {
    OnMessage(ui::kMsgRefreshCharts, 0, 0);
    // A bulk report is the device's whole state: after a reset, a preset or a connect.
    RestartHistory();
  }
  ScheduleModifiedCheck();
}

void RingWnd_window::HoldReport(const std::vector<devlink::ParameterValue>& values, bool refresh) {
  // The device's state ends with the frame that carries the last parameter.
  const bool last = refresh && std::any_of(values.begin(), values.end(), [](const auto& v) {
                      return v.number == params::kLastParameter;
                    });
  held_.insert(held_.end(), values.begin(), values.end());
  heldRefresh_ = heldRefresh_ || refresh;
  if (last && !asking_) SettleHeldReports();
}

void RingWnd_window::SettleHeldReports() {
  // A conflict is a value the window changed since the device last had its say, which the
  // device now holds otherwise.
  const bool differs = std::any_of(held_.begin(), held_.end(), [this](const auto& v) {
    if (!params::IsUserEditable(v.number, v.sub)) return false;
    const double shown = GetParameter(v.number, v.sub);
    const auto known = deviceView_.find(params::AddressKey(v.number, v.sub));
    const bool changed = known == deviceView_.end() || std::fabs(known->second - shown) > 1e-6;
    return changed && std::fabs(shown - v.value) > 1e-6;
  });
  int answer = kAnswerUseDevices;
  if (differs) {
    asking_ = true;
    answer = dialogs_.AskChoice(this, QStringLiteral("确认"), kUnsentQuestion,
                                {QStringLiteral("发送本机的"), QStringLiteral("使用设备的")});
    asking_ = false;
    // The link went while the question was open: nothing was decided.
    if (!holding_ || online_ == 0) return;
  }
  holding_ = false;
  unsentEdits_ = false;
  const std::vector<devlink::ParameterValue> held = std::move(held_);
  held_.clear();
  if (answer == kAnswerSendWindows) {
    // As a file load does: the whole tuning in one block; the device answers with it.
    const devlink::FullStateBlock block = devlink::BuildFullStateBlock(*this);
    devlink::SendFullStateBlock(link_, block.data(), block.size());
    ShowStatus(QStringLiteral("已把本机的调音数据发送到设备"));
    return;
  }
  ApplyReport(held, heldRefresh_);
  if (differs) ShowStatus(QStringLiteral("已使用设备中的调音数据"));
}

void RingWnd_window::ReportAccessDenied(uint64_t attempt, int port) {
  PostForAttempt(attempt, [this, port] { deniedPort_ = port; });
}

void RingWnd_window::ReportPortInUse(uint64_t attempt, int port) {
  PostForAttempt(attempt, [this, port] { busyPort_ = port; });
}

void RingWnd_window::ReportOutputStalled(uint64_t attempt) {
  PostForAttempt(attempt, [this] { stalled_ = true; });
}

void RingWnd_window::ReportUndelivered(uint64_t attempt, int count) {
  PostForAttempt(attempt, [this, count] { OnUndeliveredEdits(count); });
}

void RingWnd_window::ReportLinkLost(uint64_t attempt) {
  PostForAttempt(attempt, [this] { OnLinkLost(); });
}

// ---- messages and commands ----

intptr_t RingWnd_window::OnMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) {
  switch (msg) {
    case ui::kWmTimer:
      if (wParam == kPollTimer && online_ == 1) link_.SendPoll();
      if (wParam == kPollTimer && link_.RejectedFrames() != 0) {
        // For the curious only: the window goes on with the device's good frames.
        pane0_->setToolTip(QStringLiteral("已拒收%1个损坏的设备数据帧，其中%2个数值超出范围")
                               .arg(link_.RejectedFrames())
                               .arg(link_.RejectedValues()));
      }
      // A device that never completes its state is asked about with what it sent.
      if (wParam == kPollTimer && holding_ && !asking_ && !held_.empty() && ++holdTicks_ >= 4)
        SettleHeldReports();
      if (wParam == kRetryTimer && waiting_) StartScan(lastPort_);
      return 0;
    case ui::kMsgLinkStatus:
      OnLinkStatus(static_cast<int>(wParam), static_cast<int>(lParam));
      return 0;
    case ui::kMsgRefreshCharts:
      host_->RefreshCharts();
      return 0;
    case ui::kWmCommand:
      OnCommand(static_cast<unsigned>(wParam));
      return 0;
    default:
      return ui::Window::OnMessage(msg, wParam, lParam);
  }
}

void RingWnd_window::SendValue(int number, double value) {
  devlink::SendValue(pacer_, params::CommandCode(number), value);
}

void RingWnd_window::OnCommand(unsigned id) {
  switch (id) {
    case cmd::kConnect:
      // A quiet scan that is running goes on as the user's own.
      StopWaiting();
      StartScan();
      return;
    case cmd::kDisconnect:
      StopWaiting();
      DisconnectLink();
      SetOnlineState(false);
      return;
    case cmd::kLock:
    case cmd::kUnlock:
      lockState_ = id == cmd::kLock ? 1 : 0;
      SendValue(params::num::kLockState, lockState_);
      ApplyLockState();
      return;
    case cmd::kJointTuning:
      ToggleJointTuning();
      return;
    case cmd::kExit:
      StopWaiting();
      DisconnectLink();
      close();
      return;
    case cmd::kSaveToComputer:
      SaveTuningFile();
      return;
    case cmd::kLoadFromComputer:
      LoadTuningFile();
      return;
    case cmd::kReset:
      if (dialogs_.AskYesNo(QApplication::focusWidget() ? QApplication::focusWidget() : this,
                            QStringLiteral("确认"), QStringLiteral("是否进行复位操作? 请确认"))) {
        SendValue(params::num::kPresetSlot, 0);
      }
      return;
    case cmd::kImportFilters:
      if (const QString status = RunFilterImport(this, dialogs_, *host_, history_);
          !status.isEmpty()) {
        ShowStatus(status);
      }
      return;
    case cmd::kAbout:
      dialogs_.ShowInformation(
          this, kTitle,
          QStringLiteral(
              "机型: 卡拉OK/家庭影院音效处理器\n公司名: Veltrano\nVeltrano 调音软件 V1.2"));
      return;
    case cmd::kUndo:
      UndoEdit();
      return;
    case cmd::kRedo:
      RedoEdit();
      return;
    default:
      break;
  }
  if (id >= cmd::kStorePreset1 && id < cmd::kStorePreset1 + 5) {
    StorePreset(static_cast<int>(id - cmd::kStorePreset1) + 1);
  } else {
    SetPhase(id);
  }
}

void RingWnd_window::ToggleJointTuning() {
  params::SetLinkFlag(params::GetLinkFlag() == 0 ? 1 : 0);
  SendValue(params::num::kLinkFlag, params::GetLinkFlag());
  menu_->SetChecked(cmd::kJointTuning, params::GetLinkFlag() != 0);
  host_->ApplyLinkFlag();
}

void RingWnd_window::StorePreset(int n) {
  if (menu_->HasRadioMark(cmd::kStorePreset1 + static_cast<unsigned>(n - 1))) return;
  presetSlot_ = n - 1;
  SendValue(params::num::kStoreToSlot, presetSlot_);
  ShowPresetMark();
  ShowStatus((online_ != 0 ? QStringLiteral("已保存到设备 预设%1")
                           : QStringLiteral("没有联机，没有保存到设备 预设%1"))
                 .arg(n));
}

void RingWnd_window::SetPhase(unsigned id) {
  for (const PhaseMenu& m : kPhaseMenus) {
    if (id != m.id0 && id != m.id180) continue;
    if (menu_->HasRadioMark(id)) return;
    if (id == m.id180) {
      micPhase_ |= 1 << m.bit;
    } else {
      micPhase_ &= ~(1 << m.bit);
    }
    SendValue(params::num::kMicPhase, micPhase_);
    ShowPhaseMarks();
    // A menu command is one action of its own, however it was chosen.
    history_.NewGesture();
    const params::EditValue edit{params::num::kMicPhase, 0, static_cast<double>(micPhase_)};
    history_.RecordEdit(params::kOriginMenu, std::string(m.title) + "相位", std::span(&edit, 1));
    return;
  }
}

void RingWnd_window::UndoEdit() {
  ShowStatus(undo_->Undo());
}

void RingWnd_window::RedoEdit() {
  ShowStatus(undo_->Redo());
}

void RingWnd_window::RestartHistory() {
  history_.Restart([this](int number, int sub) { return GetParameter(number, sub); });
}

void RingWnd_window::OnHistoryChanged(bool edited) {
  UpdateEditMenu();
  if (!edited) return;
  if (online_ == 0) unsentEdits_ = true;
  ScheduleModifiedCheck();
}

void RingWnd_window::UpdateEditMenu() {
  for (const HistoryStep& step : kHistorySteps) {
    const params::EditEntry* entry =
        step.id == cmd::kUndo ? history_.NextUndo() : history_.NextRedo();
    // The step named as the status bar names it when it is done.
    QString text = QString::fromUtf8(step.verb);
    if (entry) text += QStringLiteral(": ") + QString::fromStdString(entry->label);
    text += QLatin1Char('\t') + QKeySequence(step.keys[0]).toString(QKeySequence::NativeText);
    menu_->Action(step.id)->setText(text);
    menu_->SetEnabled(step.id, entry != nullptr);
  }
}

void RingWnd_window::closeEvent(QCloseEvent* event) {
  // Closing by the caption box also stops the workers before anything goes away.
  StopWaiting();
  attempt_ = 0;
  link_.Disconnect();
  ui::Window::closeEvent(event);
}

// ---- tuning files ----

namespace {

QString TuningFileError(const devlink::TuningFileResult& result) {
  QString text;
  switch (result.status) {
    case devlink::TuningFileStatus::kOk:
      break;
    case devlink::TuningFileStatus::kCannotOpen:
      text = QStringLiteral("无法打开文件");
      break;
    case devlink::TuningFileStatus::kReadError:
      text = QStringLiteral("读取文件失败");
      break;
    case devlink::TuningFileStatus::kNotRegularFile:
      text = QStringLiteral("不是普通文件，没有调出任何数据");
      break;
    case devlink::TuningFileStatus::kWrongSize:
    case devlink::TuningFileStatus::kBadFormat:
    case devlink::TuningFileStatus::kBadChecksum:
      text = QStringLiteral("不是有效的调音数据文件，没有调出任何数据");
      break;
    case devlink::TuningFileStatus::kCannotCreate:
      text = QStringLiteral("无法创建文件");
      break;
    case devlink::TuningFileStatus::kWriteError:
      text = QStringLiteral("写入文件失败，原有文件保持不变");
      break;
    case devlink::TuningFileStatus::kNotWritable:
      text = QStringLiteral("文件不允许写入，原有文件保持不变");
      break;
    case devlink::TuningFileStatus::kUnsafeLink:
      text = QStringLiteral("这是其他用户在公共文件夹中建立的链接，为了安全没有保存");
      break;
  }
  if (result.systemError != 0) {
    text += QStringLiteral(" (%1)").arg(QString::fromLocal8Bit(std::strerror(result.systemError)));
  }
  return text;
}

QString OutOfRangeText(const devlink::ValueOutOfRange& bad) {
  const params::NamedParameter* named = params::FindParameterName(bad.number, bad.sub);
  const QString caption =
      named ? QString::fromStdString(named->label) : QStringLiteral("参数%1").arg(bad.number);
  return QStringLiteral("文件中的数值超出范围: %1 (%2)").arg(caption).arg(bad.value);
}

}  // namespace

QString RingWnd_window::FileFolder() const {
  const QString folder = Settings().value(kFolderKey).toString();
  if (!folder.isEmpty() && QFileInfo(folder).isDir()) return folder;
  // A folder that is not there would be taken for the name of the file.
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

void RingWnd_window::RememberFolder(const QString& path) {
  Settings().setValue(kFolderKey, QFileInfo(path).absolutePath());
}

void RingWnd_window::TakeAsFileState(const QString& path) {
  fileState_ = devlink::BuildFullStateBlock(*this);
  setWindowTitle(kFileTitle.arg(QFileInfo(path).fileName()));
  setWindowModified(false);
}

void RingWnd_window::ScheduleModifiedCheck() {
  if (!fileState_ || modifiedCheckPending_) return;
  // One comparison after a burst of changes (a drag, a device report), not one per value.
  modifiedCheckPending_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        modifiedCheckPending_ = false;
        setWindowModified(devlink::BuildFullStateBlock(*this) != *fileState_);
      },
      Qt::QueuedConnection);
}

void RingWnd_window::SaveTuningFile() {
  QString path = dialogs_.GetSaveFileName(this, {QStringLiteral("保存调音数据文件"), kTuningFilter,
                                                 FileFolder(), QStringLiteral("slv")});
  if (path.isEmpty()) return;
  // A name typed without a suffix gets the one the open dialog looks for.
  if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".slv");
  RememberFolder(path);
  const QString name = QFileInfo(path).fileName();
  const devlink::FullStateBlock block = devlink::BuildFullStateBlock(*this);
  const devlink::TuningFileResult result =
      devlink::WriteTuningFile(std::filesystem::path(QFile::encodeName(path).toStdString()), block);
  if (!result.Ok()) {
    ShowStatus(QStringLiteral("没有保存: %1 (%2)").arg(name, TuningFileError(result)));
    dialogs_.ShowWarning(this, QStringLiteral("错误"),
                         QStringLiteral("%1\n%2").arg(path, TuningFileError(result)));
    return;
  }
  TakeAsFileState(path);
  ShowStatus(QStringLiteral("已保存到 %1").arg(name));
}

void RingWnd_window::LoadTuningFile() {
  const QString path = dialogs_.GetOpenFileName(
      this, {QStringLiteral("打开调音数据文件"), kTuningFilter, FileFolder(), QString()});
  if (path.isEmpty()) return;
  RememberFolder(path);
  const QString name = QFileInfo(path).fileName();
  devlink::FullStateBlock block{};
  const devlink::TuningFileResult result =
      devlink::ReadTuningFile(std::filesystem::path(QFile::encodeName(path).toStdString()), block);
  if (!result.Ok()) {
    ShowStatus(QStringLiteral("没有调出: %1 (%2)").arg(name, TuningFileError(result)));
    dialogs_.ShowWarning(this, QStringLiteral("错误"),
                         QStringLiteral("%1\n%2").arg(path, TuningFileError(result)));
    return;
  }
  std::optional<devlink::ValueOutOfRange> outOfRange;
  if (devlink::ApplyFullStateBlock(block.data(), block.size(), *this, &outOfRange) != 0) {
    if (outOfRange) {
      ShowStatus(QStringLiteral("没有调出: %1 (%2)").arg(name, OutOfRangeText(*outOfRange)));
      dialogs_.ShowWarning(this, QStringLiteral("错误"),
                           QStringLiteral("%1\n%2").arg(path, OutOfRangeText(*outOfRange)));
    }
    return;
  }
  host_->RefreshCharts();
  RestartHistory();
  devlink::SendFullStateBlock(link_, block.data(), block.size());
  // Offline the block goes nowhere: the device is asked about it on the next connection.
  if (online_ == 0) unsentEdits_ = true;
  TakeAsFileState(path);
  ShowStatus(QStringLiteral("已调出 %1").arg(name));
}
