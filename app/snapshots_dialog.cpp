/*
 * Shows the snapshots of a SnapshotStore in a table and carries out the buttons below it. Reload
 * fills shown_ from the store and adds one row per entry in the same order; Current relies on that
 * to turn the selected row back into a snapshot. Rename and remove go to the store and then
 * reload. Restore, compare and "b" read the tuning and hand it to a callback, whose returned text
 * goes to the status callback.
 */
#include "app/snapshots_dialog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cstring>

#include "ui/dialogs.h"

namespace app {

namespace {

QString FromUtf8(const std::string& s) {
  return QString::fromStdString(s);
}

// The "Z" at the end makes Qt read the time as UTC: 22:15:00Z shows as 23:15:00 in a zone one hour
// ahead. A missing or unreadable time leaves the column blank.
QString LocalTime(const std::string& iso) {
  const QDateTime t = QDateTime::fromString(FromUtf8(iso), Qt::ISODate);
  return t.isValid() ? t.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

// action is both the button's object name and the word OnSelected compares. text is only marked
// here; tr translates it when the button is made, under the same context name.
struct ButtonSpec {
  const char* action;
  const char* text;
};
constexpr ButtonSpec kButtons[] = {
    {"take", QT_TRANSLATE_NOOP("SnapshotsDialog", "保存快照...")},
    {"restore", QT_TRANSLATE_NOOP("SnapshotsDialog", "恢复")},
    {"rename", QT_TRANSLATE_NOOP("SnapshotsDialog", "重命名...")},
    {"remove", QT_TRANSLATE_NOOP("SnapshotsDialog", "删除")},
    {"compare", QT_TRANSLATE_NOOP("SnapshotsDialog", "比较")},
    {"b", QT_TRANSLATE_NOOP("SnapshotsDialog", "设为 B")},
};

}  // namespace

QString SnapshotFolder() {
  return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
      .filePath(QStringLiteral("snapshots"));
}

SnapshotsDialog::SnapshotsDialog(QWidget* parent, ui::Dialogs& dialogs, SnapshotStore& store,
                                 Actions actions)
    : QDialog(parent), dialogs_(dialogs), store_(store), actions_(std::move(actions)) {
  setObjectName(QStringLiteral("snapshots"));
  setWindowTitle(tr("快照"));
  resize(640, 400);
  auto* layout = new QVBoxLayout(this);
  folder_ = new QLabel(this);
  folder_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(folder_);
  rows_ = new QTreeWidget(this);
  rows_->setRootIsDecorated(false);
  rows_->setHeaderLabels({tr("名称"), tr("时间"), tr("备注"), tr("测量")});
  rows_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  layout->addWidget(rows_);
  auto* buttons = new QHBoxLayout;
  for (const ButtonSpec& b : kButtons) {
    auto* button = new QPushButton(tr(b.text), this);
    button->setObjectName(QString::fromLatin1(b.action));
    buttons->addWidget(button);
    const char* action = b.action;
    connect(button, &QPushButton::clicked, this, [this, action] {
      if (std::strcmp(action, "take") == 0) {
        Take();
      } else {
        OnSelected(action);
      }
    });
  }
  layout->addLayout(buttons);
  Reload();
}

QPushButton* SnapshotsDialog::Button(const char* action) const {
  return findChild<QPushButton*>(QString::fromLatin1(action));
}

void SnapshotsDialog::Reload() {
  folder_->setText(tr("文件夹: %1").arg(QString::fromStdString(store_.Folder().string())));
  // Taken before clear, which deletes the items.
  const int current = rows_->currentItem() ? rows_->indexOfTopLevelItem(rows_->currentItem()) : -1;
  shown_ = store_.List();
  rows_->clear();
  for (const Snapshot& s : shown_) {
    auto* item = new QTreeWidgetItem(rows_);
    item->setText(0, FromUtf8(s.name));
    item->setText(1, LocalTime(s.time));
    item->setText(2, FromUtf8(s.note));
    QStringList channels;
    for (const std::string& c : s.channels)
      channels << FromUtf8(c);
    item->setText(3, channels.join(QStringLiteral(", ")));
  }
  // Keeps the selection on the same row or the nearest one left: after row 2 of three is deleted,
  // clamp(2, 0, 1) gives 1, and with nothing selected before, -1 gives 0. An empty list is kept
  // out because clamp needs an upper bound not below the lower one.
  if (!shown_.empty())
    rows_->setCurrentItem(
        rows_->topLevelItem(std::clamp(current, 0, static_cast<int>(shown_.size()) - 1)));
}

// The pointer leads into shown_, so it is valid only until the next Reload.
const Snapshot* SnapshotsDialog::Current() const {
  const int row = rows_->currentItem() ? rows_->indexOfTopLevelItem(rows_->currentItem()) : -1;
  return row >= 0 && row < static_cast<int>(shown_.size()) ? &shown_[static_cast<size_t>(row)]
                                                           : nullptr;
}

void SnapshotsDialog::Take() {
  const std::optional<QString> name =
      dialogs_.AskText(this, tr("保存快照"), tr("快照的名称:"),
                       QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
  if (!name) return;
  const std::optional<QString> note =
      dialogs_.AskText(this, tr("保存快照"), tr("备注:"), QString());
  if (!note) return;
  int why = 0;
  // The tuning and measurements are fetched after both questions are answered, so the snapshot
  // holds the state of that moment and its time matches.
  const std::optional<Snapshot> taken =
      store_.Add(name->toStdString(), note->toStdString(),
                 QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString(),
                 actions_.state(), actions_.measurements(), &why);
  if (!taken) {
    const QString text =
        tr("无法保存快照到 %1").arg(QString::fromStdString(store_.Folder().string()));
    // Add leaves why at 0 when it has no system error to give, and then the text stands without a
    // reason. One arg call fills both places, so a "%2" in the folder's path is not taken for a
    // placeholder.
    dialogs_.ShowWarning(
        this, tr("错误"),
        why ? tr("%1 (%2)").arg(text, QString::fromLocal8Bit(std::strerror(why))) : text);
    return;
  }
  Reload();
  // Add puts the new snapshot at the end of the index, so its row is the last.
  rows_->setCurrentItem(rows_->topLevelItem(static_cast<int>(shown_.size()) - 1));
  actions_.status(tr("已保存快照: %1").arg(*name));
}

void SnapshotsDialog::OnSelected(const char* action) {
  const Snapshot* current = Current();
  if (!current) return;
  // A copy, since a Reload during a question or a callback would replace shown_ and leave the
  // pointer dangling.
  const Snapshot s = *current;
  const QString name = FromUtf8(s.name);
  if (std::strcmp(action, "rename") == 0) {
    const std::optional<QString> renamed =
        dialogs_.AskText(this, tr("重命名快照"), tr("新的名称:"), name);
    if (!renamed || renamed->isEmpty()) return;
    if (!store_.Rename(s.id, renamed->toStdString()))
      dialogs_.ShowWarning(this, tr("错误"), tr("无法重命名快照 %1").arg(name));
    Reload();
    return;
  }
  if (std::strcmp(action, "remove") == 0) {
    if (!dialogs_.AskYesNo(this, tr("确认"), tr("是否删除快照 %1?").arg(name))) return;
    if (!store_.Remove(s.id))
      dialogs_.ShowWarning(this, tr("错误"), tr("无法删除快照 %1").arg(name));
    Reload();
    return;
  }
  devlink::FullStateBlock block{};
  if (!store_.Read(s.id, block)) {
    dialogs_.ShowWarning(this, tr("错误"), tr("快照 %1 的调音数据文件已损坏或不存在").arg(name));
    // The file may have gone since the last listing; reloading then drops its row.
    Reload();
    return;
  }
  // What is neither "restore" nor "compare" ends at takeAsB, so a new button's action needs its
  // own case before this.
  const auto& use = std::strcmp(action, "restore") == 0   ? actions_.restore
                    : std::strcmp(action, "compare") == 0 ? actions_.compare
                                                          : actions_.takeAsB;
  actions_.status(use(s, block));
}

}  // namespace app
