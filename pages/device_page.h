#pragma once
#include <functional>
#include <span>

#include "params/edit_history.h"
#include "params/page_registry.h"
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
  // A recorded edit applied again as the user would make it: shown wherever the value is
  // shown, sent the way the control sends it, copied to a joint-tuned partner.
  virtual void ApplyUserValues(std::span<const params::EditValue> /*values*/) {}
  // The control that shows (number, sub) on this page; nullptr when the page has none.
  virtual QWidget* ControlOf(int /*number*/, int /*sub*/) const { return nullptr; }
};

// What a page needs from the host: the ordered way to the device, and a way to show a value
// it sent on the other pages that show the same parameter (display only).
struct PageContext {
  devlink::SendPacer& pacer;
  std::function<void(const DevicePage* from, int number, int sub, double value)> showOnTwins;
  // Where the page's user edits are recorded for undo, and its page number; none in tests of a
  // lone page.
  params::EditRecorder* edits = nullptr;
  int page = -1;
};

// Page numbers of the page host: the rows of the page registry.
using params::PageNumber;
using enum params::PageNumber;

// Creates page n of the registry as a child of parent; nullptr for any other number.
DevicePage* CreatePage(int number, QWidget* parent, const PageContext& context);
