/*
 * Puts a room measurement on one channel's chart and turns it into band settings. A curve comes
 * from a file or from a sweep through the sound server, and both ways end in Land, which removes
 * the effect of the bands, draws the smoothed curve and remembers channel and curve. AutoEq needs
 * that remembered state, fits on a background run and writes to the pages only after the preview
 * is accepted. Flatten works without a measurement. Sound nodes, dialogs and pages are addressed
 * by list index, so each index coming back from a dialog is range-checked first.
 */
#include "app/measurement_command.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <functional>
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

// Reads the pages live through a reference, so the reader must not outlive host and belongs on the
// window's thread; AutoEq gives its worker a snapshot reader instead.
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
    // A filter list picked by mistake gets the reader's own reason wrapped in a hint to the other
    // import command; the warning and the status text both carry it.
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
  // A negative index means the user cancelled; the upper bound keeps the lookup below inside the
  // list.
  if (picked < 0 || picked >= static_cast<int>(channels.size())) return {};
  const params::EqChannel& channel = channels[static_cast<size_t>(picked)];
  // Land has three outcomes: no value is success, an empty text ends quietly, and any other text
  // is a reason to show.
  if (const std::optional<QString> why = Land(measurement, channel, tr("导入测量"))) {
    if (why->isEmpty()) return {};
    dialogs_.ShowWarning(parent_, tr("错误"), tr("%1\n%2").arg(path, *why));
    return tr("没有导入测量: %1 (%2)").arg(name, *why);
  }
  return tr("已导入测量: %1 → %2").arg(name, EqChannelTitle(channel));
}

// All that can refuse or cancel comes before Clear, so an earlier measurement stays on its chart
// until the new one is certain to replace it.
std::optional<QString> MeasurementCommands::Land(const eqmath::Curve& measurement,
                                                 const params::EqChannel& channel,
                                                 const QString& title) {
  RingWnd_WndEQChart* chart = ChartOfChannel(host_, channel);
  // Without a chart the empty text makes callers end as they do on a cancel, with no warning.
  if (!chart) return QString();

  // Once per measurement: a measurement taken with the bands on is turned into one without
  // them, so that the chart and the fit both see the room as the bands will meet it.
  const eqfit::ChannelBands bands = eqfit::BandsOfChannel(channel, Reader(host_));
  eqfit::MeasuredWith with = eqfit::MeasuredWith::kFlat;
  // A peaking band at 0 dB leaves the response as it is, so with all of them at 0 the two answers
  // would mean the same and the question is skipped.
  const bool anyBand = std::any_of(bands.peaking.begin(), bands.peaking.end(),
                                   [](const eqmath::EqBand& b) { return b.gain != 0; });
  if (anyBand) {
    const int answer =
        dialogs_.AskChoice(parent_, title,
                           tr("%1 现在有不为 0 dB 的频段。测量时这些频段是开着的，还是平直的?")
                               .arg(EqChannelTitle(channel)),
                           {tr("频段平直"), tr("当前的频段")});
    if (answer < 0) return QString();
    // Answers are indexes into the two choices above: 0 keeps kFlat, 1 says the present bands were
    // active during the measurement.
    if (answer == 1) with = eqfit::MeasuredWith::kCurrent;
  }
  const eqmath::Curve measured = eqfit::WithBandsFlat(measurement, bands, with);

  // Drawn smoothed, with its level moved onto the chart's 0 dB line as the fit aligns it.
  const eqfit::FitProblem problem(measured, {}, bands.corners,
                                  eqfit::ChannelSettings(channel, bands, {}));
  // The problem is built here only for its checks, smoothing and level offset; no fit is run.
  if (!problem.Error().Empty()) return ui::Translate(problem.Error());
  eqmath::Curve shown = problem.Smoothed();
  // The offset is added in dB, which shifts the curve without changing its shape: with an offset
  // of -75, a point at 78 dB is drawn at +3 dB.
  for (double& db : shown.db)
    db += problem.LevelOffset();

  // Must run while channel_ still names the old channel, because Clear uses it to find the chart
  // to wipe.
  Clear();
  channel_ = &channel;
  // AutoEq fits this unsmoothed curve at its own level; the shifted one kept below is for drawing,
  // here and in the preview.
  measurement_ = measured;
  chart->SetMeasurement(shown);
  shownMeasurement_ = shown;
  host_.ShowPage(channel.page);
  return std::nullopt;
}

// Lists the nodes, lets the dialog choose among them with a live input meter, sweeps behind a
// progress bar, then hands the response to Land. The optional file is written last, so a failed or
// cancelled measurement leaves none.
QString MeasurementCommands::Measure() {
  const audio::NodeList nodes = audio::ListNodes();
  if (nodes.error) {
    dialogs_.ShowWarning(parent_, tr("错误"), ui::Translate(*nodes.error));
    return {};
  }
  ui::MeasureRequest request;
  auto lines = [](const std::vector<audio::Node>& list, QStringList& names,
                  std::vector<int>& counts) {
    // Names and channel counts are filled in node order, so a row chosen in the dialog is also the
    // index into nodes.playback or nodes.capture.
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
  // Shared because a std::function must be copyable, which a captured unique_ptr would prevent,
  // and because this method has to stop the meter itself after the dialog.
  auto meter = std::make_shared<Meter>();
  request.meter = [meter, &nodes](int capture, int channel,
                                  std::optional<double> sensitivity) -> QString {
    if (capture < 0 || capture >= static_cast<int>(nodes.capture.size())) return {};
    if (!meter->meter || meter->capture != capture || meter->channel != channel) {
      // The old meter is closed before the next is constructed; assigning alone would build the
      // new one while the old was still open.
      meter->meter.reset();
      meter->meter = std::make_unique<audio::InputMeter>(
          nodes.capture[static_cast<size_t>(capture)].name, channel);
      meter->capture = capture;
      meter->channel = channel;
    }
    if (const std::optional<params::Text> why = meter->meter->Error()) return ui::Translate(*why);
    const std::optional<double> peak = meter->meter->TakePeakDbfs();
    if (!peak) return tr("输入电平: —");
    // The floor keeps silence printable, even if the peak is minus infinity.
    const double dbfs = std::max(*peak, -99.9);
    if (!sensitivity) return tr("输入电平: %1 dBFS").arg(dbfs, 0, 'f', 1);
    // Sensitivity is taken as the dBFS reading at 94 dB SPL: with -20 dBFS, a peak of -30 dBFS
    // gives -30 + 20 + 94 = 84 dB SPL.
    return tr("输入电平: %1 dBFS（%2 dB SPL）")
        .arg(dbfs, 0, 'f', 1)
        .arg(dbfs - *sensitivity + 94, 0, 'f', 1);
  };
  const std::optional<ui::MeasureChoice> choice = dialogs_.AskMeasure(parent_, request);
  // Done ahead of the checks below so that the input is released on a cancel too; the callback in
  // request still shares the Meter struct.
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
    // o holds a pointer to this local, so calibration has to stay in scope until the sweep has
    // finished.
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
    // The assignment from the file replaced the whole object, so the dialog's sensitivity is set
    // again, and an unset one stays unset.
    calibration.sensitivity = choice->sensitivity;
    o.calibration = &calibration;
  }

  measure::Measurement result;
  // The work fills result through a reference; it is read only once RunWithProgress has returned
  // true.
  const bool finished = dialogs_.RunWithProgress(
      parent_, tr("测量"), tr("正在测量..."),
      [&o, &result](const std::atomic<bool>& cancel, const std::function<void(double)>& progress) {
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
  // Land may still ask whether the bands were flat during the sweep; cancelling there also skips
  // saving the file.
  if (const std::optional<QString> why =
          Land({result.response.hz, result.response.db}, channel, tr("测量"))) {
    if (why->isEmpty()) return {};
    dialogs_.ShowWarning(parent_, tr("错误"), *why);
    return tr("没有测量: %1").arg(*why);
  }
  // The file gets the response as measured, before Land's band removal and smoothing. A failed
  // save only warns: the curve is already on the chart, so the status still reports a measurement.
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

// Works on the channel and curve Land stored. The fit's proposals go through a preview, and
// leaving at either stage keeps the pages as they were.
QString MeasurementCommands::AutoEq() {
  if (!channel_) {
    dialogs_.ShowInformation(parent_, tr("自动均衡"),
                             tr("请先用 \"导入测量...\" 导入这个声道的测量数据"));
    return {};
  }
  // The fit runs off the window's thread behind a progress bar; cancelled, nothing changes.
  const params::EqChannel& channel = *channel_;
  // The fit's thread reads a copy of the channel's values, never the pages.
  const ChannelSnapshot snapshot(host_, channel);
  const params::ValueReader copy = snapshot.Reader();
  const eqfit::ChannelBands bands = eqfit::BandsOfChannel(channel, copy);
  const eqmath::Curve measurement = measurement_;
  eqfit::ChannelFit fit;
  const bool ran = dialogs_.RunWithProgress(
      parent_, tr("自动均衡"), tr("正在拟合%1的频段...").arg(EqChannelTitle(channel)),
      [&](const std::atomic<bool>& cancel, const std::function<void(double)>& progress) {
        // The lambda captures locals by reference, so they must live until the run ends; fit is
        // used only if it was not cancelled.
        fit = eqfit::FitChannel(channel, measurement, {}, {}, copy, {progress, &cancel, {}});
      });
  if (!ran) return tr("自动均衡已取消");
  if (!fit.error.Empty()) {
    dialogs_.ShowWarning(parent_, tr("错误"), ui::Translate(fit.error));
    return {};
  }

  // The preview: the channel's chart with the new bands over the measurement, and the bands
  // old → new.
  const QString title = EqChannelTitle(channel);
  // Starting from the present bands lets a peaking band for which the fit returned nothing keep
  // its values in the preview.
  eqfit::ChannelBands after = bands;
  for (size_t i = 0; i < after.peaking.size() && i < fit.fit.bands.size(); ++i)
    after.peaking[i] = fit.fit.bands[i];
  auto chart = std::make_unique<RingWnd_WndEQChart>();
  chart->setObjectName(QStringLiteral("autoEqChart"));
  chart->setMinimumSize(985, 240);
  // The preview is for looking at only: mouse events pass through it, so its bands cannot be
  // dragged.
  chart->setAttribute(Qt::WA_TransparentForMouseEvents);
  if (RingWnd_WndEQChart* shown = ChartOfChannel(host_, channel)) {
    chart->SetFrequencyAxis(shown->Axis());
    chart->SetIdentity(0, shown->BandCount());
    size_t peaking = 0;
    for (int i = 0; i < shown->BandCount(); ++i) {
      eqmath::EqBand b = shown->Band(i);
      // The chart's list mixes band kinds while after.peaking holds peaking ones alone, hence the
      // separate counter. With another kind at index 0 and peaking bands at 1 and 2, those two
      // take entries 0 and 1.
      if (b.kind == eqmath::EqBandKind::Peaking && peaking < after.peaking.size())
        b = after.peaking[peaking++];
      chart->SetBand(i, b.kind, b.frequency, b.gain, b.q);
    }
    chart->SelectBand(-1);
    if (shown->HasMeasurement()) chart->SetMeasurement(shownMeasurement_);
    chart->Refresh();
  }
  QStringList lines;
  for (const params::BandSetting& s : fit.settings) {
    // Unchanged settings are left out of the list, while one with no known old value is shown. The
    // full fit.settings is what gets applied.
    if (!s.oldValue || *s.oldValue != s.newValue) lines << SettingLine(s);
  }
  const QString summary = tr("%1: 均方根误差 %2 dB → %3 dB")
                              .arg(title)
                              .arg(fit.rmsCurrent, 0, 'f', 2)
                              .arg(fit.fit.rmsAfter, 0, 'f', 2);
  if (!dialogs_.AskAutoEq(parent_, tr("自动均衡"), {summary, lines, chart.get()}))
    return tr("自动均衡已取消");
  ApplyChannelSettings(host_, history_, channel, fit.settings,
                       tr("自动均衡: %1").arg(title).toStdString());
  return tr("自动均衡: %1 (均方根误差 %2 dB → %3 dB)")
      .arg(title)
      .arg(fit.rmsCurrent, 0, 'f', 2)
      .arg(fit.fit.rmsAfter, 0, 'f', 2);
}

// Any channel can be picked, measured or not, and a drawn measurement stays where it is.
QString MeasurementCommands::Flatten() {
  const auto channels = params::EqChannels();
  const int picked = dialogs_.AskItem(parent_, tr("清平声道"), tr("要清平的声道:"),
                                      EqChannelTitles(), FirstChannelOfPage(host_.CurrentPage()));
  if (picked < 0 || picked >= static_cast<int>(channels.size())) return {};
  const params::EqChannel& channel = channels[static_cast<size_t>(picked)];
  const QString title = EqChannelTitle(channel);
  ApplyChannelSettings(host_, history_, channel, eqfit::FlatSettings(channel, Reader(host_)),
                       tr("清平声道: %1").arg(title).toStdString());
  return tr("清平声道: %1").arg(title);
}

// Without a measurement this does nothing and returns an empty text. Land calls it too and ignores
// the text.
QString MeasurementCommands::Clear() {
  if (!channel_) return {};
  if (RingWnd_WndEQChart* chart = ChartOfChannel(host_, *channel_)) chart->ClearMeasurement();
  channel_ = nullptr;
  measurement_ = {};
  return tr("已清除测量");
}

}  // namespace app
