#pragma once
#include <QCoreApplication>
#include <array>
#include <functional>

#include "params/edit_history.h"
#include "ui/window.h"

class QComboBox;
class QPushButton;
class RingWnd_WndHSlider;
class RingWnd_WndCodeFormat;
namespace devlink {
class CommandSink;
}

// The strip across the top: audio source, stream format, and three level sliders each with a
// maximum-limit slider under it.
class RingWnd_WindCtrl : public ui::Window {
  Q_DECLARE_TR_FUNCTIONS(RingWnd_WindCtrl)

 public:
  RingWnd_WindCtrl(QWidget* parent, devlink::CommandSink& sink);

  void SetParameter(int number, int sub, double value);
  double GetParameter(int number, int sub) const;
  // Selects the list entry whose device value is SourceByte, or none.
  void ShowSource();

  intptr_t OnMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) override;
  // Where the bar's user edits are recorded for undo (none by default).
  void SetEditRecorder(params::EditRecorder* edits) { edits_ = edits; }
  // A recorded level, limit or source applied again as the user would pick it.
  void ApplyUserValue(int number, double value);

  QComboBox* SourceList() const { return sourceList_; }
  // The A/B button: pressed calls onSwitch; it names the tuning that is live, and is greyed out
  // while there is no B.
  void SetAbSwitch(std::function<void()> onSwitch);
  void ShowAbLive(bool hasB, bool bLive);
  QPushButton* AbButton() const { return abButton_; }
  // Level or limit slider of parameter 1, 10, 172, 24, 25 or 173; nullptr otherwise.
  RingWnd_WndHSlider* Slider(int number) const;

  // Device value of each source list entry.
  static constexpr std::array<int, 7> kSourceValues{6, 0, 3, 1, 4, 2, 5};
  static constexpr int kSourceListId = 17;

 private:
  struct Pair {
    int level;
    int limit;
    RingWnd_WndHSlider* levelSlider;
    RingWnd_WndHSlider* limitSlider;
  };
  Pair* PairOf(int number);
  const Pair* PairOf(int number) const;
  void OnSourcePicked(int entry);
  void Record(std::span<const params::EditValue> values);

  devlink::CommandSink& sink_;
  QComboBox* sourceList_ = nullptr;
  QPushButton* abButton_ = nullptr;
  std::function<void()> onAbSwitch_;
  RingWnd_WndCodeFormat* format_ = nullptr;
  std::array<Pair, 3> pairs_{};
  params::EditRecorder* edits_ = nullptr;
};
