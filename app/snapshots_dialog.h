#pragma once
// "快照...": the snapshots in their folder, to take a new one of the window's tuning, and to
// restore, rename, delete, compare or take one as B.
#include <QCoreApplication>
#include <QDialog>
#include <functional>
#include <vector>

#include "app/snapshot_store.h"

class QLabel;
class QPushButton;
class QTreeWidget;
namespace ui {
class Dialogs;
}

namespace app {

// The folder snapshots are kept in: "snapshots" in the user's data folder.
QString SnapshotFolder();

class SnapshotsDialog : public QDialog {
  Q_DECLARE_TR_FUNCTIONS(SnapshotsDialog)

 public:
  struct Actions {
    // The window's whole tuning and the measurements its charts show.
    std::function<devlink::FullStateBlock()> state;
    std::function<std::vector<SnapshotMeasurement>()> measurements;
    // What to do with a snapshot's tuning; each returns the status text.
    std::function<QString(const Snapshot&, const devlink::FullStateBlock&)> restore;
    std::function<QString(const Snapshot&, const devlink::FullStateBlock&)> compare;
    std::function<QString(const Snapshot&, const devlink::FullStateBlock&)> takeAsB;
    std::function<void(const QString&)> status;
  };
  SnapshotsDialog(QWidget* parent, ui::Dialogs& dialogs, SnapshotStore& store, Actions actions);

  // Reads the folder again and shows what is there.
  void Reload();
  QTreeWidget* Rows() const { return rows_; }
  // The buttons by their action: "take", "restore", "rename", "remove", "compare", "b".
  QPushButton* Button(const char* action) const;
  const std::vector<Snapshot>& Shown() const { return shown_; }

 private:
  void Take();
  void OnSelected(const char* action);
  const Snapshot* Current() const;

  ui::Dialogs& dialogs_;
  SnapshotStore& store_;
  Actions actions_;
  std::vector<Snapshot> shown_;
  QLabel* folder_ = nullptr;
  QTreeWidget* rows_ = nullptr;
};

}  // namespace app
