#include "shell/tab_buttons.h"

#include "link/command_sink.h"
#include "params/codecs.h"
#include "params/directory.h"
#include "params/shared_flags.h"
#include "shell/control_bar.h"
#include "shell/page_host.h"
#include "ui/colours.h"
#include "ui/paint.h"

namespace {

struct ButtonSpec {
  int x;
  const char* caption;
};

constexpr ButtonSpec kPageButtons[] = {
    {70, "话 筒"},      {135, "效 果"},     {200, "左 右"},  {265, "中 置"},
    {330, "后环/侧环"}, {395, "超重低"},    {600, "功 能"},  {665, "左 右"},
    {730, "中 置"},     {795, "后环/侧环"}, {860, "超重低"},
};
constexpr const char* kMuteCaptions[] = {"前左静音", "前右静音", "前中静音", "重低静音",
                                         "后左静音", "后右静音", "侧左静音", "侧右静音"};
constexpr int kSingingPages = 6;

}  // namespace

RingWnd_WindTabBtn::RingWnd_WindTabBtn(QWidget* parent, RingWnd_WndTabs* host,
                                       RingWnd_WindCtrl* controlBar, devlink::CommandSink& sink,
                                       std::function<bool()> isOnline)
    : ui::Window(parent),
      host_(host),
      controlBar_(controlBar),
      sink_(sink),
      isOnline_(std::move(isOnline)) {
  ui::SetFaceColour(this, ui::kFaceColour);
  setFixedSize(1000, 70);
  auto make = [this](const QString& caption, int x, int y, int w) {
    auto* button = new ui::ColourButton(caption, this);
    button->setGeometry(x, y, w, 25);
    button->SetFaceColour(ui::kNormalColour);
    return button;
  };
  for (int p = 0; p < 11; ++p) {
    pageButtons_[p] = make(QString::fromUtf8(kPageButtons[p].caption), kPageButtons[p].x, 2, 60);
    connect(pageButtons_[p], &QPushButton::clicked, this, [this, p] { SelectPage(p); });
  }
  modeButtons_[0] = make(QStringLiteral("唱歌模式"), 5, 2, 60);
  modeButtons_[1] = make(QStringLiteral("电影模式"), 535, 2, 60);
  connect(modeButtons_[0], &QPushButton::clicked, this, [this] { OnModeClicked(true); });
  connect(modeButtons_[1], &QPushButton::clicked, this, [this] { OnModeClicked(false); });
  for (int k = 0; k < 8; ++k) {
    muteButtons_[k] = make(QString::fromUtf8(kMuteCaptions[k]), 70 + 85 * k, 35, 80);
    connect(muteButtons_[k], &QPushButton::clicked, this, [this, k] { OnMuteClicked(k); });
  }
  SetMode(1);
  SetMuteBits(0);
}

void RingWnd_WindTabBtn::SelectPage(int page) {
  if (page == currentPage_ || page < 0 || page > 10) return;
  if (currentPage_ >= 0) pageButtons_[currentPage_]->SetFaceColour(ui::kNormalColour);
  pageButtons_[page]->SetFaceColour(ui::kSelectedColour);
  if (host_) host_->ShowPage(page);
  currentPage_ = page;
}

void RingWnd_WindTabBtn::SetMode(double value) {
  const int m = static_cast<int>(params::TruncateTowardZero(value));
  if (m == currentMode_) return;
  const bool singing = m != 0;
  modeButtons_[0]->SetFaceColour(singing ? ui::kSelectedColour : ui::kNormalColour);
  modeButtons_[1]->SetFaceColour(singing ? ui::kNormalColour : ui::kSelectedColour);
  for (int p = 0; p < 11; ++p)
    pageButtons_[p]->setEnabled((p < kSingingPages) == singing);
  SelectPage(singing ? 0 : kSingingPages);
  currentMode_ = m;
}

void RingWnd_WindTabBtn::OnModeClicked(bool singing) {
  // Online the device decides: the screen follows its report of the mode flags.
  if (!isOnline_ || !isOnline_()) SetMode(singing ? 1 : 0);
  const int flags = params::GetModeFlags();
  params::SetModeFlags(singing ? (flags | 1) : (flags & ~1));
  devlink::SendValue(sink_, params::CommandCode(params::num::kModeFlags), params::GetModeFlags());
  if (controlBar_) controlBar_->ShowSource();
}

void RingWnd_WindTabBtn::SetMuteBits(double value) {
  muteBits_ = static_cast<int>(params::TruncateTowardZero(value));
  RecolourMutes();
}

void RingWnd_WindTabBtn::OnMuteClicked(int k) {
  muteBits_ ^= kMuteBit[k];
  devlink::SendValue(sink_, params::CommandCode(params::num::kMuteBits), muteBits_);
  RecolourMutes();
}

void RingWnd_WindTabBtn::RecolourMutes() {
  for (int k = 0; k < 8; ++k) {
    muteButtons_[k]->SetFaceColour((muteBits_ & kMuteBit[k]) ? ui::kNormalColour
                                                             : ui::kSelectedColour);
  }
}
