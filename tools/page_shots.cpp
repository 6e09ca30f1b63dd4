// Renders the main window with each page shown, in both modes, to PNG files, showing the
// simulated device's factory state as the program does right after connecting.
// Usage: veltrano-page-shots [--lang zh|en] [output folder [measurement]]   (runs on the
// offscreen platform)
// With a room measurement, also the singing front page with it on the left channel's chart, as
// "导入测量..." shows it, in measurement_front.png. The pictures are the README's, so they are
// Chinese unless --lang says otherwise, whatever the locale; another language's file names end
// in its name (page_02_singing_en.png).
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "app/main_window.h"
#include "controls/eq_chart.h"
#include "devicesim/device_state.h"
#include "link/device_link.h"
#include "link/full_state.h"
#include "pages/channel_page.h"
#include "shell/page_host.h"
#include "shell/tab_buttons.h"
#include "translations/language.h"
#include "ui/dialogs.h"
#include "ui/menu_bar.h"
#include "ui/paint.h"

namespace {

using ui::SilentDialogs;

// Answers the measurement import with the file given and the channel it offers.
class MeasurementDialogs : public SilentDialogs {
 public:
  explicit MeasurementDialogs(QString path) : path_(std::move(path)) {}
  QString GetOpenFileName(QWidget*, const ui::FileRequest&) override { return path_; }
  int AskItem(QWidget*, const QString&, const QString&, const QStringList&, int current) override {
    return current;
  }

 private:
  QString path_;
};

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
  for (int i = 1; i < argc; ++i) {
    const QString arg = QString::fromLocal8Bit(argv[i]);
    if (arg == QStringLiteral("--lang")) {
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
