#pragma once
// The function page: the decoder and system settings of movie mode, every one a discrete choice
// sent at once as one parameter.
#include <QCoreApplication>
#include <QRect>
#include <span>
#include <vector>

#include "pages/device_page.h"

class QComboBox;
class RingWnd_WndBtnGroup;
class RingWnd_WndListenMode;
class RingWnd_WndNoiseTest;

namespace pages {

struct GroupButton {
  int value;
  const char* text;  // UTF-8
};
// A titled button group reporting its parameter number.
struct ButtonGroupSpec {
  QRect rect;
  int param;
  const char* title = nullptr;  // UTF-8; the parameter's caption where there is none
  std::span<const GroupButton> buttons;
};

}  // namespace pages

class RingWnd_WndFunctn : public DevicePage {
  Q_DECLARE_TR_FUNCTIONS(RingWnd_WndFunctn)

 public:
  // Listening modes in which the device accepts a decode-mode change.
  static constexpr int kDecodeModes[] = {0, 1, 7, 8, 10, 11};
  // What the noise channel list's entries 1..6 send; entry 0 sends nothing.
  static constexpr int kNoiseChannels[] = {11, 12, 13, 14, 17, 18};

  RingWnd_WndFunctn(QWidget* parent, const PageContext& context);

  void SetParameter(int number, int sub, double value) override;
  double GetParameter(int number, int sub) override;
  intptr_t OnMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) override;
  void ApplyUserValues(std::span<const params::EditValue> values) override;
  QWidget* ControlOf(int number, int sub) const override;

  // The group of a parameter (23 for the decode mode); nullptr when there is none.
  RingWnd_WndBtnGroup* GroupOf(int param) const;
  RingWnd_WndListenMode* ListenMode() const { return listenMode_; }
  RingWnd_WndNoiseTest* NoiseTest() const { return noiseTest_; }
  QComboBox* NoiseChannels() const { return noiseChannels_; }

 private:
  void OnGroup(int param, int value);
  void OnNoiseChannel(int entry);
  // Enabled while a test runs, always back on its empty entry.
  void ResetNoiseChannels(bool testing);
  void SendValue(int param, double value);
  // A choice for undo, named after its group's title.
  void Record(int param, double value);

  PageContext context_;
  std::vector<std::pair<int, RingWnd_WndBtnGroup*>> groups_;
  RingWnd_WndListenMode* listenMode_;
  RingWnd_WndNoiseTest* noiseTest_;
  QComboBox* noiseChannels_;
};
