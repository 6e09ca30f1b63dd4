// Renders the main window with each page shown, in both modes, to PNG files, showing the
// simulated device's factory state as the program does right after connecting.
// Usage: veltrano-page-shots [--lang zh|en] [--session] [output folder [measurement]]   (runs on
// the offscreen platform)
// With --session, instead of the pages, the tools of a tuning session: A/B with B live, the
// difference list, the snapshots and the frame monitor, as session_*.png, and the preview
// "自动均衡" shows for the left front channel over the demo's room measurement (that of
// resources/demo-room.txt), as autoeq_dialog.png.
// With a room measurement, also the singing front page with it on the left channel's chart, as
// "导入测量..." shows it, in measurement_front.png. The pictures are the README's, so they are
// Chinese unless --lang says otherwise, whatever the locale; another language's file names end
// in its name (page_02_singing_en.png).
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "app/main_window.h"
#include "app/snapshot_store.h"
#include "controls/eq_chart.h"
#include "devicesim/device_state.h"
#include "eqfit/room_model.h"
#include "link/command_frames.h"
#include "link/device_link.h"
#include "link/frame_trace.h"
#include "link/full_state.h"
#include "link/tuning_diff.h"
#include "pages/channel_page.h"
#include "params/codecs.h"
#include "params/names.h"
#include "shell/page_host.h"
#include "shell/tab_buttons.h"
#include "translations/language.h"
#include "ui/dialogs.h"
#include "ui/menu_bar.h"
#include "ui/paint.h"

namespace {

using ui::SilentDialogs;

// Answers the measurement import with the file given and the channel it offers; the auto-EQ
// preview is the real dialog, written to a file once it shows and then cancelled.
class MeasurementDialogs : public SilentDialogs {
 public:
  explicit MeasurementDialogs(QString path) : path_(std::move(path)) {}
  void SetPath(QString path) { path_ = std::move(path); }
  void SetPreviewPath(QString path) { previewPath_ = std::move(path); }
  bool PreviewSaved() const { return previewSaved_; }
  QString GetOpenFileName(QWidget*, const ui::FileRequest&) override { return path_; }
  int AskItem(QWidget*, const QString&, const QString&, const QStringList&, int current) override {
    return current;
  }
  bool AskAutoEq(QWidget* parent, const QString& title, const ui::AutoEqPreview& preview) override {
    QTimer::singleShot(0, [this] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!dialog) return;
      previewSaved_ = dialog->grab().save(previewPath_);
      dialog->reject();
    });
    ui::QtDialogs().AskAutoEq(parent, title, preview);
    return false;
  }

 private:
  QString path_;
  QString previewPath_;
  bool previewSaved_ = false;
};

// The auto-EQ preview of the left front channel over the demo's room, the model's seed 3
// (resources/demo-room.txt is veltrano-make-room --seed 3).
bool AutoEqShot(RingWnd_window& window, MeasurementDialogs& dialogs, const QString& outDir,
                const QString& suffix) {
  QTemporaryDir folder;
  const QString room = folder.filePath(QStringLiteral("room.txt"));
  QFile file(room);
  const std::string text = eqfit::RewText(eqfit::MeasureRoom(eqfit::RandomRoom(3)),
                                          {"Synthetic measurement: veltrano-make-room's room"});
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(text.data(), static_cast<qint64>(text.size())) !=
          static_cast<qint64>(text.size())) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(room));
    return false;
  }
  file.close();
  const QString path = outDir + QStringLiteral("/autoeq_dialog%1.png").arg(suffix);
  dialogs.SetPath(room);
  dialogs.SetPreviewPath(path);
  window.PageButtons()->SetMode(1);
  window.PageButtons()->SelectPage(params::kPageFrontLeftRight);
  window.Menu()->Action(cmd::kImportMeasurement)->trigger();
  QApplication::processEvents();
  if (window.Measurement().HasMeasurement()) window.Menu()->Action(cmd::kAutoEq)->trigger();
  if (!dialogs.PreviewSaved()) {
    std::fprintf(stderr, "cannot show the auto-EQ preview or write %s\n", qPrintable(path));
    return false;
  }
  std::printf("%s\n", qPrintable(path));
  return true;
}

// Selects the band with the strongest gain on every chart, so its curve and value labels show;
// the pass corners are left alone, they have no gain to show.
void SelectStrongestBands(RingWnd_WndTabs& host) {
  for (int n = 0; n < kPageCount; ++n) {
    const auto* page = dynamic_cast<const pages::ChannelPage*>(host.Page(n));
    if (!page) continue;
    for (int c = 0; c < page->ChannelCount(); ++c) {
      RingWnd_WndEQChart* chart = page->Chart(c);
      int strongest = 1;
      for (int b = 1; b < page->LastBand(); ++b) {
        if (std::fabs(chart->GetBandGain(b)) > std::fabs(chart->GetBandGain(strongest))) {
          strongest = b;
        }
      }
      // Storing a band's own gain selects it without changing it.
      chart->SetBandGain(strongest, chart->GetBandGain(strongest));
      chart->Refresh();
    }
  }
}

// The window with B live, the difference list, the snapshots and the frame monitor.
bool SessionShots(RingWnd_window& window, const devlink::FullStateBlock& a, const QString& outDir,
                  const QString& suffix) {
  devlink::FullStateBlock b = a;
  const std::pair<const char*, double> changes[] = {{"front-left.band2.gain", -4.5},
                                                    {"front-right.band2.gain", -4.5},
                                                    {"front-left.band6.frequency", 3150},
                                                    {"subwoofer.volume", 6},
                                                    {"music.volume", 34}};
  for (const auto& [name, value] : changes) {
    if (const params::NamedParameter* p = params::FindParameterName(name))
      devlink::SetBlockValue(b, *p, value);
  }
  devlink::SealFullStateBlock(b.data());
  auto save = [&](QWidget* w, const char* name) {
    QApplication::processEvents();
    const QString path =
        outDir + QStringLiteral("/session_%1%2.png").arg(QLatin1String(name), suffix);
    if (!w->grab().save(path)) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
      return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
  };

  window.PageButtons()->SetMode(1);
  window.PageButtons()->SelectPage(params::kPageFrontLeftRight);
  window.SetB(b, QStringLiteral("b.slv"));
  window.SwitchAb();
  if (!save(&window, "ab")) return false;
  window.SwitchAb();

  window.CompareWith(RingWnd_window::tr("快照 %1").arg(QStringLiteral("客厅 初调")), b);
  window.Differences()->resize(720, 300);
  if (!save(window.Differences(), "differences")) return false;
  window.Differences()->close();

  QTemporaryDir folder;
  app::SnapshotStore store(QFile::encodeName(folder.path()).toStdString());
  store.Add("客厅 初调", "均衡之前", "2026-12-18T20:05:00Z", a, {});
  store.Add("客厅 自动均衡", "前置 -4.5 dB @ 125 Hz", "2026-12-18T20:40:00Z", b, {});
  window.SetSnapshotFolder(folder.path());
  window.ShowSnapshots();
  window.Snapshots()->resize(720, 260);
  if (!save(window.Snapshots(), "snapshots")) return false;
  window.Snapshots()->close();

  window.ShowFrameMonitor();
  std::vector<devlink::TraceRow> rows;
  devlink::FrameTracer tracer([&rows](std::vector<devlink::TraceRow> got) {
    rows.insert(rows.end(), got.begin(), got.end());
  });
  const params::NamedParameter& freq = *params::FindParameterName("front-left.band2.frequency");
  const params::NamedParameter& gain = *params::FindParameterName("front-left.band2.gain");
  const devlink::CommandFrame gainFrame =
      devlink::GainFrame(params::CommandCode(gain.number), gain.sub, -4.5);
  std::vector<uint8_t> out(devlink::kPollFrame.begin(), devlink::kPollFrame.end());
  const devlink::CommandFrame freqFrame =
      devlink::FrequencyFrame(params::CommandCode(freq.number), freq.sub, 125);
  out.insert(out.end(), freqFrame.begin(), freqFrame.end());
  tracer.OnChunkStarting(out);
  const uint8_t format[] = {19, 237, 2, 0, 0x5A, 0xA5};
  tracer.OnFrameReceived(format, {{params::num::kStreamFormat, 0, 2}});
  window.Monitor()->NoteHeld(gainFrame, 270);
  tracer.OnChunkStarting(gainFrame);
  const uint8_t bad[] = {19, 237, 200, 0, 0x5A, 0xA5};
  devlink::FrameRejection rejection;
  devlink::DecodeDeviceFrame(bad, &rejection);
  tracer.OnFrameRejected(bad, devlink::DescribeRejection(rejection, bad));
  window.Monitor()->AddRows(rows);
  window.Monitor()->resize(820, 260);
  if (!save(window.Monitor(), "monitor")) return false;
  window.Monitor()->close();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  const std::optional<std::string> langName = lang::LangArgument(argc, argv);
  const std::optional<lang::Language> language =
      langName ? lang::LanguageNamed(*langName) : lang::Language::kChinese;
  if (!language) {
    std::fprintf(stderr, "--lang: zh or en\n");
    return 2;
  }
  QStringList positional;
  bool session = false;
  for (int i = 1; i < argc; ++i) {
    const QString arg = QString::fromLocal8Bit(argv[i]);
    if (arg == QStringLiteral("--session")) {
      session = true;
    } else if (arg == QStringLiteral("--lang")) {
      ++i;
    } else if (!arg.startsWith(QStringLiteral("--lang="))) {
      positional << arg;
    }
  }
  QApplication app(argc, argv);
  ui::InstallFontSubstitutions();
  const lang::Translations translations(*language);
  const QString suffix = *language == lang::Language::kChinese
                             ? QString()
                             : QStringLiteral("_") + QString::fromStdString(*langName);
  const QString outDir = positional.value(0, QStringLiteral("shots"));
  const QString measurement = positional.value(1);
  if (!QDir().mkpath(outDir)) {
    std::fprintf(stderr, "cannot create %s\n", qPrintable(outDir));
    return 1;
  }
  devlink::DeviceLink link;
  MeasurementDialogs dialogs(measurement);
  RingWnd_window window(link, dialogs, /*startScan=*/false);

  // The device's values, shown as a device report or a loaded tuning file shows them.
  const devicesim::DeviceState device;
  const devlink::FullStateBlock& block = device.Block();
  if (devlink::ApplyFullStateBlock(block.data(), block.size(), window) != 0) {
    std::fprintf(stderr, "the device state was refused\n");
    return 1;
  }
  window.PageHost()->RefreshCharts();
  SelectStrongestBands(*window.PageHost());
  window.SetOnlineState(true);
  window.show();
  if (session) {
    return SessionShots(window, block, outDir, suffix) &&
                   AutoEqShot(window, dialogs, outDir, suffix)
               ? 0
               : 1;
  }

  for (int page = 0; page < kPageCount; ++page) {
    const bool singing = params::FindPage(page)->mode == params::Mode::kSinging;
    window.PageButtons()->SetMode(singing ? 1 : 0);
    window.PageButtons()->SelectPage(page);
    QApplication::processEvents();
    const QString path = QStringLiteral("%1/page_%2_%3%4.png")
                             .arg(outDir)
                             .arg(page, 2, 10, QLatin1Char('0'))
                             .arg(singing ? QStringLiteral("singing") : QStringLiteral("movie"))
                             .arg(suffix);
    if (!window.grab().save(path)) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
      return 1;
    }
    std::printf("%s\n", qPrintable(path));
  }
  if (!measurement.isEmpty()) {
    window.PageButtons()->SetMode(1);
    window.PageButtons()->SelectPage(params::kPageFrontLeftRight);
    window.Menu()->Action(cmd::kImportMeasurement)->trigger();
    QApplication::processEvents();
    const QString path = outDir + QStringLiteral("/measurement_front%1.png").arg(suffix);
    if (!window.Measurement().HasMeasurement() || !window.grab().save(path)) {
      std::fprintf(stderr, "cannot show the measurement or write %s\n", qPrintable(path));
      return 1;
    }
    std::printf("%s\n", qPrintable(path));
  }
  return 0;
}
