#include <QApplication>
#include <QWindow>

#include "app/main_window.h"
#include "link/device_link.h"
#include "ui/dialogs.h"
#include "ui/paint.h"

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

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // Lets the desktop match the window to veltrano.desktop and its icon.
  QGuiApplication::setDesktopFileName(QStringLiteral("veltrano"));
  ui::InstallFontSubstitutions();
  ui::QtDialogs dialogs;
  RingWnd_window window(devlink::TheLink(), dialogs);
  ShowWithFrameAt(window, QPoint(0, 0));
  return app.exec();
}
