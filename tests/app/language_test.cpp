// The window in the language the user's locale asks for: English for an English one, Chinese
// for a Chinese one and for any the program has no translation for.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <optional>

#include "app/channel_edits.h"
#include "app/main_window.h"
#include "link/device_link.h"
#include "shell/tab_buttons.h"
#include "tests/support/test_dialogs.h"
#include "translations/language.h"
#include "ui/menu_bar.h"

namespace {

struct Case {
  const char* locale;
  const char* menu;     // the first title of the menu bar
  const char* button;   // the first page button
  const char* offline;  // the status text at start
  const char* title;    // the title once a file is saved
  const char* refusal;  // the box for a file that is no tuning file
  const char* status;   // and the status text that says so
};

class WindowLanguage : public ::testing::TestWithParam<Case> {};

TEST_P(WindowLanguage, TitleMenuStatusAndRefusal) {
  const Case& c = GetParam();
  const lang::Translations translations(
      lang::LanguageFor(QLocale(QString::fromLatin1(c.locale)).uiLanguages()));
  devlink::DeviceLink link;
  testsupport::TestDialogs dialogs;
  RingWnd_window window(link, dialogs, /*startScan=*/false);

  EXPECT_EQ(window.Menu()->actions().front()->text(), QString::fromUtf8(c.menu));
  EXPECT_EQ(window.PageButtons()->PageButton(0)->text(), QString::fromUtf8(c.button));
  EXPECT_EQ(window.StatusText(0), QString::fromUtf8(c.offline));

  QTemporaryDir dir;
  dialogs.savePath = dir.filePath(QStringLiteral("tuning.slv"));
  window.SaveTuningFile();
  EXPECT_EQ(window.windowTitle(), QString::fromUtf8(c.title));

  QFile bad(dir.filePath(QStringLiteral("notes.slv")));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("not a tuning");
  bad.close();
  dialogs.openPath = bad.fileName();
  window.LoadTuningFile();
  ASSERT_FALSE(dialogs.asked.isEmpty());
  EXPECT_EQ(dialogs.asked.last(), QString::fromUtf8(c.refusal).arg(bad.fileName()));
  EXPECT_EQ(window.StatusText(0), QString::fromUtf8(c.status));
}

INSTANTIATE_TEST_SUITE_P(
    Locales, WindowLanguage,
    ::testing::Values(Case{"en_US", "&Device", "Mic", "Not connected", "tuning.slv[*] - Veltrano",
                           "Error|%1: Not a valid tuning file; nothing was loaded",
                           "Not loaded: notes.slv (Not a valid tuning file; nothing was loaded)"},
                      Case{"zh_CN", "设备(&D)", "话 筒", "没有联机",
                           "tuning.slv[*] - Veltrano 调音软件",
                           "错误|%1: 不是有效的调音数据文件，没有调出任何数据",
                           "没有调出: notes.slv (不是有效的调音数据文件，没有调出任何数据)"},
                      // No translation into German: the program's own language.
                      Case{"de_DE", "设备(&D)", "话 筒", "没有联机",
                           "tuning.slv[*] - Veltrano 调音软件",
                           "错误|%1: 不是有效的调音数据文件，没有调出任何数据",
                           "没有调出: notes.slv (不是有效的调音数据文件，没有调出任何数据)"}),
    [](const auto& row) { return std::string(row.param.locale); });

}  // namespace

namespace {

// A channel is named with its mode and page, and no word says the same twice: not
// "Movie Sub Subwoofer" nor "电影模式 超重低 超重低音".
TEST(ChannelTitles, NameThePageOnceInEveryLanguage) {
  for (const char* locale : {"en_US", "zh_CN"}) {
    SCOPED_TRACE(locale);
    const lang::Translations translations(
        lang::LanguageFor(QLocale(QString::fromLatin1(locale)).uiLanguages()));
    const QStringList titles = app::EqChannelTitles();
    ASSERT_FALSE(titles.isEmpty());
    for (const QString& title : titles) {
      const QStringList words = title.split(QLatin1Char(' '), Qt::SkipEmptyParts);
      for (qsizetype i = 1; i < words.size(); ++i) {
        EXPECT_FALSE(words[i].startsWith(words[i - 1], Qt::CaseInsensitive)) << title.toStdString();
      }
    }
    QStringList unique = titles;
    EXPECT_EQ(unique.removeDuplicates(), 0);
  }
}

}  // namespace
