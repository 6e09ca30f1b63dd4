#pragma once
#include "ui/window.h"

// The one main window of the program.
class RingWnd_window : public ui::Window {
 public:
  RingWnd_window();
};
