#include <QApplication>

#include "app/main_window.h"
#include "link/device_link.h"
#include "ui/dialogs.h"
#include "ui/paint.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ui::InstallFontSubstitutions();
  ui::QtDialogs dialogs;
  RingWnd_window window(devlink::TheLink(), dialogs);
  window.move(0, 0);
  window.show();
  return app.exec();
}
