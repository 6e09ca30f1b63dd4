// The page-shot program as the README tells to run it.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include "params/page_registry.h"

namespace {

TEST(PageShots, WritesEveryPageInBothModes) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // A folder that does not exist yet: the program makes it.
  const QString out = dir.filePath(QStringLiteral("shots"));
  QProcess program;
  program.start(QStringLiteral(VELTRANO_PAGE_SHOTS_PROGRAM), {out});
  ASSERT_TRUE(program.waitForFinished(-1));
  ASSERT_EQ(program.exitStatus(), QProcess::NormalExit);
  ASSERT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();

  QStringList expected;
  for (int page = 0; page < params::kPageCount; ++page) {
    expected << QStringLiteral("page_%1_%2.png")
                    .arg(page, 2, 10, QLatin1Char('0'))
                    .arg(page < params::kPageFunction ? QStringLiteral("singing")
                                                      : QStringLiteral("movie"));
  }
  EXPECT_EQ(QDir(out).entryList(QDir::Files, QDir::Name), expected);
  QImage first;
  for (const QString& name : expected) {
    SCOPED_TRACE(name.toStdString());
    const QImage image(QDir(out).filePath(name));
    ASSERT_FALSE(image.isNull());
    if (first.isNull()) first = image;
    // Every shot is the whole main window.
    EXPECT_EQ(image.size(), first.size());
    EXPECT_GE(image.width(), 1000);
  }
}

// With --lang en the same pages in English, under names of their own.
TEST(PageShots, WritesTheEnglishPagesBesideTheChineseOnes) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const QString& lang : {QStringLiteral("zh"), QStringLiteral("en")}) {
    QProcess program;
    program.start(QStringLiteral(VELTRANO_PAGE_SHOTS_PROGRAM),
                  {QStringLiteral("--lang"), lang, dir.path()});
    ASSERT_TRUE(program.waitForFinished(-1));
    ASSERT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
  }
  const QStringList files = QDir(dir.path()).entryList(QDir::Files);
  EXPECT_EQ(files.size(), 2 * params::kPageCount);
  for (const QString& chinese : files) {
    if (chinese.endsWith(QStringLiteral("_en.png"))) continue;
    SCOPED_TRACE(chinese.toStdString());
    const QString english =
        QString(chinese).replace(QStringLiteral(".png"), QStringLiteral("_en.png"));
    ASSERT_TRUE(files.contains(english));
    const QImage a(QDir(dir.path()).filePath(chinese));
    const QImage b(QDir(dir.path()).filePath(english));
    EXPECT_EQ(a.size(), b.size());
    // The texts differ, the pictures with them.
    EXPECT_NE(a, b);
  }
}

// The tools' windows and the auto-EQ preview, which only shows once the fit has run on the
// imported room measurement.
TEST(PageShots, SessionWritesTheToolsOfATuningSession) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QProcess program;
  program.start(QStringLiteral(VELTRANO_PAGE_SHOTS_PROGRAM),
                {QStringLiteral("--session"), dir.path()});
  ASSERT_TRUE(program.waitForFinished(-1));
  ASSERT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
  const QStringList expected{QStringLiteral("autoeq_dialog.png"), QStringLiteral("session_ab.png"),
                             QStringLiteral("session_differences.png"),
                             QStringLiteral("session_monitor.png"),
                             QStringLiteral("session_snapshots.png")};
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name), expected);
  for (const QString& name : expected)
    EXPECT_FALSE(QImage(QDir(dir.path()).filePath(name)).isNull()) << name.toStdString();
}

}  // namespace
