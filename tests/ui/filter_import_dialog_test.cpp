#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "ui/dialogs.h"

namespace {

QPushButton* ButtonNamed(QDialog* dialog, const QString& text) {
  for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
    if (b->text() == text) return b;
  }
  return nullptr;
}

// The real dialog: its list follows the file and the channel, and "导入" is only there for a
// file that is not refused.
TEST(FilterImportDialog, ListsWhatWillBeSetAndImportsOnlyWhatIsNotRefused) {
  ui::QtDialogs dialogs;
  auto preview = [](const QString& path, int channel, QString* refusal) {
    if (channel == 1) {
      *refusal = QStringLiteral("第2行: 不支持的滤波器类型 LS");
      return QStringList{};
    }
    return QStringList{path, QStringLiteral("左声道 频段1 增益: 0.0 dB → -5.0 dB")};
  };
  bool checked = false;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    auto* list = dialog->findChild<QListWidget*>();
    auto* channel = dialog->findChild<QComboBox*>();
    QPushButton* ok = ButtonNamed(dialog, QStringLiteral("导入"));
    ASSERT_TRUE(list && channel && ok);
    ASSERT_NE(ButtonNamed(dialog, QStringLiteral("取消")), nullptr);
    EXPECT_FALSE(ok->isEnabled());  // no file yet
    for (QLineEdit* edit : dialog->findChildren<QLineEdit*>())
      edit->setText(QStringLiteral("/tmp/filters.txt"));
    channel->setCurrentIndex(1);
    EXPECT_EQ(list->count(), 0);
    EXPECT_FALSE(ok->isEnabled());
    channel->setCurrentIndex(0);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("左声道 频段1 增益: 0.0 dB → -5.0 dB"));
    EXPECT_TRUE(ok->isEnabled());
    checked = true;
    QTest::mouseClick(ok, Qt::LeftButton);
  });
  const std::optional<ui::FilterImportChoice> choice = dialogs.AskFilterImport(
      nullptr, {QStringLiteral("唱歌模式 左右 左声道"), QStringLiteral("唱歌模式 左右 右声道")},
      preview);
  EXPECT_TRUE(checked);
  ASSERT_TRUE(choice.has_value());
  EXPECT_EQ(choice->path, QStringLiteral("/tmp/filters.txt"));
  EXPECT_EQ(choice->channel, 0);
}

}  // namespace
