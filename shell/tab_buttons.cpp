#include "shell/tab_buttons.h"

#include "link/command_sink.h"
#include "params/codecs.h"
#include "params/directory.h"
#include "params/page_registry.h"
#include "params/shared_flags.h"
#include "shell/control_bar.h"
#include "shell/page_host.h"
#include "ui/colours.h"
#include "ui/paint.h"
#include "ui/texts.h"

namespace {

// The mode buttons open their mode's row; each page button follows the one before it.
constexpr int kModeButtonX[] = {5, 535};  // singing, movie
constexpr int kButtonPitch = 65;

int ButtonX(const params::PageInfo& page) {
  const int mode = page.mode == params::Mode::kSinging ? 0 : 1;
  return kModeButtonX[mode] + kButtonPitch * (page.number - params::FirstPageOf(page.mode) + 1);
}

constexpr const char* kMuteCaptions[] = {
    QT_TRANSLATE_NOOP("RingWnd_WindTabBtn", "前左静音"),
    QT_TRANSLATE_NOOP("RingWnd_WindTabBtn", "前右静音"),
    QT_TRANSLATE_NOOP("RingWnd_WindTabBtn", "前中静音"),
    QT_TRANSLATE_NOOP("RingWnd_WindTabBtn", "重低静音"),
    QT_TRANSLATE_NOOP("RingWnd_WindTabBtn", "后左静音"),
    QT_TRANSLATE_NOOP("RingWnd_WindTabBtn", "后右静音"),
    QT_TRANSLATE_NOOP("RingWnd_WindTabBtn", "侧左静音"),
    QT_TRANSLATE_NOOP("RingWnd_WindTabBtn", "侧右静音"),
};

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
  for (const params::PageInfo& page : params::Pages()) {
    const int p = page.number;
    pageButtons_[p] = make(ui::Translate(page.button), ButtonX(page), 2, 60);
    connect(pageButtons_[p], &QPushButton::clicked, this, [this, p] { SelectPage(p); });
  }
  modeButtons_[0] =
      make(ui::Translate(params::ModeText(params::Mode::kSinging)), kModeButtonX[0], 2, 60);
  modeButtons_[1] =
      make(ui::Translate(params::ModeText(params::Mode::kMovie)), kModeButtonX[1], 2, 60);
  connect(modeButtons_[0], &QPushButton::clicked, this, [this] { OnModeClicked(true); });
  connect(modeButtons_[1], &QPushButton::clicked, this, [this] { OnModeClicked(false); });
  for (int k = 0; k < 8; ++k) {
    muteButtons_[k] = make(tr(kMuteCaptions[k]), 70 + 85 * k, 35, 80);
    connect(muteButtons_[k], &QPushButton::clicked, this, [this, k] { OnMuteClicked(k); });
  }
  SetMode(1);
  SetMuteBits(0);
}

void RingWnd_WindTabBtn::SelectPage(int page) {
  if (page == currentPage_ || !params::FindPage(page)) return;
  if (currentPage_ >= 0) pageButtons_[currentPage_]->SetFaceColour(ui::kNormalColour);
  pageButtons_[page]->SetFaceColour(ui::kSelectedColour);
  if (host_) host_->ShowPage(page);
  currentPage_ = page;
}

bool RingWnd_WindTabBtn::SelectPageOfMode(int n) {
  const params::Mode mode = currentMode_ != 0 ? params::Mode::kSinging : params::Mode::kMovie;
  const int page = params::FirstPageOf(mode) + n;
  const params::PageInfo* info = params::FindPage(page);
  if (n < 0 || !info || info->mode != mode) return false;
  SelectPage(page);
  return true;
}

void RingWnd_WindTabBtn::SetMode(double value) {
  const int m = static_cast<int>(params::TruncateTowardZero(value));
  if (m == currentMode_) return;
  const bool singing = m != 0;
  modeButtons_[0]->SetFaceColour(singing ? ui::kSelectedColour : ui::kNormalColour);
  modeButtons_[1]->SetFaceColour(singing ? ui::kNormalColour : ui::kSelectedColour);
  const params::Mode mode = singing ? params::Mode::kSinging : params::Mode::kMovie;
  for (const params::PageInfo& page : params::Pages())
    pageButtons_[page.number]->setEnabled(page.mode == mode);
  SelectPage(params::FirstPageOf(mode));
  currentMode_ = m;
}

void RingWnd_WindTabBtn::OnModeClicked(bool singing) {
  // Online the device decides: the screen follows its report of the mode flags.
  if (!isOnline_ || !isOnline_()) SetMode(singing ? 1 : 0);
  const int flags = params::GetModeFlags();
  params::SetModeFlags(singing ? (flags | 1) : (flags & ~1));
  devlink::SendValue(sink_, params::CommandCode(params::num::kModeFlags), params::GetModeFlags());
  // A mode switch changes which pages are shown, not a setting to undo.
  if (edits_) edits_->ObserveValue(params::num::kModeFlags, 0, params::GetModeFlags());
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
  if (edits_) {
    const params::EditValue v{params::num::kMuteBits, 0, static_cast<double>(muteBits_)};
    edits_->RecordEdit(params::kOriginPageButtons, tr(kMuteCaptions[k]).toStdString(),
                       std::span(&v, 1));
  }
}

void RingWnd_WindTabBtn::ApplyUserMuteBits(double value) {
  muteBits_ = static_cast<int>(params::TruncateTowardZero(value));
  devlink::SendValue(sink_, params::CommandCode(params::num::kMuteBits), muteBits_);
  RecolourMutes();
}

void RingWnd_WindTabBtn::RecolourMutes() {
  for (int k = 0; k < 8; ++k) {
    muteButtons_[k]->SetFaceColour((muteBits_ & kMuteBit[k]) ? ui::kNormalColour
                                                             : ui::kSelectedColour);
  }
}
