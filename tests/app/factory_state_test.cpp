// The simulated device's factory state as the singing pages show it: every value fits the
// control that shows it, and no page is left looking as it does before a device is connected.
#include <gtest/gtest.h>

#include <cmath>
#include <variant>

#include "app/main_window.h"
#include "controls/eq_chart.h"
#include "controls/selectors.h"
#include "controls/slider.h"
#include "devicesim/device_state.h"
#include "link/device_link.h"
#include "link/full_state.h"
#include "pages/channel_page.h"
#include "params/shared_flags.h"
#include "shell/page_host.h"
#include "tests/support/test_dialogs.h"

namespace {

using devicesim::DeviceState;

// The index of the function page doubles as the page count: the loops run from 0 up to, but not
// including, kPageFunction. That holds as long as the singing pages are numbered from 0 without a
// gap in front of it.
constexpr int kSingingPages = kPageFunction;

// A gain off the chart's step shows one value on the chart and another in the editor.
bool OnStep(double value, double step) {
  // remainder gives the signed distance to the nearest multiple, so a value just below a step
  // passes like one just above. With step 0.5, 1.4999999 gives -1e-7, which passes, where fmod
  // would give 0.4999999.
  return std::fabs(std::remainder(value, step)) < 1e-6;
}

TEST(FactoryState, EveryValueFitsTheControlThatShowsIt) {
  const DeviceState device;
  for (int n = 0; n < kSingingPages; ++n) {
    const pages::PageSpec& spec = *pages::SpecOfPage(n);
    SCOPED_TRACE(params::FindPage(n)->window);
    for (const pages::Item& item : spec.items) {
      // The controls hold the directory's ranges (see the page table tests).
      if (const auto* s = std::get_if<pages::Slider>(&item)) {
        EXPECT_TRUE(params::FitsRange(s->param, s->sub, device.Value(s->param, s->sub)))
            << s->param << "/" << s->sub;
      } else if (const auto* sel = std::get_if<pages::Selector>(&item)) {
        EXPECT_TRUE(params::FitsRange(sel->param, 0, device.Value(sel->param, 0))) << sel->param;
      }
    }
    for (const pages::Channel& ch : spec.channels) {
      for (int k = 0; k < spec.bands; ++k) {
        SCOPED_TRACE(k);
        const bool tone = spec.group == pages::GroupKind::kTone;
        // A tone band has a parameter number of its own with sub 0, while a parametric channel has
        // one number with the band as sub. Band 2 is read as (gainParam + 2, 0) in the first case
        // and (gainParam, 2) in the second.
        const double gain =
            tone ? device.Value(ch.gainParam + k, 0) : device.Value(ch.gainParam, k);
        EXPECT_GE(gain, -10.0);
        EXPECT_LE(gain, 10.0);
        EXPECT_TRUE(OnStep(gain, spec.gainStep)) << gain;
        if (tone) continue;
        EXPECT_GE(device.Value(ch.freqParam, k), 20.0);
        EXPECT_LE(device.Value(ch.freqParam, k), 20000.0);
        EXPECT_GE(device.Value(ch.qParam, k), 0.3);
        EXPECT_LE(device.Value(ch.qParam, k), 8.0);
      }
    }
  }
}

// Two windows are compared control by control: one left as built, one loaded with the factory
// block. Comparing with a live window rather than with written-down defaults keeps the test right
// when a default changes.
TEST(FactoryState, EverySingingPageShowsATuning) {
  params::ResetSharedFlags();
  testsupport::TestDialogs dialogs;
  devlink::DeviceLink freshLink;
  RingWnd_window fresh(freshLink, dialogs, /*startScan=*/false);
  devlink::DeviceLink link;
  RingWnd_window window(link, dialogs, /*startScan=*/false);
  const devlink::FullStateBlock block = DeviceState::FactoryBlock();
  // 0 means the block was taken. The test stops otherwise, since two windows in their starting
  // state would fail each comparison below without showing the cause.
  ASSERT_EQ(devlink::ApplyFullStateBlock(block.data(), block.size(), window), 0);
  window.PageHost()->RefreshCharts();

  for (int n = 0; n < kSingingPages; ++n) {
    const auto* before = dynamic_cast<const pages::ChannelPage*>(fresh.PageHost()->Page(n));
    const auto* after = dynamic_cast<const pages::ChannelPage*>(window.PageHost()->Page(n));
    ASSERT_NE(before, nullptr) << n;
    ASSERT_NE(after, nullptr) << n;
    const pages::PageSpec& spec = after->Spec();
    SCOPED_TRACE(params::FindPage(n)->window);
    const int last = after->LastBand();
    for (int c = 0; c < after->ChannelCount(); ++c) {
      SCOPED_TRACE(c);
      const RingWnd_WndEQChart* was = before->Chart(c);
      const RingWnd_WndEQChart* is = after->Chart(c);
      // The flags gather over all the bands of a channel, because a single factory value may
      // happen to equal its starting value. One band that differs is enough.
      bool gain = false;
      bool point = false;
      // Points 0 and last are the filter corners, so the loop runs over the bands between them.
      // The corners get their own check below, where one moved corner is enough.
      for (int b = 1; b < last; ++b) {
        gain = gain || is->GetBandGain(b) != was->GetBandGain(b);
        point = point || is->GetBandFrequency(b) != was->GetBandFrequency(b) ||
                is->GetBandQ(b) != was->GetBandQ(b);
      }
      EXPECT_TRUE(gain) << "every band gain as before";
      // The tone bands have fixed frequencies and Q.
      if (spec.group == pages::GroupKind::kParametric) {
        EXPECT_TRUE(point) << "no band moved";
      }
      EXPECT_TRUE(is->GetBandFrequency(0) != was->GetBandFrequency(0) ||
                  is->GetBandFrequency(last) != was->GetBandFrequency(last))
          << "filter corners as before";
    }
    // Some level, delay, effect setting or mode away from where it starts.
    bool moved = false;
    for (const pages::Item& item : spec.items) {
      if (const auto* s = std::get_if<pages::Slider>(&item)) {
        moved = moved || after->SliderOf(s->param, s->sub)->GetValue() !=
                             before->SliderOf(s->param, s->sub)->GetValue();
      } else if (const auto* sel = std::get_if<pages::Selector>(&item)) {
        moved = moved || after->SelectorOf(sel->param)->GetValue() !=
                             before->SelectorOf(sel->param)->GetValue();
      }
    }
    EXPECT_TRUE(moved) << "every slider and selector as before";
  }
  // The shared flags live outside both windows and the loaded block may have changed them, so they
  // are put back for the next test.
  params::ResetSharedFlags();
}

}  // namespace
