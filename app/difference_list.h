#pragma once
// The parameters in which the window's tuning differs from another one (a file, a snapshot,
// B, the device as it was at connect): page, name and this → that, in the user's language. A
// click on a row opens its page; "只取这些" takes the other tuning's values of the rows ticked.
#include <QCoreApplication>
#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "link/tuning_diff.h"

class QLabel;
class QPushButton;
class QTreeWidget;

namespace app {

// "唱歌模式 左 右", "控制栏": where the user finds the value.
QString PlaceText(const params::NamedParameter& p);
// "-2.0 dB", "0.71".
QString ValueText(const params::NamedParameter& p, double value);
// "唱歌模式 左 右  左声道 频段3 增益: -2.0 dB → 1.5 dB", one line per difference.
QStringList DifferenceLines(const std::vector<devlink::TuningDifference>& differences);

class DifferenceList : public QDialog {
  Q_DECLARE_TR_FUNCTIONS(DifferenceList)

 public:
  // open shows where a parameter is; take gets the rows ticked when "只取这些" is pressed.
  struct Actions {
    std::function<void(const params::NamedParameter&)> open;
    std::function<void(const std::vector<devlink::TuningDifference>&)> take;
  };
  DifferenceList(QWidget* parent, Actions actions);

  // Shows the differences of the window (a) from the other tuning (b), named other ("B",
  // "文件 room.slv"); every row ticked.
  void Show(const QString& other, std::vector<devlink::TuningDifference> differences);

  const std::vector<devlink::TuningDifference>& Differences() const { return differences_; }
  QTreeWidget* Rows() const { return rows_; }
  QPushButton* TakeButton() const { return take_; }
  QString Summary() const;

 private:
  void Take();

  Actions actions_;
  std::vector<devlink::TuningDifference> differences_;
  QLabel* summary_ = nullptr;
  QTreeWidget* rows_ = nullptr;
  QPushButton* take_ = nullptr;
};

}  // namespace app
