// Boxes and dialogs with a message longer than the screen is wide: a path of folders with the
// longest names a file system allows, which no word boundary breaks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <functional>

#include "ui/dialogs.h"

namespace {

QString LongPath() {
  QString path = QStringLiteral("/home/user");
  for (int i = 0; i < 8; ++i)
    path += QLatin1Char('/') + QString(250, QLatin1Char('a' + i));
  return path + QStringLiteral("/<b>filters</b>.txt");
}

// The dialog and every button in it lie within the screen's available area.
void ExpectWithinScreen(QDialog* dialog, const char* name) {
  const QRect screen = dialog->screen()->availableGeometry();
  EXPECT_LE(dialog->width(), screen.width()) << name;
  EXPECT_LE(dialog->height(), screen.height()) << name;
  EXPECT_LE(dialog->minimumSizeHint().width(), screen.width()) << name;
  for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
    if (!button->isVisible()) continue;
    const QRect inDialog(button->mapTo(dialog, QPoint(0, 0)), button->size());
    EXPECT_TRUE(dialog->rect().contains(inDialog)) << name << ' ' << button->text().toStdString();
  }
}

// The path's start and its file name are shown, whatever of the middle is left out, and the
// text is plain: a path that looks like markup is shown as it is.
void ExpectPathNamed(QDialog* dialog, const char* name) {
  bool named = false;
  for (QLabel* label : dialog->findChildren<QLabel*>()) {
    const QString shown = label->text().remove(QChar(0x200B));
    named |= shown.contains(QStringLiteral("/home/user/aaaa")) &&
             shown.endsWith(QStringLiteral("/<b>filters</b>.txt")) &&
             label->textFormat() == Qt::PlainText;
  }
  EXPECT_TRUE(named) << name;
}

// Runs check on the modal dialog that show opens, then closes it.
void OnModalDialog(const std::function<void()>& show, const std::function<void(QDialog*)>& check,
                   const char* name) {
  bool checked = false;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr) << name;
    const auto close = qScopeGuard([dialog] {
      if (dialog->isVisible()) dialog->reject();
    });
    check(dialog);
    checked = true;
  });
  show();
  EXPECT_TRUE(checked) << name;
}

TEST(LongMessage, BoxesStayWithinTheScreen) {
  ui::QtDialogs dialogs;
  const QString text = QStringLiteral("打开文件失败:\n") + LongPath();
  OnModalDialog([&] { dialogs.ShowWarning(nullptr, QStringLiteral("错误"), text); },
                [](QDialog* box) {
                  ExpectWithinScreen(box, "warning");
                  ExpectPathNamed(box, "warning");
                },
                "warning");
  OnModalDialog([&] { dialogs.ShowInformation(nullptr, QStringLiteral("提示"), text); },
                [](QDialog* box) { ExpectWithinScreen(box, "information"); }, "information");
}

// The refusal of a typed path names the path; the dialog keeps its buttons on the screen.
TEST(LongMessage, TheFilterImportRefusalStaysWithinTheScreen) {
  ui::QtDialogs dialogs;
  auto preview = [](const QString& path, int) {
    ui::FilterImportPreview shown;
    shown.refusal = QStringLiteral("无法读取:\n%1").arg(path);
    return shown;
  };
  QWidget chart;
  OnModalDialog(
      [&] {
        dialogs.AskFilterImport(nullptr, {{QStringLiteral("左声道")}, 0, preview, &chart});
      },
      [](QDialog* dialog) {
        auto* path = dialog->findChild<QLineEdit*>(QStringLiteral("path"));
        ASSERT_NE(path, nullptr);
        path->setText(LongPath());
        QTest::keyClick(path, Qt::Key_Return);
        QCoreApplication::processEvents();
        ExpectWithinScreen(dialog, "filter import");
        ExpectPathNamed(dialog, "filter import");
      },
      "filter import");
}

}  // namespace
