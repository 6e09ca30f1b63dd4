#include "shell/page_host.h"

#include <QMouseEvent>
#include <cmath>

#include "ui/colours.h"
#include "ui/paint.h"

namespace {
constexpr double kQueryThreshold = 1e-7;
}  // namespace

RingTabEx::RingTabEx(QWidget* parent) : QWidget(parent) {
  setFont(ui::SongFont(9));
}

void RingTabEx::AddPage(QWidget* page) {
  page->setParent(this);
  page->move(kDisplayOrigin);
  page->setVisible(pages_.empty());
  if (pages_.empty()) selected_ = 0;
  pages_.push_back(page);
}

void RingTabEx::Select(int entry) {
  if (entry < 0 || entry >= static_cast<int>(pages_.size()) || entry == selected_) return;
  if (selected_ >= 0) pages_[selected_]->hide();
  selected_ = entry;
  pages_[entry]->show();
}

void RingTabEx::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    event->accept();
    return;
  }
  QWidget::mousePressEvent(event);
}

RingWnd_WndTabs::RingWnd_WndTabs(QWidget* parent, devlink::SendPacer& pacer, PageFactory factory)
    : ui::Window(parent) {
  ui::SetFaceColour(this, ui::kFaceColour);
  setFixedSize(1000, 520);
  container_ = new RingTabEx(this);
  container_->setGeometry(0, 0, 1000, 520);
  const PageContext context{pacer, [this](const DevicePage* from, int number, int sub,
                                          double value) { ShowOnTwins(from, number, sub, value); }};
  for (int n = 0; n < kPageCount; ++n) {
    DevicePage* page = factory(n, container_, context);
    page->setFixedSize(DevicePage::kWidth, DevicePage::kHeight);
    pages_[n] = page;
    container_->AddPage(page);
  }
}

void RingWnd_WndTabs::ShowPage(int page) {
  if (container_->Selected() != page) container_->Select(page);
}

void RingWnd_WndTabs::BroadcastParameter(int number, int sub, double value) {
  for (DevicePage* page : pages_)
    page->SetParameter(number, sub, value);
}

void RingWnd_WndTabs::ShowOnTwins(const DevicePage* from, int number, int sub, double value) {
  for (DevicePage* page : pages_) {
    if (page != from) page->SetParameter(number, sub, value);
  }
}

double RingWnd_WndTabs::QueryParameter(int number, int sub) {
  for (DevicePage* page : pages_) {
    const double v = page->GetParameter(number, sub);
    if (std::fabs(v) > kQueryThreshold) return v;
  }
  return 0.0;
}

// Pages without charts or without a channel pair answer these with nothing.
void RingWnd_WndTabs::RefreshCharts() {
  for (DevicePage* page : pages_)
    page->RefreshCharts();
  ApplyLinkFlag();
}

void RingWnd_WndTabs::ApplyLinkFlag() {
  for (DevicePage* page : pages_)
    page->ApplyLinkFlag();
}

DevicePage* RingWnd_WndTabs::Page(int number) const {
  return number >= 0 && number < kPageCount ? pages_[number] : nullptr;
}
