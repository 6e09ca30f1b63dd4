/*
 * Checks the hand-written OR drawing routines pixel by pixel against QPainter. Each test gives
 * Draw two callbacks that make the same picture, one on an OrCanvas and one on a QPainter in OR
 * mode; Draw returns both images and whether the canvas wrote outside its widget. Differences must
 * then be 0. Since two blank images would also agree, several tests use Painted to require that
 * something was drawn. The shared curves from Shapes include steep, flat and off-image cases.
 */
#include "ui/paint.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace ui {
namespace {

// ORing kColour onto this gives exactly kColour: 16|16 = 16 and 16|255 = 255. A pixel painted
// twice therefore looks the same as one painted once.
const QRgb kBackground = qRgb(16, 16, 16);
const QRgb kColour = qRgb(16, 255, 16);

// Points every second column from x = 10, at the given rows.
std::vector<QPoint> Curve(std::initializer_list<int> rows) {
  // The x of each point comes from the number already stored: Curve({30, 20}) gives (10, 30) and
  // (12, 20).
  std::vector<QPoint> points;
  for (int y : rows)
    points.emplace_back(10 + 2 * static_cast<int>(points.size()), y);
  return points;
}

// Rows of a sampled response: a gentle wave, a sharp peak and dip, a plunge off the image.
std::vector<QPoint> Sampled(int count, const std::function<int(int)>& row) {
  // Uses the same spacing as Curve: 50 points run from x = 10 to x = 108, inside the 120-pixel
  // widget.
  std::vector<QPoint> points;
  for (int i = 0; i < count; ++i)
    points.emplace_back(10 + 2 * i, row(i));
  return points;
}

// What a hand-made merge left in a canvas at (13, 7) of a larger image, next to what QPainter's
// OR mix gives for the same drawing on an image of the widget's size, and whether anything
// outside the widget was written.
struct Merged {
  QImage byHand;
  QImage byQt;
  bool spilled = false;
};

Merged Draw(const std::function<void(OrCanvas&)>& byHand,
            const std::function<void(QPainter&)>& byQt) {
  const QSize widget(120, 60);
  const QPoint origin(13, 7);
  // The store is 150 x 80 with the widget at (13, 7), which leaves margins of 13 and 17 columns
  // and 7 and 13 rows. A routine that ignores the origin or misses a clip writes into them.
  QImage store(widget + QSize(30, 20), QImage::Format_ARGB32_Premultiplied);
  store.fill(kBackground);
  OrCanvas canvas(store, origin, QRect(QPoint(0, 0), widget));
  byHand(canvas);
  Merged m;
  // Both results end up as RGB32 at the widget's size, so pixel() values compare directly whatever
  // format the canvas used.
  m.byHand = store.copy(QRect(origin, widget)).convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < store.height(); ++y) {
    for (int x = 0; x < store.width(); ++x) {
      if (!QRect(origin, widget).contains(x, y) && store.pixel(x, y) != kBackground)
        m.spilled = true;
    }
  }
  m.byQt = QImage(widget, QImage::Format_RGB32);
  m.byQt.fill(kBackground);
  QPainter p(&m.byQt);
  // Makes QPainter OR its colour into the image, the operation the canvas routines do by hand.
  p.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
  byQt(p);
  return m;
}

// Walks a's size and reads b at the same places, so b must be at least as large.
int Differences(const QImage& a, const QImage& b) {
  int n = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x)
      n += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
  }
  return n;
}

// Counts pixels that differ from the background; drawing that leaves a pixel at kBackground is not
// counted.
int Painted(const QImage& image) {
  QImage blank(image.size(), image.format());
  blank.fill(kBackground);
  return Differences(image, blank);
}

struct Shape {
  const char* name;
  std::vector<QPoint> points;
};

// The image has 60 rows, so rows such as -40, 200 and 2162 force clipping of segments that start
// or end far outside it.
std::vector<Shape> Shapes() {
  return {
      {"flat", Curve({30, 30, 30, 30})},
      {"gentle wave", Sampled(50, [](int i) { return 30 + (i % 9) - 4; })},
      {"steep steps both ways", Curve({5, 40, 8, 55, 2, 30, 31, 29})},
      {"sharp turns", Curve({30, 20, 30, 45, 30, 10, 50, 49, 48})},
      {"off the top and the bottom", Curve({-40, 20, 200, 25, -5, 70, 30})},
      {"a plunge from far below", Sampled(40, [](int i) { return i == 0 ? 2162 : 20 + i / 3; })},
      {"one segment", Curve({12, 14})},
  };
}

TEST(OrRaster, WidePolylineHasQtsPixels) {
  for (const Shape& s : Shapes()) {
    for (double width : {2.0, 3.0, 4.5}) {
      SCOPED_TRACE(std::string(s.name) + ", width " + std::to_string(width));
      const Merged m = Draw([&](OrCanvas& c) { OrWidePolyline(c, s.points, width, kColour); },
                            [&](QPainter& p) {
                              p.setPen(QPen(QColor::fromRgb(kColour), width));
                              p.drawPolyline(s.points.data(), static_cast<int>(s.points.size()));
                            });
      EXPECT_EQ(Differences(m.byHand, m.byQt), 0);
      EXPECT_FALSE(m.spilled);
      // Guards against both sides drawing nothing; even the two-point segment must cover more than
      // 4 pixels.
      EXPECT_GT(Painted(m.byHand), 2 * static_cast<int>(s.points.size()));
    }
  }
}

TEST(OrRaster, AreaFillHasQtsPixels) {
  for (const Shape& s : Shapes()) {
    // The area between the curve and a level, closed along the level as the chart closes it.
    for (int level : {30, 0, 59}) {
      SCOPED_TRACE(std::string(s.name) + ", level " + std::to_string(level));
      // The polygon starts on the level directly under the first point and ends on the level one
      // column past the last, so its closing edge is horizontal.
      std::vector<QPoint> area{{s.points.front().x(), level}};
      area.insert(area.end(), s.points.begin(), s.points.end());
      area.emplace_back(s.points.back().x() + 1, level);
      const Merged m = Draw([&](OrCanvas& c) { EXPECT_TRUE(OrFillLeftToRight(c, area, kColour)); },
                            [&](QPainter& p) {
                              p.setPen(Qt::NoPen);
                              p.setBrush(QColor::fromRgb(kColour));
                              p.drawPolygon(area.data(), static_cast<int>(area.size()));
                            });
      EXPECT_EQ(Differences(m.byHand, m.byQt), 0);
      EXPECT_FALSE(m.spilled);
      // True for the flat curve at level 30, which encloses no area. That case must paint nothing,
      // and all the others must paint something.
      const bool onTheLevel = std::all_of(s.points.begin(), s.points.end(),
                                          [&](const QPoint& p) { return p.y() == level; });
      EXPECT_EQ(Painted(m.byHand) == 0, onTheLevel);
    }
  }
}

TEST(OrRaster, PolygonOutlineHasQtsPixels) {
  std::vector<Shape> shapes = Shapes();
  // Lines that turn back on themselves, steep and flat ones meeting, and corners off the image.
  shapes.push_back({"zigzag", {{10, 10}, {60, 12}, {12, 14}, {70, 40}, {11, 50}}});
  shapes.push_back({"steep and flat", {{5, 5}, {7, 50}, {100, 52}, {98, 3}, {50, 4}}});
  shapes.push_back({"far off", {{-300, 20}, {40, -500}, {400, 30}, {60, 900}}});
  shapes.push_back({"a point", {{20, 20}}});
  for (const Shape& s : shapes) {
    for (int level : {30, 0, 59, -20}) {
      SCOPED_TRACE(std::string(s.name) + ", level " + std::to_string(level));
      // Starts 3 columns before the curve, so the first edge slants instead of being vertical as
      // in the fill test.
      std::vector<QPoint> area{{s.points.front().x() - 3, level}};
      area.insert(area.end(), s.points.begin(), s.points.end());
      area.emplace_back(s.points.back().x() + 1, level);
      const Merged m =
          Draw([&](OrCanvas& c) { OrPolygonOutline(c, area, QRect(0, 0, 120, 60), kColour); },
               [&](QPainter& p) {
                 p.setPen(QPen(QColor::fromRgb(kColour), 1));
                 p.setBrush(Qt::NoBrush);
                 p.drawPolygon(area.data(), static_cast<int>(area.size()));
               });
      EXPECT_EQ(Differences(m.byHand, m.byQt), 0);
      EXPECT_FALSE(m.spilled);
    }
  }
}

TEST(OrRaster, AreaFillRefusesOtherPolygons) {
  // Here x falls from 40 to 30, so the points don't run left to right. In the next polygon they
  // do, but it closes from row 40 to row 30, not along a level.
  const std::vector<QPoint> backwards = {{10, 30}, {40, 10}, {30, 20}, {50, 30}};
  const std::vector<QPoint> slantedClose = {{10, 30}, {20, 10}, {40, 20}, {50, 40}};
  for (const auto& polygon : {backwards, slantedClose}) {
    const Merged m =
        Draw([&](OrCanvas& c) { EXPECT_FALSE(OrFillLeftToRight(c, polygon, kColour)); },
             [](QPainter&) {});
    // The QPainter side draws nothing, so a match means the refused fill left the canvas
    // untouched.
    EXPECT_EQ(Differences(m.byHand, m.byQt), 0);
  }
}

TEST(OrRaster, StampIsQtsShapeAtEveryOffset) {
  // Drawn in white around (0, 0); the colour and the position are given later, in Or. The
  // rectangle covers -9 to 8 both ways, leaving room around the circle for its outline.
  const OrStamp point(QRect(-9, -9, 18, 18), [](QPainter& p) {
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(Qt::white);
    p.drawEllipse(QRect(-7, -7, 14, 14));
  });
  // Inside, and across each edge of the widget.
  for (QPoint at : {QPoint(40, 30), QPoint(41, 29), QPoint(2, 30), QPoint(117, 30), QPoint(40, -3),
                    QPoint(40, 58), QPoint(-20, 30)}) {
    // The stamp reaches 9 pixels left and 8 right of its point, so x = 2 and x = 117 cross the
    // side edges, while x = -20 lies wholly outside.
    SCOPED_TRACE(std::to_string(at.x()) + "," + std::to_string(at.y()));
    const Merged m = Draw([&](OrCanvas& c) { point.Or(c, at, kColour); },
                          [&](QPainter& p) {
                            p.setPen(QPen(QColor::fromRgb(kColour), 1));
                            p.setBrush(QColor::fromRgb(kColour));
                            p.drawEllipse(QRect(at - QPoint(7, 7), QSize(14, 14)));
                          });
    EXPECT_EQ(Differences(m.byHand, m.byQt), 0);
    EXPECT_FALSE(m.spilled);
  }
}

TEST(OrRaster, LayerOrsQtsDrawingInsideItsBounds) {
  OrLayer layer;
  const QRect bounds(20, 10, 40, 30);
  const Merged m = Draw(
      [&](OrCanvas& c) {
        // Twice, over a layer left dirty by the first: each pass starts black.
        for (int pass = 0; pass < 2; ++pass) {
          layer.Draw(c, bounds, [](QPainter& p) {
            p.setPen(QPen(QColor::fromRgb(kColour), 1));
            p.drawLine(0, 0, 119, 59);
          });
        }
      },
      [&](QPainter& p) {
        // The clip gives QPainter the limit that the layer gets from its bounds; both callbacks
        // draw the full diagonal in widget coordinates.
        p.setClipRect(bounds);
        p.setPen(QPen(QColor::fromRgb(kColour), 1));
        p.drawLine(0, 0, 119, 59);
      });
  EXPECT_EQ(Differences(m.byHand, m.byQt), 0);
  // The diagonal crosses about 40 columns of the bounds, so more than 20 pixels shows that it was
  // really drawn.
  EXPECT_GT(Painted(m.byHand), 20);
}

}  // namespace
}  // namespace ui
