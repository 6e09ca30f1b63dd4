/*
 * Joins the device link, the menus, the pages and the edit history in one window. Reports from the
 * link's workers are posted to the UI thread and reach SetParameter, which passes each value to
 * the control, page or field that keeps it; GetParameter reads it back by the same routes. Menu
 * items and shortcuts meet in OnCommand, and values the window sends itself go out through the
 * pacer. The history's listener keeps the undo items, the mark for unsent edits and the modified
 * mark up to date. The destructor takes things down in a fixed order, because workers and helpers
 * refer to the window and its members.
 */
#include "app/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>
#include <QShortcut>
#include <QStatusBar>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "app/filter_import_command.h"
#include "app/port_choice.h"
#include "app/tuning_file_commands.h"
#include "app/zoom.h"
#include "files/atomic_save.h"
#include "link/device_link.h"
#include "link/full_state.h"
#include "link/tuning_file.h"
#include "params/codecs.h"
#include "params/directory.h"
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
// Cuts toward zero, so 2.9 becomes 2 and -2.9 becomes -2.
int Truncate(double value) {
  return static_cast<int>(params::TruncateTowardZero(value));
}

}  // namespace

// The parts are made in the order they need one another: the menu before the marks set on it, the
// page host before the tab buttons and the undo that take it, and the history's starting values
// once the controls can be read. The scan and the poll timer come last, when what they report to
// exists.
RingWnd_window::RingWnd_window(devlink::DeviceLink& link, ui::Dialogs& dialogs, bool startScan,
                               const QString& firstPort)
    : link_(link),
      scheduler_(this),
      pacer_(link_, scheduler_, devlink::DeviceLink::kMaxHoldMs),
      dialogs_(dialogs),
      connection_(*this, firstPort),
      offlineEdits_(this, dialogs, *this,
                    {[this](const auto& values, bool refresh) { ApplyReport(values, refresh); },
                     [this] { SendBlock(devlink::BuildFullStateBlock(*this)); },
                     [this](const QString& text) { ShowStatus(text); },
                     [this](const devlink::FullStateBlock& device) {
                       // The block handed over serves as the state at connect, so the flag goes
                       // down and the next whole report does not replace it.
                       awaitingDeviceState_ = false;
                       deviceAtConnect_ = device;
                     }}) {
  fileTitle_ = kTitle;
  setWindowTitle(kTitle);
  setWindowIcon(QIcon(resources::ImagePath(111)));
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  ui::SetFaceColour(this, ui::kFaceColour);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  menu_ = app::BuildMainMenu(this);
  layout->setMenuBar(menu_.bar);
  ShowPresetMark();
  ShowPhaseMarks();
  ShowZoomMark();
  menu_.bar->SetChecked(cmd::kJointTuning, false);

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
  // The microphone phase is kept by the window itself, not by a page or a bar, so undo and redo
  // hand it back here to be stored, sent and shown. Other numbers are ignored.
  undo_ = new EditUndo(history_, host_, controlBar_, tabButtons_, [this](int number, double v) {
    if (number != params::num::kMicPhase) return;
    micPhase_ = Truncate(v);
    SendValue(params::num::kMicPhase, micPhase_);
    ShowPhaseMarks();
  });
  // The destructor deletes it earlier by hand; a deleted child leaves its parent's list, so it is
  // not deleted a second time.
  undo_->setParent(this);
  measurement_.emplace(this, dialogs_, *host_, history_);
  // Keys of the whole window, working also when there is nothing to undo (the status bar then
  // says so); the "编辑" menu shows them.
  for (const app::HistoryStep& step : app::kHistorySteps) {
    // Each step has two slots for keys, but undo fills only one; the empty one must not become a
    // shortcut.
    for (const QKeyCombination& keys : step.keys) {
      if (keys == QKeyCombination()) continue;
      auto* shortcut =
          new QShortcut(QKeySequence(keys), this, [this, id = step.id] { OnCommand(id); });
      shortcut->setContext(Qt::ApplicationShortcut);
    }
  }
  undo_->SetWindowApply([this](int origin, std::span<const params::EditValue> values) {
    ApplyWindowEntry(origin, values);
  });
  // Set once the menu exists, because each change of the history rewrites the undo and redo items.
  history_.SetListener([this](bool edited) { OnHistoryChanged(edited); });
  controlBar_->SetAbSwitch([this] { OnCommand(cmd::kSwitchAb); });
  // The menu item shows F9 only as part of its text; this shortcut is what reacts to the key.
  auto* abKey =
      new QShortcut(QKeySequence(Qt::Key_F9), this, [this] { OnCommand(cmd::kSwitchAb); });
  abKey->setContext(Qt::ApplicationShortcut);
  AddWindowKeys();

  auto* status = new QStatusBar(this);
  status->setSizeGripEnabled(false);
  status->setFixedWidth(1000);
  // Two panes of 850 and 150 pixels: the bar's own margins come off in proportion.
  pane0_ = new QLabel(tr("没有联机"), status);
  pane1_ = new ui::ElidedLabel(tr("通讯端口:%1").arg(QStringLiteral("COM1")), status);
  // Lets the label be narrower than its text; otherwise a long status message would take its width
  // from the port pane.
  pane0_->setMinimumWidth(1);
  status->addWidget(pane0_, 850);
  status->addWidget(pane1_, 150);
  // Only while there is a B: which of the two the device has.
  abPane_ = new QLabel(status);
  abPane_->setObjectName(QStringLiteral("ab"));
  status->addPermanentWidget(abPane_);
  abPane_->hide();
  layout->addWidget(status);
  statusBar_ = status;

  // The window keeps its size: no resizing, no maximising.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  SetOnlineState(false);
  // The history reads its starting values through GetParameter, so the pages, the bar and the tab
  // buttons have to exist by now.
  RestartHistory();
  offlineEdits_.TakeDeviceView();
  // A save killed in the last run may have left its temporary where the user saves.
  files::RemoveStaleTemporaries(QFile::encodeName(app::TuningFileFolder()).toStdString(),
                                devlink::kFullStateSize);
  // Without startScan no search begins by itself. The timer runs all the same, but OnMessage polls
  // only while online.
  if (startScan) connection_.Start();
  SetTimer(kPollTimer, kPollPeriodMs);
}

void RingWnd_window::AddWindowKeys() {
  const auto add = [this](QKeySequence keys, auto handler) {
    auto* shortcut = new QShortcut(keys, this, std::move(handler));
    shortcut->setContext(Qt::ApplicationShortcut);
  };
  // Ctrl+1 .. Ctrl+9, Ctrl+0: the pages of the mode on show, as the page buttons are.
  for (int n = 0; n < 10; ++n) {
    // n counts pages from 0, the keys from 1 with 0 as the tenth: n = 0 gives (0 + 1) % 10 = 1 and
    // n = 9 gives 0.
    const int key = Qt::Key_0 + (n + 1) % 10;
    add(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(key)),
        [this, n] { tabButtons_->SelectPageOfMode(n); });
  }
  // F10 opens the first menu, as on other desktops.
  add(QKeySequence(Qt::Key_F10), [this] {
    menu_.bar->setFocus(Qt::MenuBarFocusReason);
    menu_.bar->setActiveAction(menu_.bar->actions().front());
  });
}

void RingWnd_window::ShowStartNotice(const QString& text) {
  statusBar_->showMessage(text, kStartNoticeMs);
}

QString RingWnd_window::StartNotice() const {
  return statusBar_->currentMessage();
}

RingWnd_window::~RingWnd_window() {
  // The listener calls back into the menu and the offline edits, so it is taken off before
  // anything else goes.
  history_.SetListener({});
  // It stops the trace as it goes, while the pacer it watches is still there.
  delete monitor_;
  monitor_ = nullptr;
  // No worker may outlive the window it reports to, nor the trace it writes to.
  link_.Disconnect();
  link_.SetTrace(nullptr);
  // It watches the whole application; the history it feeds goes before the child widgets do.
  delete undo_;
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
      // The shared flags are set before the widgets are told, so a widget that reads them while
      // taking the new value already finds the new mode. The lowest bit alone picks the mode of
      // the page buttons: 3 & 1 and 1 & 1 both give 1.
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
      // The mark is read back from the shared flag, so the menu shows what was stored rather than
      // what came in.
      menu_.bar->SetChecked(cmd::kJointTuning, params::GetLinkFlag() != 0);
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

// The counterpart of SetParameter: both have to send a number to the same owner, or a value just
// set would read back as another and ApplyReport would see changes that are none. A route without
// a case reads as 0.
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

// The slot counts from 0, as the menu positions do, so slot 2 marks preset 3.
void RingWnd_window::ShowPresetMark() {
  menu_.bar->SetRadioMark(menu_.presets, 0, 4, presetSlot_);
}

void RingWnd_window::ShowPhaseMarks() {
  for (int s = 0; s < 4; ++s) {
    // The bit is the position to mark, 0 for 0度 and 1 for 180度. With micPhase_ 5, binary 0101, the
    // submenus of bits 0 and 2 show 180度 and the other two 0度.
    menu_.bar->SetRadioMark(menu_.phases[s], 0, 1, (micPhase_ >> app::kPhaseMenus[s].bit) & 1);
  }
}

// One of the two items is enabled at a time: state 0 offers locking, any other value unlocking.
void RingWnd_window::ApplyLockState() {
  menu_.bar->SetEnabledAt(menu_.device, app::kLockPosition, lockState_ == 0);
  menu_.bar->SetEnabledAt(menu_.device, app::kUnlockPosition, lockState_ != 0);
}

// ---- connection ----

uint64_t RingWnd_window::StartScan(const QString& firstPort, bool namedAlone) {
  // 0 means that no scan was started, because one is running or the worker could not be started.
  // Otherwise the caller gets the number of the attempt, against which later reports are checked.
  if (link_.IsScanning() || link_.StartScanWorker(this, firstPort.toStdString(), namedAlone) != 0)
    return 0;
  return link_.CurrentAttempt();
}

void RingWnd_window::StartWorkers() {
  link_.StartReceiveWorker(this);
  link_.StartTransmitWorker();
}

void RingWnd_window::StopLink() {
  link_.Disconnect();
  offlineEdits_.LinkDown();
}

void RingWnd_window::LinkGoingDown() {
  // Unless the link said otherwise, the device got everything the window shows.
  if (!offlineEdits_.HasUnsent()) offlineEdits_.TakeDeviceView();
}

void RingWnd_window::ShowOnline(bool online, bool canEndWait) {
  // "连接到..." stays: online it leaves the device for the port named.
  menu_.bar->SetEnabled(cmd::kConnect, !online);
  for (unsigned id : {cmd::kDisconnect, cmd::kLock, cmd::kUnlock, cmd::kJointTuning})
    menu_.bar->SetEnabled(id, online);
  // Has to follow the loop, which enables both lock items; this leaves only the one that fits
  // lockState_.
  if (online) ApplyLockState();
  // While the device is waited for, "断开" is how the user ends the wait.
  if (canEndWait) menu_.bar->SetEnabled(cmd::kDisconnect, true);
}

void RingWnd_window::ShowPort(const QString& port, bool online) {
  // A port shown as disconnected does not replace the one last connected.
  if (online) port_ = port;
  // A network address may be longer than the pane: it is shortened in the middle there.
  pane1_->SetFullText(port.isEmpty() ? tr("通讯端口:无")
                      : online       ? tr("通讯端口:%1").arg(port)
                                     : tr("通讯端口:%1 (已断开)").arg(port));
}

void RingWnd_window::RememberPort(const QString& port) {
  app::RememberPort(port);
}

void RingWnd_window::SetRetrying(bool on) {
  if (on) {
    SetTimer(kRetryTimer, app::Connection::kRetryPeriodMs);
  } else {
    KillTimer(kRetryTimer);
  }
}

// Runs the handler on the UI thread. The attempt is checked when the call runs, not when it is
// posted, since it may have ended while the call was queued. With the window as context, Qt
// discards calls still queued when the window is destroyed.
template <typename Handler>
void RingWnd_window::PostForAttempt(uint64_t attempt, Handler handler) {
  // Workers never wait for the UI thread; a report of an ended attempt is dropped there.
  QMetaObject::invokeMethod(
      this,
      [this, attempt, handler = std::move(handler)] {
        if (connection_.IsCurrent(attempt)) handler();
      },
      Qt::QueuedConnection);
}

void RingWnd_window::ReportStatus(uint64_t attempt, int port, devlink::LinkStatus status,
                                  devlink::PortResult why) {
  PostForAttempt(attempt, [this, port, status, why] { connection_.OnStatus(port, status, why); });
}

void RingWnd_window::ReportFrame(uint64_t attempt, std::vector<devlink::ParameterValue> values,
                                 bool refresh) {
  // The worker does not wait, so the values are moved into the handler and live as long as it
  // does.
  PostForAttempt(attempt, [this, values = std::move(values), refresh] {
    // The offline edits see a report first and may keep it back; only what they do not hold is
    // applied at once. The callback given to them in the constructor leads to ApplyReport as well.
    if (!offlineEdits_.Hold(values, refresh)) ApplyReport(values, refresh);
  });
}

void RingWnd_window::ApplyReport(const std::vector<devlink::ParameterValue>& values, bool refresh) {
  // A report that TakeEcho claims ends here, before it reaches the controls, the history or the
  // modified check.
  if (TakeEcho(values)) return;
  bool changed = false;
  for (const devlink::ParameterValue& v : values) {
    // Compared before SetParameter, which would make the two sides equal. Once one value differs,
    // the rest are no longer read back.
    changed = changed || GetParameter(v.number, v.sub) != v.value;
    SetParameter(v.number, v.sub, v.value);
  }
  if (refresh) {
    OnMessage(ui::kMsgRefreshCharts, 0, 0);
    // A bulk report is the device's whole state: after a reset, a preset or a connect. The
    // echo of a block the window sent changes nothing, and the steps to it stay undoable.
    if (changed) RestartHistory();
    // The last parameter number is taken as the sign that the report covers the whole state; a
    // refresh without it does not count as the state at connect.
    const bool whole = std::any_of(values.begin(), values.end(), [](const auto& v) {
      return v.number == params::kLastParameter;
    });
    // Lowering the flag keeps the first whole report: a later one, say after a preset, does not
    // replace the state at connect unless the flag is raised again.
    if (whole && awaitingDeviceState_) {
      awaitingDeviceState_ = false;
      deviceAtConnect_ = devlink::BuildFullStateBlock(*this);
    }
  }
  ScheduleModifiedCheck();
}

void RingWnd_window::ReportLinkLost(uint64_t attempt, devlink::LinkLoss loss) {
  PostForAttempt(attempt, [this, loss] {
    // As edits made offline: the next connection asks whose values stay.
    if (loss.undelivered > 0) offlineEdits_.MarkUnsent();
    // Told only after the unsent mark is set, because LinkGoingDown takes the window's values as
    // the device's as long as nothing is marked.
    connection_.OnLinkLost(loss);
  });
}

// ---- messages and commands ----

intptr_t RingWnd_window::OnMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) {
  switch (msg) {
    case ui::kWmTimer:
      // The poll timer has three tasks: polling, which needs a connection, and the tooltip of
      // refused frames and the tick of the offline edits, which run without one too.
      if (wParam == kPollTimer && IsOnline()) link_.SendPoll();
      if (wParam == kPollTimer && link_.RejectedFrames() != 0) {
        // For the curious only: the window goes on with the device's good frames.
        pane0_->setToolTip(tr("已拒收%1个损坏的设备数据帧，其中%2个数值超出范围")
                               .arg(link_.RejectedFrames())
                               .arg(link_.RejectedValues()));
      }
      if (wParam == kPollTimer) offlineEdits_.Tick();
      if (wParam == kRetryTimer) connection_.RetryTick();
      return 0;
    case ui::kMsgLinkStatus:
      // The message carries the step without its cause.
      connection_.OnStatus(static_cast<int>(wParam), static_cast<devlink::LinkStatus>(lParam));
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
  // Goes through the pacer, which may hold a value back for a while; the poll is given to the link
  // directly.
  devlink::SendValue(pacer_, params::CommandCode(number), value);
}

// Reached by menu items through kWmCommand and by shortcuts directly. Single commands have a case;
// the ranges for zoom and presets are tested after the switch. What is left goes to SetPhase,
// which does nothing with an identifier missing from its table.
void RingWnd_window::OnCommand(unsigned id) {
  switch (id) {
    case cmd::kConnect:
      connection_.Connect();
      return;
    case cmd::kConnectTo:
      if (const auto port = app::AskPortToConnect(this, dialogs_, connection_.ChosenPort()))
        connection_.ConnectTo(*port);
      return;
    case cmd::kDisconnect:
      connection_.Disconnect();
      return;
    case cmd::kLock:
    case cmd::kUnlock:
      // The window takes the new state at once and does not wait for the device to report it.
      lockState_ = id == cmd::kLock ? 1 : 0;
      SendValue(params::num::kLockState, lockState_);
      ApplyLockState();
      return;
    case cmd::kJointTuning:
      ToggleJointTuning();
      return;
    case cmd::kExit:
      // closeEvent asks about unsaved changes and stops the connection.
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
                            tr("确认"), tr("是否进行复位操作? 请确认"))) {
        // Only the request goes out here. The controls stay as they are until the device reports
        // its state, and ApplyReport then also restarts the history.
        SendValue(params::num::kPresetSlot, 0);
      }
      return;
    case cmd::kMeasureRoom:
    case cmd::kImportMeasurement:
    case cmd::kAutoEq:
    case cmd::kClearMeasurement:
    case cmd::kFlattenChannel: {
      // The case labels let five commands in, so the last branch can only mean kClearMeasurement.
      // A command added to the labels needs a branch of its own, or it would clear the
      // measurement.
      const QString status = id == cmd::kMeasureRoom         ? measurement_->Measure()
                             : id == cmd::kImportMeasurement ? measurement_->Import()
                             : id == cmd::kAutoEq            ? measurement_->AutoEq()
                             : id == cmd::kFlattenChannel    ? measurement_->Flatten()
                                                             : measurement_->Clear();
      if (!status.isEmpty()) ShowStatus(status);
      return;
    }
    case cmd::kImportFilters:
      if (const QString status = RunFilterImport(this, dialogs_, *host_, history_);
          !status.isEmpty()) {
        ShowStatus(status);
      }
      return;
    case cmd::kExportFilters:
      if (const QString status = RunFilterExport(this, dialogs_, *host_); !status.isEmpty())
        ShowStatus(status);
      return;
    case cmd::kAbout:
      dialogs_.ShowInformation(
          this, kTitle,
          tr("机型: 卡拉OK/家庭影院音效处理器\n公司名: Veltrano\nVeltrano 调音软件 V1.2"));
      return;
    case cmd::kZoomIn:
    case cmd::kZoomOut:
      SetZoom(app::SteppedZoom(app::RememberedZoom(), id == cmd::kZoomIn ? 1 : -1));
      return;
    case cmd::kShortcuts:
      dialogs_.ShowInformation(this, tr("快捷键"), app::ShortcutList(*menu_.bar));
      return;
    case cmd::kUndo:
      UndoEdit();
      return;
    case cmd::kCompareFile:
    case cmd::kCompareDevice:
    case cmd::kLoadB:
    case cmd::kCompareB:
    case cmd::kSwitchAb:
    case cmd::kSnapshots:
    case cmd::kReport:
    case cmd::kFrameMonitor:
      OnCompareCommand(id);
      return;
    case cmd::kRedo:
      RedoEdit();
      return;
    default:
      break;
  }
  // The distance from kZoom100 is the index into kZoomSteps, so 40132 picks kZoomSteps[2].
  if (id >= cmd::kZoom100 && id < cmd::kZoom100 + std::size(app::kZoomSteps)) {
    SetZoom(app::kZoomSteps[id - cmd::kZoom100]);
    return;
  }
  // Identifiers 40023 to 40027 become presets 1 to 5: 40025 gives 2 + 1 = 3.
  if (id >= cmd::kStorePreset1 && id < cmd::kStorePreset1 + 5) {
    StorePreset(static_cast<int>(id - cmd::kStorePreset1) + 1);
  } else {
    SetPhase(id);
  }
}

void RingWnd_window::ShowZoomMark() {
  const int zoom = app::RememberedZoom();
  const auto* at = std::find(std::begin(app::kZoomSteps), std::end(app::kZoomSteps), zoom);
  menu_.bar->SetRadioMark(menu_.zoom, 0, static_cast<int>(std::size(app::kZoomSteps)) - 1,
                          static_cast<int>(at - std::begin(app::kZoomSteps)));
}

void RingWnd_window::SetZoom(int percent) {
  // Stored first and then read back for the mark and the text, so the user sees the zoom that was
  // kept.
  app::RememberZoom(percent);
  ShowZoomMark();
  // Qt takes its scale once, as the program starts.
  ShowStatus(tr("缩放: %1% (下次启动时生效)").arg(app::RememberedZoom()));
}

void RingWnd_window::ToggleJointTuning() {
  // The shared flag is the only place this state is kept; the pages are told after it has its new
  // value.
  params::SetLinkFlag(params::GetLinkFlag() == 0 ? 1 : 0);
  SendValue(params::num::kLinkFlag, params::GetLinkFlag());
  menu_.bar->SetChecked(cmd::kJointTuning, params::GetLinkFlag() != 0);
  host_->ApplyLinkFlag();
}

void RingWnd_window::StorePreset(int n) {
  if (menu_.bar->HasRadioMark(cmd::kStorePreset1 + static_cast<unsigned>(n - 1))) return;
  // n counts from 1 and the slot from 0, so preset 3 is sent as 2 and marks the third item.
  presetSlot_ = n - 1;
  SendValue(params::num::kStoreToSlot, presetSlot_);
  ShowPresetMark();
  ShowStatus(
      (IsOnline() ? tr("已保存到设备 预设%1") : tr("没有联机，没有保存到设备 预设%1")).arg(n));
}

void RingWnd_window::SetPhase(unsigned id) {
  for (const app::PhaseMenu& m : app::kPhaseMenus) {
    if (id != m.id0 && id != m.id180) continue;
    // Choosing the phase already marked sends nothing and leaves no undo step.
    if (menu_.bar->HasRadioMark(id)) return;
    // Only the submenu's own bit changes. From 5, setting bit 1 gives 5 | 2 = 7, and clearing bit
    // 0 gives 5 & ~1 = 4.
    if (id == m.id180) {
      micPhase_ |= 1 << m.bit;
    } else {
      micPhase_ &= ~(1 << m.bit);
    }
    SendValue(params::num::kMicPhase, micPhase_);
    ShowPhaseMarks();
    // A menu command is one action of its own, however it was chosen.
    history_.NewGesture();
    // The step holds the whole phase value, not one bit, which is the form the undo callback in
    // the constructor stores and sends.
    const params::EditValue edit{params::num::kMicPhase, 0, static_cast<double>(micPhase_)};
    const QString label = tr("%1相位").arg(app::MainMenu::tr(m.title));
    history_.RecordEdit(params::kOriginMenu, label.toStdString(), std::span(&edit, 1));
    return;
  }
}

void RingWnd_window::UndoEdit() {
  ShowStatus(undo_->Undo());
}

void RingWnd_window::RedoEdit() {
  ShowStatus(undo_->Redo());
}

// The callback supplies the values the history starts from, so new values have to be in the
// controls before this is called.
void RingWnd_window::RestartHistory() {
  history_.Restart([this](int number, int sub) { return GetParameter(number, sub); });
}

// The menu items follow each change of the history; the rest applies only to an edit. One made
// offline is marked as unsent, so that LinkGoingDown does not take the window's values as the
// device's.
void RingWnd_window::OnHistoryChanged(bool edited) {
  app::ShowHistorySteps(*menu_.bar, history_);
  if (!edited) return;
  if (!IsOnline()) offlineEdits_.MarkUnsent();
  ScheduleModifiedCheck();
}

bool RingWnd_window::MayLeave() {
  if (!IsTuningModified()) return true;
  const QStringList answers{tr("保存"), tr("不保存"), tr("取消")};
  switch (dialogs_.AskChoice(this, tr("确认"), tr("调音数据已修改，退出前是否保存?"), answers)) {
    case 0:
      // A cancelled or failed save keeps the window, so nothing is lost.
      return SaveTuningFile();
    case 1:
      return true;
    // Any other answer counts as cancel and keeps the window open.
    default:
      return false;
  }
}

void RingWnd_window::closeEvent(QCloseEvent* event) {
  if (!MayLeave()) {
    event->ignore();
    return;
  }
  // Closing by the caption box also stops the workers before anything goes away.
  connection_.Stop();
  ui::Window::closeEvent(event);
}

// ---- tuning files ----

void RingWnd_window::TakeAsFileState(const QString& path) {
  // The reference for the modified check, so the saved or loaded values have to be in the controls
  // by now. It is built from the window and not from the file's bytes, so a value that a control
  // keeps differently does not count as a change.
  fileState_ = devlink::BuildFullStateBlock(*this);
  fileTitle_ = app::TitleForFile(path);
  fileName_ = QFileInfo(path).fileName();
  ShowTitle();
  setWindowModified(false);
}

void RingWnd_window::ScheduleModifiedCheck() {
  if (!fileState_ || modifiedCheckPending_) return;
  // One comparison after a burst of changes (a drag, a device report), not one per value.
  modifiedCheckPending_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        // Lowered before the comparison, so that a change from now on can schedule the next check.
        modifiedCheckPending_ = false;
        // The mark follows the values and not the act of editing: setting a value back to what the
        // file holds clears it.
        setWindowModified(devlink::BuildFullStateBlock(*this) != *fileState_);
      },
      Qt::QueuedConnection);
}

bool RingWnd_window::SaveTuningFile() {
  const app::FileOutcome saved = app::SaveTuningFile(this, dialogs_, *this);
  // The reference moves only on success, so a failed or cancelled save leaves the modified mark
  // alone; MayLeave uses the returned result to decide whether the window may close.
  if (saved.ok) TakeAsFileState(saved.path);
  if (!saved.status.isEmpty()) ShowStatus(saved.status);
  return saved.ok;
}

void RingWnd_window::LoadTuningFile() {
  devlink::FullStateBlock block{};
  const app::FileOutcome loaded = app::LoadTuningFile(this, dialogs_, *this, block);
  if (loaded.ok) {
    host_->RefreshCharts();
    // Earlier steps belong to the tuning that was replaced, so undo must not reach behind the
    // load.
    RestartHistory();
    SendBlock(block);
    // Offline the block goes nowhere: the device is asked about it on the next connection.
    if (!IsOnline()) offlineEdits_.MarkUnsent();
    // Comes last, when the loaded values are in place; it also clears the modified mark.
    TakeAsFileState(loaded.path);
  }
  if (!loaded.status.isEmpty()) ShowStatus(loaded.status);
}
