#include "app/main_window.h"

#include "ui/colours.h"
#include "ui/paint.h"

RingWnd_window::RingWnd_window() {
  setWindowTitle(QStringLiteral("Veltrano V1.2"));
  setFixedSize(1000, 730);
  ui::SetFaceColour(this, ui::kFaceColour);
}
