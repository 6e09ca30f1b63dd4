#pragma once
#include <QLabel>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "link/full_state.h"
#include "link/link_owner.h"
#include "link/send_pacer.h"
#include "params/edit_history.h"
#include "shell/qt_scheduler.h"
#include "ui/window.h"

class QMenu;
class RingWnd_WndTabs;
class RingWnd_WindCtrl;
class RingWnd_WindTabBtn;
class EditUndo;
namespace devlink {
class DeviceLink;
}
namespace ui {
class Dialogs;
class MenuBar;
}  // namespace ui

// Menu command identifiers.
namespace cmd {
constexpr unsigned kConnect = 40055;
constexpr unsigned kDisconnect = 40018;
constexpr unsigned kLock = 40019;
constexpr unsigned kUnlock = 40021;
constexpr unsigned kJointTuning = 40075;
constexpr unsigned kExit = 40042;
constexpr unsigned kStorePreset1 = 40023;  // .. 40027 for presets 1..5
constexpr unsigned kSaveToComputer = 40056;
constexpr unsigned kLoadFromComputer = 40057;
constexpr unsigned kReset = 40054;
constexpr unsigned kImportFilters = 40090;
constexpr unsigned kFrontPhase0 = 40080;
constexpr unsigned kFrontPhase180 = 40081;
constexpr unsigned kCentrePhase0 = 40052;
constexpr unsigned kCentrePhase180 = 40053;
constexpr unsigned kRearPhase0 = 40078;
constexpr unsigned kRearPhase180 = 40079;
constexpr unsigned kSidePhase0 = 40076;
constexpr unsigned kSidePhase180 = 40077;
constexpr unsigned kAbout = 40031;
constexpr unsigned kUndo = 40091;
constexpr unsigned kRedo = 40092;
}  // namespace cmd

// The one main window: menu, control bar, page buttons, pages and status bar. It owns the
// parameter routing and the connection state, and receives what the link reports.
class RingWnd_window : public ui::Window,
                       public devlink::LinkOwner,
                       public devlink::ParameterAccess {
 public:
  // startScan: look for the device at once, as the program does at start, beginning with
  // COMn, n = firstPort.
  RingWnd_window(devlink::DeviceLink& link, ui::Dialogs& dialogs, bool startScan = true,
                 int firstPort = 1);
  ~RingWnd_window() override;

  // Parameter routing: shows values, never sends.
  void SetParameter(int number, int sub, double value) override;
  double GetParameter(int number, int sub) override;
  bool IsOnline() const { return online_ != 0; }
  void SetOnlineState(bool online);

  intptr_t OnMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) override;

  // Link reports, from worker threads: handed to the UI thread.
  void ReportStatus(uint64_t attempt, int port, int status) override;
  void ReportFrame(uint64_t attempt, std::vector<devlink::ParameterValue> values,
                   bool refresh) override;
  void ReportLinkLost(uint64_t attempt) override;
  void ReportAccessDenied(uint64_t attempt, int port) override;
  void ReportPortInUse(uint64_t attempt, int port) override;
  void ReportOutputStalled(uint64_t attempt) override;
  void ReportUndelivered(uint64_t attempt, int count) override;

  void SaveTuningFile();
  void LoadTuningFile();
  // Ctrl+Z, and Ctrl+Y or Ctrl+Shift+Z: one user edit back or forward.
  void UndoEdit();
  void RedoEdit();
  const params::EditHistory& History() const { return history_; }
  // Values were changed that the device has not received: edits made while offline.
  bool HasUnsentEdits() const { return unsentEdits_; }
  // The tuning differs from the file last loaded or saved (the title's mark).
  bool IsTuningModified() const { return isWindowModified(); }

  // The question when the device's state arrives on a connection after offline edits.
  static const QString kUnsentQuestion;
  static constexpr int kAnswerSendWindows = 0;
  static constexpr int kAnswerUseDevices = 1;

  ui::MenuBar* Menu() const { return menu_; }
  RingWnd_WndTabs* PageHost() const { return host_; }
  RingWnd_WindCtrl* ControlBar() const { return controlBar_; }
  RingWnd_WindTabBtn* PageButtons() const { return tabButtons_; }
  devlink::SendPacer& Pacer() { return pacer_; }
  QString StatusText(int pane) const { return pane == 0 ? pane0_->text() : pane1_->text(); }
  int PresetSlot() const { return presetSlot_; }
  int LockState() const { return lockState_; }
  int MicPhaseBits() const { return micPhase_; }

  static constexpr int kPollTimer = 1;
  static constexpr int kPollPeriodMs = 500;
  // After a lost link the device is looked for again this often, until it answers or the
  // user connects or disconnects.
  static constexpr int kRetryTimer = 2;
  static constexpr int kRetryPeriodMs = 2000;
  bool IsWaitingForDevice() const { return waiting_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // Runs handler on the UI thread if the attempt is still the current one then.
  template <typename Handler>
  void PostForAttempt(uint64_t attempt, Handler handler);
  void BuildMenu();
  void OnCommand(unsigned id);
  void OnLinkStatus(int port, int status);
  void StartScan(int firstPort = 1);
  void DisconnectLink();
  void OnLinkLost();
  // The device never got count edits of the connection that is ending.
  void OnUndeliveredEdits(int count);
  void StopWaiting();
  void ToggleJointTuning();
  void StorePreset(int n);
  void SetPhase(unsigned id);
  void ApplyLockState();
  void ShowPresetMark();
  void ShowPhaseMarks();
  void ShowStatus(const QString& text) { pane0_->setText(text); }
  void UpdateEditMenu();
  void OnHistoryChanged(bool edited);
  // Applies one device report as it came.
  void ApplyReport(const std::vector<devlink::ParameterValue>& values, bool refresh);
  // A device report on a connection that has edits the device never got: held until the
  // device's whole state is in, then the user says whose values stay.
  void HoldReport(const std::vector<devlink::ParameterValue>& values, bool refresh);
  void SettleHeldReports();
  // The file named in the title and the state it holds; the mark follows the difference.
  void TakeAsFileState(const QString& path);
  void ScheduleModifiedCheck();
  void TakeDeviceView();
  // The folder the file dialogs open in, kept across runs.
  QString FileFolder() const;
  void RememberFolder(const QString& path);
  void SendValue(int number, double value);
  // The device changed under the edits: they can no longer be undone.
  void RestartHistory();

  devlink::DeviceLink& link_;
  // Every user edit leaves through the pacer, in the order it was made.
  QtScheduler scheduler_;
  devlink::SendPacer pacer_;
  ui::Dialogs& dialogs_;
  params::EditHistory history_;
  EditUndo* undo_ = nullptr;
  ui::MenuBar* menu_ = nullptr;
  QMenu* deviceMenu_ = nullptr;
  QMenu* presetMenu_ = nullptr;
  QMenu* phaseMenus_[4] = {};
  RingWnd_WndTabs* host_ = nullptr;
  RingWnd_WindCtrl* controlBar_ = nullptr;
  RingWnd_WindTabBtn* tabButtons_ = nullptr;
  QLabel* pane0_ = nullptr;
  QLabel* pane1_ = nullptr;

  int presetSlot_ = 0;
  int lockState_ = 0;
  int micPhase_ = 0;
  int online_ = 0;
  // The connection attempt whose reports are current; 0 when none is.
  uint64_t attempt_ = 0;
  // Port whose open was refused for lack of permission, until its status arrives.
  int deniedPort_ = 0;
  // Port that another program holds, until its status arrives; and the first one of the
  // current scan, for the text at its end.
  int busyPort_ = 0;
  int firstBusyPort_ = 0;
  // The device stopped taking data, until the loss that follows.
  bool stalled_ = false;
  // The link was lost and the device is being looked for again, quietly.
  bool waiting_ = false;
  QString waitingText_;
  // What the device missed, until the loss that follows shows it with the waiting text.
  QString undeliveredText_;
  int lastPort_ = 1;

  QMenu* editMenu_ = nullptr;
  // Edits the device did not get; asked about when it is connected again.
  bool unsentEdits_ = false;
  // Reports held while the device's state is compared with the window's, and poll ticks
  // since the first of them (a device that never completes its state is asked about anyway).
  bool holding_ = false;
  bool asking_ = false;
  std::vector<devlink::ParameterValue> held_;
  bool heldRefresh_ = false;
  int holdTicks_ = 0;
  // The state last loaded or saved, when there is one.
  std::optional<devlink::FullStateBlock> fileState_;
  bool modifiedCheckPending_ = false;
  // The values the device had last, as the window showed them when it went offline (or at
  // start): what offline edits are measured against.
  std::unordered_map<int, double> deviceView_;
};
