// Invariants over every page table: ownership matches the parameter directory, device values
// round-trip without a send, and no corner can send a value its parameter cannot hold.
#include <map>
#include <set>

#include "params/directory.h"
#include "tests/pages/page_fixture.h"

namespace pagetest {
namespace {

constexpr int kSingingPages = 6;

// Which singing page shows each address, as the directory's owners say; -1 for none.
int ExpectedOwner(const params::ParamInfo& info, int sub) {
  using params::Owner;
  switch (info.owner) {
    case Owner::kMicPage:
      return 0;
    case Owner::kEffectPage:
      return 1;
    case Owner::kFrontPages:
      return 2;
    case Owner::kCentrePages:
      return 3;
    case Owner::kSurroundPages:
      return 4;
    case Owner::kSubwooferPages:
      return 5;
    case Owner::kSingingPages: {
      // Equaliser groups 109.. and filter channels of 138/139: front L, front R, centre,
      // surround L, surround R, subwoofer, (none), microphone, (none).
      static constexpr int kGroupPage[] = {2, 2, 3, 4, 4, 5, -1, 0, -1};
      if (info.number >= 138) return kGroupPage[sub];
      return kGroupPage[(info.number - 109) % 9];
    }
    default:
      return -1;
  }
}

// A value the address can hold that no page starts with.
double ProbeValue(const params::ParamInfo& info) {
  switch (info.encoding) {
    case params::Encoding::kFrequency:
      return 1234;
    case params::Encoding::kGain:
      return -3.5;
    case params::Encoding::kQ:
      return 2.5;
    default:
      return info.minimum + 1 < info.maximum ? info.minimum + 1 : info.maximum;
  }
}

struct Address {
  int number;
  int sub;
};

std::vector<Address> AllAddresses() {
  std::vector<Address> out;
  for (const params::ParamInfo& info : params::ParameterDirectory()) {
    for (int sub = 0; sub < info.subCount; ++sub)
      out.push_back({info.number, sub});
  }
  return out;
}

std::map<std::pair<int, int>, double> Snapshot(pages::ChannelPage& page) {
  std::map<std::pair<int, int>, double> values;
  for (const Address& a : AllAddresses())
    values[{a.number, a.sub}] = page.GetParameter(a.number, a.sub);
  return values;
}

TEST(PageTables, EveryAddressIsShownByExactlyTheDirectorysPage) {
  for (int n = 0; n < kSingingPages; ++n) {
    PageHarness h(n);
    for (const params::ParamInfo& info : params::ParameterDirectory()) {
      for (int sub = 0; sub < info.subCount; ++sub) {
        const bool owned = ExpectedOwner(info, sub) == n;
        const auto before = Snapshot(h.Page());
        const double v = ProbeValue(info);
        h.Page().SetParameter(info.number, sub, v);
        auto after = Snapshot(h.Page());
        if (owned) {
          EXPECT_DOUBLE_EQ((after[{info.number, sub}]), v)
              << "page " << n << " does not show " << info.number << "/" << sub;
          after[{info.number, sub}] = before.at({info.number, sub});
        }
        EXPECT_EQ(after, before) << "page " << n << " changed more than " << info.number << "/"
                                 << sub;
        if (!owned) {
          EXPECT_EQ(h.Page().GetParameter(info.number, sub), 0.0)
              << "page " << n << " answers for " << info.number << "/" << sub;
        }
        h.Page().SetParameter(info.number, sub, before.at({info.number, sub}));
      }
    }
    EXPECT_TRUE(h.Sent().empty()) << "page " << n << " sent a device value back";
  }
}

TEST(PageTables, ChartRowsRunFromHighPassToALowPass) {
  for (int n = 0; n < kSingingPages; ++n) {
    const pages::PageSpec& spec = *pages::SpecOfPage(n);
    ASSERT_EQ(spec.chartBands.size(), static_cast<size_t>(spec.bands) + 2) << n;
    EXPECT_EQ(spec.chartBands.front().kind, controls::EqBandKind::HighPass) << n;
    EXPECT_LT(static_cast<int>(spec.chartBands.back().kind), 0) << n;
    PageHarness h(n);
    for (int c = 0; c < h.Page().ChannelCount(); ++c) {
      EXPECT_EQ(h.Page().Chart(c)->ChartId(), c);
      for (int k = 0; k < spec.bands; ++k) {
        // Each editor starts on its chart band.
        EXPECT_EQ(h.Page().Editor(c, k)->GetBand(), spec.bands * c + k);
        EXPECT_EQ(h.Page().Editor(c, k)->GetFrequency(),
                  h.Page().Chart(c)->GetBandFrequency(k + 1));
      }
      EXPECT_EQ(h.Page().HighPass(c)->GetValue(), h.Page().Chart(c)->GetBandFrequency(0));
      EXPECT_EQ(h.Page().LowPass(c)->GetValue() * spec.lpUnit,
                h.Page().Chart(c)->GetBandFrequency(h.Page().LastBand()));
    }
  }
}

// The value a corner frame carries: band form code, sub, value; value form code, value.
int CarriedValue(const pages::PageSpec& spec, const Bytes& frame) {
  return spec.corners == pages::CornerForm::kBand ? frame[4] : frame[3];
}

TEST(PageTables, CornersDraggedToTheChartEndsSendOnlyWhatTheirParameterHolds) {
  for (int n = 0; n < kSingingPages; ++n) {
    const pages::PageSpec& spec = *pages::SpecOfPage(n);
    for (int c = 0; c < static_cast<int>(spec.channels.size()); ++c) {
      for (const bool lowPass : {false, true}) {
        for (const bool right : {false, true}) {
          PageHarness h(n);
          RingWnd_WndEQChart* chart = h.Page().Chart(c);
          RingWnd_WndHSlider* slider = lowPass ? h.Page().LowPass(c) : h.Page().HighPass(c);
          const int band = lowPass ? h.Page().LastBand() : 0;
          const QPoint from = PageHarness::PointOf(chart, band);
          const QPoint to(right ? chart->width() - 1 : 0, from.y());
          PageHarness::Press(chart, from);
          PageHarness::Move(chart, to);
          PageHarness::Release(chart, to);
          const std::vector<Bytes> sent = h.Sent();
          ASSERT_EQ(sent.size(), 1u) << n << " " << c << " " << lowPass << right;
          const int v = CarriedValue(spec, sent[0]);
          EXPECT_GE(v, slider->GetMin()) << "page " << n << " corner " << band;
          EXPECT_LE(v, slider->GetMax()) << "page " << n << " corner " << band;
          EXPECT_EQ(v, static_cast<int>(slider->GetValue()));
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
