#include "app/measurement_command.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <memory>

#include "app/channel_edits.h"
#include "app/tuning_file_commands.h"
#include "audio/audio.h"
#include "controls/eq_chart.h"
#include "eqfit/channel_bands.h"
#include "files/atomic_save.h"
#include "files/calibration_file.h"
#include "files/file_result.h"
#include "files/response_file.h"
#include "measure/measurement.h"
#include "measure/rew_text.h"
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
    dialogs_.ShowWarning(
        parent_, tr("错误"),
        ui::Translate(files::DescribeFileFailure(path.toStdString(), read.error->message)));
    return tr("没有导入测量: %1 (%2)").arg(name, ui::Translate(read.error->message));
  }
  const eqmath::Curve measurement{read.curve.hz, read.curve.db};

  // The channel: the first one of the page on show, unless the user picks another.
  const auto channels = params::EqChannels();
  const int picked = dialogs_.AskItem(parent_, tr("导入测量"), tr("测量的声道:"), EqChannelTitles(),
                                      FirstChannelOfPage(host_.CurrentPage()));
  if (picked < 0 || picked >= static_cast<int>(channels.size())) return {};
  const params::EqChannel& channel = channels[static_cast<size_t>(picked)];
  if (const std::optional<QString> why = Show(measurement, channel)) {
    if (why->isEmpty()) return {};
    dialogs_.ShowWarning(parent_, tr("错误"), tr("%1\n%2").arg(path, *why));
    return tr("没有导入测量: %1 (%2)").arg(name, *why);
  }
  return tr("已导入测量: %1 → %2").arg(name, EqChannelTitle(channel));
}

std::optional<QString> MeasurementCommands::Show(const eqmath::Curve& curve,
                                                 const params::EqChannel& channel) {
  RingWnd_WndEQChart* chart = ChartOfChannel(host_, channel);
  if (!chart) return QString();
  // Drawn smoothed, with its level moved onto the chart's 0 dB line as the fit aligns it.
  eqfit::FitSettings settings;
  settings.ranges = eqfit::RangesOfChannel(channel);
  const eqfit::ChannelBands bands = eqfit::BandsOfChannel(channel, Reader(host_));
  const eqfit::FitProblem problem(curve, {}, bands.corners, settings);
  if (!problem.Error().Empty()) return ui::Translate(problem.Error());
  eqmath::Curve shown = problem.Smoothed();
  for (double& db : shown.db)
    db += problem.LevelOffset();

  Clear();
  channel_ = &channel;
  measurement_ = curve;
  chart->SetMeasurement(shown);
  host_.ShowPage(channel.page);
  return std::nullopt;
}

QString MeasurementCommands::Measure() {
  const audio::NodeList nodes = audio::ListNodes();
  if (nodes.error) {
    dialogs_.ShowWarning(parent_, tr("错误"), ui::Translate(*nodes.error));
    return {};
  }
  ui::MeasureRequest request;
  auto lines = [](const std::vector<audio::Node>& list, QStringList& names,
                  std::vector<int>& counts) {
    for (const audio::Node& n : list) {
      names << QStringLiteral("%1 (%2)").arg(QString::fromStdString(n.description),
                                             QString::fromStdString(n.name));
      counts.push_back(n.Channels());
    }
  };
  lines(nodes.playback, request.playback, request.playbackChannels);
  lines(nodes.capture, request.capture, request.captureChannels);
  request.channels = EqChannelTitles();
  request.channel = FirstChannelOfPage(host_.CurrentPage());
  request.level = measure::kDefaultLevelDbfs;
  request.maxLevel = measure::kMaxLevelDbfs;
  // The meter follows the capture node and channel shown; it stops before the sweep plays.
  struct Meter {
    int capture = -1, channel = 0;
    std::unique_ptr<audio::InputMeter> meter;
  };
  auto meter = std::make_shared<Meter>();
  request.meter = [meter, &nodes](int capture, int channel,
                                  std::optional<double> sensitivity) -> QString {
    if (capture < 0 || capture >= static_cast<int>(nodes.capture.size())) return {};
    if (!meter->meter || meter->capture != capture || meter->channel != channel) {
      meter->meter.reset();
      meter->meter = std::make_unique<audio::InputMeter>(
          nodes.capture[static_cast<size_t>(capture)].name, channel);
      meter->capture = capture;
      meter->channel = channel;
    }
    if (const std::optional<params::Text> why = meter->meter->Error()) return ui::Translate(*why);
    const std::optional<double> peak = meter->meter->TakePeakDbfs();
    if (!peak) return tr("输入电平: —");
    const double dbfs = std::max(*peak, -99.9);
    if (!sensitivity) return tr("输入电平: %1 dBFS").arg(dbfs, 0, 'f', 1);
    return tr("输入电平: %1 dBFS（%2 dB SPL）")
        .arg(dbfs, 0, 'f', 1)
        .arg(dbfs - *sensitivity + 94, 0, 'f', 1);
  };
  const std::optional<ui::MeasureChoice> choice = dialogs_.AskMeasure(parent_, request);
  meter->meter.reset();
  const auto channels = params::EqChannels();
  if (!choice || choice->playback < 0 ||
      choice->playback >= static_cast<int>(nodes.playback.size()) || choice->capture < 0 ||
      choice->capture >= static_cast<int>(nodes.capture.size()) || choice->channel < 0 ||
      choice->channel >= static_cast<int>(channels.size()))
    return {};

  measure::MeasureOptions o;
  o.playback = nodes.playback[static_cast<size_t>(choice->playback)].name;
  o.capture = nodes.capture[static_cast<size_t>(choice->capture)].name;
  o.outputChannel = choice->outputChannel;
  o.inputChannel = choice->inputChannel;
  o.loopbackOutput = choice->loopbackOutput;
  o.loopbackInput = choice->loopbackInput;
  o.levelDbfs = choice->level;
  measure::Calibration calibration;
  if (choice->sensitivity) {
    calibration.sensitivity = choice->sensitivity;
    o.calibration = &calibration;
  }
  if (!choice->calibration.isEmpty()) {
    const files::CalibrationRead read =
        files::ReadCalibrationFile(QFile::encodeName(choice->calibration).toStdString());
    if (!read.Ok()) {
      const QString why = ui::Translate(read.error->message);
      dialogs_.ShowWarning(parent_, tr("错误"), tr("%1\n%2").arg(choice->calibration, why));
      return tr("没有测量: %1").arg(why);
    }
    calibration = measure::Calibration::Of(read.calibration);
    calibration.sensitivity = choice->sensitivity;
    o.calibration = &calibration;
  }

  measure::Measurement result;
  const bool finished = dialogs_.RunWithProgress(
      parent_, tr("正在测量..."),
      [&o, &result](const std::function<void(double)>& progress, const std::atomic<bool>& cancel) {
        o.progress = progress;
        o.cancel = &cancel;
        result = measure::Measure(o);
      });
  if (!finished) return tr("测量已取消");
  if (!result.Ok()) {
    const QString why = ui::Translate(*result.error);
    dialogs_.ShowWarning(parent_, tr("错误"), why);
    return tr("没有测量: %1").arg(why);
  }
  const params::EqChannel& channel = channels[static_cast<size_t>(choice->channel)];
  if (const std::optional<QString> why = Show({result.response.hz, result.response.db}, channel)) {
    if (why->isEmpty()) return {};
    dialogs_.ShowWarning(parent_, tr("错误"), *why);
    return tr("没有测量: %1").arg(*why);
  }
  if (!choice->saveTo.isEmpty()) {
    const std::string text = measure::WriteRewText(
        result.response, measure::DescribeMeasurement(o, result, "Veltrano " VELTRANO_VERSION,
                                                      choice->calibration.toStdString()));
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const files::FileResult saved = files::SaveAtomically(
        QFile::encodeName(choice->saveTo).toStdString(), {bytes, text.size()});
    if (!saved.Ok()) {
      dialogs_.ShowWarning(
          parent_, tr("错误"),
          ui::Translate(files::DescribeFileFailure(choice->saveTo.toStdString(), saved)));
    }
  }
  const QString title = EqChannelTitle(channel);
  if (!result.arrivalMs)
    return tr("已测量: %1 (信噪比 %2 dB)").arg(title).arg(result.snrDb, 0, 'f', 1);
  return tr("已测量: %1 (信噪比 %2 dB，到达时间 %3 ms)")
      .arg(title)
      .arg(result.snrDb, 0, 'f', 1)
      .arg(*result.arrivalMs, 0, 'f', 2);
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
