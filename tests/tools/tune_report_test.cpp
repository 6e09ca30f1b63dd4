// veltrano-tune report: the PDF read back with poppler's tools, as a customer's viewer would.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QRegularExpression>

#include "tests/tools/tune_run.h"

namespace {

// A poppler tool's standard output; it must be there (poppler-utils).
QString Poppler(const QString& tool, const QStringList& args) {
  // The wait has no time limit, and it also returns false when the program could not be started,
  // so a missing tool fails here. The checks are EXPECT because ASSERT needs a function that
  // returns void.
  QProcess p;
  p.start(tool, args);
  EXPECT_TRUE(p.waitForFinished(-1)) << tool.toStdString() << " did not run";
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  return QString::fromUtf8(p.readAllStandardOutput());
}

// Takes the number after "Pages:" in what pdfinfo prints, so "Pages:   7" gives 7. Without such a
// line the result is -1, which cannot pass the check for at least six pages.
int PageCount(const QString& pdf) {
  const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                                        .match(Poppler(QStringLiteral("pdfinfo"), {pdf}));
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Adds to the factory file of TuneTool a second tuning, room.slv, that differs from it in two
// values, so that a report against the factory reference has differences to list.
class TuneReport : public TuneTool {
 protected:
  void SetUp() override {
    TuneTool::SetUp();
    tuning_ = Path(QStringLiteral("room.slv"));
    // These two values are what the first test looks for in the text: the gain goes from 0.0 to
    // -3.5 dB and the music volume from 40 to 20. Change them here and the expected lines must
    // follow.
    const ToolRun set =
        RunTune({QStringLiteral("set"), factory_, QStringLiteral("front-left.band2.gain=-3.5"),
                 QStringLiteral("music.volume=20"), QStringLiteral("-o"), tuning_});
    ASSERT_EQ(set.exitCode, 0) << set.err.toStdString();
  }
  // The report in a language, with the demo room measured on the front left.
  QString Report(const QString& name, const QString& lang) {
    const QString pdf = Path(name);
    const ToolRun r = RunTune({QStringLiteral("report"), tuning_, QStringLiteral("--reference"),
                               factory_, QStringLiteral("--measurement"),
                               QStringLiteral("front-left=") + QStringLiteral(VELTRANO_DEMO_ROOM),
                               QStringLiteral("--port"), QStringLiteral("COM3"),
                               QStringLiteral("-o"), pdf, QStringLiteral("--lang"), lang});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return pdf;
  }
  QString tuning_;
};

TEST_F(TuneReport, HoldsTheTuningTheChartsAndTheDifferencesInBothLanguages) {
  const QString zh = Report(QStringLiteral("zh.pdf"), QStringLiteral("zh"));
  // With -layout the text keeps its columns, which the pattern for the band table relies on, and
  // "-" sends it to standard output, where Poppler() picks it up.
  const QString text =
      Poppler(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), zh, QStringLiteral("-")});
  for (const char* wanted :
       {"调音报告", "端口: COM3", "模式: 唱歌模式", "调音数据: room.slv", "唱歌模式 左右 左声道",
        "测量的残差 (均方根):", "与参考 factory.dat 的不同（参考 → 本调音）",
        "左声道 频段2 增益: 0.0 dB → -3.5 dB", "音乐音量: 40 → 20"}) {
    EXPECT_TRUE(text.contains(QString::fromUtf8(wanted))) << wanted;
  }
  // The band table: frequency in hertz, gain with one decimal, Q.
  EXPECT_TRUE(text.contains(
      QRegularExpression(QStringLiteral("\\n\\s*2\\s+\\d+\\s+-3\\.5\\s+\\d\\.\\d\\d"))));
  // Kept for the English report below, which must come out at the same number of pages.
  const int pages = PageCount(zh);
  EXPECT_GE(pages, 6);

  const QString en = Report(QStringLiteral("en.pdf"), QStringLiteral("en"));
  const QString english =
      Poppler(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), en, QStringLiteral("-")});
  for (const char* wanted :
       {"Commissioning report", "Port: COM3", "Differences from the reference factory.dat",
        "Frequency (Hz)", "Gain (dB)"}) {
    EXPECT_TRUE(english.contains(QString::fromUtf8(wanted))) << wanted;
  }
  EXPECT_EQ(PageCount(en), pages);

  // The first chart's page as a picture: the chart as the window paints it, dark with a bright
  // curve, not an empty page.
  Poppler(QStringLiteral("pdftoppm"),
          {QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-png"), QStringLiteral("-f"),
           QStringLiteral("3"), QStringLiteral("-l"), QStringLiteral("3"), zh,
           Path(QStringLiteral("page"))});
  QImage page;
  // pdftoppm pads the page number to the width of the last page's number: page-3.png in a report
  // of up to nine pages, page-03.png from ten on.
  for (const QString& name : {QStringLiteral("page-3.png"), QStringLiteral("page-03.png")})
    if (page.load(Path(name))) break;
  ASSERT_FALSE(page.isNull());
  int dark = 0;
  // The comparison counts as 0 or 1, so the sum is the number of pixels with a grey value under
  // 64.
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x)
      dark += qGray(page.pixel(x, y)) < 64;
  // More than a twentieth of the page must be dark: a picture of 300 by 400 pixels needs over 6000
  // such pixels, more than lines of text on white would be likely to give.
  EXPECT_GT(dark, page.width() * page.height() / 20);
}

TEST_F(TuneReport, RefusesWhatItCannotUse) {
  const QString pdf = Path(QStringLiteral("x.pdf"));
  // Arguments added to an otherwise valid report command, and a piece of the message that must
  // come back. The three cases are a measurement without "=", an unknown channel and a file that
  // is not there.
  struct Case {
    QStringList args;
    const char* says;
  } const cases[] = {
      {{QStringLiteral("--measurement"), QStringLiteral("front-left")}, "应写成 声道=文件"},
      {{QStringLiteral("--measurement"),
        QStringLiteral("nowhere=") + QStringLiteral(VELTRANO_DEMO_ROOM)},
       "未知的声道 nowhere"},
      {{QStringLiteral("--measurement"), QStringLiteral("front-left=/nonexistent")},
       "/nonexistent"},
  };
  for (const Case& c : cases) {
    const ToolRun r =
        RunTune(QStringList{QStringLiteral("report"), tuning_, QStringLiteral("-o"), pdf} + c.args);
    EXPECT_EQ(r.exitCode, 1) << c.says;
    EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.says))) << r.err.toStdString();
    // The cases share one output path, so a PDF left behind by one refusal would be noticed here
    // at once.
    EXPECT_FALSE(QFile::exists(pdf));
  }
}

}  // namespace
