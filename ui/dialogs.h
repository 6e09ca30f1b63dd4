#pragma once
#include <QString>

class QWidget;

namespace ui {

// Message boxes and file dialogs, behind one interface so that tests can answer them.
class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // Question box with "是" / "否"; true for yes.
  virtual bool AskYesNo(QWidget* parent, const QString& title, const QString& text) = 0;
  // Information box with "确定" and no icon.
  virtual void ShowInformation(QWidget* parent, const QString& title, const QString& text) = 0;
  // Warning box with "确定".
  virtual void ShowWarning(QWidget* parent, const QString& title, const QString& text) = 0;
  // File dialogs; the filter is in the "name|patterns|name|patterns||" form. Empty when
  // the user cancelled.
  virtual QString GetOpenFileName(QWidget* parent, const QString& title, const QString& filter) = 0;
  virtual QString GetSaveFileName(QWidget* parent, const QString& title, const QString& filter) = 0;
};

// The real dialogs (QMessageBox, QFileDialog) with Chinese buttons.
class QtDialogs : public Dialogs {
 public:
  bool AskYesNo(QWidget* parent, const QString& title, const QString& text) override;
  void ShowInformation(QWidget* parent, const QString& title, const QString& text) override;
  void ShowWarning(QWidget* parent, const QString& title, const QString& text) override;
  QString GetOpenFileName(QWidget* parent, const QString& title, const QString& filter) override;
  QString GetSaveFileName(QWidget* parent, const QString& title, const QString& filter) override;
};

// For programs that run without a person: every question is answered no, nothing is shown.
class SilentDialogs : public Dialogs {
 public:
  bool AskYesNo(QWidget*, const QString&, const QString&) override { return false; }
  void ShowInformation(QWidget*, const QString&, const QString&) override {}
  void ShowWarning(QWidget*, const QString&, const QString&) override {}
  QString GetOpenFileName(QWidget*, const QString&, const QString&) override { return {}; }
  QString GetSaveFileName(QWidget*, const QString&, const QString&) override { return {}; }
};

// "调音数据|*.slv;*.dat|所有文件|*.*||" -> "调音数据 (*.slv *.dat);;所有文件 (*.*)".
QString ToQtFilter(const QString& filter);

}  // namespace ui
