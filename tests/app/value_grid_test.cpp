// The window against the simulated device: what the device holds on its 0.1 dB and 0.05 Q
// grids is what the pages show, and joint tuning makes a saved tuning hold one channel twice.
#include <gtest/gtest.h>

#include "controls/band_editor.h"
#include "controls/value_edits.h"
#include "link/full_state.h"
#include "pages/channel_page.h"
#include "shell/page_host.h"
#include "tests/app/simulated_device.h"
#include "tests/support/joint_channels.h"

namespace {

using testsupport::PumpUntil;

const std::vector<int> kJointPages = testsupport::JointPages();
constexpr double kGains[] = {-3.5, 4.9, -0.1, 0.3, 9.9, -7.7, 1.1, -5.3};
constexpr double kQs[] = {2.55, 3.75, 0.35, 1.05, 7.95, 2.55, 4.45, 0.65};

class ValueGridEndToEnd : public testsupport::SimulatedDeviceTest {
 protected:
  // Odd tenths and Qs between the tenths on every left channel, something else on the right.
  void PrepareDevice(devicesim::Simulator& sim) override {
    for (int n : kJointPages) {
      const pages::PageSpec& spec = *pages::SpecOfPage(n);
      for (int k = 0; k < spec.bands; ++k) {
        sim.SetParameter(spec.channels[0].gainParam, k, kGains[k]);
        sim.SetParameter(spec.channels[0].qParam, k, kQs[k]);
        sim.SetParameter(spec.channels[1].gainParam, k, 2);
        sim.SetParameter(spec.channels[1].qParam, k, 1);
      }
    }
  }
  pages::ChannelPage* Page(int n) {
    return static_cast<pages::ChannelPage*>(window_->PageHost()->Page(n));
  }
};

TEST_F(ValueGridEndToEnd, DeviceValuesShowExactlyAndJointTuningSavesBothChannelsAlike) {
  ASSERT_TRUE(PumpUntil([this] { return window_->GetParameter(97, 1) == 4.9; }));
  for (int n : kJointPages) {
    SCOPED_TRACE(n);
    const RingWnd_WndPEQ* editor = Page(n)->Editor(0, 1);
    EXPECT_EQ(editor->GainControl()->Edit()->text(), QStringLiteral("4.9"));
    EXPECT_EQ(editor->QControl()->Edit()->text(), QStringLiteral("3.75"));
    EXPECT_EQ(Page(n)->Editor(0, 0)->QControl()->Edit()->text(), QStringLiteral("2.55"));
  }

  Choose(cmd::kJointTuning);
  ASSERT_TRUE(PumpUntil([this] { return sim_->GetParameter(140, 0) == 1.0; }));
  // What 保存调音数据 writes.
  const devlink::FullStateBlock block = devlink::BuildFullStateBlock(*window_);
  for (int n : kJointPages)
    EXPECT_TRUE(testsupport::ChannelsEqual(block, *pages::SpecOfPage(n))) << n;
  const pages::PageSpec& front = *pages::SpecOfPage(kPageFrontLeftRight);
  EXPECT_EQ(window_->GetParameter(front.channels[1].gainParam, 0), -3.5);
  EXPECT_EQ(window_->GetParameter(front.channels[1].qParam, 1), 3.75);
}

}  // namespace
