/*
 * Lists parameter differences as text lines or as a dialog with a tick box per row. Show stores
 * the differences and builds one row for each in the same order, and that shared order is the only
 * link between the two: a click and Take both use a row's index to find its difference. What
 * happens to a clicked or taken parameter is left to the callbacks in Actions, either of which may
 * be empty.
 */
#include "app/difference_list.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ui/texts.h"

namespace app {

namespace {

constexpr int kPlaceColumn = 0;
constexpr int kNameColumn = 1;
constexpr int kValueColumn = 2;

// Empty text stays empty without going through ui::Translate, so PlaceText can tell a parameter
// that has no mode.
QString Shown(std::string_view source) {
  return source.empty() ? QString() : ui::Translate(source);
}

}  // namespace

QString PlaceText(const params::NamedParameter& p) {
  const QString mode = Shown(p.mode);
  const QString page = Shown(p.page);
  return mode.isEmpty() ? page : DifferenceList::tr("%1 %2").arg(mode, page);
}

QString ValueText(const params::NamedParameter& p, double value) {
  QString text = QString::fromStdString(devlink::FormatValue(p, value));
  const std::string_view unit = params::UnitText(p.unit);
  // A Q is a plain number.
  if (!unit.empty() && p.unit != params::Unit::kQ)
    text += QLatin1Char(' ') + QString::fromUtf8(unit.data(), static_cast<qsizetype>(unit.size()));
  return text;
}

QStringList DifferenceLines(const std::vector<devlink::TuningDifference>& differences) {
  QStringList lines;
  for (const devlink::TuningDifference& d : differences) {
    const params::NamedParameter& p = *d.parameter;
    // The arg call with several texts fills all places in one pass, so a "%1" inside a label or
    // value is not taken for a place to fill.
    lines << DifferenceList::tr("%1  %2: %3 → %4")
                 .arg(PlaceText(p), ui::Translate(p.labelText), ValueText(p, d.a),
                      ValueText(p, d.b));
  }
  return lines;
}

DifferenceList::DifferenceList(QWidget* parent, Actions actions)
    : QDialog(parent), actions_(std::move(actions)) {
  setObjectName(QStringLiteral("differences"));
  // Not modal, so the page that a click opens can be used while the list stays on show.
  setModal(false);
  resize(640, 420);
  auto* layout = new QVBoxLayout(this);
  summary_ = new QLabel(this);
  layout->addWidget(summary_);
  rows_ = new QTreeWidget(this);
  rows_->setRootIsDecorated(false);
  rows_->setHeaderLabels({tr("页面"), tr("参数"), tr("本机 → 对方")});
  rows_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  layout->addWidget(rows_);
  auto* buttons = new QDialogButtonBox(this);
  take_ = buttons->addButton(tr("只取这些"), QDialogButtonBox::AcceptRole);
  buttons->addButton(tr("关闭"), QDialogButtonBox::RejectRole);
  layout->addWidget(buttons);
  // Take is connected to the button itself, and it decides whether the dialog closes.
  connect(take_, &QPushButton::clicked, this, [this] { Take(); });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
  connect(rows_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) {
    // Holds only while the rows keep the order of differences_; sorting the tree would open the
    // wrong parameter.
    const int row = rows_->indexOfTopLevelItem(item);
    if (row >= 0 && actions_.open) actions_.open(*differences_[static_cast<size_t>(row)].parameter);
  });
}

void DifferenceList::Show(const QString& other,
                          std::vector<devlink::TuningDifference> differences) {
  // Stored first because Summary and the rows below read the member. The parameter pointers inside
  // are followed again on a later click, so they must stay valid as long as the list is kept.
  differences_ = std::move(differences);
  setWindowTitle(tr("与%1的不同").arg(other));
  summary_->setText(Summary());
  rows_->clear();
  for (const devlink::TuningDifference& d : differences_) {
    const params::NamedParameter& p = *d.parameter;
    // Giving the tree as parent appends the item, which makes row i belong to differences_[i].
    auto* item = new QTreeWidgetItem(rows_);
    item->setText(kPlaceColumn, PlaceText(p));
    item->setText(kNameColumn, ui::Translate(p.labelText));
    item->setText(kValueColumn, tr("%1 → %2").arg(ValueText(p, d.a), ValueText(p, d.b)));
    item->setData(kNameColumn, Qt::UserRole, QString::fromStdString(p.name));
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // Take reads the tick from this same column, so the two must change together.
    item->setCheckState(kPlaceColumn, Qt::Checked);
  }
  take_->setEnabled(!differences_.empty());
  show();
  // If the dialog is already open, show alone would leave it behind other windows.
  raise();
}

QString DifferenceList::Summary() const {
  return differences_.empty() ? tr("没有不同的参数") : tr("%1个参数不同").arg(differences_.size());
}

void DifferenceList::Take() {
  std::vector<devlink::TuningDifference> chosen;
  for (size_t i = 0; i < differences_.size(); ++i) {
    if (rows_->topLevelItem(static_cast<int>(i))->checkState(kPlaceColumn) == Qt::Checked)
      chosen.push_back(differences_[i]);
  }
  // With no row ticked, or no action to call, the dialog stays open.
  if (chosen.empty() || !actions_.take) return;
  // chosen holds copies, so it stays valid even if the action replaces differences_.
  actions_.take(chosen);
  close();
}

}  // namespace app
