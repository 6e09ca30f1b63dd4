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

}  // namespace
