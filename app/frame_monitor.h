#pragma once
// "通讯监视": the live traffic with the device, frame by frame: time, direction, type, the
// parameter's name and value, rejected frames in red with why, and how long a paced write
// waited. A filter, a pause, and saving as text; the newest kMaxRows rows are kept.
#include <QCoreApplication>
#include <QDialog>
#include <deque>
#include <functional>
#include <vector>

#include "link/command_frames.h"
#include "link/frame_trace.h"

class QLineEdit;
class QPushButton;
class QTableWidget;
namespace ui {
class Dialogs;
}

namespace app {

class FrameMonitor : public QDialog {
  Q_DECLARE_TR_FUNCTIONS(FrameMonitor)

 public:
  static constexpr int kMaxRows = 10000;
  enum Column { kTime, kDirection, kType, kParameter, kValue, kNote, kColumns };

  // listen(true) as the monitor is shown, listen(false) as it is hidden: only then does the
  // link trace anything.
  FrameMonitor(QWidget* parent, ui::Dialogs& dialogs, std::function<void(bool)> listen);

  // On the UI thread: rows the link traced, and a paced frame as it leaves the pacer.
  void AddRows(const std::vector<devlink::TraceRow>& rows);
  void NoteHeld(const devlink::CommandFrame& frame, int waitedMs);

  QTableWidget* Table() const { return table_; }
  QLineEdit* Filter() const { return filter_; }
  QPushButton* PauseButton() const { return pause_; }
  // Every row as a line of text, tab-separated, as "保存为文本..." writes them.
  QStringList Lines() const;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void Append(const devlink::TraceRow& row);
  void ApplyFilter(int row);
  void Save();

  ui::Dialogs& dialogs_;
  std::function<void(bool)> listen_;
  QTableWidget* table_ = nullptr;
  QLineEdit* filter_ = nullptr;
  QPushButton* pause_ = nullptr;
  // Rows that came while paused, shown on resuming.
  std::vector<devlink::TraceRow> paused_;
  struct Held {
    devlink::CommandFrame frame;
    int waitedMs;
  };
  std::deque<Held> held_;
};

}  // namespace app
