/*
 * Checks the equaliser chart from three sides: the values that setters and mouse drags store, the
 * messages sent to the owner, and the pixels painted. The owner is a window that records what it
 * receives, and mouse input is aimed at pixels computed from the chart's own axes and plot area.
 * Curves come into being with Refresh, so tests that look at them call it after the setters, while
 * some picture tests use the state before it as their base. Setting a band's values also selects
 * that band, so the order of the calls decides which one is highlighted. Expected pictures are
 * drawn with QPainter and compared pixel by pixel.
 */
#include "controls/eq_chart.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBackingStore>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QScreen>
#include <QTest>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ui/messages.h"
#include "ui/paint.h"

namespace controls {
namespace {

using K = eqmath::EqBandKind;

// The palette the chart is expected to paint with. Its shapes are combined by OR, so a pixel often
// holds a mix of these and not one of them.
const QColor kBackground(16, 16, 16);
const QColor kGrid(66, 66, 66);
const QColor kAreaFill(66, 36, 24);
const QColor kCurve(16, 255, 16);

// The colour left where shapes are OR-ed over each other. Background and area fill give (16|66,
// 16|36, 16|24) = (82, 52, 24), while the curve over the background stays (16, 255, 16), because
// its channels already contain the background's bits.
QColor Or(std::initializer_list<QColor> colours) {
  QRgb v = 0;
  for (const QColor& c : colours)
    v |= c.rgb();
  return QColor::fromRgb(v);
}

// The owner page: records every message the chart sends, with a copy of the triple.
struct Owner : ui::Window {
  struct Note {
    unsigned msg;
    uintptr_t wParam;
    eqmath::BandTriple triple;
  };
  std::vector<Note> notes;

  intptr_t OnMessage(unsigned msg, uintptr_t wParam, intptr_t lParam) override {
    Note note{msg, wParam, {}};
    // Messages in this range carry a triple in lParam; for others lParam is not read as one and
    // the note keeps an empty triple. The check relies on the released messages having numbers
    // within the range.
    if (msg >= ui::kMsgChartDrag && msg <= ui::kMsgChartHandleReleased) {
      note.triple = ui::TripleArg(lParam).value_or(eqmath::BandTriple{});
    }
    notes.push_back(note);
    return 0;
  }
  int Count(unsigned msg) const {
    return static_cast<int>(
        std::count_if(notes.begin(), notes.end(), [&](const Note& n) { return n.msg == msg; }));
  }
};

// A chart of 985 x 240 pixels in a shown owner. Its plot starts at (50, 10) and measures 930 x
// 205, so on the default axes one frequency segment is 93 pixels wide and 1 dB is 10.25 pixels
// high. The pixel positions in the tests follow from these numbers.
class EqChart : public ::testing::Test {
 protected:
  void SetUp() override {
    owner_.resize(985, 240);
    chart_ = new RingWnd_WndEQChart(&owner_, QRect(0, 0, 985, 240));
    owner_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner_));
  }

  // One band of the given kind, selected, curves computed.
  void OneBand(K kind, double frequency, double gain, double q) {
    // The identity sets chart id 0 and one band, and has to come first because a setter ignores a
    // band index beyond the count. SetBand then leaves the band selected.
    chart_->SetIdentity(0, 1);
    chart_->SetBand(0, kind, frequency, gain, q);
    chart_->Refresh();
  }

  QPoint PointOf(int band) const { return PointOfBand(chart_, band); }
  // Cuts the computed position to whole pixels. For 1000 Hz at 0 dB, the seventh label gives
  // column 50 + 6 * 93 = 608, and the middle of the plot, 112.5, gives row 112. Static, so that it
  // also serves charts other than the fixture's.
  static QPoint PointOfBand(const RingWnd_WndEQChart* chart, int band) {
    const eqmath::EqBand& b = chart->Band(band);
    return {static_cast<int>(eqmath::FrequencyToX(b.frequency, chart->Plot(), chart->Axis())),
            static_cast<int>(eqmath::GainToY(b.gain, chart->Plot(), chart->Gains()))};
  }

  void Press(QPoint at) { QTest::mousePress(chart_, Qt::LeftButton, Qt::NoModifier, at); }
  void Release(QPoint at) { QTest::mouseRelease(chart_, Qt::LeftButton, Qt::NoModifier, at); }
  void Click(QPoint at) {
    Press(at);
    Release(at);
  }
  // Moves carry the held button explicitly: not every Qt version adds it to QTest's moves.
  void Move(QPoint at, Qt::MouseButtons held = Qt::LeftButton) {
    // Sent straight to the chart, so the position is given twice: within the widget and on the
    // screen.
    QMouseEvent event(QEvent::MouseMove, QPointF(at), chart_->mapToGlobal(QPointF(at)),
                      Qt::NoButton, held, Qt::NoModifier);
    QApplication::sendEvent(chart_, &event);
  }
  void Hover(QPoint at) { Move(at, Qt::NoButton); }

  // The value labels' yellow, (255, 255, 162) blended with the background.
  static bool IsValueText(const QColor& c) {
    // A blend of background and text colour moves red from 16 to 255 while blue goes from 16 to
    // 162, hence the factor 146/239. A red of 135 calls for a blue of 88. The grey of the axis
    // labels fails the test: at red 162 a blue of 105 is expected, not 162.
    const int blue = 16 + (c.red() - 16) * 146 / 239;
    return c.red() > 80 && std::abs(c.red() - c.green()) <= 2 && std::abs(c.blue() - blue) <= 10;
  }
  // Pixels of the value labels in rows [top, bottom) around column x +- 30.
  int ValueTextPixels(const QImage& image, int x, int top, int bottom) const {
    int count = 0;
    // Both ranges are limited to the image, so a point near an edge can be asked about without
    // reading outside it.
    for (int y = std::max(top, 0); y < std::min(bottom, image.height()); ++y) {
      for (int px = std::max(x - 30, 0); px < std::min(x + 31, image.width()); ++px) {
        if (IsValueText(image.pixelColor(px, y))) ++count;
      }
    }
    return count;
  }

  Owner owner_;
  RingWnd_WndEQChart* chart_ = nullptr;
};

TEST_F(EqChart, StartsWithItsDefaults) {
  EXPECT_EQ(chart_->ChartId(), 0);
  EXPECT_EQ(chart_->BandCount(), 7);
  EXPECT_EQ(chart_->SelectedBand(), -1);
  // No curve points until the first Refresh; after it there is one for every second column of the
  // plot, 930 / 2 = 465.
  EXPECT_EQ(chart_->PointCount(), 0);
  EXPECT_DOUBLE_EQ(chart_->GainStep(), 0.1);
  const double frequencies[] = {46.8, 347, 120, 721, 1410, 3920, 11500};
  const double gains[] = {-16.8, 6.2, -4.8, -18.6, 5.2, -11.6, 6.4};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(chart_->Band(i).kind, K::Peaking);
    EXPECT_DOUBLE_EQ(chart_->GetBandFrequency(i), frequencies[i]);
    EXPECT_DOUBLE_EQ(chart_->GetBandGain(i), gains[i]);
    EXPECT_DOUBLE_EQ(chart_->GetBandQ(i), 1.0);
  }
  // One past the end and a negative index are answered with 0 and not read from the list.
  EXPECT_EQ(chart_->GetBandFrequency(7), 0.0);
  EXPECT_EQ(chart_->GetBandGain(-1), 0.0);
  const eqmath::PlotArea& plot = chart_->Plot();
  EXPECT_EQ(plot.left, 50);
  EXPECT_EQ(plot.top, 10);
  EXPECT_EQ(plot.width, 930);
  EXPECT_EQ(plot.height, 205);
  // With this attribute Qt does not clear the widget before painting, so the chart itself has to
  // cover its whole area.
  EXPECT_TRUE(chart_->testAttribute(Qt::WA_OpaquePaintEvent));
  chart_->Refresh();
  EXPECT_EQ(chart_->PointCount(), 465);
}

TEST_F(EqChart, ChartCreatedUnderAShownOwnerIsVisible) {
  // Qt keeps a child hidden when it is created after its parent was shown, unless someone shows
  // it, so the chart has to see to that. Its plot is 55 pixels narrower than the widget: 480 gives
  // 425.
  auto* late = new RingWnd_WndEQChart(&owner_, QRect(0, 0, 480, 240));
  EXPECT_TRUE(late->isVisible());
  EXPECT_EQ(late->Plot().width, 425);
}

TEST_F(EqChart, SettersSnapSelectAndIgnoreBadIndices) {
  chart_->SetIdentity(2, 10);
  // Values are cut to their steps and not rounded: 46.8 Hz becomes 46, 0.59 dB becomes 0.5 and Q
  // 0.32 becomes 0.3.
  chart_->SetBand(2, 0, 46.8, 0.59, 0.32);
  EXPECT_EQ(chart_->SelectedBand(), 2);
  EXPECT_DOUBLE_EQ(chart_->GetBandFrequency(2), 46);
  EXPECT_DOUBLE_EQ(chart_->GetBandGain(2), 0.5);
  EXPECT_DOUBLE_EQ(chart_->GetBandQ(2), 0.3);

  // With ten bands, 10 is the first index out of range. A refused call must not move the selection
  // either, which stays on band 2.
  chart_->SetBand(10, 0, 500, 1, 1);
  chart_->SetBand(-1, 0, 500, 1, 1);
  chart_->SetBandGain(10, 3);
  EXPECT_EQ(chart_->SelectedBand(), 2);
  EXPECT_EQ(chart_->GetBandFrequency(10), 0.0);

  chart_->SetBandFrequency(3, 1234.9);
  EXPECT_EQ(chart_->SelectedBand(), 3);
  EXPECT_DOUBLE_EQ(chart_->GetBandFrequency(3), 1234);
  chart_->SetBandQ(4, 2.52);
  EXPECT_EQ(chart_->SelectedBand(), 4);
  EXPECT_DOUBLE_EQ(chart_->GetBandQ(4), 2.5);

  // A step this close to zero is not taken over, so gains are still cut to tenths; the step of 1.0
  // after it is, and turns 2.7 into 2.
  chart_->SetGainStep(0.000001);
  EXPECT_DOUBLE_EQ(chart_->GainStep(), 0.1);
  chart_->SetGainStep(1.0);
  chart_->SetBandGain(1, 2.7);
  EXPECT_DOUBLE_EQ(chart_->GetBandGain(1), 2);
}

TEST_F(EqChart, AxisOfMoreThan32LabelsIsRefused) {
  const eqmath::FrequencyAxis sub = eqmath::SubwooferFrequencyAxis();
  // One label more than the chart accepts. The axis is refused as a whole and not shortened: the
  // old one with its 11 labels remains.
  std::vector<int> labels(33), subdivisions(33, 1);
  for (int i = 0; i < 33; ++i)
    labels[i] = 10 * i;
  chart_->SetFrequencyAxis(labels.data(), subdivisions.data(), 33);
  EXPECT_EQ(chart_->Axis().count, 11);
  EXPECT_EQ(chart_->Axis().labels[10], 20000);
  chart_->SetFrequencyAxis(sub.labels.data(), sub.subdivisions.data(), 11);
  EXPECT_EQ(chart_->Axis().labels[10], 220);
  // A point is found where the new axis puts it: 60 Hz starts the fourth segment.
  chart_->SetIdentity(0, 1);
  chart_->SetBand(0, K::Peaking, 60, 0, 1);
  int band = -1;
  EXPECT_EQ(chart_->HitTest(50 + 93 * 3, 112, &band), RingWnd_WndEQChart::DragMode::Point);
}

TEST_F(EqChart, ClickWithinTheBoxSelectsAndShowsLabels) {
  // The box reaches 5 pixels from the point in each direction, with the fifth included and the
  // sixth outside.
  struct Case {
    int dx, dy;
    bool hit;
  } const cases[] = {{0, 0, true},  {5, 5, true},   {-5, -5, true}, {5, -5, true},  {-5, 5, true},
                     {6, 0, false}, {-6, 0, false}, {0, 6, false},  {0, -6, false}, {6, 6, false}};
  for (const Case& c : cases) {
    OneBand(K::Peaking, 1000, 0, 1);
    // OneBand leaves the band selected, so the selection is cleared first; otherwise a click that
    // misses could not be told from one that hits.
    Click(QPoint(900, 200));  // empty space: nothing selected
    ASSERT_EQ(chart_->SelectedBand(), -1);
    const QPoint at = PointOf(0);
    owner_.notes.clear();
    Click(at + QPoint(c.dx, c.dy));
    EXPECT_EQ(chart_->SelectedBand(), c.hit ? 0 : -1) << c.dx << "," << c.dy;
    // Selecting is all a click does: the point stays put, off-centre or not, and nothing is sent.
    EXPECT_TRUE(owner_.notes.empty()) << c.dx << "," << c.dy;
    EXPECT_DOUBLE_EQ(chart_->GetBandFrequency(0), 1000) << c.dx << "," << c.dy;
    EXPECT_DOUBLE_EQ(chart_->GetBandGain(0), 0) << c.dx << "," << c.dy;
    EXPECT_FALSE(chart_->Dragging());
    const int labels = ValueTextPixels(chart_->RenderImage(), at.x(), at.y() - 45, at.y() + 45);
    EXPECT_EQ(labels > 0, c.hit) << c.dx << "," << c.dy;
  }
}

TEST_F(EqChart, OnlyAMoveBetweenPressAndReleaseChangesAndReports) {
  using Mode = RingWnd_WndEQChart::DragMode;
  // Offsets from the point of a 1000 Hz, 0 dB, Q 1 band; its Q handles sit 10 px either side.
  struct Case {
    // The press offset and the final values are kept apart on purpose: grabbing a point or handle
    // off its centre must not shift the value by that offset.
    const char* name;
    QPoint press;
    Mode grabbed;
    std::vector<QPoint> moves;
    QPoint release;
    // The message expected last. For the release 21 pixels up, without a move before it, the row
    // is 21.5 pixels above the zero level: 21.5 * 20 / 205 = 2.098 dB, cut to 2.0.
    unsigned reported;  // 0: nothing at all is sent
    double frequency, gain, q;
  } const cases[] = {
      {"click off the point's centre", {5, -5}, Mode::Point, {}, {5, -5}, 0, 1000, 0, 1},
      {"click on the right handle", {14, 3}, Mode::RightHandle, {}, {14, 3}, 0, 1000, 0, 1},
      {"click on the left handle", {-7, -4}, Mode::LeftHandle, {}, {-7, -4}, 0, 1000, 0, 1},
      {"a move onto the pressed pixel", {5, -5}, Mode::Point, {{5, -5}}, {5, -5}, 0, 1000, 0, 1},
      // Back on the pressed pixel, the point is where it was, not where that pixel lies.
      {"point dragged away and back",
       {5, -5},
       Mode::Point,
       {{40, -30}, {5, -5}},
       {5, -5},
       ui::kMsgChartPointReleased,
       1000,
       0,
       1},
      {"point released elsewhere",
       {0, 0},
       Mode::Point,
       {},
       {0, -21},
       ui::kMsgChartPointReleased,
       1000,
       2.0,
       1},
      {"handle dragged away and back",
       {14, 3},
       Mode::RightHandle,
       {{30, 3}, {14, 3}},
       {14, 3},
       ui::kMsgChartHandleReleased,
       1000,
       0,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OneBand(K::Peaking, 1000, 0, 1);  // selected, so its handles can be grabbed
    owner_.notes.clear();
    const QPoint at = PointOf(0);
    Press(at + c.press);
    ASSERT_EQ(chart_->Mode(), c.grabbed);
    // A case without moves goes straight from press to release, which is how a plain click and a
    // release elsewhere are told apart: by the release position alone.
    for (const QPoint& m : c.moves)
      Move(at + m);
    Release(at + c.release);
    EXPECT_EQ(chart_->SelectedBand(), 0);
    EXPECT_FALSE(chart_->Dragging());
    // The cursor returns to the arrow on release even when the mouse is still over the point; the
    // next move sets it anew.
    EXPECT_EQ(chart_->cursor().shape(), Qt::ArrowCursor);
    EXPECT_DOUBLE_EQ(chart_->GetBandFrequency(0), c.frequency);
    EXPECT_NEAR(chart_->GetBandGain(0), c.gain, 1e-9);
    EXPECT_NEAR(chart_->GetBandQ(0), c.q, 1e-9);
    if (c.reported == 0) {
      EXPECT_TRUE(owner_.notes.empty());
      continue;
    }
    ASSERT_FALSE(owner_.notes.empty());
    // Counts both kinds of release together, so one drag must end in exactly one of them, and the
    // next check says which.
    EXPECT_EQ(owner_.Count(ui::kMsgChartPointReleased) + owner_.Count(ui::kMsgChartHandleReleased),
              1);
    EXPECT_EQ(owner_.notes.back().msg, c.reported);
    EXPECT_DOUBLE_EQ(owner_.notes.back().triple.frequency, c.frequency);
    EXPECT_NEAR(owner_.notes.back().triple.gain, c.gain, 1e-9);
    EXPECT_NEAR(owner_.notes.back().triple.q, c.q, 1e-9);
  }
}

TEST_F(EqChart, ClickOnEmptySpaceClearsLabelsHandlesAndArea) {
  OneBand(K::Peaking, 1000, 6, 1);
  const QPoint at = PointOf(0);
  const QImage before = chart_->RenderImage();
  EXPECT_GT(ValueTextPixels(before, at.x(), at.y() - 45, at.y() + 45), 0);
  const QColor fill = Or({kBackground, kAreaFill});
  // This pixel lies between the zero level at row 112 and the curve of the +6 dB band, whose peak
  // is near row 51, so it is filled as long as the band is selected. Column 569 beside it carries
  // a grid line and would show another mix.
  EXPECT_EQ(before.pixelColor(570, 100), fill);
  int band = -1;
  // The handles exist for the selected band alone: the same pixel gives the right handle here and
  // nothing once the selection is cleared.
  EXPECT_EQ(chart_->HitTest(at.x() + 10, at.y(), &band), RingWnd_WndEQChart::DragMode::RightHandle);

  Click(QPoint(900, 200));
  EXPECT_EQ(chart_->SelectedBand(), -1);
  EXPECT_TRUE(owner_.notes.empty());
  const QImage after = chart_->RenderImage();
  EXPECT_EQ(ValueTextPixels(after, at.x(), at.y() - 45, at.y() + 45), 0);
  EXPECT_EQ(after.pixelColor(570, 100), kBackground);
  EXPECT_EQ(chart_->HitTest(at.x() + 10, at.y(), &band), RingWnd_WndEQChart::DragMode::None);
}

TEST_F(EqChart, HighPassDragStaysWithinItsRangeAtZeroGain) {
  OneBand(K::HighPass, 100, 0, 1);
  const QPoint at = PointOf(0);
  int band = -1;
  EXPECT_EQ(chart_->HitTest(at.x() + 10, at.y(), &band), RingWnd_WndEQChart::DragMode::None)
      << "a high-pass has no Q handles";
  Press(at);
  // The positions sweep the chart and go beyond the plot on several sides, so that the range is
  // held by the chart and not by a modest mouse path.
  const QPoint moves[] = {{0, 10}, {60, 30}, {320, 240}, {984, 0}, {200, 120}};
  for (const QPoint& m : moves)
    Move(m);
  // Released outside the widget, to the left of the axis: the frequency is held at the lower limit
  // of 20 Hz.
  Release(QPoint(-50, -50));
  ASSERT_FALSE(owner_.notes.empty());
  for (const Owner::Note& n : owner_.notes) {
    EXPECT_GE(n.triple.frequency, 20);
    EXPECT_LE(n.triple.frequency, 200);
    EXPECT_EQ(n.triple.gain, 0.0);
  }
  EXPECT_EQ(owner_.Count(ui::kMsgChartPointReleased), 1);
  EXPECT_EQ(owner_.notes.back().msg, ui::kMsgChartPointReleased);
  EXPECT_DOUBLE_EQ(owner_.notes.back().triple.frequency, 20);
  EXPECT_DOUBLE_EQ(chart_->GetBandFrequency(0), 20);
  // The far right of the plot is 20 kHz, held at the top of the range.
  bool reachedTop = false;
  // Without this, a chart that hardly moved the point would pass the range checks above.
  for (const Owner::Note& n : owner_.notes)
    reachedTop |= n.triple.frequency == 200;
  EXPECT_TRUE(reachedTop);
}

TEST_F(EqChart, FixedPeakingMovesOnlyInGain) {
  OneBand(K::FixedPeaking, 1000, 0, 1);
  const QPoint at = PointOf(0);
  Press(at);
  Move(at + QPoint(-200, -50));
  Move(at + QPoint(150, -300));
  Move(at + QPoint(40, 500));
  Release(at + QPoint(40, 500));
  ASSERT_GE(owner_.notes.size(), 3u);
  for (const Owner::Note& n : owner_.notes)
    EXPECT_EQ(n.triple.frequency, 1000);
  // The first move goes to row 62, which is 50.5 pixels above the zero level: 50.5 * 20 / 205 =
  // 4.93 dB, cut to 4.9. The next two go beyond the plot and are held at the ends of the scale, 10
  // and -10.
  EXPECT_EQ(owner_.notes[0].triple.gain, 4.9);
  EXPECT_DOUBLE_EQ(owner_.notes[1].triple.gain, 10);
  EXPECT_DOUBLE_EQ(owner_.notes.back().triple.gain, -10);
  EXPECT_EQ(owner_.Count(ui::kMsgChartPointReleased), 1);
}

TEST_F(EqChart, HandleDistanceSetsQ) {
  struct Case {
    bool right;
    int dx;
    int dy;
    // Ten pixels of distance from the point make a Q of 1, so 25 gives 2.5 and 37 gives 3.7. The
    // result is held between 0.3 and 8, the height of the mouse does not count, and a left handle
    // pulled 2 pixels past the point to the right ends at 0.3.
    double q;
  } const cases[] = {{true, 25, 0, 2.5},   {true, 0, 0, 0.3},  {true, 100, 0, 8},
                     {false, -25, 0, 2.5}, {false, 2, 0, 0.3}, {false, -100, 30, 8},
                     {true, 25, 60, 2.5},  {true, -37, 0, 3.7}};
  for (const Case& c : cases) {
    OneBand(K::Peaking, 1000, 0, 1);
    owner_.notes.clear();
    const QPoint at = PointOf(0);
    // The handles of a Q of 1 sit 10 pixels from the point.
    const QPoint handle = at + QPoint(c.right ? 10 : -10, 0);
    Press(handle);
    EXPECT_EQ(chart_->Mode(), c.right ? RingWnd_WndEQChart::DragMode::RightHandle
                                      : RingWnd_WndEQChart::DragMode::LeftHandle);
    EXPECT_EQ(chart_->cursor().shape(), Qt::SizeHorCursor);
    Move(at + QPoint(c.dx, c.dy));
    ASSERT_EQ(owner_.Count(ui::kMsgChartDrag), 1);
    EXPECT_DOUBLE_EQ(owner_.notes[0].triple.q, c.q) << c.dx;
    Release(at + QPoint(c.dx, c.dy));
    EXPECT_EQ(owner_.Count(ui::kMsgChartHandleReleased), 1);
    EXPECT_EQ(owner_.Count(ui::kMsgChartPointReleased), 0);
    EXPECT_DOUBLE_EQ(owner_.notes.back().triple.q, c.q) << c.dx;
    EXPECT_DOUBLE_EQ(chart_->GetBandQ(0), c.q);
    EXPECT_DOUBLE_EQ(chart_->GetBandFrequency(0), 1000);
    EXPECT_EQ(chart_->cursor().shape(), Qt::ArrowCursor);
  }
}

TEST_F(EqChart, MovesSmallerThanOneStepSendNothing) {
  // A point at 10 Hz: 0.215 Hz and 0.098 dB per pixel, steps of 1 Hz and 0.1 dB.
  OneBand(K::Peaking, 10, 0, 1);
  const QPoint at = PointOf(0);
  // 10 Hz is the middle of the first segment, which runs from 0 to 20 Hz over 93 pixels: 50 + 46.5
  // is cut to column 96.
  ASSERT_EQ(at, QPoint(96, 112));
  Press(at);
  // Rows are read from the zero level at 112.5: row 113 is -0.05 dB and cut to 0, row 114 is -0.15
  // and gives -0.1, row 115 is -0.24 and gives -0.2. Column 101 reads 10.97 Hz and still counts as
  // 10; column 102 reads 11.18 and gives 11.
  struct Step {
    QPoint to;
    bool sent;
    double frequency;
    double gain;
  } const steps[] = {
      {{97, 113}, false, 10, 0},    {{98, 113}, false, 10, 0},   {{97, 114}, true, 10, -0.1},
      {{98, 114}, false, 10, -0.1}, {{97, 115}, true, 10, -0.2}, {{101, 115}, false, 10, -0.2},
      {{102, 115}, true, 11, -0.2},
  };
  for (const Step& s : steps) {
    const size_t before = owner_.notes.size();
    Move(s.to);
    // A message goes out when the value after cutting differs from the one held, not whenever the
    // mouse moves.
    EXPECT_EQ(owner_.notes.size(), before + (s.sent ? 1 : 0)) << s.to.x() << "," << s.to.y();
    EXPECT_DOUBLE_EQ(chart_->GetBandFrequency(0), s.frequency);
    EXPECT_NEAR(chart_->GetBandGain(0), s.gain, 1e-12);
    if (s.sent) {
      EXPECT_EQ(owner_.notes.back().msg, ui::kMsgChartDrag);
      EXPECT_DOUBLE_EQ(owner_.notes.back().triple.frequency, s.frequency);
      EXPECT_NEAR(owner_.notes.back().triple.gain, s.gain, 1e-12);
    }
  }
  // The release stores the release position even without a full step.
  Release(QPoint(103, 115));
  EXPECT_EQ(owner_.Count(ui::kMsgChartPointReleased), 1);
  // Three drag messages for the three steps marked as sent; the release adds its own message and
  // no further drag.
  EXPECT_EQ(owner_.Count(ui::kMsgChartDrag), 3);
  EXPECT_DOUBLE_EQ(owner_.notes.back().triple.frequency, 11);
  EXPECT_DOUBLE_EQ(owner_.notes.back().triple.gain, -0.2);
  EXPECT_DOUBLE_EQ(owner_.notes.back().triple.q, 1.0);
  EXPECT_FALSE(chart_->Dragging());
}

TEST_F(EqChart, ADragAlongOneAxisKeepsTheOtherValue) {
  // The press lands anywhere in the point's box, and the pixel of a value is not that value
  // again (150 Hz is drawn at a column that reads 149 Hz): the unmoved coordinate keeps it.
  struct Case {
    const char* name;
    double frequency, gain;
    QPoint press, to;
    bool keepsFrequency, keepsGain;
  } const cases[] = {
      {"vertical", 150, 0, {0, 0}, {0, -40}, true, false},
      {"vertical off the centre", 150, 4.9, {4, -3}, {4, 30}, true, false},
      {"vertical on the subwoofer range", 65, -3.5, {-5, 2}, {-5, -20}, true, false},
      {"horizontal", 150, -3.5, {0, 0}, {60, 0}, false, true},
      {"horizontal off the centre", 5000, 4.9, {-5, 5}, {-80, 5}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OneBand(K::Peaking, c.frequency, c.gain, 1);
    owner_.notes.clear();
    const QPoint at = PointOf(0);
    Press(at + c.press);
    Move(at + c.to);
    Release(at + c.to);
    ASSERT_EQ(owner_.Count(ui::kMsgChartPointReleased), 1);
    const eqmath::BandTriple& t = owner_.notes.back().triple;
    // Compared as truth values, so the check works both ways: the value along the still axis must
    // be exactly the old one, and the dragged one must have changed.
    EXPECT_EQ(t.frequency == c.frequency, c.keepsFrequency) << t.frequency;
    EXPECT_EQ(t.gain == c.gain, c.keepsGain) << t.gain;
    EXPECT_EQ(chart_->GetBandFrequency(0), t.frequency);
    EXPECT_EQ(chart_->GetBandGain(0), t.gain);
  }
  // A handle moved up or down keeps its Q, wherever in its box it was grabbed.
  OneBand(K::Peaking, 1000, 0, 2.55);
  owner_.notes.clear();
  // A Q of 2.55 puts the handle 25 pixels out, and it is grabbed 3 pixels beyond that. Taking the
  // pressed pixel as the new Q would give 2.8 and lose the 2.55.
  const QPoint handle = PointOf(0) + QPoint(25 + 3, 2);
  Press(handle);
  ASSERT_EQ(chart_->Mode(), RingWnd_WndEQChart::DragMode::RightHandle);
  Move(handle + QPoint(0, 40));
  Release(handle + QPoint(0, 40));
  ASSERT_EQ(owner_.Count(ui::kMsgChartHandleReleased), 1);
  EXPECT_EQ(owner_.notes.back().triple.q, 2.55);
}

TEST_F(EqChart, NotificationsCarryBandAndChartId) {
  // The notes carry the band in the low byte of wParam and the chart id above it: band 2 of chart
  // 1 arrives as 2 + 256 = 258.
  chart_->SetIdentity(1, 3);
  chart_->SetBand(2, K::Peaking, 5000, 0, 1);
  chart_->Refresh();
  const QPoint at = PointOf(2);
  Press(at);
  Move(at + QPoint(0, -30));
  Release(at + QPoint(0, -30));
  ASSERT_EQ(owner_.notes.size(), 2u);
  for (const Owner::Note& n : owner_.notes)
    EXPECT_EQ(n.wParam, 2u | (1u << 8));
  EXPECT_EQ(owner_.notes[0].msg, ui::kMsgChartDrag);
  EXPECT_EQ(owner_.notes[1].msg, ui::kMsgChartPointReleased);
  EXPECT_DOUBLE_EQ(owner_.notes[1].triple.gain, chart_->GetBandGain(2));
  EXPECT_DOUBLE_EQ(owner_.notes[1].triple.frequency, chart_->GetBandFrequency(2));
}

TEST_F(EqChart, SetBandGainMovesTheSelection) {
  chart_->SetIdentity(0, 5);
  for (int b = 0; b < 5; ++b)
    chart_->SetBand(b, K::Peaking, 100.0 * (b + 1) * (b + 1), 0, 1);
  chart_->Refresh();
  Click(PointOf(1));
  ASSERT_EQ(chart_->SelectedBand(), 1);
  // A gain set from outside selects its band, although another one was clicked before.
  chart_->SetBandGain(3, 2.0);
  EXPECT_EQ(chart_->SelectedBand(), 3);
  chart_->Refresh();
  const QPoint at = PointOf(3);
  // The labels of a band with a positive gain are drawn below its point, so they are looked for
  // there.
  EXPECT_GT(ValueTextPixels(chart_->RenderImage(), at.x(), at.y() + 9, at.y() + 45), 0);
}

TEST_F(EqChart, DragKeepsTheGrabbedBandWhenTheOwnerSelectsAnother) {
  chart_->SetIdentity(0, 2);
  chart_->SetBand(0, K::Peaking, 200, 0, 1);
  chart_->SetBand(1, K::Peaking, 5000, 0, 1);
  chart_->Refresh();
  const QPoint at = PointOf(0);
  Press(at);
  // This call also selects band 1. The drag must nevertheless go on with band 0, both in the
  // messages and in the values, and band 0 is selected again at the end.
  chart_->SetBandGain(1, 3.0);  // a device value arriving mid-drag
  Move(at + QPoint(0, -41));
  Release(at + QPoint(0, -41));
  ASSERT_EQ(owner_.notes.size(), 2u);
  for (const Owner::Note& n : owner_.notes)
    EXPECT_EQ(n.wParam, 0u);
  // 41 pixels up from row 112 is row 71, which is 41.5 pixels above the zero level: 4.05 dB, cut
  // to 4.0.
  EXPECT_NEAR(chart_->GetBandGain(0), 4.0, 1e-9);
  EXPECT_DOUBLE_EQ(chart_->GetBandGain(1), 3.0);
  EXPECT_EQ(chart_->SelectedBand(), 0);
}

TEST_F(EqChart, CursorFollowsWhatIsUnderTheMouse) {
  OneBand(K::Peaking, 1000, 0, 1);
  const QPoint at = PointOf(0);
  struct Case {
    QPoint where;
    Qt::CursorShape shape;
  } const cases[] = {{at, Qt::SizeAllCursor},
                     {at + QPoint(10, 2), Qt::SizeHorCursor},
                     {at + QPoint(-10, -2), Qt::SizeHorCursor},
                     {QPoint(900, 200), Qt::ArrowCursor}};
  for (const Case& c : cases) {
    // The handles can be found under the mouse because OneBand left the band selected; hovering
    // itself changes nothing but the cursor.
    Hover(c.where);
    EXPECT_EQ(chart_->cursor().shape(), c.shape) << c.where.x() << "," << c.where.y();
  }
  // Hovering never selects: nothing is selected after an empty click, and a hover stays so.
  Click(QPoint(900, 200));
  Hover(at);
  EXPECT_EQ(chart_->SelectedBand(), -1);
  EXPECT_EQ(chart_->cursor().shape(), Qt::SizeAllCursor);
  Press(at);
  EXPECT_EQ(chart_->cursor().shape(), Qt::SizeAllCursor);
  Release(at);
  EXPECT_EQ(chart_->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(EqChart, CurvesFollowTheSize) {
  chart_->Refresh();
  ASSERT_EQ(chart_->PointCount(), 465);
  // Resizing computes the curves again without a call to Refresh. With a point on every second
  // column from the first on, an odd width of 425 needs 213.
  chart_->resize(480, 240);
  EXPECT_EQ(chart_->Plot().width, 425);
  EXPECT_EQ(chart_->PointCount(), 213);
}

TEST(EqChartLabels, AxisTextsAndBoxes) {
  const eqmath::PlotArea plot = eqmath::PlotForClient(985, 240);
  const std::vector<ChartText> freq = FrequencyLabels(plot, eqmath::DefaultFrequencyAxis());
  const char* const texts[] = {"0hz",  "20hz", "50hz", "100hz", "200hz", "500hz",
                               "1khz", "2khz", "5khz", "10khz", "20khz"};
  ASSERT_EQ(freq.size(), 11u);
  for (int i = 0; i < 11; ++i) {
    EXPECT_EQ(freq[i].text, QString::fromLatin1(texts[i]));
    // Labels stand 93 pixels apart and their boxes begin 20 pixels left of their grid line:
    // "1khz", the seventh, begins at 50 + 558 - 20 = 588. The top at 220 is 5 pixels below the
    // plot.
    EXPECT_EQ(freq[i].box, QRect(50 + 93 * i - 20, 220, 50, 10));
  }
  EXPECT_EQ(FrequencyLabels(plot, eqmath::SubwooferFrequencyAxis()).back().text,
            QStringLiteral("220hz"));
  const std::vector<ChartText> gain = GainLabels(plot, eqmath::DefaultGainAxis());
  ASSERT_EQ(gain.size(), 11u);
  EXPECT_EQ(gain[0].text, QStringLiteral("10db"));
  EXPECT_EQ(gain[5].text, QStringLiteral("0db"));
  // The box is 20 pixels high from 102, so its middle is row 112, the row of the zero level.
  EXPECT_EQ(gain[5].box, QRect(10, 102, 35, 20));
  EXPECT_EQ(gain[10].text, QStringLiteral("-10db"));
  EXPECT_TRUE(gain[10].flags & Qt::AlignRight);
}

TEST(EqChartLabels, ValueRowsAboveAtZeroGainBelowWhenBoosted) {
  // For a point at row 100 the rows begin at 80, 70 and 60 when the gain is zero or negative, and
  // at 110, 120 and 130 when it is positive. A gain of 0.2 is already enough to move them below.
  struct Case {
    double gain;
    int firstRowTop;
    int step;
    const char* db;
  } const cases[] = {
      {0.0, 100 - 20, -10, "0.0dB"}, {-3.0, 100 - 20, -10, "-3.0dB"}, {0.2, 100 + 10, 10, "0.2dB"}};
  for (const Case& c : cases) {
    const auto rows = BandValueLabels(300, 100, eqmath::EqBand{K::Peaking, 46.8, c.gain, 1.25},
                                      eqmath::PlotForClient(985, 240));
    // The frequency is cut to whole hertz, 46.8 becoming 46, while the gain keeps one decimal
    // place and the Q two.
    EXPECT_EQ(rows[0].text, QStringLiteral("46Hz"));
    EXPECT_EQ(rows[1].text, QString::fromLatin1(c.db));
    EXPECT_EQ(rows[2].text, QStringLiteral("Q:1.25"));
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(rows[k].box, QRect(270, c.firstRowTop + k * c.step, 60, 10)) << c.gain;
    }
  }
}

TEST(EqChartLabels, ValueRowsMoveInsideThePlotAtItsEdges) {
  // The plot of a 480-pixel chart of the two-channel pages: 50 .. 475 wide, 10 .. 215 high.
  const eqmath::PlotArea plot = eqmath::PlotForClient(480, 240);
  // The block is moved as a whole by as much as it sticks out. At column 470 it would span 440 to
  // 500, so it moves 25 left and ends at the plot's edge, 475. For the cut at row 250 it would
  // span 210 to 240 and moves 25 up, to 185 to 215.
  struct Case {
    const char* name;
    int px, py;
    double gain;
    QRect block;  // the three rows together
  } const cases[] = {
      {"inside", 300, 100, 0, {270, 60, 60, 30}},
      {"right edge", 470, 100, 0, {415, 60, 60, 30}},
      {"right end of the axis", 475, 150, 2, {415, 160, 60, 30}},
      {"left edge", 55, 100, -1, {50, 60, 60, 30}},
      {"a boost above the scale", 300, -41, 15, {270, 10, 60, 30}},
      {"a cut below the scale", 300, 250, -12, {270, 185, 60, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto rows =
        BandValueLabels(c.px, c.py, eqmath::EqBand{K::Peaking, 18000, c.gain, 1}, plot);
    // The union shows where the three rows lie together, whichever way they are stacked.
    EXPECT_EQ(rows[0].box.united(rows[1].box).united(rows[2].box), c.block);
    EXPECT_EQ(rows[0].text, QStringLiteral("18000Hz"));
    // The rows keep their order: the frequency nearest the point.
    EXPECT_EQ(rows[1].box.top() - rows[0].box.top(), c.gain > 0 ? 10 : -10);
  }
}

TEST_F(EqChart, ValueLabelsNearTheRightEdgeAreDrawnWhole) {
  auto* small = new RingWnd_WndEQChart(&owner_, QRect(0, 0, 480, 240));
  small->SetIdentity(0, 1);
  // On this narrower chart 18 kHz lies near column 466. Labels centred there would reach past the
  // plot's right edge at 475, so they have to move left.
  small->SetBand(0, K::Peaking, 18000, 0, 1);
  small->Refresh();
  const QImage image = small->RenderImage();
  const eqmath::PlotArea& plot = small->Plot();
  QRect drawn;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      // Grows into the smallest rectangle that holds the text actually painted, which is checked
      // here in place of the computed boxes.
      if (IsValueText(image.pixelColor(x, y))) drawn |= QRect(x, y, 1, 1);
    }
  }
  ASSERT_FALSE(drawn.isEmpty());
  EXPECT_GE(drawn.left(), plot.left);
  // QRect::right() is the last column inside the rectangle, hence "less than" the plot's right
  // edge.
  EXPECT_LT(drawn.right(), plot.right);
  // All three rows, "Q:1.00" the widest of them, left of the point rather than cut in half.
  EXPECT_GT(drawn.width(), 30);
  // Centred labels could not begin further left than 30 pixels from the point, so this shows that
  // they were moved.
  EXPECT_LT(drawn.left(), PointOfBand(small, 0).x() - 30);
}

TEST_F(EqChart, AxisLabelsAreDrawnInTheirBoxes) {
  // No bands, so that no point, value label or curve can reach into the compared regions.
  chart_->SetIdentity(0, 0);
  chart_->Refresh();
  const QImage image = chart_->RenderImage();
  const eqmath::PlotArea& plot = chart_->Plot();
  const auto labels = FrequencyLabels(plot, chart_->Axis());
  for (int i : {5, 6, 10}) {  // "500hz", "1khz", "20khz"
    const ChartText& label = labels[i];
    // Starts one row below the plot to keep the grid out, and is 6 pixels wider than the label's
    // box on both sides, so that text spilling out of the box would be noticed.
    const QRect region =
        QRect(label.box.left() - 6, plot.bottom + 1, 62, 23).intersected(image.rect());
    const auto drawn = [&](const QString& text) {
      QImage expected(image.size(), QImage::Format_RGB32);
      expected.fill(kBackground);
      QPainter p(&expected);
      p.setFont(ui::SongFont(9, 500));
      p.setPen(QColor(162, 162, 162));
      p.drawText(label.box, label.flags, text);
      p.end();
      return expected.copy(region);
    };
    const QImage actual = image.copy(region);
    EXPECT_EQ(actual, drawn(label.text)) << label.text.toStdString();
    // The same text with one more character must not match, which proves that the comparison sees
    // the glyphs and not just two empty regions.
    EXPECT_NE(actual, drawn(label.text + QLatin1Char('0'))) << label.text.toStdString();
  }
}

TEST_F(EqChart, ValueLabelsSitAboveAtZeroAndBelowAtPointTwo) {
  struct Case {
    double gain;
    bool below;
  } const cases[] = {{0.0, false}, {0.2, true}, {-0.2, false}};
  for (const Case& c : cases) {
    OneBand(K::Peaking, 1000, c.gain, 1);
    const QPoint at = PointOf(0);
    const QImage image = chart_->RenderImage();
    // The rows right around the point are left out, since the point's disc covers them; what lies
    // above and below is counted apart.
    const int above = ValueTextPixels(image, at.x(), at.y() - 45, at.y() - 8);
    const int below = ValueTextPixels(image, at.x(), at.y() + 9, at.y() + 45);
    EXPECT_EQ(above > 0, !c.below) << c.gain;
    EXPECT_EQ(below > 0, c.below) << c.gain;
  }
}

TEST_F(EqChart, LinesAndShapesAreOredWithoutAntiAliasing) {
  chart_->SetIdentity(0, 2);
  // The upper band is set first, because the band set last is the selected one and this test needs
  // that to be band 0.
  chart_->SetBand(1, K::Peaking, 100, 2, 1);
  chart_->SetBand(0, K::Peaking, 1000, 6, 1);  // selected: its area is filled
  chart_->Refresh();
  QImage image = chart_->RenderImage();
  // 569 is a grid line of the 500 Hz .. 1 kHz segment, inside the selected band's area.
  EXPECT_EQ(image.pixelColor(569, 100), Or({kBackground, kGrid, kAreaFill}));
  EXPECT_EQ(image.pixelColor(570, 100), Or({kBackground, kAreaFill}));
  // Band 2's point at (329, 92) lies on the 100 Hz grid line.
  const QColor point = BandColour(1);
  // Both pixels lie 6 rows below the point's centre, still inside its disc. Column 329 also
  // carries the 100 Hz grid line, column 331 does not, so the two mixes differ by the grid colour.
  EXPECT_EQ(image.pixelColor(329, 98), Or({kBackground, kGrid, point}));
  EXPECT_EQ(image.pixelColor(331, 98), Or({kBackground, point}));

  // Without a selection a plot column holds only background, grid and curve, each OR-ed.
  Click(QPoint(900, 200));
  image = chart_->RenderImage();
  // Four exact colours. Anti-aliased edges would bring in shades between them and fail the check.
  const std::set<QRgb> allowed = {Or({kBackground}).rgb(), Or({kBackground, kGrid}).rgb(),
                                  Or({kBackground, kCurve}).rgb(),
                                  Or({kBackground, kGrid, kCurve}).rgb()};
  int curvePixels = 0;
  for (int y = chart_->Plot().top; y < chart_->Plot().bottom; ++y) {
    const QRgb pixel = image.pixel(650, y);
    EXPECT_TRUE(allowed.count(pixel)) << "row " << y << ": " << std::hex << pixel;
    curvePixels += pixel == Or({kBackground, kCurve}).rgb() ? 1 : 0;
  }
  // Makes sure that the curve does cross this column; an empty plot would hold allowed colours as
  // well.
  EXPECT_GT(curvePixels, 0);
}

TEST_F(EqChart, CurvesAreQtsPolygonAndPolylineOredIn) {
  // The curves as one polygon and one polyline drawn with QPainter's OR mix would put them over
  // everything else the chart paints, which is all there is before the curves are computed.
  eqmath::FrequencyAxis fromTwenty = eqmath::DefaultFrequencyAxis();
  // Moves the start of the axis to 20 Hz, so that the 0 Hz at which the area's outline begins is
  // no longer on the axis.
  fromTwenty.labels[0] = 20;
  fromTwenty.labels[1] = 30;
  struct Case {
    const char* name;
    int width;
    eqmath::FrequencyAxis axis;
    std::vector<eqmath::EqBand> bands;
    int selected;  // -1: none
  } const cases[] = {
      {"peaking bands, one selected",
       985,
       eqmath::DefaultFrequencyAxis(),
       {{K::Peaking, 120, 6, 2}, {K::Peaking, 900, -8, 0.5}, {K::Peaking, 6000, 10, 8}},
       1},
      {"nothing selected", 985, eqmath::DefaultFrequencyAxis(), {{K::Peaking, 120, -6, 2}}, -1},
      {"a high-pass down to the clamp, selected",
       480,
       eqmath::DefaultFrequencyAxis(),
       {{K::HighPass, 21, 0, 0.7}, {K::Peaking, 3000, 4, 1}, {K::LowPass16k, 6000, 0, 8}},
       0},
      {"subwoofer axis", 990, eqmath::SubwooferFrequencyAxis(), {{K::Peaking, 60, -10, 4}}, 0},
      {"an axis from 20 Hz: the area starts at the right edge",
       985,
       fromTwenty,
       {{K::Peaking, 500, 8, 1}, {K::Peaking, 50, -3, 3}},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RingWnd_WndEQChart chart(nullptr, QRect(0, 0, c.width, 240));
    chart.SetFrequencyAxis(c.axis);
    chart.SetIdentity(0, static_cast<int>(c.bands.size()));
    for (size_t b = 0; b < c.bands.size(); ++b) {
      const eqmath::EqBand& band = c.bands[b];
      chart.SetBand(static_cast<int>(b), band.kind, band.frequency, band.gain, band.q);
    }
    if (c.selected >= 0) {
      // Writes the gain back unchanged; the call is made for its side effect of selecting the band
      // without computing the curves.
      chart.SetBandGain(c.selected, chart.GetBandGain(c.selected));
    } else {
      QTest::mouseClick(&chart, Qt::LeftButton, Qt::NoModifier, QPoint(c.width - 20, 200));
    }
    ASSERT_EQ(chart.SelectedBand(), c.selected);
    // Taken before Refresh, so it has the grid, points and labels but no curves. These are then
    // drawn on top by hand, and the check on the next line makes sure that none were there yet.
    QImage expected = chart.RenderImage();
    ASSERT_EQ(chart.PointCount(), 0);
    chart.Refresh();
    ASSERT_GT(chart.PointCount(), 0);
    const eqmath::PlotArea& plot = chart.Plot();
    QPolygon sum, area;
    for (int i = 0; i < chart.PointCount(); ++i) {
      // Consecutive curve points are two columns apart, starting at the plot's left edge.
      sum << QPoint(plot.left + 2 * i, chart.SumCurve()[i]);
      area << QPoint(plot.left + 2 * i, chart.SelectedCurve()[i]);
    }
    const int zeroY = static_cast<int>(eqmath::GainToY(0, plot, chart.Gains()));
    // Closes the area along the zero level: from the position of 0 Hz, through the curve, to the
    // last column of the plot.
    area.prepend(QPoint(static_cast<int>(eqmath::FrequencyToX(0, plot, chart.Axis())), zeroY));
    area << QPoint(plot.left + plot.width - 1, zeroY);
    {
      QPainter p(&expected);
      p.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
      if (c.selected >= 0) {
        // Fill and outline each OR-ed in: a pixel of both gets both colours.
        p.setPen(Qt::NoPen);
        p.setBrush(kAreaFill);
        p.drawPolygon(area);
        // The outline gets its own black image, which is then OR-ed in as a whole. Black adds no
        // bits, so pixels beside the outline stay as they are.
        QImage outline(expected.size(), QImage::Format_RGB32);
        outline.fill(Qt::black);
        QPainter o(&outline);
        o.setPen(QPen(QColor(162, 162, 162), 1));
        o.drawPolygon(area);
        o.end();
        p.drawImage(0, 0, outline);
      }
      p.setPen(QPen(kCurve, 2));
      p.setBrush(Qt::NoBrush);
      p.drawPolyline(sum);
    }
    EXPECT_EQ(chart.RenderImage(), expected);
  }
}

TEST_F(EqChart, PointsLabelsAndHandlesAreQtsEllipsesTextsAndRects) {
  // Before the curves are computed a chart is its grid, its points and their numbers, and the
  // selected band's values and Q handles. Two-digit numbers are wider than their box and cut
  // to it; the selection sits among the bands, so some are drawn after its handles.
  for (int selected : {-1, 0, 3, 11}) {
    SCOPED_TRACE(selected);
    RingWnd_WndEQChart chart(nullptr, QRect(0, 0, 985, 240));
    chart.SetIdentity(0, 0);
    // Without bands the picture is the bare grid with its axis labels, which is the base for what
    // is drawn by hand below.
    QImage expected = chart.RenderImage();
    chart.SetIdentity(0, 12);
    // Frequencies grow with the square of the number, from 30 Hz to 4320 Hz, and the gains run
    // through -8, -4, 0, 4 and 8, so the points spread over the plot.
    for (int b = 0; b < 12; ++b)
      chart.SetBand(b, K::Peaking, 30.0 * (b + 1) * (b + 1), (b % 5) * 4.0 - 8, 1.5);
    if (selected < 0) {
      QTest::mouseClick(&chart, Qt::LeftButton, Qt::NoModifier, QPoint(980, 230));
    } else {
      // Selects the band by setting its Q. For band 11 this asks for 11.5, and the handles below
      // are placed by the Q read back from the chart, not by the one asked for.
      chart.SetBandQ(selected, 0.5 + selected);
    }
    ASSERT_EQ(chart.SelectedBand(), selected);
    QPainter p(&expected);
    // The order within the loop matters: a band's disc, number, values and handles are finished
    // before the next band's disc is OR-ed over them. Drawing the discs first would give other
    // pixels where bands overlap.
    for (int b = 0; b < 12; ++b) {
      const QPoint at = PointOfBand(&chart, b);
      p.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
      p.setPen(BandColour(b));
      p.setBrush(BandColour(b));
      p.drawEllipse(QRect(at.x() - 7, at.y() - 7, 14, 14));
      // The number and the value rows replace what is beneath them; the discs and handles are
      // OR-ed in.
      p.setCompositionMode(QPainter::CompositionMode_SourceOver);
      p.setPen(Qt::black);
      p.setFont(ui::SongFont(10, 600));
      p.drawText(QRect(at.x() - 6, at.y() - 5, 10, 10), Qt::AlignCenter | Qt::TextSingleLine,
                 QString::number(b + 1));
      if (b != selected) continue;
      p.setPen(QColor(255, 255, 162));
      p.setFont(ui::SongFont(9, 500));
      for (const ChartText& t : BandValueLabels(at.x(), at.y(), chart.Band(b), chart.Plot()))
        p.drawText(t.box, t.flags, t.text);
      const int q = static_cast<int>(eqmath::QToOffset(chart.GetBandQ(b)));
      p.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
      p.setPen(BandColour(b));
      // The handles are filled with the background colour, but by OR, so the grid and disc beneath
      // them still show through.
      p.setBrush(kBackground);
      p.drawRect(QRect(at.x() - q - 3, at.y() - 3, 6, 6));
      p.drawRect(QRect(at.x() + q - 3, at.y() - 3, 6, 6));
    }
    p.end();
    EXPECT_EQ(chart.RenderImage(), expected);
  }
}

TEST(EqChartWindow, PaintsItsPixelsIntoTheWindowAndNoOthers) {
  // A chart away from its window's corner, with a curve that plunges far below its bottom edge,
  // and plain widgets around it: one below, one over its bottom rows (as a page's editors
  // are), one over a corner of the plot.
  QWidget window;
  window.resize(600, 420);
  ui::SetFaceColour(&window, QColor(236, 233, 216));
  // The chart covers rows 21 to 260 of the window. The widget below it begins directly at 261, and
  // the strip from 259 to 262 lies over the last two rows of the one and the first two of the
  // other.
  auto* chart = new RingWnd_WndEQChart(&window, QRect(37, 21, 480, 240));
  auto* below = new QWidget(&window);
  below->setGeometry(37, 261, 480, 100);
  ui::SetFaceColour(below, QColor(0, 0, 255));
  auto* bottom = new QWidget(&window);
  bottom->setGeometry(0, 259, 600, 4);
  ui::SetFaceColour(bottom, QColor(0, 255, 0));
  auto* over = new QWidget(&window);
  over->setGeometry(500, 120, 60, 30);
  ui::SetFaceColour(over, QColor(255, 0, 0));
  chart->SetIdentity(0, 2);
  chart->SetBand(1, K::Peaking, 3000, 6, 1);
  chart->SetBand(0, K::HighPass, 21, 0, 0.7);
  chart->Refresh();
  // The curve has to begin beneath the chart's last row, or nothing would tempt the paint to leave
  // the chart.
  ASSERT_GT(chart->SumCurve()[0], 240);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const auto shown = [&] {
    // Takes the picture from the screen and not from the widget, so that pixels painted outside
    // the chart are seen too.
    return window.screen()
        ->grabWindow(window.winId())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
  };
  const auto only = [](const QImage& image, QColor colour) {
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        if (image.pixelColor(x, y) != colour) return false;
      }
    }
    return true;
  };
  // The chart shows around the widgets over it, which stay on top.
  const struct Case {
    const char* name;
    std::vector<QWidget*> covering;
  } cases[] = {{"uncovered", {}}, {"bottom rows covered", {bottom}}, {"corner covered", {over}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (QWidget* w : {bottom, over})
      w->setVisible(std::count(c.covering.begin(), c.covering.end(), w) > 0);
    QApplication::processEvents();  // the shown and hidden widgets repaint their areas
    chart->repaint();
    const QImage image = shown();
    QImage expected = chart->RenderImage();
    QPainter p(&expected);
    // The expected picture gets the covering widgets' colours at their places, moved from the
    // window's coordinates to the chart's.
    for (QWidget* w : c.covering)
      p.fillRect(w->geometry().translated(-chart->pos()), w->palette().color(QPalette::Window));
    p.end();
    EXPECT_EQ(image.copy(chart->geometry()), expected);
    // The strip lies over the first two rows of the widget below, which would then rightly not be
    // blue throughout.
    if (c.covering.empty() || c.covering[0] != bottom) {
      EXPECT_TRUE(only(image.copy(below->geometry()), QColor(0, 0, 255)));
    }
    EXPECT_TRUE(only(image.copy(QRect(0, 0, 600, 21)), QColor(236, 233, 216)));
  }
}

TEST(EqChartWindow, RepaintsOverItsLastPictureLeaveNothingBehind) {
  // Each repaint puts back only the grid under what the one before drew: after every change
  // the window must still hold what painting it afresh gives, with an opaque widget over the
  // chart's bottom rows (as the pages' editors are) and with a label that draws only its text.
  QWidget window;
  window.resize(1000, 260);
  ui::SetFaceColour(&window, QColor(236, 233, 216));
  auto* chart = new RingWnd_WndEQChart(&window, QRect(4, 8, 985, 240));
  auto* editors = new QWidget(&window);
  // Begins at row 246 while the chart ends at 247, so it covers the chart's last two rows.
  editors->setGeometry(0, 246, 1000, 14);
  ui::SetFaceColour(editors, QColor(0, 0, 255));
  auto* label = new QLabel(QStringLiteral("label over the plot"), &window);
  label->setGeometry(300, 60, 200, 30);
  chart->SetIdentity(0, 3);
  chart->SetBand(0, K::HighPass, 40, 0, 0.7);
  chart->SetBand(2, K::LowPass16k, 12000, 0, 0.7);
  chart->SetBand(1, K::Peaking, 200, 8, 4);
  chart->Refresh();
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // A measured room curve that falls from 8 to -6 dB at 100 Hz, which changes a large part of the
  // plot when it appears and again when it goes.
  eqmath::Curve room;
  for (double hz = 20; hz <= 20000; hz *= 1.05) {
    room.hz.push_back(hz);
    room.db.push_back(hz < 100 ? 8 : -6);
  }
  // The steps build on one another: each one starts from the picture left by the step before, with
  // large moves of the curve, a lost and regained selection and a measurement that comes and goes.
  // The second pass continues from the end of the first.
  const std::function<void()> steps[] = {
      [&] { chart->SetBandGain(1, -9); },   [&] { chart->SetBand(1, K::Peaking, 6000, 10, 0.3); },
      [&] { chart->SelectBand(-1); },       [&] { chart->SelectBand(0); },
      [&] { chart->SetMeasurement(room); }, [&] { chart->SetBandFrequency(2, 7000); },
      [&] { chart->ClearMeasurement(); },   [&] { chart->SetBand(1, K::Peaking, 60, -10, 8); },
  };
  for (const bool labelled : {false, true}) {
    label->setVisible(labelled);
    QApplication::processEvents();
    for (size_t i = 0; i < std::size(steps); ++i) {
      SCOPED_TRACE(std::to_string(i) + (labelled ? ", label shown" : ""));
      steps[i]();
      chart->Refresh();
      chart->repaint();
      // The backing store holds what the successive repaints have left, while grab() paints the
      // window anew. Leftovers of an earlier picture would show up as a difference. The cast below
      // is valid for an image store only, hence the check of its type.
      QPaintDevice* store = window.backingStore()->paintDevice();
      ASSERT_EQ(store->devType(), QInternal::Image);
      const QImage shown = static_cast<QImage*>(store)->convertToFormat(QImage::Format_RGB32);
      const QImage afresh = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
      EXPECT_EQ(shown.copy(chart->geometry()), afresh.copy(chart->geometry()));
    }
  }
}

TEST_F(EqChart, PaintCoversTheWindowWithTheRenderedImage) {
  chart_->SetIdentity(0, 3);
  chart_->SetBand(0, K::HighPass, 60, 0, 0.7);
  chart_->SetBand(2, K::LowPass20k, 8000, 0, 0.7);
  chart_->SetBand(1, K::Peaking, 700, -4, 2);
  chart_->Refresh();
  // Ties the two ways of getting the picture together: what the paint event shows is what
  // RenderImage returns, so tests of the one also speak for the other.
  const QImage grabbed = chart_->grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(grabbed, chart_->RenderImage());
}

// A measurement and its prediction cross each other, the grid and the bands' curve: each keeps
// its own colour there (no OR mix turning them white), and a legend names them.
TEST_F(EqChart, TheMeasurementAndItsPredictionKeepTheirColoursWhereTheyCross) {
  const QColor measured(96, 160, 255);
  const QColor predicted(255, 224, 96);
  chart_->SetIdentity(0, 2);
  chart_->SetBand(0, K::Peaking, 100, -6, 2);
  chart_->SetBand(1, K::Peaking, 3000, 6, 2);
  // Clears the selection that SetBand left, so that no filled area or value label mixes into the
  // counted colours.
  chart_->SelectBand(-1);
  eqmath::Curve room;
  // The level jumps from 4 to -4 dB at 1 kHz, while the bands cut at 100 Hz and boost at 3 kHz.
  // The prediction therefore falls below the measurement on the left and rises above it on the
  // right.
  for (double hz = 20; hz <= 20000; hz *= 1.25) {
    room.hz.push_back(hz);
    room.db.push_back(hz < 1000 ? 4.0 : -4.0);
  }
  EXPECT_TRUE(chart_->Legend().empty());
  chart_->SetMeasurement(room);
  const std::vector<LegendRow> legend = chart_->Legend();
  ASSERT_EQ(legend.size(), 3u);
  QRect legendBox;
  for (const LegendRow& row : legend)
    legendBox |= row.swatch | row.name.box;

  const QImage image = chart_->RenderImage();
  const auto m = chart_->MeasurementCurve();
  const auto p = chart_->PredictedCurve();
  ASSERT_EQ(m.size(), p.size());
  // The prediction lies above the measurement at one end and below it at the other.
  bool above = false;
  bool below = false;
  for (size_t i = 0; i < m.size(); ++i) {
    // These are pixel rows, which grow downwards: the smaller number is the higher curve.
    above |= p[i] < m[i];
    below |= p[i] > m[i];
  }
  ASSERT_TRUE(above && below);
  // Drawn as they are: their own colours, and none of the mixes OR-ing them in would give
  // with each other, the background, the grid or the bands' curve.
  std::map<QRgb, int> seen;
  for (int y = chart_->Plot().top; y < chart_->Plot().bottom; ++y) {
    for (int x = chart_->Plot().left; x < chart_->Plot().right; ++x)
      ++seen[image.pixel(x, y)];
  }
  EXPECT_GT(seen[measured.rgb()], 200);
  EXPECT_GT(seen[predicted.rgb()], 200);
  // An OR of the measurement with the prediction would give (255, 224, 255), and with the
  // background (112, 176, 255); colours like these must not occur in the plot at all.
  for (const QColor& other : {predicted, kBackground, kGrid, kCurve}) {
    EXPECT_EQ(seen[Or({measured, other}).rgb()], 0) << other.name().toStdString();
    // The prediction OR-ed with itself is its own colour, which is of course present, so that pair
    // is left out.
    if (other != predicted) {
      EXPECT_EQ(seen[Or({predicted, other}).rgb()], 0) << other.name().toStdString();
    }
  }

  // The legend's swatches are the curves' colours, and its names are drawn.
  for (const LegendRow& row : legend)
    EXPECT_EQ(image.pixelColor(row.swatch.center()), row.colour) << row.name.text.toStdString();
  EXPECT_EQ(legend[0].name.text, QStringLiteral("测量"));
  EXPECT_EQ(legend[1].name.text, QStringLiteral("预测"));
  EXPECT_EQ(legend[0].colour, measured);
  EXPECT_EQ(legend[1].colour, predicted);
  // The box around the swatches and names has to lie between the plot's left and right edges.
  EXPECT_TRUE(chart_->Plot().left < legendBox.left() && legendBox.right() < chart_->Plot().right);
}

// The points are numbered as the equaliser's bands are named elsewhere: from 1, the pass
// filters' points left out.
TEST(EqChartNumbers, CountTheEqualiserBandsOnly) {
  // A pass filter gets an empty text and does not use up a number: the peaking band at index 1 is
  // "1", the fixed one after it "2" and the band at 5000 Hz "3", although a high-pass comes first.
  // The three low-pass kinds are left out alike.
  const std::vector<eqmath::EqBand> bands = {
      {K::HighPass, 40, 0, 1},     {K::Peaking, 100, 0, 1},      {K::FixedPeaking, 1000, 0, 1},
      {K::Peaking, 5000, 0, 1},    {K::LowPass20k, 18000, 0, 1}, {K::LowPass200, 150, 0, 1},
      {K::LowPass16k, 12000, 0, 1}};
  EXPECT_EQ(BandNumbers(bands),
            (std::vector<QString>{
                {}, QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), {}, {}, {}}));
}

}  // namespace
}  // namespace controls
