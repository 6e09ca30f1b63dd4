// Invariants over every page table: ownership matches the parameter directory, device values
// round-trip without a send, and no corner can send a value its parameter cannot hold.
#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "controls/value_edits.h"
#include "devicesim/device_state.h"
#include "link/frame_decoder.h"
#include "params/directory.h"
#include "params/routing.h"
#include "shell/control_bar.h"
#include "shell/page_host.h"
#include "tests/pages/page_fixture.h"
#include "tests/support/page_owners.h"

namespace pagetest {
namespace {

using testsupport::PagesShowing;
using testsupport::ReadsBack;

// The channel pages: every page but the function page.
std::vector<int> ChannelPages() {
  // SpecOfPage gives null for a page that has no spec, so the result holds, in ascending order,
  // the page numbers whose spec may be dereferenced without a check.
  std::vector<int> out;
  for (int n = 0; n < kPageCount; ++n) {
    if (pages::SpecOfPage(n)) out.push_back(n);
  }
  return out;
}

// A value the address can hold that no page starts with.
double ProbeValue(const params::ParamInfo& info, int sub) {
  // The fractional probes, -3.5 and 2.5, are exact in binary, so they can come back unchanged and
  // a page that rounds to whole numbers is caught.
  switch (info.encoding) {
    case params::Encoding::kFrequency:
      return 1234;
    case params::Encoding::kGain:
      return -3.5;
    case params::Encoding::kQ:
      return 2.5;
    default: {
      // An address without a range falls back to 0 to 0, which makes its probe 0.
      const params::ValueRange range =
          params::RangeOf(info.number, sub).value_or(params::ValueRange{0, 0});
      // One above the minimum, unless that reaches the maximum: 0 to 100 probes with 1, and 0 to 1
      // also gives 1, this time as the maximum. A range of a single value yields that value.
      return range.minimum + 1 < range.maximum ? range.minimum + 1 : range.maximum;
    }
  }
}

struct Address {
  int number;
  int sub;
};

// Lists every number with subs from 0 to subCount - 1, in directory order. A number whose subCount
// is 0 adds nothing.
std::vector<Address> AllAddresses() {
  std::vector<Address> out;
  for (const params::ParamInfo& info : params::ParameterDirectory()) {
    for (int sub = 0; sub < info.subCount; ++sub)
      out.push_back({info.number, sub});
  }
  return out;
}

// Reads all addresses, including those the page does not show, so comparing two snapshots reveals
// a write that landed on the wrong address.
std::map<std::pair<int, int>, double> Snapshot(DevicePage& page) {
  std::map<std::pair<int, int>, double> values;
  for (const Address& a : AllAddresses())
    values[{a.number, a.sub}] = page.GetParameter(a.number, a.sub);
  return values;
}

// Writes one address at a time and compares the whole page before and after. An owned address must
// take the probe and an unowned one must change nothing, so a missing owner and an extra one both
// fail.
TEST(PageTables, EveryAddressIsShownByExactlyTheDirectorysPages) {
  for (int n = 0; n < kPageCount; ++n) {
    PageHarness h(n);
    for (const params::ParamInfo& info : params::ParameterDirectory()) {
      if (!ReadsBack(n, info.number)) continue;
      for (int sub = 0; sub < info.subCount; ++sub) {
        const bool owned = PagesShowing(info, sub).count(n) != 0;
        // Taken anew for each address, because it serves both as the expected state and as the
        // source of the value to restore.
        const auto before = Snapshot(h.Device());
        const double v = ProbeValue(info, sub);
        h.Device().SetParameter(info.number, sub, v);
        auto after = Snapshot(h.Device());
        if (owned) {
          EXPECT_DOUBLE_EQ((after[{info.number, sub}]), v)
              << "page " << n << " does not show " << info.number << "/" << sub;
          // The written address has had its own check, so its old value is put back in the copy.
          // The map comparison below then covers the other addresses alone.
          after[{info.number, sub}] = before.at({info.number, sub});
        }
        EXPECT_EQ(after, before) << "page " << n << " changed more than " << info.number << "/"
                                 << sub;
        if (!owned) {
          // The comparison above proves only that the write changed nothing. This adds that a page
          // answers 0 for an address it does not show, rather than some constant of its own.
          EXPECT_EQ(h.Device().GetParameter(info.number, sub), 0.0)
              << "page " << n << " answers for " << info.number << "/" << sub;
        }
        // Undoes the probe so the next address is tested from the page's start state.
        h.Device().SetParameter(info.number, sub, before.at({info.number, sub}));
      }
    }
    // Checked after all probes and restores, so one look covers both directions of writing on this
    // page.
    EXPECT_TRUE(h.Sent().empty()) << "page " << n << " sent a device value back";
  }
}

// The values of the device's whole-state report, frame by frame as the link decodes them.
std::vector<devlink::DecodedFrame> FullReport(const devicesim::DeviceState& device) {
  // The report is one run of bytes with no length fields used here, so it is cut at the end marks
  // and each piece goes to the link's decoder.
  const std::vector<uint8_t> bytes = device.StateFrames();
  std::vector<devlink::DecodedFrame> out;
  size_t begin = 0;
  while (begin + 4 < bytes.size()) {
    // A frame ends with 5A A5 where the next one starts with a type and its complement.
    size_t end = begin + 2;
    // The end mark can also occur among a frame's values, so 5A A5 counts only at the end of the
    // buffer or before two bytes that add up to 256, such as 01 FF. The bytes are promoted to int
    // before adding, so the sum does not wrap to 0.
    while (end + 1 < bytes.size() &&
           !(bytes[end] == 0x5A && bytes[end + 1] == 0xA5 &&
             (end + 2 == bytes.size() ||
              (end + 3 < bytes.size() && bytes[end + 2] + bytes[end + 3] == 256))))
      ++end;
    // The span includes the two end bytes. A frame the decoder refuses is left out, which shows up
    // as a short count in the caller.
    if (auto frame = devlink::DecodeDeviceFrame(std::span(bytes.data() + begin, end + 2 - begin)))
      out.push_back(*frame);
    begin = end + 2;
  }
  return out;
}

TEST(PageTables, EveryValueOfAFullReportReachesThePagesTheDirectoryNames) {
  // A device whose every address differs from the pages' start values.
  devicesim::DeviceState device;
  for (const params::ParamInfo& info : params::ParameterDirectory()) {
    // The sub's parity is added so that neighbours differ: gains run -3.5, -2.5, -3.5. A value
    // delivered to the sub beside its own is then noticed.
    for (int sub = 0; sub < info.subCount; ++sub)
      device.SetParameter(info.number, sub, ProbeValue(info, sub) + (sub % 2));
  }
  const std::vector<devlink::DecodedFrame> report = FullReport(device);
  // Stops here on a wrong count, since the loops below would pass quietly over values that were
  // never decoded.
  ASSERT_EQ(report.size(), 4u) << "frames of types 1 to 4";

  // The flags are shared between pages and outlive a test, so they are cleared before the host
  // builds its pages.
  params::ResetSharedFlags();
  testsupport::PacedSink paced;
  RingWnd_WndTabs host(nullptr, paced.pacer);
  int shown = 0;
  // The whole report is delivered before anything is read back, so a later value that overwrites
  // an earlier one is caught by the second pass.
  for (const devlink::DecodedFrame& frame : report) {
    for (const devlink::ParameterValue& v : frame.values) {
      if (params::RouteOf(v.number) == params::Route::kPages)
        host.BroadcastParameter(v.number, v.sub, v.value);
    }
  }
  for (const devlink::DecodedFrame& frame : report) {
    for (const devlink::ParameterValue& v : frame.values) {
      const params::ParamInfo* info = params::FindParameter(v.number);
      ASSERT_NE(info, nullptr) << v.number;
      const std::set<int> pages = PagesShowing(*info, v.sub);
      // A number routed elsewhere was not broadcast above, so a page showing it would keep a stale
      // value. Such a number must therefore have no pages.
      if (params::RouteOf(v.number) != params::Route::kPages) {
        EXPECT_TRUE(pages.empty()) << v.number << " is routed past the pages that show it";
        continue;
      }
      if (pages.empty()) {
        // Only unused numbers, the menu's store command and the two spare singing equaliser
        // groups have no page.
        const bool spareGroup = info->owner == params::Owner::kSingingPages && v.number < 138 &&
                                ((v.number - 109) % 9 == 6 || (v.number - 109) % 9 == 8);
        // The spare groups sit at offsets 6 and 8 in each run of nine from 109: 115, 117, 124,
        // 126, 133 and 135. For example, 124 - 109 = 15, and 15 % 9 = 6.
        EXPECT_TRUE(info->owner == params::Owner::kNone || info->owner == params::Owner::kMenu ||
                    spareGroup)
            << v.number << "/" << v.sub << " is dropped";
        continue;
      }
      // A value shared by several pages is read from each of them, because the broadcast has to
      // reach them all and not just the first.
      for (int n : pages) {
        if (!ReadsBack(n, v.number)) continue;
        EXPECT_DOUBLE_EQ(host.Page(n)->GetParameter(v.number, v.sub), v.value)
            << "page " << n << " lost " << v.number << "/" << v.sub;
      }
      // What a saved file would hold.
      if (ReadsBack(*pages.begin(), v.number)) {
        // The set is ordered, so the page tested for reading back is the lowest-numbered one that
        // shows the value.
        EXPECT_DOUBLE_EQ(host.QueryParameter(v.number, v.sub), v.value) << v.number << "/" << v.sub;
      }
      ++shown;
    }
  }
  // Guards against a directory or routing change that makes the loop skip nearly everything and
  // still pass.
  EXPECT_GT(shown, 300) << "a report of every page's values";
  EXPECT_TRUE(paced.sink.frames.empty()) << "a report was sent back";
  params::ResetSharedFlags();
}

TEST(PageTables, ChartRowsRunFromHighPassToALowPass) {
  for (int n : ChannelPages()) {
    const pages::PageSpec& spec = *pages::SpecOfPage(n);
    // The two extra rows are the corners: a page with 5 bands has 7 rows, with the high pass at
    // row 0 and the low pass at row 6.
    ASSERT_EQ(spec.chartBands.size(), static_cast<size_t>(spec.bands) + 2) << n;
    EXPECT_EQ(spec.chartBands.front().kind, eqmath::EqBandKind::HighPass) << n;
    // Any negative kind code is accepted for the last row, so pages may differ in which low pass
    // they use.
    EXPECT_LT(static_cast<int>(spec.chartBands.back().kind), 0) << n;
    PageHarness h(n);
    for (int c = 0; c < h.Page().ChannelCount(); ++c) {
      // Chart messages carry a chart number beside the band, so the id has to equal the channel
      // index for a drag to reach its own channel.
      EXPECT_EQ(h.Page().Chart(c)->ChartId(), c);
      for (int k = 0; k < spec.bands; ++k) {
        // Each editor starts on its chart band.
        EXPECT_EQ(h.Page().Editor(c, k)->GetBand(), spec.bands * c + k);
        // Row 0 is the high pass, so editor band k belongs to chart row k + 1.
        EXPECT_EQ(h.Page().Editor(c, k)->GetFrequency(),
                  h.Page().Chart(c)->GetBandFrequency(k + 1));
      }
      EXPECT_EQ(h.Page().HighPass(c)->GetValue(), h.Page().Chart(c)->GetBandFrequency(0));
      // The low-pass slider counts in steps of lpUnit while the chart holds the full frequency:
      // with a unit of 100, slider value 150 matches 15000.
      EXPECT_EQ(h.Page().LowPass(c)->GetValue() * spec.lpUnit,
                h.Page().Chart(c)->GetBandFrequency(h.Page().LastBand()));
    }
  }
}

TEST(PageTables, SharedLevelsAndDelaysHaveOneRangeInBothModes) {
  for (const params::ParamInfo& info : params::ParameterDirectory()) {
    const std::set<int> pages = PagesShowing(info, 0);
    if (pages.size() < 2) continue;
    // Held by pointer because a harness owns widgets and cannot be copied or moved into a vector.
    std::vector<std::unique_ptr<PageHarness>> shown;
    for (int n : pages) {
      shown.push_back(std::make_unique<PageHarness>(n));
      // A number shown by several pages must be a slider on each one; the loop below dereferences
      // the pointer without checking it.
      ASSERT_NE(shown.back()->Page().SliderOf(info.number, 0), nullptr) << n << " " << info.number;
    }
    for (const auto& h : shown) {
      const RingWnd_WndHSlider* slider = h->Page().SliderOf(info.number, 0);
      // Comparing each slider with the directory also makes the sliders equal to one another.
      EXPECT_EQ(slider->GetMin(), info.minimum) << info.number;
      EXPECT_EQ(slider->GetMax(), info.maximum) << info.number;
    }
  }
}

// What a band editor's entries are clamped to, found by typing far beyond both ends.
struct EditorLimits {
  params::ValueRange frequency;
  params::ValueRange gain;
  params::ValueRange q;
};

// Leaves the editor at its upper limits and may make the page send, so call it on a harness whose
// values and frames no longer matter.
EditorLimits LimitsOf(RingWnd_WndPEQ* editor) {
  // setText only replaces the text. The Return key ends the entry as a user would, and the getters
  // are read after that.
  const auto enter = [](QLineEdit* edit, const char* text) {
    edit->setText(QString::fromLatin1(text));
    QTest::keyClick(edit, Qt::Key_Return);
  };
  EditorLimits limits{};
  enter(editor->FrequencyEdit(), "0");
  limits.frequency.minimum = editor->GetFrequency();
  enter(editor->FrequencyEdit(), "99999");
  limits.frequency.maximum = editor->GetFrequency();
  enter(editor->GainControl()->Edit(), "-99");
  limits.gain.minimum = editor->GetGain();
  enter(editor->GainControl()->Edit(), "+99");
  limits.gain.maximum = editor->GetGain();
  enter(editor->QControl()->Edit(), "0");
  limits.q.minimum = editor->GetQ();
  enter(editor->QControl()->Edit(), "99");
  limits.q.maximum = editor->GetQ();
  return limits;
}

// A value from the device or a file is checked against the directory's range before any
// control shows it, so the range must be exactly what the control holds: narrower refuses
// values the user can set, wider lets in values the control cannot show.
TEST(PageTables, TheDirectoryHoldsTheRangeOfEveryControlThatShowsAValue) {
  std::map<std::pair<int, int>, params::ValueRange> shown;
  // emplace keeps the first range seen for an address, so a later sighting is compared with it and
  // never replaces it.
  const auto add = [&](int number, int sub, params::ValueRange range) {
    const auto [it, added] = shown.emplace(std::pair(number, sub), range);
    // A level shown in both modes has one range.
    EXPECT_TRUE(added ||
                (it->second.minimum == range.minimum && it->second.maximum == range.maximum))
        << number << "/" << sub;
  };
  for (int n : ChannelPages()) {
    const pages::PageSpec& spec = *pages::SpecOfPage(n);
    PageHarness h(n);
    // Items that are neither sliders nor selectors are passed over, as they add no range here.
    for (const pages::Item& item : spec.items) {
      if (const auto* s = std::get_if<pages::Slider>(&item)) {
        const RingWnd_WndHSlider* slider = h.Page().SliderOf(s->param, s->sub);
        add(s->param, s->sub,
            {static_cast<double>(slider->GetMin()), static_cast<double>(slider->GetMax())});
      } else if (const auto* sel = std::get_if<pages::Selector>(&item)) {
        const controls::StepSelector* selector = h.Page().SelectorOf(sel->param);
        add(sel->param, 0,
            {static_cast<double>(selector->GetMin()), static_cast<double>(selector->GetMax())});
      }
    }
    // Measured once per page, on the first editor, and taken to hold for all its bands and
    // channels.
    const EditorLimits limits = LimitsOf(h.Page().Editor(0, 0));
    for (const pages::Channel& ch : spec.channels) {
      for (int k = 0; k < spec.bands; ++k) {
        // Tone pages give each band's gain its own number with sub 0, while the others use one
        // number with the band as sub. For band 3 and a gainParam of 20 that is 23/0 against 20/3.
        if (spec.group == pages::GroupKind::kTone) {
          add(ch.gainParam + k, 0, limits.gain);
          continue;
        }
        add(ch.freqParam, k, limits.frequency);
        add(ch.gainParam, k, limits.gain);
        add(ch.qParam, k, limits.q);
      }
    }
  }
  testsupport::PacedSink paced;
  RingWnd_WindCtrl bar(nullptr, paced.pacer);
  for (int number :
       {params::num::kMusicVolume, params::num::kMusicLimit, params::num::kMicVolume,
        params::num::kMicLimit, params::num::kEffectVolume, params::num::kEffectLimit}) {
    const RingWnd_WndHSlider* slider = bar.Slider(number);
    add(number, 0, {static_cast<double>(slider->GetMin()), static_cast<double>(slider->GetMax())});
  }
  const auto& sources = RingWnd_WindCtrl::kSourceValues;
  // The sources are a list of values, so the smallest and largest entries stand for the range;
  // gaps between them are not examined here.
  add(params::num::kAudioSource, 0,
      {static_cast<double>(*std::min_element(sources.begin(), sources.end())),
       static_cast<double>(*std::max_element(sources.begin(), sources.end()))});

  // Now the other way round, from the directory to the controls, so an address that no control was
  // collected for is noticed too.
  for (const params::ParamInfo& info : params::ParameterDirectory()) {
    for (int sub = 0; sub < info.subCount; ++sub) {
      SCOPED_TRACE(std::to_string(info.number) + "/" + std::to_string(sub));
      const std::optional<params::ValueRange> range = params::RangeOf(info.number, sub);
      const auto control = shown.find({info.number, sub});
      if (control != shown.end()) {
        ASSERT_TRUE(range.has_value());
        EXPECT_EQ(range->minimum, control->second.minimum);
        EXPECT_EQ(range->maximum, control->second.maximum);
      } else if (!PagesShowing(info, sub).empty() && info.owner != params::Owner::kFunctionPage) {
        // Function page values are exempt because that page's controls are not collected above.
        ADD_FAILURE() << "a channel page shows it without a slider, selector or band editor";
      } else if (info.owner == params::Owner::kNone || info.owner == params::Owner::kSingingPages) {
        // Unused numbers and the singing groups no page draws take any value.
        EXPECT_FALSE(range.has_value());
      }
    }
  }
}

// The value a corner frame carries: band form code, sub, value; value form code, value.
int CarriedValue(const pages::PageSpec& spec, const Bytes& frame) {
  return spec.corners == pages::CornerForm::kBand ? frame[4] : frame[3];
}

TEST(PageTables, CornersDraggedToTheChartEndsSendOnlyWhatTheirParameterHolds) {
  for (int n : ChannelPages()) {
    const pages::PageSpec& spec = *pages::SpecOfPage(n);
    for (int c = 0; c < static_cast<int>(spec.channels.size()); ++c) {
      // Each corner is dragged to each side on a fresh page, so the frame count and the slider's
      // start value do not depend on an earlier drag.
      for (const bool lowPass : {false, true}) {
        for (const bool right : {false, true}) {
          PageHarness h(n);
          RingWnd_WndEQChart* chart = h.Page().Chart(c);
          RingWnd_WndHSlider* slider = lowPass ? h.Page().LowPass(c) : h.Page().HighPass(c);
          const int band = lowPass ? h.Page().LastBand() : 0;
          // The press has to land on the drawn point to take hold of that corner.
          const QPoint from = PageHarness::PointOf(chart, band);
          // The height stays the same, so only the frequency is dragged. The target is the first
          // or last pixel column of the widget.
          const QPoint to(right ? chart->width() - 1 : 0, from.y());
          PageHarness::Press(chart, from);
          PageHarness::Move(chart, to);
          PageHarness::Release(chart, to);
          const std::vector<Bytes> sent = h.Sent();
          // The whole press, move and release must give a single frame, which is also what makes
          // sent[0] valid below.
          ASSERT_EQ(sent.size(), 1u) << n << " " << c << " " << lowPass << right;
          const int v = CarriedValue(spec, sent[0]);
          EXPECT_GE(v, slider->GetMin()) << "page " << n << " corner " << band;
          EXPECT_LE(v, slider->GetMax()) << "page " << n << " corner " << band;
          // The slider must follow the drag, so the page shows the same value it sent.
          EXPECT_EQ(v, static_cast<int>(slider->GetValue()));
          // The stored frequency must be a whole number of slider steps. With a unit of 100, 15000
          // gives 150 and passes, while 15050 gives 150.5 against 150 and fails, revealing a chart
          // that kept the raw mouse position.
          EXPECT_DOUBLE_EQ(chart->GetBandFrequency(band) / (lowPass ? spec.lpUnit : 1),
                           std::trunc(chart->GetBandFrequency(band) / (lowPass ? spec.lpUnit : 1)))
              << "a clamped corner is stored back on the chart";
        }
      }
    }
  }
}

}  // namespace
}  // namespace pagetest
