#include <QApplication>

#include "app/main_window.h"
#include "ui/paint.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ui::InstallFontSubstitutions();
  RingWnd_window window;
  window.show();
  return app.exec();
}
