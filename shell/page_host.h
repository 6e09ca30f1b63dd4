#pragma once
#include <array>
#include <functional>

#include "pages/device_page.h"
#include "ui/window.h"

// The page container: shows one page at a time, paints nothing of its own and ignores left
// clicks, so pages change only through the page buttons.
class RingTabEx : public QWidget {
 public:
  explicit RingTabEx(QWidget* parent);
  void AddPage(QWidget* page);
  void Select(int entry);
  int Selected() const { return selected_; }
  // Where the pages sit inside the container.
  static constexpr QPoint kDisplayOrigin{2, 2};

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  std::vector<QWidget*> pages_;
  int selected_ = -1;
};

// The page host: eleven pages, and the hub through which parameter writes and reads reach them.
class RingWnd_WndTabs : public ui::Window {
 public:
  using PageFactory =
      std::function<DevicePage*(int number, QWidget* parent, const PageContext& context)>;
  // Pages send through pacer; it must outlive the host.
  RingWnd_WndTabs(QWidget* parent, devlink::SendPacer& pacer, PageFactory factory = CreatePage);

  void ShowPage(int page);
  int CurrentPage() const { return container_->Selected(); }
  void BroadcastParameter(int number, int sub, double value);
  // A value one page sent, shown on every other page that owns it; nothing is sent.
  void ShowOnTwins(const DevicePage* from, int number, int sub, double value);
  double QueryParameter(int number, int sub);
  void RefreshCharts();
  void ApplyLinkFlag();
  DevicePage* Page(int number) const;

  static constexpr int kContainerId = 19925;

 private:
  RingTabEx* container_;
  std::array<DevicePage*, kPageCount> pages_{};
};
