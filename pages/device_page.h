#pragma once
#include <functional>

#include "ui/window.h"

namespace devlink {
class SendPacer;
}

// What the page host asks of every device page. Downward calls only show values; pages send
// to the device only for user edits.
class DevicePage : public ui::Window {
 public:
  using ui::Window::Window;
  static constexpr int kWidth = 1230;
  static constexpr int kHeight = 530;

  virtual void SetParameter(int /*number*/, int /*sub*/, double /*value*/) {}
  virtual double GetParameter(int /*number*/, int /*sub*/) { return 0.0; }
  virtual void RefreshCharts() {}
  virtual void ApplyLinkFlag() {}
};

// What a page needs from the host: the ordered way to the device, and a way to show a value
// it sent on the other pages that show the same parameter (display only).
struct PageContext {
  devlink::SendPacer& pacer;
  std::function<void(const DevicePage* from, int number, int sub, double value)> showOnTwins;
};

// Page numbers of the page host.
enum PageNumber : int {
  kPageMicrophone = 0,
  kPageEffect = 1,
  kPageFrontLeftRight = 2,
  kPageCentre = 3,
  kPageSurround = 4,
  kPageSubwoofer = 5,
  kPageFunction = 6,
  kPageMovieFrontLeftRight = 7,
  kPageMovieCentre = 8,
  kPageMovieSurround = 9,
  kPageMovieSubwoofer = 10,
  kPageCount = 11,
};

// Creates page n (0..10) as a child of parent.
DevicePage* CreatePage(int number, QWidget* parent, const PageContext& context);
