#pragma once
#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QStatusBar>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "app/connection.h"
#include "app/difference_list.h"
#include "app/frame_monitor.h"
#include "app/main_menu.h"
#include "app/measurement_command.h"
#include "app/offline_edits.h"
#include "app/snapshot_store.h"
#include "app/snapshots_dialog.h"
#include "link/full_state.h"
#include "link/link_owner.h"
#include "link/send_pacer.h"
#include "params/edit_history.h"
#include "shell/qt_scheduler.h"
#include "ui/elided_label.h"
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

// The one main window: menu, control bar, page buttons, pages and status bar. It owns the
// parameter routing, hosts the connection, and receives what the link reports.
class RingWnd_window : public ui::Window,
                       public devlink::LinkOwner,
                       public devlink::ParameterAccess,
                       private app::ConnectionHost {
  Q_DECLARE_TR_FUNCTIONS(RingWnd_window)

 public:
  // startScan: look for the device at once, as the program does at start, beginning with
  // firstPort (COMn, a device file or a network address).
  RingWnd_window(devlink::DeviceLink& link, ui::Dialogs& dialogs, bool startScan = true,
                 const QString& firstPort = QStringLiteral("COM1"));
  ~RingWnd_window() override;

  // Parameter routing: shows values, never sends.
  void SetParameter(int number, int sub, double value) override;
  double GetParameter(int number, int sub) override;
  bool IsOnline() const { return connection_.IsOnline(); }
  void SetOnlineState(bool online) { connection_.SetOnlineState(online); }

  intptr_t OnMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) override;

  // Link reports, from worker threads: handed to the UI thread.
  void ReportStatus(uint64_t attempt, int port, devlink::LinkStatus status,
                    devlink::PortResult why) override;
  void ReportFrame(uint64_t attempt, std::vector<devlink::ParameterValue> values,
                   bool refresh) override;
  void ReportLinkLost(uint64_t attempt, devlink::LinkLoss loss) override;

  // True when the tuning was written.
  bool SaveTuningFile();
  void LoadTuningFile();
  // Ctrl+Z, and Ctrl+Y or Ctrl+Shift+Z: one user edit back or forward.
  void UndoEdit();
  void RedoEdit();
  const params::EditHistory& History() const { return history_; }
  // Values were changed that the device has not received: edits made while offline.
  bool HasUnsentEdits() const { return offlineEdits_.HasUnsent(); }
  // The tuning differs from the file last loaded or saved (the title's mark).
  bool IsTuningModified() const { return isWindowModified(); }

  // ---- comparing tunings (main_window_tunings.cpp) ----
  // Lists where the window differs from other, named name ("B", "文件 room.slv").
  void CompareWith(const QString& name, const devlink::FullStateBlock& other);
  // The list last shown; null before the first comparison.
  app::DifferenceList* Differences() const { return differences_; }
  // B, the second tuning the device is switched to and from. Refused (false) while B is live.
  bool SetB(const devlink::FullStateBlock& b, const QString& name);
  bool HasB() const { return abOther_.has_value(); }
  bool IsBLive() const { return bLive_; }
  // F9: the device gets the other tuning as one block, the window shows it, and edits go to it.
  void SwitchAb();
  // Values of another tuning, shown and sent; together one step of undo named label.
  void TakeValues(std::span<const params::EditValue> values, const QString& label);
  // Shows the page of a parameter with its control marked.
  void OpenParameter(const params::NamedParameter& p);
  // "快照...": the snapshots of the folder given, by default app::SnapshotFolder().
  void ShowSnapshots();
  // "报告...": the report of the window's tuning, with the differences from a reference.
  void WriteReport();
  void SetSnapshotFolder(const QString& folder);
  app::SnapshotsDialog* Snapshots() const { return snapshots_; }
  // "通讯监视": the traffic with the device while the monitor is shown.
  void ShowFrameMonitor();
  app::FrameMonitor* Monitor() const { return monitor_; }
  // The mark OpenParameter left; null when there is none.
  QWidget* ParameterMark() const { return mark_; }

  ui::MenuBar* Menu() const { return menu_.bar; }
  RingWnd_WndTabs* PageHost() const { return host_; }
  RingWnd_WindCtrl* ControlBar() const { return controlBar_; }
  devlink::SendPacer& Pacer() { return pacer_; }
  RingWnd_WindTabBtn* PageButtons() const { return tabButtons_; }
  const app::MeasurementCommands& Measurement() const { return *measurement_; }
  // The whole text; the port pane may show it shortened.
  QString StatusText(int pane) const { return pane == 0 ? pane0_->text() : pane1_->FullText(); }
  const ui::ElidedLabel* PortPane() const { return pane1_; }
  // What the start has to tell (a settings file left alone, texts not found): over both panes
  // for a while, as the connection's first messages would replace it in pane 0 at once.
  void ShowStartNotice(const QString& text);
  QString StartNotice() const;
  static constexpr int kStartNoticeMs = 20000;
  int PresetSlot() const { return presetSlot_; }
  int LockState() const { return lockState_; }
  int MicPhaseBits() const { return micPhase_; }

  static constexpr int kPollTimer = 1;
  static constexpr int kPollPeriodMs = 500;
  // After a lost link the device is looked for again, until it answers or the user connects
  // or disconnects.
  static constexpr int kRetryTimer = 2;
  bool IsWaitingForDevice() const { return connection_.IsWaiting(); }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // The connection's needs.
  uint64_t StartScan(const QString& firstPort, bool namedAlone) override;
  void StartWorkers() override;
  void StopLink() override;
  void ShowOnline(bool online, bool canEndWait) override;
  void ShowStatus(const QString& text) override { pane0_->setText(text); }
  void ShowPort(const QString& port, bool online) override;
  void RememberPort(const QString& port) override;
  void SetRetrying(bool on) override;
  void LinkGoingDown() override;
  void LinkUp() override {
    awaitingDeviceState_ = true;
    echoes_.clear();
    offlineEdits_.LinkUp();
  }

  // Runs handler on the UI thread if the attempt is still the current one then.
  template <typename Handler>
  void PostForAttempt(uint64_t attempt, Handler handler);
  void OnCommand(unsigned id);
  // The keys that are no menu item's: the pages, the menu.
  void AddWindowKeys();
  void ToggleJointTuning();
  // "视图" > "缩放", Ctrl+plus, Ctrl+minus: remembered for the next start.
  void SetZoom(int percent);
  void ShowZoomMark();
  void StorePreset(int n);
  void SetPhase(unsigned id);
  void ApplyLockState();
  void ShowPresetMark();
  void ShowPhaseMarks();
  void OnHistoryChanged(bool edited);
  // Shows one device report as it came.
  void ApplyReport(const std::vector<devlink::ParameterValue>& values, bool refresh);
  // The file named in the title and the state it holds; the mark follows the difference.
  void TakeAsFileState(const QString& path);
  void ScheduleModifiedCheck();
  void SendValue(int number, double value);
  // The device changed under the edits: they can no longer be undone.
  void RestartHistory();
  // With unsaved changes: "保存" / "不保存" / "取消"; true when the window may go.
  bool MayLeave();
  // The file's name (when there is one) and which of A and B is live.
  void ShowTitle();
  void ShowAbLive();
  void OnCompareCommand(unsigned id);
  // A whole tuning to the device; its answer, the same state sent back, is then not shown:
  // the window may have moved on meanwhile.
  void SendBlock(const devlink::FullStateBlock& block);
  // True for a report that is such an answer.
  bool TakeEcho(const std::vector<devlink::ParameterValue>& values);
  // Undo and redo of the window's own steps.
  void ApplyWindowEntry(int origin, std::span<const params::EditValue> values);

  devlink::DeviceLink& link_;
  // Every user edit leaves through the pacer, in the order it was made.
  QtScheduler scheduler_;
  devlink::SendPacer pacer_;
  ui::Dialogs& dialogs_;
  params::EditHistory history_;
  app::Connection connection_;
  app::OfflineEdits offlineEdits_;
  std::optional<app::MeasurementCommands> measurement_;
  EditUndo* undo_ = nullptr;
  app::MainMenu menu_;
  RingWnd_WndTabs* host_ = nullptr;
  RingWnd_WindCtrl* controlBar_ = nullptr;
  RingWnd_WindTabBtn* tabButtons_ = nullptr;
  QLabel* pane0_ = nullptr;
  ui::ElidedLabel* pane1_ = nullptr;
  QStatusBar* statusBar_ = nullptr;

  int presetSlot_ = 0;
  int lockState_ = 0;
  int micPhase_ = 0;
  // The state last loaded or saved, when there is one.
  std::optional<devlink::FullStateBlock> fileState_;
  bool modifiedCheckPending_ = false;
  QString fileTitle_;
  QString fileName_;  // of the file last loaded or saved
  QString port_ = QStringLiteral("COM1");
  // The tuning that is not live, A or B; none until a B is chosen.
  std::optional<devlink::FullStateBlock> abOther_;
  bool bLive_ = false;
  QString bName_;
  QLabel* abPane_ = nullptr;
  // The device's whole state as it came at the last connect.
  std::optional<devlink::FullStateBlock> deviceAtConnect_;
  bool awaitingDeviceState_ = false;
  std::deque<devlink::FullStateBlock> echoes_;
  app::DifferenceList* differences_ = nullptr;
  std::optional<app::SnapshotStore> snapshotStore_;
  app::SnapshotsDialog* snapshots_ = nullptr;
  app::FrameMonitor* monitor_ = nullptr;
  std::unique_ptr<devlink::FrameTracer> tracer_;
  // Guarded: the frame goes with its page's widgets, also while the window itself is torn down.
  QPointer<QWidget> mark_;
};
