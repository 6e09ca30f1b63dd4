// The main window's comparisons of whole tunings: the difference list, taking values from
// another tuning, and the A/B switch.
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <algorithm>

#include "app/main_window.h"
#include "app/tuning_file_commands.h"
#include "app/tuning_report.h"
#include "link/command_sink.h"
#include "link/device_link.h"
#include "link/tuning_diff.h"
#include "params/directory.h"
#include "shell/control_bar.h"
#include "shell/page_host.h"
#include "shell/tab_buttons.h"
#include "ui/dialogs.h"
#include "ui/texts.h"

namespace {

// Keeps side b of each difference. With DiffTunings(current, other) the result is therefore the
// values that turn current into other, and swapping those arguments would give the values already
// in place.
std::vector<params::EditValue> ValuesOf(const std::vector<devlink::TuningDifference>& differences) {
  std::vector<params::EditValue> values;
  for (const devlink::TuningDifference& d : differences)
    values.push_back({d.parameter->number, d.parameter->sub, d.b});
  return values;
}

}  // namespace

// The window's present state is always side a and the other tuning side b, so whatever the user
// picks from the list is taken from the other tuning. The list is built on the first call and then
// reused with new contents.
void RingWnd_window::CompareWith(const QString& name, const devlink::FullStateBlock& other) {
  if (!differences_) {
    differences_ = new app::DifferenceList(
        this, {[this](const params::NamedParameter& p) { OpenParameter(p); },
               [this](const std::vector<devlink::TuningDifference>& chosen) {
                 // The count in the label is the number of chosen differences: three chosen rows
                 // give one undo step whose label says 3.
                 TakeValues(ValuesOf(chosen), tr("只取不同的%1个参数").arg(chosen.size()));
               }});
  }
  differences_->Show(name, devlink::DiffTunings(devlink::BuildFullStateBlock(*this), other));
}

// Shared by the difference list and by restoring a snapshot. An empty set returns before the
// history is touched, so no empty undo step appears.
void RingWnd_window::TakeValues(std::span<const params::EditValue> values, const QString& label) {
  if (values.empty()) return;
  // A gesture is started before and after the record, so that the step merges neither with the
  // edit before it nor with the one that follows.
  history_.NewGesture();
  // Recorded before they are shown: the history learns the values as they are shown.
  history_.RecordEdit(params::kOriginTuning, label.toStdString(), values);
  ApplyWindowEntry(params::kOriginTuning, values);
  history_.NewGesture();
  ShowStatus(label);
}

// An A/B entry ignores its values: switching is its own inverse, so undo and redo both just switch
// again. Other entries set their values one by one, in the window and on the device.
void RingWnd_window::ApplyWindowEntry(int origin, std::span<const params::EditValue> values) {
  if (origin == params::kOriginAbSwitch) {
    SwitchAb();
    return;
  }
  bool sent = true;
  for (const params::EditValue& v : values) {
    SetParameter(v.number, v.sub, v.value);
    // Values that are not user editable are shown but not sent. In the condition the send stands
    // before "&& sent": the other way round, the first failure would short-circuit and the
    // remaining values would never be sent.
    if (params::IsUserEditable(v.number, v.sub))
      sent = devlink::SendParameter(pacer_, v.number, v.sub, v.value) == 0 && sent;
  }
  host_->RefreshCharts();
  // One failed send is enough to mark the batch as unsent; the values stay shown either way.
  if (!sent) offlineEdits_.MarkUnsent();
  ScheduleModifiedCheck();
}

// While B is live, abOther_ holds A, so storing a new B there would lose the only copy of A. Hence
// the refusal, which leaves the stored tuning and its name unchanged.
bool RingWnd_window::SetB(const devlink::FullStateBlock& b, const QString& name) {
  if (bLive_) {
    ShowStatus(tr("B 正在使用: 先切换回 A，再调出新的 B"));
    return false;
  }
  abOther_ = b;
  bName_ = name;
  ShowAbLive();
  ShowStatus(tr("B: %1").arg(name));
  return true;
}

// Swaps the window's state with abOther_. Starting with A live and B stored, one call leaves B
// live, A stored and bLive_ true; a second call brings back the start, with edits made to either
// side in between kept.
void RingWnd_window::SwitchAb() {
  if (!abOther_) {
    ShowStatus(tr("还没有 B: 先调出 B"));
    return;
  }
  // Both blocks are copied before anything changes, because applying the target overwrites the
  // window's values and abOther_ is reassigned further down.
  const devlink::FullStateBlock live = devlink::BuildFullStateBlock(*this);
  const devlink::FullStateBlock target = *abOther_;
  // Chosen before bLive_ is flipped, so it names the side being switched to.
  const QString label = bLive_ ? tr("切换到 A") : tr("切换到 B");
  // One step of undo, which switches back; while it is being undone nothing is recorded.
  const std::vector<params::EditValue> values = ValuesOf(devlink::DiffTunings(live, target));
  history_.NewGesture();
  history_.RecordEdit(params::kOriginAbSwitch, label.toStdString(), values);
  history_.NewGesture();
  devlink::ApplyFullStateBlock(target.data(), target.size(), *this);
  host_->RefreshCharts();
  SendBlock(target);
  abOther_ = live;
  bLive_ = !bLive_;
  ShowAbLive();
  ScheduleModifiedCheck();
  ShowStatus(label);
}

// A block is remembered for TakeEcho only if it was sent. After a failed send there is no answer
// to wait for, and a remembered block could swallow a genuine report with the same values.
void RingWnd_window::SendBlock(const devlink::FullStateBlock& block) {
  if (devlink::SendFullStateBlock(link_, block.data(), block.size()) != 0) {
    offlineEdits_.MarkUnsent();
    return;
  }
  // A device that never answers must not keep every block.
  constexpr size_t kMostInFlight = 8;
  echoes_.push_back(block);
  // The ninth unanswered block pushes out the oldest.
  if (echoes_.size() > kMostInFlight) echoes_.pop_front();
}

// A report may carry only part of the state, so it counts as an answer when none of its values
// contradicts a waiting block. Blocks are tried oldest first. An empty report contradicts nothing
// and matches the oldest block, which then stays queued.
bool RingWnd_window::TakeEcho(const std::vector<devlink::ParameterValue>& values) {
  for (auto it = echoes_.begin(); it != echoes_.end(); ++it) {
    const bool same = std::all_of(values.begin(), values.end(), [&](const auto& v) {
      // A parameter that has no field in the block cannot be compared, so it does not speak
      // against a match.
      const devlink::BlockField* f = devlink::FindBlockField(v.number, v.sub);
      return !f || devlink::ReadBlockField(it->data(), *f) == v.value;
    });
    if (!same) continue;
    // The answer ends with the frame of the last parameter; older blocks were answered before.
    const bool last = std::any_of(values.begin(), values.end(),
                                  [](const auto& v) { return v.number == params::kLastParameter; });
    // Earlier frames leave the block queued for the frames still to come. With X, Y and Z waiting,
    // the last frame of Y removes X and Y and leaves Z. The erase invalidates the iterator, so the
    // loop must not go on after it.
    if (last) echoes_.erase(echoes_.begin(), it + 1);
    return true;
  }
  return false;
}

void RingWnd_window::ShowTitle() {
  QString title = fileTitle_;
  if (abOther_) title += bLive_ ? tr(" [B 在用]") : tr(" [A 在用]");
  setWindowTitle(title);
}

// Reads abOther_, bLive_ and bName_, so call it after they have been updated. The tooltip names B
// even while A is live.
void RingWnd_window::ShowAbLive() {
  ShowTitle();
  controlBar_->ShowAbLive(abOther_.has_value(), bLive_);
  abPane_->setVisible(abOther_.has_value());
  abPane_->setText(bLive_ ? tr("B 在用") : tr("A 在用"));
  abPane_->setToolTip(tr("B: %1").arg(bName_));
}

// The previous mark goes first, even when the new parameter turns out to have no page, so at most
// one mark exists.
void RingWnd_window::OpenParameter(const params::NamedParameter& p) {
  delete mark_;
  mark_ = nullptr;
  const std::vector<int> pages = params::PagesShowing(p.number, p.sub);
  if (pages.empty()) {
    ShowStatus(tr("%1: %2").arg(app::PlaceText(p), ui::Translate(p.labelText)));
    return;
  }
  // Of twin pages, the one of the mode on show.
  int page = pages.front();
  // The first page is the fallback. With pages 2 and 7, where only 7 belongs to the current mode,
  // 7 is opened; if neither does, 2 is.
  for (int candidate : pages) {
    if (params::FindPage(candidate)->mode ==
        (tabButtons_->CurrentMode() != 0 ? params::Mode::kSinging : params::Mode::kMovie))
      page = candidate;
  }
  tabButtons_->SelectPage(page);
  ShowStatus(tr("%1: %2").arg(app::PlaceText(p), ui::Translate(p.labelText)));
  DevicePage* shown = host_->Page(page);
  QWidget* control = shown ? shown->ControlOf(p.number, p.sub) : nullptr;
  // Without a control to mark, the page and the status text are still shown.
  if (!control) return;
  // A frame around the control, above it and transparent to the mouse.
  auto* frame = new QFrame(control->parentWidget());
  frame->setObjectName(QStringLiteral("mark"));
  frame->setFrameShape(QFrame::Box);
  frame->setLineWidth(2);
  frame->setStyleSheet(QStringLiteral("QFrame#mark { border: 2px solid red; }"));
  frame->setAttribute(Qt::WA_TransparentForMouseEvents);
  // The frame shares the control's parent, so the control's geometry can be used directly. A
  // control of 100 x 20 at (10, 10) gets a frame of 106 x 26 at (7, 7). It is set once and does
  // not follow a later move of the control.
  frame->setGeometry(control->geometry().adjusted(-3, -3, 3, 3));
  frame->show();
  frame->raise();
  mark_ = frame;
  // The captured pointer is only compared, never dereferenced, so the end of an older frame cannot
  // clear the mark of a newer one.
  connect(frame, &QObject::destroyed, this, [this, frame] {
    if (mark_ == frame) mark_ = nullptr;
  });
}

// The dialog was built on the old store, which emplace destroys, so the dialog is deleted first.
// ShowSnapshots builds a new one when next called.
void RingWnd_window::SetSnapshotFolder(const QString& folder) {
  delete snapshots_;
  snapshots_ = nullptr;
  snapshotStore_.emplace(QFile::encodeName(folder).toStdString());
}

void RingWnd_window::ShowSnapshots() {
  // The default folder is used only if none has been set before.
  if (!snapshotStore_) SetSnapshotFolder(app::SnapshotFolder());
  if (!snapshots_) {
    app::SnapshotsDialog::Actions actions;
    // Evaluated at each call, so it yields the tuning as it is then and not as it was when the
    // dialog was built.
    actions.state = [this] { return devlink::BuildFullStateBlock(*this); };
    actions.measurements = [this] {
      std::vector<app::SnapshotMeasurement> out;
      if (const params::EqChannel* c = measurement_->Channel())
        out.push_back({std::string(c->name), measurement_->Measured()});
      return out;
    };
    auto named = [](const app::Snapshot& s) { return QString::fromStdString(s.name); };
    // Only the values that differ go through TakeValues, which makes the restore a single undoable
    // step. With no difference, nothing is sent or recorded and the returned text says so.
    actions.restore = [this, named](const app::Snapshot& s, const devlink::FullStateBlock& block) {
      const QString label = tr("恢复快照: %1").arg(named(s));
      const auto values =
          ValuesOf(devlink::DiffTunings(devlink::BuildFullStateBlock(*this), block));
      if (values.empty()) return tr("快照 %1 与本机的调音数据相同").arg(named(s));
      TakeValues(values, label);
      return label;
    };
    actions.compare = [this, named](const app::Snapshot& s, const devlink::FullStateBlock& block) {
      CompareWith(tr("快照 %1").arg(named(s)), block);
      return QString();
    };
    actions.takeAsB = [this, named](const app::Snapshot& s, const devlink::FullStateBlock& block) {
      SetB(block, tr("快照 %1").arg(named(s)));
      return QString();  // SetB says it
    };
    actions.status = [this](const QString& text) {
      // An empty text leaves the pane alone, so a message already there, such as the one from
      // SetB, is kept.
      if (!text.isEmpty()) ShowStatus(text);
    };
    snapshots_ = new app::SnapshotsDialog(this, dialogs_, *snapshotStore_, std::move(actions));
  }
  snapshots_->Reload();
  snapshots_->show();
  snapshots_->raise();
}

void RingWnd_window::WriteReport() {
  QString path =
      dialogs_.GetSaveFileName(this, {tr("保存报告"), tr("PDF 文件|*.pdf|所有文件|*.*||"),
                                      app::TuningFileFolder(), QStringLiteral("pdf")});
  if (path.isEmpty()) return;
  // "room" becomes "room.pdf"; a name that already has a suffix is left as typed.
  if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".pdf");
  app::ReportRequest request;
  request.tuning = fileName_.isEmpty() ? tr("本机的调音数据") : fileName_;
  request.port = IsOnline() ? port_ : tr("没有联机");
  request.when = QDateTime::currentDateTime();
  // The reference: none, the device as it was at connect, the other of A and B, or a file.
  QStringList references{tr("不比较")};
  // Runs parallel to references, index for index. The first entry is the empty one for no
  // comparison.
  std::vector<std::pair<QString, std::optional<devlink::FullStateBlock>>> choices{{{}, {}}};
  if (deviceAtConnect_) {
    references << tr("联机时的设备");
    choices.push_back({references.last(), deviceAtConnect_});
  }
  if (abOther_) {
    references << (bLive_ ? tr("A") : tr("B"));
    choices.push_back({references.last(), abOther_});
  }
  // Added to references only, so its index equals choices.size(). With both optional entries
  // present the choices are 0 to 2 and the file is 3; with neither, the file is 1.
  references << tr("调音数据文件...");
  const int picked = dialogs_.AskItem(this, tr("报告"), tr("列出与哪个调音的不同:"), references, 0);
  if (picked < 0) return;
  if (picked == static_cast<int>(choices.size())) {
    devlink::FullStateBlock file{};
    const app::FileOutcome read =
        app::ReadTuningFileAsked(this, dialogs_, tr("选择参考的调音数据文件"), file);
    if (!read.ok) return;
    request.reference = file;
    request.referenceName = QFileInfo(read.path).fileName();
  } else {
    // Picking index 0 copies an empty optional, which leaves the report without a reference.
    request.reference = choices[static_cast<size_t>(picked)].second;
    request.referenceName = choices[static_cast<size_t>(picked)].first;
  }
  if (const params::EqChannel* c = measurement_->Channel())
    request.measurements.push_back({c, measurement_->Measured()});
  const QString why = app::WriteTuningReport(path, *this, *host_, request);
  // An empty text means success; otherwise it is the reason, shown in the warning and in the
  // status pane.
  if (!why.isEmpty()) {
    dialogs_.ShowWarning(this, tr("错误"), tr("%1\n%2").arg(path, why));
    ShowStatus(tr("没有保存报告: %1 (%2)").arg(QFileInfo(path).fileName(), why));
    return;
  }
  ShowStatus(tr("已保存报告 %1").arg(QFileInfo(path).fileName()));
}

void RingWnd_window::ShowFrameMonitor() {
  if (!monitor_) {
    // The workers post their rows; the monitor may be gone by the time they arrive.
    tracer_ = std::make_unique<devlink::FrameTracer>([this](std::vector<devlink::TraceRow> rows) {
      // The queued call moves the rows to the UI thread, where monitor_ may be read. Rows that
      // arrive after the monitor was hidden are dropped.
      QMetaObject::invokeMethod(
          this,
          [this, rows = std::move(rows)] {
            if (monitor_ && monitor_->isVisible()) monitor_->AddRows(rows);
          },
          Qt::QueuedConnection);
    });
    monitor_ = new app::FrameMonitor(this, dialogs_, [this](bool listening) {
      // Tracing costs the link nothing while nobody listens: the tracer is attached on listening
      // and detached again with null. The tracer itself stays alive in the window for the next
      // time.
      link_.SetTrace(listening ? tracer_.get() : nullptr);
      if (listening) {
        // The observer uses monitor_ unchecked, so it is installed only while the monitor listens
        // and replaced by an empty one afterwards.
        pacer_.SetHeldObserver([this](const devlink::CommandFrame& frame, int waitedMs) {
          monitor_->NoteHeld(frame, waitedMs);
        });
      } else {
        pacer_.SetHeldObserver({});
      }
    });
  }
  monitor_->show();
  monitor_->raise();
}

void RingWnd_window::OnCompareCommand(unsigned id) {
  switch (id) {
    case cmd::kCompareFile: {
      devlink::FullStateBlock other{};
      const app::FileOutcome read =
          app::ReadTuningFileAsked(this, dialogs_, tr("选择要比较的调音数据文件"), other);
      // The block is used only after a successful read. The status is handled separately, so a
      // read can report something whether or not it succeeded.
      if (read.ok) CompareWith(tr("文件 %1").arg(QFileInfo(read.path).fileName()), other);
      if (!read.status.isEmpty()) ShowStatus(read.status);
      return;
    }
    case cmd::kCompareDevice:
      if (!deviceAtConnect_) {
        ShowStatus(tr("还没有联机时的设备数据"));
        return;
      }
      CompareWith(tr("联机时的设备"), *deviceAtConnect_);
      return;
    case cmd::kLoadB: {
      devlink::FullStateBlock b{};
      const app::FileOutcome read =
          app::ReadTuningFileAsked(this, dialogs_, tr("调出 B 的调音数据文件"), b);
      if (read.ok) SetB(b, QFileInfo(read.path).fileName());
      if (!read.status.isEmpty()) ShowStatus(read.status);
      return;
    }
    case cmd::kCompareB:
      if (!abOther_) {
        ShowStatus(tr("还没有 B: 先调出 B"));
        return;
      }
      // abOther_ is the tuning that is not live, so it is called A while B is in use.
      CompareWith(bLive_ ? tr("A") : tr("B"), *abOther_);
      return;
    case cmd::kSwitchAb:
      SwitchAb();
      return;
    case cmd::kSnapshots:
      ShowSnapshots();
      return;
    case cmd::kReport:
      WriteReport();
      return;
    case cmd::kFrameMonitor:
      ShowFrameMonitor();
      return;
    default:
      return;
  }
}
