#include "app/filter_import_command.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <span>

#include "app/channel_edits.h"
#include "controls/eq_chart.h"
#include "eqfit/channel_bands.h"
#include "eqfit/channel_filters.h"
#include "eqfit/filter_landing.h"
#include "files/atomic_save.h"
#include "params/names.h"
#include "shell/page_host.h"
#include "ui/dialogs.h"
#include "ui/texts.h"

namespace {

using eqmath::EqBand;

struct Texts {
  Q_DECLARE_TR_FUNCTIONS(FilterImport)
};

const params::EqChannel* ChannelAt(int index) {
  const auto channels = params::EqChannels();
  if (index < 0 || index >= static_cast<int>(channels.size())) return nullptr;
  return &channels[static_cast<size_t>(index)];
}

params::ValueReader ValuesOf(RingWnd_WndTabs& host) {
  return [&host](int number, int sub) { return host.QueryParameter(number, sub); };
}

QString BandText(const EqBand& b) {
  return QStringLiteral("%1 Hz %2 dB Q %3")
      .arg(b.frequency, 0, 'f', 0)
      .arg(b.gain == 0 ? 0.0 : b.gain, 0, 'f', 1)
      .arg(b.q, 0, 'f', 2);
}

// The file's whole response (shelves and passes too, which no band point can show) above the
// channel's after the import, on the program's own chart. The charts only show: a drag there
// would change nothing.
class ImportCharts : public QWidget {
 public:
  ImportCharts() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    for (auto [chart, name, caption] :
         {std::tuple(&file_, "file", QT_TRANSLATE_NOOP("FilterImport", "文件的响应:")),
          std::tuple(&channel_, "channel", QT_TRANSLATE_NOOP("FilterImport", "导入后的响应:"))}) {
      layout->addWidget(new QLabel(Texts::tr(caption), this));
      *chart = new RingWnd_WndEQChart(this);
      (*chart)->setObjectName(QString::fromLatin1(name));
      (*chart)->setMinimumSize(600, 200);
      (*chart)->setAttribute(Qt::WA_TransparentForMouseEvents);
      layout->addWidget(*chart);
    }
    Show({}, {});
  }

  void Show(const eqmath::Curve& file, std::span<const EqBand> channel) {
    Fill(*file_, {});
    if (file.Empty()) {
      file_->ClearMeasurement();
    } else {
      file_->SetMeasurement(file);
    }
    Fill(*channel_, channel);
  }

 private:
  // A file of more filters than the chart has points shows its first ones.
  static void Fill(RingWnd_WndEQChart& chart, std::span<const EqBand> bands) {
    const int count = std::min(static_cast<int>(bands.size()), RingWnd_WndEQChart::kMaxBands);
    chart.SetIdentity(0, count);
    for (int i = 0; i < count; ++i) {
      const EqBand& b = bands[static_cast<size_t>(i)];
      chart.SetBand(i, b.kind, b.frequency, b.gain, b.q);
    }
    chart.SelectBand(-1);
    chart.Refresh();
  }

  RingWnd_WndEQChart* file_ = nullptr;
  RingWnd_WndEQChart* channel_ = nullptr;
};

eqfit::FilterImportPlan PlanOf(const QString& path, const params::EqChannel& channel,
                               RingWnd_WndTabs& host) {
  // Read without blocking and up to a limit: a pipe or /dev/zero picked here must not hang or
  // fill the window.
  return eqfit::PlanFilterImportFile(QFile::encodeName(path).toStdString(), channel,
                                     ValuesOf(host));
}

QString RefusalOf(const eqfit::FilterImportPlan& plan) {
  if (!plan.error) return {};
  QString text = ui::Translate(plan.error->message);
  if (plan.error->measurement) text = Texts::tr("%1（测量数据请用“导入测量...”导入）").arg(text);
  if (!plan.error->text.empty())
    text += QLatin1Char('\n') + QString::fromStdString(plan.error->text);
  return text;
}

}  // namespace

QString RunFilterImport(QWidget* parent, ui::Dialogs& dialogs, RingWnd_WndTabs& host,
                        params::EditHistory& history) {
  const auto charts = std::make_unique<ImportCharts>();
  auto preview = [&](const QString& path, int index) {
    ui::FilterImportPreview shown;
    charts->Show({}, {});
    const params::EqChannel* channel = ChannelAt(index);
    if (!channel) {
      shown.refusal = Texts::tr("请选择目标声道");
      return shown;
    }
    // Read and fitted off the window's thread, from a copy of the channel's values.
    const app::ChannelSnapshot snapshot(host, *channel);
    eqfit::FilterImportPlan plan;
    const bool ran = dialogs.RunWithProgress(
        parent, Texts::tr("导入滤波器"),
        Texts::tr("正在计算%1的频段...").arg(app::EqChannelTitle(*channel)),
        [&](const std::atomic<bool>& cancel, const std::function<void(double)>& progress) {
          plan = eqfit::PlanFilterImportFile(QFile::encodeName(path).toStdString(), *channel,
                                             snapshot.Reader(), {progress, &cancel, {}});
        });
    if (!ran) {
      shown.refusal = Texts::tr("预览已取消");
      return shown;
    }
    shown.refusal = RefusalOf(plan);
    if (plan.error) return shown;
    const std::vector<EqBand> old = eqfit::BandsOfChannel(*channel, snapshot.Reader()).peaking;
    for (size_t i = 0; i < plan.bands.size() && i < old.size(); ++i) {
      shown.lines
          << Texts::tr("频段%1: %2 → %3").arg(i + 1).arg(BandText(old[i]), BandText(plan.bands[i]));
    }
    for (const params::Text& w : plan.warnings)
      shown.warnings << ui::Translate(w);
    charts->Show(plan.fileResponse, plan.bands);
    return shown;
  };
  const std::optional<ui::FilterImportChoice> choice = dialogs.AskFilterImport(
      parent,
      {app::EqChannelTitles(), app::FirstChannelOfPage(host.CurrentPage()), preview, charts.get()});
  if (!choice) return {};
  const params::EqChannel* channel = ChannelAt(choice->channel);
  if (!channel) return {};
  // The file is read again: it may have changed since the dialog showed it.
  const eqfit::FilterImportPlan plan = PlanOf(choice->path, *channel, host);
  if (plan.error) {
    dialogs.ShowWarning(parent, Texts::tr("错误"), RefusalOf(plan));
    return {};
  }
  const QString done = Texts::tr("导入滤波器: %1").arg(app::EqChannelTitle(*channel));
  // Every value goes as its band editor sends it, in the plan's order; together one step.
  if (!app::ApplyChannelSettings(host, history, *channel, plan.settings, done.toStdString()))
    return {};
  return done;
}

QString RunFilterExport(QWidget* parent, ui::Dialogs& dialogs, RingWnd_WndTabs& host) {
  const std::optional<ui::FilterExportChoice> choice = dialogs.AskFilterExport(
      parent, {app::EqChannelTitles(),
               app::FirstChannelOfPage(host.CurrentPage()),
               {Texts::tr("Equalizer APO 滤波器"), Texts::tr("REW 滤波器设置")}});
  if (!choice) return {};
  const params::EqChannel* channel = ChannelAt(choice->channel);
  if (!channel || choice->path.isEmpty()) return {};
  // A name typed without a suffix gets the one the dialogs look for, or the file would be
  // hidden by their "*.txt".
  QString path = choice->path;
  if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".txt");
  const std::string text = eqfit::WriteChannelFilters(
      *channel, ValuesOf(host),
      choice->format == 1 ? files::FilterFileFormat::kRew : files::FilterFileFormat::kEqualizerApo);
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const files::FileResult result =
      files::SaveAtomically(QFile::encodeName(path).toStdString(), {bytes, text.size()});
  if (!result.Ok()) {
    dialogs.ShowWarning(parent, Texts::tr("错误"),
                        ui::Translate(files::DescribeFileFailure(path.toStdString(), result)));
    return Texts::tr("没有导出: %1 (%2)")
        .arg(path, ui::Translate(files::FileFailureReason(result)));
  }
  return Texts::tr("导出滤波器: %1 → %2")
      .arg(app::EqChannelTitle(*channel), QFileInfo(path).fileName());
}
