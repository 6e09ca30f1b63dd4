#pragma once
#include <QCoreApplication>
#include <array>
#include <functional>

#include "params/edit_history.h"
#include "params/page_registry.h"
#include "ui/colour_button.h"
#include "ui/window.h"

class RingWnd_WndTabs;
class RingWnd_WindCtrl;
namespace devlink {
class CommandSink;
}

// The bar of mode buttons, page buttons and mute toggles between the control bar and the pages.
class RingWnd_WindTabBtn : public ui::Window {
  Q_DECLARE_TR_FUNCTIONS(RingWnd_WindTabBtn)

 public:
  RingWnd_WindTabBtn(QWidget* parent, RingWnd_WndTabs* host, RingWnd_WindCtrl* controlBar,
                     devlink::CommandSink& sink, std::function<bool()> isOnline);

  void SelectPage(int page);
  // The n-th page (0-based) of the mode on show, as Ctrl+1 .. Ctrl+0 choose it; false when the
  // mode has fewer pages.
  bool SelectPageOfMode(int n);
  void SetMode(double value);
  void SetMuteBits(double value);
  double GetMuteBits() const { return muteBits_; }
  int CurrentMode() const { return currentMode_; }
  int CurrentPage() const { return currentPage_; }
  // Where mute clicks are recorded for undo (none by default).
  void SetEditRecorder(params::EditRecorder* edits) { edits_ = edits; }
  // Recorded mute bits applied again as the user's clicks would: shown and sent.
  void ApplyUserMuteBits(double value);

  ui::ColourButton* PageButton(int page) const { return pageButtons_[page]; }
  ui::ColourButton* ModeButton(int singing) const { return modeButtons_[singing ? 0 : 1]; }
  ui::ColourButton* MuteButton(int k) const { return muteButtons_[k]; }

  static constexpr int kSingingModeId = 1020;
  static constexpr int kMovieModeId = 1021;
  static constexpr int kFirstPageId = 1000;
  static constexpr int kFirstMuteId = 2000;
  // Mute bit of toggle k; the subwoofer toggle sits fourth but owns the top bit.
  static constexpr std::array<int, 8> kMuteBit{0x01, 0x02, 0x04, 0x80, 0x08, 0x10, 0x20, 0x40};

 private:
  void OnModeClicked(bool singing);
  void OnMuteClicked(int k);
  void RecolourMutes();

  RingWnd_WndTabs* host_;
  RingWnd_WindCtrl* controlBar_;
  devlink::CommandSink& sink_;
  std::function<bool()> isOnline_;
  params::EditRecorder* edits_ = nullptr;
  int currentMode_ = -1;
  int currentPage_ = -1;
  int muteBits_ = 0;
  std::array<ui::ColourButton*, params::kPageCount> pageButtons_{};
  std::array<ui::ColourButton*, 2> modeButtons_{};  // singing, movie
  std::array<ui::ColourButton*, 8> muteButtons_{};
};
