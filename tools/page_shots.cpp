// Renders the main window with each page shown, in both modes, to PNG files.
// Usage: veltrano-page-shots [output folder]   (runs on the offscreen platform)
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <cstdio>

#include "app/main_window.h"
#include "link/device_link.h"
#include "shell/tab_buttons.h"
#include "ui/dialogs.h"
#include "ui/paint.h"

namespace {

// Nothing here asks the user anything.
class SilentDialogs : public ui::Dialogs {
 public:
  bool AskYesNo(QWidget*, const QString&, const QString&) override { return false; }
  void ShowInformation(QWidget*, const QString&, const QString&) override {}
  void ShowWarning(QWidget*, const QString&, const QString&) override {}
  QString GetOpenFileName(QWidget*, const QString&, const QString&) override { return {}; }
  QString GetSaveFileName(QWidget*, const QString&, const QString&) override { return {}; }
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ui::InstallFontSubstitutions();
  const QString outDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("shots");
  if (!QDir().mkpath(outDir)) {
    std::fprintf(stderr, "cannot create %s\n", qPrintable(outDir));
    return 1;
  }
  devlink::DeviceLink link;
  SilentDialogs dialogs;
  RingWnd_window window(link, dialogs, /*startScan=*/false);
  window.show();
  for (int page = 0; page < 11; ++page) {
    const bool singing = page < 6;
    window.PageButtons()->SetMode(singing ? 1 : 0);
    window.PageButtons()->SelectPage(page);
    QApplication::processEvents();
    const QString path = QStringLiteral("%1/page_%2_%3.png")
                             .arg(outDir)
                             .arg(page, 2, 10, QLatin1Char('0'))
                             .arg(singing ? QStringLiteral("singing") : QStringLiteral("movie"));
    if (!window.grab().save(path)) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
      return 1;
    }
    std::printf("%s\n", qPrintable(path));
  }
  return 0;
}
