#include <QApplication>
#include <QScreen>
#include <QWindow>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "app/main_window.h"
#include "app/port_choice.h"
#include "app/start_up.h"
#include "app/zoom.h"
#include "link/device_link.h"
#include "ui/dialogs.h"
#include "ui/paint.h"
#include "ui/settings.h"
#include "ui/texts.h"

namespace {

// Shows a top level whose outer frame, caption included, has its corner at `frameTopLeft`.
// QWidget::move before the first show cannot do this on X11: the frame is unknown until the
// window manager has framed the window, so Qt hands the position over as the client area's and
// the caption ends up above the screen. The native window takes the frame position itself, and
// its size is settled first because any later resize makes the position the client's again.
void ShowWithFrameAt(QWidget& window, QPoint frameTopLeft) {
  window.adjustSize();
  window.winId();
  window.windowHandle()->setFramePosition(frameTopLeft);
  window.show();
}

// Written before the toolkit starts: the handler below runs where nothing may be looked up.
std::string displayUnreachable;

// While the toolkit starts, a display it cannot reach ends the program with one clear line
// instead of Qt's plugin report and an abort.
void StartUpMessages(QtMsgType type, const QMessageLogContext&, const QString&) {
  if (type != QtFatalMsg) return;
  std::fprintf(stderr, "%s\n", displayUnreachable.c_str());
  std::_Exit(1);
}

// Qt reads its scale factor once, as the application starts: the zoom and the screen decide it
// from a first look at the screen before that. Only the window's own zoom is added to what the
// desktop (or QT_SCALE_FACTOR) asks for.
void ApplyZoom(const char* program) {
  const int zoom = app::RememberedZoom(ui::SettingsFile());
  double screenScale = 1.0;
  QSize available;
  {
    int probeArgc = 1;
    char* probeArgv[] = {const_cast<char*>(program), nullptr};
    const QGuiApplication probe(probeArgc, probeArgv);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      screenScale = screen->devicePixelRatio();
      available = screen->availableGeometry().size() * screenScale;
    }
  }
  const double scale = app::FittedScale(zoom, screenScale, available);
  if (std::abs(scale - 1.0) < 0.005) return;
  const double given = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble();
  qputenv("QT_SCALE_FACTOR", QByteArray::number((given > 0 ? given : 1.0) * scale, 'f', 3));
}

}  // namespace

int main(int argc, char** argv) {
  startup::Options options;
  if (const auto done = startup::ParseCommandLine(argc, argv, options, std::cout, std::cerr))
    return *done;
  if (const std::string missing = startup::MissingDisplay(options.language); !missing.empty()) {
    std::cerr << missing << '\n';
    return 1;
  }
  const char* display = std::getenv("WAYLAND_DISPLAY");
  if (display == nullptr || *display == '\0') display = std::getenv("DISPLAY");
  displayUnreachable =
      startup::DisplayUnreachable(options.language, display != nullptr ? display : "");
  const QtMessageHandler usual = qInstallMessageHandler(StartUpMessages);
  ApplyZoom(argv[0]);
  QApplication app(argc, argv);
  qInstallMessageHandler(usual);
  // Lets the desktop match the window to veltrano.desktop and its icon.
  QGuiApplication::setDesktopFileName(QStringLiteral("veltrano"));
  const lang::Translations translations(options.language);
  // Before anything reads the settings: the start port below, the window's last folder.
  const QString settingsNotice = ui::SetUpSettings();
  ui::InstallFontSubstitutions();
  ui::QtDialogs dialogs;
  if (options.verbose) {
    // The log line is rendered on the receive worker's thread: the translators are only read.
    devlink::TheLink().SetRejectLog([](const params::Text& line) {
      std::cerr << "veltrano: " << ui::Translate(line).toStdString() << '\n';
    });
  }
  RingWnd_window window(devlink::TheLink(), dialogs, true, app::StartPort(options.port));
  // Once the window is there: the line on standard error also says the start got this far.
  QStringList notices;
  if (!settingsNotice.isEmpty()) notices.append(settingsNotice);
  if (!translations.Missing().empty())
    notices.append(QString::fromStdString(translations.Missing()));
  for (const QString& notice : notices)
    std::cerr << "veltrano: " << notice.toStdString() << '\n';
  if (!notices.isEmpty()) window.ShowStartNotice(notices.join(QStringLiteral("; ")));
  ShowWithFrameAt(window, QPoint(0, 0));
  return app.exec();
}
