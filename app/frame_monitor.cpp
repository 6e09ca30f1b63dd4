/*
 * Turns traced link traffic into rows of a table that can be filtered, paused and saved as text.
 * Rows enter through AddRows, which parks them while the pause button is down and otherwise hands
 * them to Append, where the cells are formatted and the filter is run on the new row. Delays noted
 * through NoteHeld wait in a short queue until a command row with the same bytes arrives, so a
 * delay has to be noted before its row is added to appear beside it. Filtering only hides rows, so
 * the saved text and the row limit still work on the whole table.
 */
#include "app/frame_monitor.h"

#include <QDateTime>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "app/difference_list.h"
#include "app/tuning_file_commands.h"
#include "files/atomic_save.h"
#include "params/names.h"
#include "ui/dialogs.h"
#include "ui/texts.h"

namespace app {

namespace {

using Kind = devlink::TraceRow::Kind;

// There is no default label: kUnknown leaves the switch by break and shares the text below with a
// value outside the enumeration, so each path returns something. A compiler that warns about
// unhandled enumerators can then point at a kind added later.
QString TypeText(const devlink::TraceRow& row) {
  switch (row.kind) {
    case Kind::kCommand:
      return FrameMonitor::tr("命令 %1").arg(row.type);
    case Kind::kStart:
      return FrameMonitor::tr("开始");
    case Kind::kHandshake:
      return FrameMonitor::tr("握手");
    case Kind::kPoll:
      return FrameMonitor::tr("查询");
    case Kind::kFullState:
      return FrameMonitor::tr("调音数据块");
    case Kind::kDevice:
      return FrameMonitor::tr("设备数据 %1").arg(row.type);
    case Kind::kRejected:
      return FrameMonitor::tr("拒收 %1").arg(row.type);
    case Kind::kUnknown:
      break;
  }
  return FrameMonitor::tr("未知字节");
}

// Number and sub together pick the name; a pair without one still gets a distinct label, so number
// 12 with sub 3 reads 参数12/3.
QString NameOf(const devlink::ParameterValue& v) {
  const params::NamedParameter* p = params::FindParameterName(v.number, v.sub);
  return p ? ui::Translate(p->labelText) : FrameMonitor::tr("参数%1/%2").arg(v.number).arg(v.sub);
}

QString ValueOf(const devlink::ParameterValue& v) {
  const params::NamedParameter* p = params::FindParameterName(v.number, v.sub);
  return p ? ValueText(*p, v.value) : QString::number(v.value);
}

}  // namespace

FrameMonitor::FrameMonitor(QWidget* parent, ui::Dialogs& dialogs, std::function<void(bool)> listen)
    : QDialog(parent), dialogs_(dialogs), listen_(std::move(listen)) {
  setObjectName(QStringLiteral("monitor"));
  setWindowTitle(tr("通讯监视"));
  // Non-modal, so the main window can be worked while its traffic is being watched.
  setModal(false);
  resize(820, 480);
  auto* layout = new QVBoxLayout(this);
  auto* bar = new QHBoxLayout;
  bar->addWidget(new QLabel(tr("筛选:"), this));
  filter_ = new QLineEdit(this);
  filter_->setPlaceholderText(tr("参数或类型"));
  bar->addWidget(filter_, 1);
  pause_ = new QPushButton(tr("暂停"), this);
  pause_->setCheckable(true);
  bar->addWidget(pause_);
  auto* clear = new QPushButton(tr("清除"), this);
  bar->addWidget(clear);
  auto* save = new QPushButton(tr("保存为文本..."), this);
  save->setObjectName(QStringLiteral("save"));
  bar->addWidget(save);
  layout->addLayout(bar);
  table_ = new QTableWidget(0, kColumns, this);
  table_->setHorizontalHeaderLabels(
      {tr("时间"), tr("方向"), tr("类型"), tr("参数"), tr("数值"), tr("说明")});
  table_->verticalHeader()->hide();
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->horizontalHeader()->setStretchLastSection(true);
  layout->addWidget(table_);

  connect(filter_, &QLineEdit::textChanged, this, [this] {
    for (int r = 0; r < table_->rowCount(); ++r)
      ApplyFilter(r);
  });
  connect(pause_, &QPushButton::toggled, this, [this](bool paused) {
    pause_->setText(paused ? tr("继续") : tr("暂停"));
    if (paused) return;
    // The signal comes after the button has changed state, so AddRows finds it unchecked and shows
    // these rows instead of parking them again.
    const std::vector<devlink::TraceRow> rows = std::move(paused_);
    // A moved-from vector is valid but its contents are unspecified; clear() makes it empty for
    // the next pause.
    paused_.clear();
    AddRows(rows);
  });
  connect(clear, &QPushButton::clicked, this, [this] {
    table_->setRowCount(0);
    // Without this, resuming after a clear would bring back rows from before it.
    paused_.clear();
  });
  connect(save, &QPushButton::clicked, this, [this] { Save(); });
}

void FrameMonitor::showEvent(QShowEvent* event) {
  // Calling an empty std::function throws, so a monitor built without a listener is allowed for
  // here and in hideEvent.
  if (listen_) listen_(true);
  QDialog::showEvent(event);
}

void FrameMonitor::hideEvent(QHideEvent* event) {
  if (listen_) listen_(false);
  QDialog::hideEvent(event);
}

void FrameMonitor::NoteHeld(const devlink::CommandFrame& frame, int waitedMs) {
  // A frame the link never writes (offline) must not stay to be matched for ever.
  constexpr size_t kMostHeld = 64;
  held_.push_back({frame, waitedMs});
  if (held_.size() > kMostHeld) held_.pop_front();
}

void FrameMonitor::AddRows(const std::vector<devlink::TraceRow>& rows) {
  if (pause_->isChecked()) {
    paused_.insert(paused_.end(), rows.begin(), rows.end());
    // A long pause must not grow without limit, and the table would drop the older rows anyway.
    // With 9,990 rows parked and 30 arriving, the size is 10,020 and the first 20 go.
    if (paused_.size() > static_cast<size_t>(kMaxRows))
      paused_.erase(paused_.begin(), paused_.end() - kMaxRows);
    return;
  }
  // Painting is off for the whole batch to avoid repainting row by row; it has to be turned on
  // again below or the table would stay frozen.
  table_->setUpdatesEnabled(false);
  for (const devlink::TraceRow& row : rows)
    Append(row);
  // Trimming waits for the end of the batch. From 9,995 rows and 20 new ones, over is 15 and the
  // top row is removed 15 times; while there is room, over is zero or negative and the loop does
  // nothing.
  const int over = table_->rowCount() - kMaxRows;
  for (int i = 0; i < over; ++i)
    table_->removeRow(0);
  table_->setUpdatesEnabled(true);
  table_->scrollToBottom();
}

void FrameMonitor::Append(const devlink::TraceRow& row) {
  QStringList cells(kColumns);
  cells[kTime] =
      QDateTime::fromMSecsSinceEpoch(row.msSinceEpoch).toString(QStringLiteral("HH:mm:ss.zzz"));
  cells[kDirection] = row.direction == devlink::TraceRow::Direction::kOut ? tr("发送") : tr("接收");
  cells[kType] = TypeText(row);
  // A single value is shown by name and value, several only by their number; a row without values
  // leaves both cells empty.
  if (row.values.size() == 1) {
    cells[kParameter] = NameOf(row.values.front());
    cells[kValue] = ValueOf(row.values.front());
  } else if (row.values.size() > 1) {
    cells[kParameter] = tr("%1个数值").arg(row.values.size());
  }
  if (row.kind == Kind::kRejected) cells[kNote] = ui::Translate(row.why);
  if (row.kind == Kind::kFullState || row.kind == Kind::kUnknown)
    cells[kNote] = tr("%1 字节").arg(row.bytes.size());
  // The search starts at the oldest noted frame, so of two identical ones the earlier goes to the
  // first matching row. Erasing the match keeps its delay from being shown again beside the next
  // identical command.
  if (row.kind == Kind::kCommand) {
    const auto it = std::find_if(held_.begin(), held_.end(), [&row](const Held& h) {
      // This form of std::equal compares the lengths too, so a frame that is only the beginning of
      // the row's bytes does not match.
      return std::equal(h.frame.begin(), h.frame.end(), row.bytes.begin(), row.bytes.end());
    });
    if (it != held_.end()) {
      cells[kNote] = tr("等待了 %1 ms").arg(it->waitedMs);
      held_.erase(it);
    }
  }
  const int r = table_->rowCount();
  table_->insertRow(r);
  for (int c = 0; c < kColumns; ++c) {
    auto* item = new QTableWidgetItem(cells[c]);
    if (row.kind == Kind::kRejected) item->setForeground(Qt::red);
    // setItem needs a row that exists, hence the insertion first; the table then owns the item.
    table_->setItem(r, c, item);
  }
  ApplyFilter(r);
}

// The trimmed filter text has to occur in the type or the parameter cell, in either case of
// letters; an empty one shows the row. Times, values and notes are not searched.
void FrameMonitor::ApplyFilter(int row) {
  const QString wanted = filter_->text().trimmed();
  bool shown = wanted.isEmpty();
  for (int c : {kType, kParameter}) {
    if (shown) break;
    const QTableWidgetItem* item = table_->item(row, c);
    shown = item && item->text().contains(wanted, Qt::CaseInsensitive);
  }
  table_->setRowHidden(row, !shown);
}

// Read from the table, so rows hidden by the filter are included and rows parked during a pause
// are not. A cell without an item gives an empty field, which keeps the columns aligned.
QStringList FrameMonitor::Lines() const {
  QStringList lines;
  for (int r = 0; r < table_->rowCount(); ++r) {
    QStringList cells;
    for (int c = 0; c < kColumns; ++c)
      cells << (table_->item(r, c) ? table_->item(r, c)->text() : QString());
    lines << cells.join(QLatin1Char('\t'));
  }
  return lines;
}

void FrameMonitor::Save() {
  QString path =
      dialogs_.GetSaveFileName(this, {tr("保存通讯记录"), tr("文本文件|*.txt|所有文件|*.*||"),
                                      TuningFileFolder(), QStringLiteral("txt")});
  if (path.isEmpty()) return;
  // join puts breaks only between lines, so the last one gets its own; an empty table is saved as
  // a single line break.
  const QByteArray text = (Lines().join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
  const files::FileResult saved = files::SaveAtomically(
      QFile::encodeName(path).toStdString(),
      {reinterpret_cast<const uint8_t*>(text.constData()), static_cast<size_t>(text.size())});
  if (!saved.Ok())
    dialogs_.ShowWarning(this, tr("错误"),
                         ui::Translate(files::DescribeFileFailure(path.toStdString(), saved)));
}

}  // namespace app
