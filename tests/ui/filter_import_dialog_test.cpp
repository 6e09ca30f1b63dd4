/*
 * Drives the real modal dialogs of ui::QtDialogs from inside their own event loops, then checks
 * both the widgets and the choice handed back. Each test queues a zero-delay timer and then makes
 * the blocking call; the timer fires while the dialog runs, finds it through
 * QApplication::activeModalWidget() and types, clicks or measures. Results leave the callback
 * through locals captured by reference. The callback has to close the dialog, by a button, a scope
 * guard or reject(), or the blocking call would not return. Import previews come from lambdas, so
 * the /tmp paths typed here need not exist.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include "ui/dialogs.h"

namespace {

// Matches the whole caption and returns the first hit. A caption that differs by one character,
// such as an added mnemonic "&", gives null, which the callers assert against.
QPushButton* ButtonNamed(QDialog* dialog, const QString& text) {
  for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
    if (b->text() == text) return b;
  }
  return nullptr;
}

// The real dialog: the path can be typed, the list and the warnings follow the file and the
// channel, the caller's chart sits in the dialog while it is open, and "导入" is only there for
// a file that is not refused.
TEST(FilterImportDialog, PreviewsTypedPathsAndImportsOnlyWhatIsNotRefused) {
  ui::QtDialogs dialogs;
  QStringList asked;
  // Logs each request as "path|channel", so the test can see how often the dialog asked and for
  // which channel. Channel 0 is refused and any other accepted, which lets one path reach both
  // states.
  auto preview = [&](const QString& path, int channel) {
    asked << QStringLiteral("%1|%2").arg(path).arg(channel);
    ui::FilterImportPreview shown;
    if (channel == 0) {
      shown.refusal = QStringLiteral("文件中没有可导入的滤波器，无法导入（只有 LS）");
      return shown;
    }
    shown.lines = {QStringLiteral("频段1: 100 Hz 0.0 dB Q 1.00 → 63 Hz -5.0 dB Q 4.00")};
    shown.warnings = {QStringLiteral("Preamp 没有应用（设备没有前级增益）:\n第1行: Preamp: -6 dB")};
    return shown;
  };
  // Lives on the stack, so the dialog must give it back before it is destroyed: a QWidget parent
  // deletes its children, and deleting this one would be an error.
  QWidget chart;
  bool checked = false;
  // Queued before AskFilterImport because that call blocks; the callback runs in the dialog's
  // nested event loop.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    // A failed check must not leave the dialog waiting for a person.
    const auto close = qScopeGuard([dialog] {
      if (dialog->isVisible()) dialog->reject();
    });
    auto* path = dialog->findChild<QLineEdit*>(QStringLiteral("path"));
    auto* list = dialog->findChild<QListWidget*>();
    auto* warnings = dialog->findChild<QPlainTextEdit*>(QStringLiteral("warnings"));
    auto* channel = dialog->findChild<QComboBox*>();
    QPushButton* ok = ButtonNamed(dialog, QStringLiteral("导入"));
    // A failing ASSERT returns from this lambda alone, not from the test. The checked flag tells
    // the test body whether the callback got to its end.
    ASSERT_TRUE(path && list && warnings && channel && ok);
    ASSERT_NE(ButtonNamed(dialog, QStringLiteral("取消")), nullptr);
    EXPECT_EQ(chart.parentWidget() && dialog->isAncestorOf(&chart), true);
    EXPECT_EQ(channel->currentIndex(), 1);  // the request's
    EXPECT_FALSE(ok->isEnabled());          // no file yet
    EXPECT_TRUE(asked.isEmpty());

    // keyClicks sends one key event per character. With asked still empty afterwards, no character
    // has triggered a read by itself.
    QTest::keyClicks(path, QStringLiteral("/tmp/filters.txt"));
    EXPECT_FALSE(ok->isEnabled());  // typed, not read yet
    EXPECT_TRUE(asked.isEmpty());
    // Read once, when the typing stops.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !asked.isEmpty(); }));
    // A single entry proves one read for the whole path, and the "1" in it is the channel the
    // request preselected.
    EXPECT_EQ(asked, QStringList{QStringLiteral("/tmp/filters.txt|1")});
    ASSERT_EQ(list->count(), 1);
    EXPECT_TRUE(warnings->toPlainText().startsWith(QStringLiteral("Preamp 没有应用")));
    EXPECT_TRUE(ok->isEnabled());

    // Nothing waits after this change, so the dialog must ask for the new preview at once, not
    // after a pause as with typing. The refusal has to clear the lines and warnings of the channel
    // shown before.
    channel->setCurrentIndex(0);
    EXPECT_EQ(list->count(), 0);
    EXPECT_TRUE(warnings->toPlainText().isEmpty());
    bool refusalShown = false;
    for (QLabel* label : dialog->findChildren<QLabel*>())
      refusalShown |= label->text().startsWith(QStringLiteral("文件中没有可导入的滤波器"));
    EXPECT_TRUE(refusalShown);
    EXPECT_FALSE(ok->isEnabled());
    channel->setCurrentIndex(1);
    EXPECT_TRUE(ok->isEnabled());
    // Set ahead of the click, which closes the dialog; the guard then finds it hidden and does not
    // reject the accepted choice.
    checked = true;
    QTest::mouseClick(ok, Qt::LeftButton);
  });
  const std::optional<ui::FilterImportChoice> choice = dialogs.AskFilterImport(
      nullptr, {{QStringLiteral("唱歌模式 左右 左声道"), QStringLiteral("唱歌模式 左右 右声道")},
                1,
                preview,
                &chart});
  EXPECT_TRUE(checked);
  ASSERT_TRUE(choice.has_value());
  EXPECT_EQ(choice->path, QStringLiteral("/tmp/filters.txt"));
  EXPECT_EQ(choice->channel, 1);
  // The chart is the caller's again.
  EXPECT_EQ(chart.parentWidget(), nullptr);
}

// Enter in the path field reads the file at once and shows what it would set; it never
// imports a file whose preview was not seen, nor one that was (that takes "导入").
TEST(FilterImportDialog, EnterInThePathShowsThePreviewInsteadOfImporting) {
  ui::QtDialogs dialogs;
  int previews = 0;
  auto preview = [&](const QString&, int) {
    ++previews;
    ui::FilterImportPreview shown;
    shown.lines = {QStringLiteral("频段1: 100 Hz 0.0 dB Q 1.00 → 63 Hz -5.0 dB Q 4.00")};
    return shown;
  };
  bool stayed = false;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    const auto close = qScopeGuard([dialog] {
      if (dialog->isVisible()) dialog->reject();
    });
    auto* path = dialog->findChild<QLineEdit*>(QStringLiteral("path"));
    auto* list = dialog->findChild<QListWidget*>();
    ASSERT_TRUE(path && list);
    path->setFocus();
    QTest::keyClicks(path, QStringLiteral("/tmp/filters.txt"));
    // The count is checked straight after the key, without waiting, so Return cannot be relying on
    // the pause that ends typing.
    QTest::keyClick(path, Qt::Key_Return);
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(list->count(), 1);
    // The preview is on show by now, the case where a default button could take Enter as consent
    // to import.
    QTest::keyClick(path, Qt::Key_Enter);
    // Lets events already posted run first, so a close that was merely queued is seen by
    // isVisible().
    QCoreApplication::processEvents();
    stayed = dialog->isVisible();
  });
  const std::optional<ui::FilterImportChoice> choice =
      dialogs.AskFilterImport(nullptr, {{QStringLiteral("左声道")}, 0, preview, nullptr});
  EXPECT_TRUE(stayed);
  // Empty because the guard rejected the dialog, which was still open when the callback ended.
  EXPECT_FALSE(choice.has_value());
}

TEST(FilterExportDialog, AsksForAChannelAFormatAndAFile) {
  ui::QtDialogs dialogs;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    const auto close = qScopeGuard([dialog] {
      if (dialog->isVisible()) dialog->reject();
    });
    auto* channel = dialog->findChild<QComboBox*>(QStringLiteral("channel"));
    auto* format = dialog->findChild<QComboBox*>(QStringLiteral("format"));
    auto* path = dialog->findChild<QLineEdit*>(QStringLiteral("path"));
    QPushButton* ok = ButtonNamed(dialog, QStringLiteral("导出"));
    ASSERT_TRUE(channel && format && path && ok);
    EXPECT_EQ(channel->currentIndex(), 2);
    EXPECT_FALSE(ok->isEnabled());
    // Unlike the import, an export has nothing to read first, so the button must be enabled as
    // soon as a path is typed.
    QTest::keyClicks(path, QStringLiteral("/tmp/out.txt"));
    EXPECT_TRUE(ok->isEnabled());
    // Moves the format off its first entry, so the 1 expected below can't be a default that was
    // passed through.
    format->setCurrentIndex(1);
    QTest::mouseClick(ok, Qt::LeftButton);
  });
  const std::optional<ui::FilterExportChoice> choice = dialogs.AskFilterExport(
      nullptr, {{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
                2,
                {QStringLiteral("Equalizer APO 滤波器"), QStringLiteral("REW 滤波器设置")}});
  ASSERT_TRUE(choice.has_value());
  EXPECT_EQ(choice->path, QStringLiteral("/tmp/out.txt"));
  EXPECT_EQ(choice->channel, 2);
  EXPECT_EQ(choice->format, 1);
}

// The file dialogs show a file's size and date whole, not "526…tes".
TEST(FileDialog, ShowsEachColumnWhole) {
  QTemporaryDir dir;
  QFile file(dir.filePath(QStringLiteral("现场调音.slv")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // The content is irrelevant; the length gives the size column a text long enough to be cut short
  // if the column is too narrow.
  file.write(QByteArray(526, '\0'));
  file.close();
  ui::QtDialogs dialogs;
  bool checked = false;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    // Rejects without asking isVisible(), since nothing in this callback accepts the dialog.
    const auto close = qScopeGuard([dialog] { dialog->reject(); });
    auto* view = dialog->findChild<QTreeView*>();
    ASSERT_NE(view, nullptr);
    // The file model fills in the background, so the row may not be there when the dialog opens.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->model()->rowCount(view->rootIndex()) > 0; }));
    QCoreApplication::processEvents();
    // Starts at 1 to leave out the name column; the check is for the details beside it.
    for (int column = 1; column < view->model()->columnCount(view->rootIndex()); ++column) {
      if (view->isColumnHidden(column)) continue;
      const QString shown = view->model()->index(0, column, view->rootIndex()).data().toString();
      // Compares pixels with pixels: the width of the text in the view's own font, plus 4 as a
      // small margin.
      EXPECT_GE(view->header()->sectionSize(column),
                view->fontMetrics().horizontalAdvance(shown) + 4)
          << column << " " << shown.toStdString();
    }
    checked = true;
  });
  dialogs.GetOpenFileName(
      nullptr, {QStringLiteral("调出"), QStringLiteral("调音数据|*.slv||"), dir.path(), {}});
  EXPECT_TRUE(checked);
}

// With the two charts of the import (600 x 200 each and their captions), the dialog fits a
// 1366 x 768 screen with room for the caption bar, buttons included.
TEST(FilterImportDialog, FitsA1366By768Screen) {
  ui::QtDialogs dialogs;
  QWidget chart;
  chart.setMinimumSize(600, 440);
  // A default QSize is -1 x -1, so if the callback never stores a size, the final check for more
  // than 440 fails.
  QSize least;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    least = dialog->minimumSizeHint();
    dialog->reject();
  });
  dialogs.AskFilterImport(nullptr, {{QStringLiteral("左声道")},
                                    0,
                                    [](const QString&, int) { return ui::FilterImportPreview{}; },
                                    &chart});
  EXPECT_LE(least.width(), 1366);
  // 768 - 40 leaves 728 rows for the dialog itself. The next check, above 440, proves that the
  // chart's minimum height was counted in the hint.
  EXPECT_LE(least.height(), 768 - 40);
  EXPECT_GT(least.height(), 440);
}

}  // namespace
