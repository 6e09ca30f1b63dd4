#include "app/measurement_command.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "app/channel_edits.h"
#include "app/tuning_file_commands.h"
#include "controls/eq_chart.h"
#include "eqfit/channel_bands.h"
#include "files/file_result.h"
#include "files/response_file.h"
#include "params/page_registry.h"
#include "shell/page_host.h"
#include "ui/dialogs.h"
#include "ui/texts.h"

namespace app {

namespace {

params::ValueReader Reader(RingWnd_WndTabs& host) {
  return [&host](int number, int sub) { return host.QueryParameter(number, sub); };
}

}  // namespace

QString MeasurementCommands::Import() {
  const QString path =
      dialogs_.GetOpenFileName(parent_, {tr("打开测量数据文件"),
                                         tr("测量数据|*.txt;*.frd;*.csv|所有文件|*.*||"),
                                         TuningFileFolder(),
                                         {}});
  if (path.isEmpty()) return {};
  const QString name = QFileInfo(path).fileName();
  const files::CurveRead read = files::ReadMeasurementFile(QFile::encodeName(path).toStdString());
  if (read.error) {
    params::Text why = read.error->message;
    if (read.error->filterList)
      why = params::Tr(QT_TRANSLATE_NOOP("veltrano", "%1（滤波器请用“导入滤波器...”导入）"), {why});
    dialogs_.ShowWarning(parent_, tr("错误"),
                         ui::Translate(files::DescribeFileFailure(path.toStdString(), why)));
    return tr("没有导入测量: %1 (%2)").arg(name, ui::Translate(why));
  }
  const eqmath::Curve measurement{read.curve.hz, read.curve.db};

  // The channel: the first one of the page on show, unless the user picks another.
  const auto channels = params::EqChannels();
  const int picked = dialogs_.AskItem(parent_, tr("导入测量"), tr("测量的声道:"), EqChannelTitles(),
                                      FirstChannelOfPage(host_.CurrentPage()));
  if (picked < 0 || picked >= static_cast<int>(channels.size())) return {};
  const params::EqChannel& channel = channels[static_cast<size_t>(picked)];
  RingWnd_WndEQChart* chart = ChartOfChannel(host_, channel);
  if (!chart) return {};

  // Drawn smoothed, with its level moved onto the chart's 0 dB line as the fit aligns it.
  eqfit::FitSettings settings;
  settings.ranges = eqfit::RangesOfChannel(channel);
  const eqfit::ChannelBands bands = eqfit::BandsOfChannel(channel, Reader(host_));
  const eqfit::FitProblem problem(measurement, {}, bands.corners, settings);
  if (!problem.Error().Empty()) {
    const QString why = ui::Translate(problem.Error());
    dialogs_.ShowWarning(parent_, tr("错误"), tr("%1\n%2").arg(path, why));
    return tr("没有导入测量: %1 (%2)").arg(name, why);
  }
  eqmath::Curve shown = problem.Smoothed();
  for (double& db : shown.db)
    db += problem.LevelOffset();

  Clear();
  channel_ = &channel;
  measurement_ = measurement;
  chart->SetMeasurement(shown);
  host_.ShowPage(channel.page);
  return tr("已导入测量: %1 → %2").arg(name, EqChannelTitle(channel));
}

QString MeasurementCommands::AutoEq() {
  if (!channel_) {
    dialogs_.ShowInformation(parent_, tr("自动均衡"),
                             tr("请先用 \"导入测量...\" 导入这个声道的测量数据"));
    return {};
  }
  const eqfit::ChannelFit fit =
      eqfit::FitChannel(*channel_, measurement_, {}, eqfit::FitSettings{}, Reader(host_));
  if (!fit.error.Empty()) {
    dialogs_.ShowWarning(parent_, tr("错误"), ui::Translate(fit.error));
    return {};
  }
  QStringList lines;
  lines << tr("%1: 均方根误差 %2 dB → %3 dB")
               .arg(EqChannelTitle(*channel_))
               .arg(fit.rmsCurrent, 0, 'f', 2)
               .arg(fit.fit.rmsAfter, 0, 'f', 2);
  for (const params::BandSetting& s : fit.settings) {
    if (!s.oldValue || *s.oldValue != s.newValue) lines << SettingLine(s);
  }
  if (!dialogs_.AskYesNo(parent_, tr("自动均衡"),
                         tr("%1\n\n要设置这些数值吗?").arg(lines.join(QLatin1Char('\n')))))
    return {};
  const QString title = EqChannelTitle(*channel_);
  ApplyChannelSettings(host_, history_, *channel_, fit.settings,
                       tr("自动均衡: %1").arg(title).toStdString());
  return tr("自动均衡: %1 (均方根误差 %2 dB → %3 dB)")
      .arg(title)
      .arg(fit.rmsCurrent, 0, 'f', 2)
      .arg(fit.fit.rmsAfter, 0, 'f', 2);
}

QString MeasurementCommands::Clear() {
  if (!channel_) return {};
  if (RingWnd_WndEQChart* chart = ChartOfChannel(host_, *channel_)) chart->ClearMeasurement();
  channel_ = nullptr;
  measurement_ = {};
  return tr("已清除测量");
}

}  // namespace app
