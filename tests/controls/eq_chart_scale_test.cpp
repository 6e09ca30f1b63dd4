// The chart at the screen's device pixel ratio; ctest runs this program under QT_SCALE_FACTOR
// 1, 1.25, 1.5 and 2.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBackingStore>
#include <QPainter>
#include <QTest>
#include <QWidget>
#include <cmath>

#include "controls/eq_chart.h"
#include "ui/paint.h"

namespace controls {
namespace {

using K = eqmath::EqBandKind;

int Differences(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return -1;
  const QImage x = a.convertToFormat(QImage::Format_RGB32);
  const QImage y = b.convertToFormat(QImage::Format_RGB32);
  int n = 0;
  for (int r = 0; r < x.height(); ++r) {
    for (int c = 0; c < x.width(); ++c)
      n += x.pixel(c, r) != y.pixel(c, r) ? 1 : 0;
  }
  return n;
}

// A logical-size image drawn onto one of the device's pixels, as the chart's paint used to be
// shown at a ratio other than 1.
QImage ScaledUp(const QImage& logical, const QSize& device, double scale) {
  QImage image(device, QImage::Format_RGB32);
  image.setDevicePixelRatio(scale);
  QPainter(&image).drawImage(0, 0, logical);
  return image.convertToFormat(QImage::Format_RGB32);
}

// The pixels that differ from their left or upper neighbour where a logical picture scaled up
// has none: inside one logical pixel's block. Where those blocks end is found by scaling up
// pictures that number their columns and their rows.
int EdgesInsideBlocks(const QImage& image, const QSize& logical, double scale) {
  QImage columns(logical, QImage::Format_RGB32);
  QImage rows(logical, QImage::Format_RGB32);
  for (int y = 0; y < logical.height(); ++y) {
    for (int x = 0; x < logical.width(); ++x) {
      columns.setPixel(x, y, qRgb(x & 255, x >> 8, 0));
      rows.setPixel(x, y, qRgb(y & 255, y >> 8, 0));
    }
  }
  const QImage c = ScaledUp(columns, image.size(), scale);
  const QImage r = ScaledUp(rows, image.size(), scale);
  int n = 0;
  for (int y = 1; y < image.height(); ++y) {
    for (int x = 1; x < image.width(); ++x) {
      const bool sameColumn = c.pixel(x, 0) == c.pixel(x - 1, 0);
      const bool sameRow = r.pixel(0, y) == r.pixel(0, y - 1);
      if (sameColumn && image.pixel(x, y) != image.pixel(x - 1, y)) ++n;
      if (sameRow && image.pixel(x, y) != image.pixel(x, y - 1)) ++n;
    }
  }
  return n;
}

struct ScaledChart : ::testing::Test {
  void SetUp() override {
    window.resize(1000, 260);
    // At a whole device pixel at every scale tested: 4 x 1.25 = 5.
    chart = new RingWnd_WndEQChart(&window, QRect(4, 8, 985, 240));
    chart->SetIdentity(0, 4);
    chart->SetBand(0, K::HighPass, 40, 0, 0.7);
    chart->SetBand(1, K::Peaking, 200, 8, 4);
    chart->SetBand(3, K::LowPass16k, 12000, 0, 0.7);
    chart->SetBand(2, K::Peaking, 2000, -6, 1.5);  // selected: area, outline, value rows
    chart->Refresh();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    scale = chart->devicePixelRatioF();
  }

  QWidget window;
  RingWnd_WndEQChart* chart = nullptr;
  double scale = 1;
};

TEST_F(ScaledChart, PaintsTheDevicesPixelsStraightIntoTheBackingStore) {
  EXPECT_DOUBLE_EQ(scale, qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble());
  const QImage image = scale == 1.0 ? chart->RenderImage() : chart->RenderImage(scale);
  ASSERT_EQ(image.size(), ui::DeviceSize(chart->size(), scale));
  // The window's backing store holds the device's pixels (the offscreen screen's grab gives
  // only their logical-size corner).
  chart->repaint();
  QPaintDevice* store = window.backingStore()->paintDevice();
  ASSERT_EQ(store->devType(), QInternal::Image);
  const QImage shown = *static_cast<QImage*>(store);
  ASSERT_EQ(shown.size(), ui::DeviceSize(window.size(), scale));
  const QPoint at(static_cast<int>(std::lround(4 * scale)),
                  static_cast<int>(std::lround(8 * scale)));
  EXPECT_EQ(Differences(shown.copy(QRect(at, image.size())), image), 0);
  // A grab (off-screen, through the same paint) is the same picture.
  EXPECT_EQ(Differences(chart->grab().toImage(), image), 0);
}

TEST_F(ScaledChart, IsNotTheLogicalPictureScaledUp) {
  if (scale == 1.0) {
    // At a ratio of 1 the device's picture is the chart's own.
    EXPECT_EQ(chart->RenderImage(1.0), chart->RenderImage());
    return;
  }
  const QImage image = chart->RenderImage(scale).convertToFormat(QImage::Format_RGB32);
  // Texts, points and lines at the device's pixels: edges inside what was one logical pixel.
  EXPECT_GT(EdgesInsideBlocks(image, chart->size(), scale), 2000);
  // The measure finds none in the picture scaled up.
  EXPECT_EQ(
      EdgesInsideBlocks(ScaledUp(chart->RenderImage(), image.size(), scale), chart->size(), scale),
      0);
}

}  // namespace
}  // namespace controls
