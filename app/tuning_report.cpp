/*
 * Builds the report in memory as a PDF and then saves it to the given path in one step. Pages
 * keeps the pen's height on the page, and Settings and Channel draw through it, so text, rows and
 * pictures flow from page to page in the order of the calls. The settings and the differences come
 * from one snapshot of the tuning, while the mode and the channels' bands are read from the live
 * access. The charts are the window's own, borrowed and changed for the drawing.
 */
#include "app/tuning_report.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>

#include "app/channel_edits.h"
#include "app/difference_list.h"
#include "app/tuning_file_commands.h"
#include "controls/eq_chart.h"
#include "eqfit/channel_bands.h"
#include "eqfit/fitter.h"
#include "files/atomic_save.h"
#include "link/tuning_diff.h"
#include "link/tuning_file.h"
#include "params/names.h"
#include "shell/page_host.h"
#include "ui/paint.h"
#include "ui/texts.h"

namespace app {

namespace {

// A4 at 96 dots per inch: the page in the window's pixels.
constexpr int kDpi = 96;
// Half an inch at this resolution. The writer's own margins are set to zero, so this is the only
// blank border.
constexpr int kMargin = 48;

// Lays out lines and pictures down the pages, starting a page where the next one does not fit.
class Pages {
 public:
  Pages(QPdfWriter& writer, QPainter& painter) : writer_(writer), painter_(painter) {
    // A4 is about 794 by 1123 pixels here, which leaves lines of about 698 pixels and a lowest
    // edge near 1075.
    bottom_ = painter_.viewport().height() - kMargin;
    width_ = painter_.viewport().width() - 2 * kMargin;
    y_ = kMargin;
  }
  int Width() const { return width_; }

  void Heading(const QString& text) {
    Space(8);
    Text(text, ui::SongFont(13, 700));
    Space(2);
  }
  void Text(const QString& text, const QFont& font = ui::SongFont(9)) {
    painter_.setFont(font);
    // Measured with the same font, width and wrapping as the drawing below, so that y_ moves by
    // exactly what is drawn. The height of 10000 only leaves room to wrap.
    const QRect box =
        painter_.boundingRect(QRect(kMargin, 0, width_, 10000), Qt::TextWordWrap, text);
    Need(box.height());
    painter_.drawText(QRect(kMargin, y_, width_, box.height()), Qt::TextWordWrap, text);
    y_ += box.height();
  }
  // Columns at the given widths, each row one line.
  void Row(const QStringList& cells, const std::vector<int>& widths, bool bold = false) {
    painter_.setFont(ui::SongFont(9, bold ? 700 : 400));
    const int h = painter_.fontMetrics().height() + 2;
    Need(h);
    int x = kMargin;
    // Cells without a width are dropped, and each column keeps 4 pixels free as a gap to the next.
    for (qsizetype i = 0; i < cells.size() && i < static_cast<qsizetype>(widths.size()); ++i) {
      const int w = widths[static_cast<size_t>(i)];
      painter_.drawText(QRect(x, y_, w - 4, h), Qt::AlignLeft | Qt::AlignVCenter, cells[i]);
      x += w;
    }
    y_ += h;
  }
  void Picture(const QImage& image) {
    // Wide pictures shrink and small ones keep their size: 1396 by 600 on a 698 pixel line becomes
    // 698 by 300. The max keeps an empty image from dividing by zero.
    const int w = std::min(width_, image.width());
    const int h = image.height() * w / std::max(1, image.width());
    Need(h);
    painter_.drawImage(QRect(kMargin, y_, w, h), image);
    y_ += h + 4;
  }
  void Space(int h) { y_ += h; }
  // Keeps what follows together on one page.
  void Need(int h) {
    // At the top of a page nothing is gained by a new one: an item taller than the page would only
    // leave an empty page before it.
    if (y_ + h <= bottom_ || y_ == kMargin) return;
    writer_.newPage();
    y_ = kMargin;
  }

 private:
  QPdfWriter& writer_;
  QPainter& painter_;
  int bottom_;
  int width_;
  int y_;
};

QString ModeOf(devlink::ParameterAccess& access) {
  // Only the lowest bit decides: flags of 3 give singing, flags of 2 give movie.
  const int flags = static_cast<int>(access.GetParameter(params::num::kModeFlags, 0));
  return ui::Translate(
      params::ModeText((flags & 1) ? params::Mode::kSinging : params::Mode::kMovie));
}

// Settings off the equalisers' bands, page by page.
void Settings(Pages& pages, const devlink::FullStateBlock& tuning) {
  pages.Heading(ReportTexts::tr("电平、延时、分频点和其他设置"));
  const std::vector<int> widths{200, 300, pages.Width() - 500};
  pages.Row({ReportTexts::tr("页面"), ReportTexts::tr("参数"), ReportTexts::tr("数值")}, widths,
            true);
  for (const params::NamedParameter& p : params::ParameterNames()) {
    // Rows with a band number are left to the tables that Channel draws.
    if (p.band > 0) continue;
    pages.Row(
        {PlaceText(p), ui::Translate(p.labelText), ValueText(p, devlink::BlockValue(tuning, p))},
        widths);
  }
}

// The reader holds a reference, so access must outlive it.
params::ValueReader Reader(devlink::ParameterAccess& access) {
  return [&access](int number, int sub) { return access.GetParameter(number, sub); };
}

void Channel(Pages& pages, const params::EqChannel& channel, devlink::ParameterAccess& access,
             RingWnd_WndTabs& host, const ReportMeasurement* measured) {
  // Moves to a new page early, so that the heading does not stand alone at the foot of a page with
  // its chart on the next.
  pages.Need(320);
  pages.Heading(EqChannelTitle(channel));
  const eqfit::ChannelBands bands = eqfit::BandsOfChannel(channel, Reader(access));
  RingWnd_WndEQChart* chart = ChartOfChannel(host, channel);
  if (measured) {
    // Drawn as "导入测量..." draws it: smoothed, its level on the chart's 0 dB line.
    eqfit::FitSettings settings;
    settings.ranges = eqfit::RangesOfChannel(channel);
    const eqfit::FitProblem problem(measured->curve, {}, bands.corners, settings);
    if (problem.Error().Empty()) {
      eqmath::Curve shown = problem.Smoothed();
      for (double& db : shown.db)
        db += problem.LevelOffset();
      if (chart) chart->SetMeasurement(shown);
      // The residual is worked out against the bands the channel has now; nothing is fitted here.
      pages.Text(
          ReportTexts::tr("测量的残差 (均方根): %1 dB").arg(problem.Rms(bands.peaking), 0, 'f', 1));
    } else {
      pages.Text(ReportTexts::tr("测量无法使用: %1").arg(ui::Translate(problem.Error())));
    }
  }
  if (chart) {
    // Without the selection's Q handles, which say nothing on paper.
    const int selected = chart->SelectedBand();
    chart->SelectBand(-1);
    chart->Refresh();
    pages.Picture(chart->RenderImage());
    chart->SelectBand(selected);
    chart->Refresh();
  }
  const std::vector<int> widths{80, 160, 160, 120};
  pages.Row({ReportTexts::tr("频段"), ReportTexts::tr("频率 (Hz)"), ReportTexts::tr("增益 (dB)"),
             ReportTexts::tr("Q值")},
            widths, true);
  for (size_t i = 0; i < bands.peaking.size(); ++i) {
    const eqmath::EqBand& b = bands.peaking[i];
    // Bands are numbered from 1. A gain of negative zero is replaced, as it would print as "-0.0".
    pages.Row({QString::number(i + 1), QString::number(b.frequency, 'f', 0),
               QString::number(b.gain == 0 ? 0.0 : b.gain, 'f', 1), QString::number(b.q, 'f', 2)},
              widths);
  }
}

}  // namespace

QString WriteTuningReport(const QString& path, devlink::ParameterAccess& access,
                          RingWnd_WndTabs& host, const ReportRequest& request) {
  const devlink::FullStateBlock tuning = devlink::BuildFullStateBlock(access);
  QBuffer pdf;
  pdf.open(QIODevice::WriteOnly);
  {
    // The inner block ends the painter and then the writer, in that order, which completes the
    // PDF. The buffer may be read only after that.
    QPdfWriter writer(&pdf);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(kDpi);
    writer.setTitle(ReportTexts::tr("调音报告"));
    writer.setCreator(QStringLiteral("Veltrano"));
    QPainter painter(&writer);
    if (!painter.isActive()) return ReportTexts::tr("无法生成 PDF");
    Pages pages(writer, painter);
    pages.Text(ReportTexts::tr("调音报告"), ui::SongFont(18, 700));
    pages.Space(6);
    pages.Text(
        ReportTexts::tr("日期: %1").arg(request.when.toString(QStringLiteral("yyyy-MM-dd HH:mm"))));
    pages.Text(ReportTexts::tr("端口: %1").arg(request.port));
    pages.Text(ReportTexts::tr("模式: %1").arg(ModeOf(access)));
    pages.Text(ReportTexts::tr("调音数据: %1").arg(request.tuning));
    Settings(pages, tuning);
    for (const params::EqChannel& c : params::EqChannels()) {
      // Channels are matched by address, so a measurement must point into the list of
      // params::EqChannels(). The first match counts.
      const auto it = std::find_if(request.measurements.begin(), request.measurements.end(),
                                   [&c](const ReportMeasurement& m) { return m.channel == &c; });
      Channel(pages, c, access, host, it == request.measurements.end() ? nullptr : &*it);
    }
    if (request.reference) {
      pages.Heading(
          ReportTexts::tr("与参考 %1 的不同（参考 → 本调音）").arg(request.referenceName));
      // The reference goes first, to agree with the direction of the arrow in the heading.
      const QStringList lines = DifferenceLines(devlink::DiffTunings(*request.reference, tuning));
      if (lines.isEmpty()) pages.Text(ReportTexts::tr("没有不同的参数"));
      for (const QString& line : lines)
        pages.Text(line);
    }
  }
  const QByteArray bytes = pdf.data();
  // The target is first touched here, so a failure to start the painter leaves an existing report
  // as it was.
  const files::FileResult saved = files::SaveAtomically(
      QFile::encodeName(path).toStdString(),
      {reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size())});
  return saved.Ok() ? QString() : ui::Translate(files::FileFailureReason(saved));
}

}  // namespace app
