#include "ui/paint.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPalette>
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace ui {

namespace {

// A point in 26.6 fixed point, as Qt's rasteriser takes the coordinates of a path.
struct Fixed {
  int64_t x, y;
};

// Rounded as qRound rounds on x86: half away from zero, by adding it.
int64_t ToFixed(double v) {
  const double scaled = v * 64;
  return static_cast<int64_t>(scaled + std::copysign(0.5, scaled));
}

Fixed ToFixed(double x, double y) {
  return {ToFixed(x), ToFixed(y)};
}

// A convex polygon scan-converted the way Qt's rasteriser fills without anti-aliasing: a row is
// sampled at its centre, an edge counts for the rows whose centres lie below its top and not
// below its bottom, and its crossing is stepped in 16.16 fixed point; the pixels from the
// rounded left crossing up to the rounded right one are inside.
void OrConvex(OrCanvas& canvas, std::span<const Fixed> corners, QRgb colour) {
  struct Edge {
    int top, bottom;
    int64_t x, slope;  // 16.16, the crossing of the top row and its step per row
  };
  std::array<Edge, 4> edges{};
  size_t count = 0;
  int first = INT_MAX;
  int last = INT_MIN;
  for (size_t i = 0; i < corners.size() && count < edges.size(); ++i) {
    Fixed a = corners[i];
    Fixed b = corners[(i + 1) % corners.size()];
    if (a.y == b.y) continue;  // crosses no row centre
    if (a.y > b.y) std::swap(a, b);
    const int top = static_cast<int>((a.y + 32) >> 6);
    const int bottom = static_cast<int>((b.y - 32) >> 6);
    if (top > bottom) continue;
    Edge& e = edges[count++];
    e = {top, bottom, 32768 + a.x * 1024, 0};
    if (b.x != a.x) {
      e.slope = static_cast<int64_t>(static_cast<double>(b.x - a.x) /
                                     static_cast<double>(b.y - a.y) * 65536.0);
      e.x += (e.slope * (int64_t{top} * 65536 + 32768 - a.y * 1024)) >> 16;
    }
    first = std::min(first, top);
    last = std::max(last, bottom);
  }
  first = std::max(first, canvas.Clip().top());
  last = std::min(last, canvas.Clip().bottom());
  for (int y = first; y <= last; ++y) {
    std::array<int, 4> xs{};
    size_t n = 0;
    for (size_t i = 0; i < count; ++i) {
      const Edge& e = edges[i];
      if (y >= e.top && y <= e.bottom)
        xs[n++] = static_cast<int>((e.x + (y - e.top) * e.slope) >> 16);
    }
    for (size_t i = 1; i < n; ++i) {  // at most four crossings
      for (size_t j = i; j > 0 && xs[j] < xs[j - 1]; --j)
        std::swap(xs[j], xs[j - 1]);
    }
    for (size_t i = 0; i + 1 < n; i += 2) {
      if (xs[i + 1] > xs[i]) canvas.OrRow(y, xs[i], xs[i + 1] - 1, colour);
    }
  }
}

// An edge with integer ends, a above b, and the column of the first pixel right of it in a row,
// rounded as Qt's rasteriser rounds it.
struct IntEdge {
  QPoint a;
  int64_t slope;  // 16.16 columns per row

  IntEdge(QPoint top, QPoint bottom)
      : a(top),
        slope(static_cast<int64_t>(static_cast<double>(bottom.x() - top.x()) /
                                   static_cast<double>(bottom.y() - top.y()) * 65536.0)) {}
  int Column(int y) const {
    const int64_t x = 32768 + int64_t{a.x()} * 65536 + slope * (y - a.y()) + (slope >> 1);
    return static_cast<int>(x >> 16);
  }
};

// Qt's aliased cosmetic stroker, for the straight lines of one closed polygon: each line is
// stepped along its major axis in 16.16 fixed point from 26.6 ends, and where two lines meet
// a pixel drawn twice is dropped and a gap of a pixel filled, as Qt decides both.
class CosmeticOutline {
 public:
  CosmeticOutline(OrCanvas& canvas, const QRect& device, QRgb colour)
      : canvas_(canvas),
        colour_(colour),
        xmin_(device.left() - 1),
        xmax_(device.right() + 2),
        ymin_(device.top() - 1),
        ymax_(device.bottom() + 2) {}

  // The pixel where the closing line ends and the way it runs, as the first line meets it.
  void Close(double x1, double y1, double x2, double y2) {
    last_ = {-1, -1};
    if (Clip(x1, y1, x2, y2)) return;
    const Ends e = ToFixed26(x1, y1, x2, y2);
    Step(e, /*draw=*/false);
  }

  void Line(double x1, double y1, double x2, double y2) {
    if (Clip(x1, y1, x2, y2)) return;
    Step(ToFixed26(x1, y1, x2, y2), /*draw=*/true);
  }

 private:
  enum Direction { kTopToBottom = 1, kBottomToTop = 2, kLeftToRight = 4, kRightToLeft = 8 };
  static constexpr int kVerticalMask = 3;
  static constexpr int kHorizontalMask = 12;
  struct Ends {
    int x1, y1, x2, y2;
  };
  struct Point {
    int x, y;
  };

  static Ends ToFixed26(double x1, double y1, double x2, double y2) {
    const auto f = [](double v) { return static_cast<int>(v * 64.); };
    return {f(x1), f(y1), f(x2), f(y2)};
  }
  static int Div16(int x, int y) {
    if (std::abs(x) > 0x7fff) return static_cast<int>((int64_t{x} << 16) / y);
    return static_cast<int>(static_cast<int64_t>(x) * 65536 / y);
  }

  // Qt's rough clip in floating point against the device and a pixel around it; true when
  // nothing is left.
  bool Clip(double& x1, double& y1, double& x2, double& y2) {
    return ClipAlong(x1, y1, x2, y2, xmin_, xmax_) || ClipAlong(y1, x1, y2, x2, ymin_, ymax_);
  }
  // The clip along one axis (a), the other (b) moved with it.
  bool ClipAlong(double& a1, double& b1, double& a2, double& b2, double low, double high) {
    if (a1 < low) {
      if (a2 <= low) return Clipped();
      b1 += (b2 - b1) / (a2 - a1) * (low - a1);
      a1 = low;
    } else if (a1 > high) {
      if (a2 >= high) return Clipped();
      b1 += (b2 - b1) / (a2 - a1) * (high - a1);
      a1 = high;
    }
    if (a2 < low) {
      last_.x = -1;
      b2 += (b2 - b1) / (a2 - a1) * (low - a2);
      a2 = low;
    } else if (a2 > high) {
      last_.x = -1;
      b2 += (b2 - b1) / (a2 - a1) * (high - a2);
      a2 = high;
    }
    return false;
  }
  bool Clipped() {
    last_.x = -1;
    return true;
  }

  // One line along its major axis; with draw false only the state a following line reads.
  // Written once for both axes: "major" is y for a steep line and x otherwise.
  void Step(Ends e, bool draw) {
    const bool steep = std::abs(e.x2 - e.x1) < std::abs(e.y2 - e.y1);
    if (!steep && e.x1 == e.x2) return;
    int a1 = steep ? e.y1 : e.x1, a2 = steep ? e.y2 : e.x2;  // major axis
    int b1 = steep ? e.x1 : e.y1, b2 = steep ? e.x2 : e.y2;  // minor axis
    Direction dir = steep ? kTopToBottom : kLeftToRight;
    const bool swapped = a1 > a2;
    if (swapped) {
      std::swap(a1, a2);
      std::swap(b1, b2);
      dir = steep ? kBottomToTop : kRightToLeft;
    }
    const int inc = Div16(b2 - b1, a2 - a1);
    int b = b1 * 1024;
    if (draw) {
      // A line that turns back on the one before gets half a pixel more at that end.
      const int mask = steep ? kVerticalMask : kHorizontalMask;
      if ((lastDir_ ^ mask) == dir) {
        if (swapped) {
          a2 += 32;
        } else {
          a1 -= 32;
          b -= inc >> 1;
        }
      }
    }
    int a = (a1 + 32) >> 6;
    int as = (a2 + 32) >> 6;
    const int round = inc > 0 ? 32 : 0;
    Point last = last_;
    if (a == as) {
      if (draw) last_ = last;
      return;
    }
    b += (((a << 6) + round - a1) * inc) >> 6;
    const auto at = [steep](int major, int minor) {
      return steep ? Point{minor, major} : Point{major, minor};
    };
    Point first = at(a, b >> 16);
    last = at(as - 1, (b + (as - a - 1) * inc) >> 16);
    if (swapped) std::swap(first, last);
    const bool axisAligned = std::abs(inc) < (1 << 14);
    if (!draw) {
      last_ = last;
      lastDir_ = dir;
      lastAxisAligned_ = axisAligned;
      return;
    }
    if (last_.x >= 0) {
      if (first.x == last_.x && first.y == last_.y) {
        // The pixel the line before ended on.
        if (swapped) {
          --as;
        } else {
          ++a;
          b += inc;
        }
      } else if (lastDir_ != dir &&
                 ((axisAligned && lastAxisAligned_ && last_.x != first.x && last_.y != first.y) ||
                  std::abs(last_.x - first.x) > 1 || std::abs(last_.y - first.y) > 1)) {
        // A gap between the two: one pixel more at this end.
        if (swapped) {
          ++as;
        } else {
          --a;
          b -= inc;
        }
      }
    }
    lastDir_ = dir;
    lastAxisAligned_ = axisAligned;
    for (; a < as; ++a, b += inc) {
      const Point p = at(a, b >> 16);
      canvas_.OrPixel(p.x, p.y, colour_);
    }
    last_ = last;
  }

  OrCanvas& canvas_;
  QRgb colour_;
  double xmin_, xmax_, ymin_, ymax_;
  Point last_{INT_MIN, INT_MIN};
  int lastDir_ = kLeftToRight;
  bool lastAxisAligned_ = false;
};

}  // namespace

OrCanvas::OrCanvas(QImage& image, QPoint origin, const QRect& clip)
    : bits_(image.bits()),
      stride_(image.bytesPerLine()),
      size_(image.size()),
      origin_(origin),
      clip_(clip & image.rect().translated(-origin)) {}

void OrCanvas::OrRow(int y, int x0, int x1, QRgb colour) {
  if (y < clip_.top() || y > clip_.bottom()) return;
  x0 = std::max(x0, clip_.left());
  x1 = std::min(x1, clip_.right());
  if (x0 > x1) return;
  QRgb* row = Row(y);
  for (int x = x0; x <= x1; ++x)
    row[x] |= colour;
  Noted(y, x0, x1);
}

void OrCanvas::Note(const QRect& area) {
  const QRect a = area & clip_;
  for (int y = a.top(); y <= a.bottom(); ++y)
    Noted(y, a.left(), a.right());
}

void OrCanvas::OrColumn(int x, int y0, int y1, QRgb colour) {
  if (x < clip_.left() || x > clip_.right()) return;
  y0 = std::max(y0, clip_.top());
  y1 = std::min(y1, clip_.bottom() + 1);
  for (int y = y0; y < y1; ++y) {
    Row(y)[x] |= colour;
    Noted(y, x, x);
  }
}

void OrCanvas::OrImage(const QImage& layer, const QRect& area) {
  const QRect a = area & clip_ & layer.rect();
  for (int y = a.top(); y <= a.bottom(); ++y) {
    const QRgb* __restrict from = reinterpret_cast<const QRgb*>(layer.constScanLine(y)) + a.left();
    QRgb* __restrict to = Row(y) + a.left();
    for (int i = 0; i < a.width(); ++i)
      to[i] |= from[i];
  }
  Note(a);
}

void OrCanvas::CopyRows(const QImage& image, std::span<const int> rows) {
  const QRect a = clip_ & image.rect();
  if (a.isEmpty() || rows.size() < static_cast<size_t>(a.bottom() + 1)) return;
  for (int y = a.top(); y <= a.bottom(); ++y) {
    const auto* from = reinterpret_cast<const QRgb*>(image.constScanLine(rows[y])) + a.left();
    std::copy(from, from + a.width(), Row(y) + a.left());
  }
}

void OrCanvas::CopySpans(const QImage& image, std::span<const int> rows,
                         std::span<const Span> spans) {
  const QRect a = clip_ & image.rect();
  if (a.isEmpty() || rows.size() < static_cast<size_t>(a.bottom() + 1)) return;
  for (int y = a.top(); y <= a.bottom(); ++y) {
    const size_t k = static_cast<size_t>(y - clip_.top());
    if (k >= spans.size()) break;
    const int first = std::max(spans[k].first, a.left());
    const int last = std::min(spans[k].last, a.right());
    if (first > last) continue;
    const auto* from = reinterpret_cast<const QRgb*>(image.constScanLine(rows[y]));
    std::copy(from + first, from + last + 1, Row(y) + first);
  }
}

std::vector<int> SameRows(const QImage& image) {
  std::vector<int> rows(static_cast<size_t>(std::max(image.height(), 0)));
  const size_t bytes = static_cast<size_t>(image.width()) * 4;
  for (int y = 0; y < image.height(); ++y) {
    rows[y] = y;
    // Rows repeat in runs and stripes: the last distinct row and the one before it catch most.
    for (int k = y - 1; k >= 0 && k >= y - 8; --k) {
      const int candidate = rows[k];
      if (std::memcmp(image.constScanLine(candidate), image.constScanLine(y), bytes) == 0) {
        rows[y] = candidate;
        break;
      }
    }
  }
  return rows;
}

std::optional<OrCanvas> BackingStoreCanvas(QPainter& painter, const QWidget& widget,
                                           const QRegion& region) {
  QPaintEngine* engine = painter.paintEngine();
  if (engine == nullptr || engine->type() != QPaintEngine::Raster) return std::nullopt;
  QPaintDevice* device = engine->paintDevice();
  if (device == nullptr || device->devType() != QInternal::Image) return std::nullopt;
  auto* image = static_cast<QImage*>(device);
  const QImage::Format format = image->format();
  if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
      format != QImage::Format_ARGB32_Premultiplied) {
    return std::nullopt;
  }
  // A shared image would be copied by the first write, away from what the painter draws into.
  if (!image->isDetached()) return std::nullopt;
  // The painter draws the widget's coordinates scaled by the image's ratio, which the
  // hand-made drawing then uses as its own.
  const double scale = image->devicePixelRatio();
  const QTransform t = painter.deviceTransform();
  const QPoint origin(static_cast<int>(t.dx()), static_cast<int>(t.dy()));
  if (t.type() > QTransform::TxScale || t.m11() != scale || t.m22() != scale ||
      origin.x() != t.dx() || origin.y() != t.dy()) {
    return std::nullopt;
  }
  // Qt leaves out of the region what other widgets cover and clips its own drawing to it; the
  // hand-made merges clip to one rectangle.
  if (region.rectCount() != 1) return std::nullopt;
  const QRect logical = region.boundingRect() & widget.rect();
  QRect clip = logical;
  if (scale != 1.0) {
    // The pixels whose centres the region covers, as Qt fills a rectangle at this ratio.
    const auto edge = [scale](int v) { return static_cast<int>(std::lround(v * scale)); };
    clip = QRect(QPoint(edge(logical.left()), edge(logical.top())),
                 QPoint(edge(logical.right() + 1) - 1, edge(logical.bottom() + 1) - 1));
  }
  if (!image->rect().contains(clip.translated(origin))) return std::nullopt;
  return OrCanvas(*image, origin, clip);
}

bool CoveredByTranslucent(const QWidget& widget, const QRect& area) {
  for (const QObject* o : widget.children()) {
    const auto* child = qobject_cast<const QWidget*>(o);
    if (child && child->isVisible() && !child->isWindow() && child->geometry().intersects(area))
      return true;
  }
  const QWidget* w = &widget;
  const QRect painted = area.translated(widget.mapTo(widget.window(), QPoint(0, 0)));
  while (const QWidget* parent = w->parentWidget()) {
    const QObjectList& siblings = parent->children();
    bool later = false;
    for (const QObject* o : siblings) {
      if (o == w) {
        later = true;
        continue;
      }
      const auto* s = qobject_cast<const QWidget*>(o);
      if (!later || !s || s->isWindow() || !s->isVisible()) continue;
      const QRect at(s->mapTo(s->window(), QPoint(0, 0)), s->size());
      const bool opaque = s->testAttribute(Qt::WA_OpaquePaintEvent) || s->autoFillBackground();
      if (!opaque && at.intersects(painted)) return true;
    }
    if (parent->isWindow()) break;
    w = parent;
  }
  return false;
}

QSize DeviceSize(const QSize& size, double scale) {
  // Rounded as Qt sizes a widget's pixmap (QWidget::grab) and its part of the backing store.
  return size * scale;
}

QRect OrLayer::Clear(const OrCanvas& canvas, const QRect& bounds) {
  const QRect area = bounds & canvas.Clip();
  if (area.isEmpty()) return area;
  const QSize needed(canvas.Clip().right() + 1, canvas.Clip().bottom() + 1);
  if (image_.width() < needed.width() || image_.height() < needed.height())
    image_ = QImage(needed.expandedTo(image_.size()), QImage::Format_RGB32);
  const QRgb black = qRgb(0, 0, 0);
  for (int y = area.top(); y <= area.bottom(); ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(image_.scanLine(y));
    std::fill(row + area.left(), row + area.right() + 1, black);
  }
  return area;
}

void OrStamp::Record(const QImage& image, QPoint origin) {
  for (int y = 0; y < image.height(); ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width();) {
      if ((row[x] & 0xffffff) == 0) {
        ++x;
        continue;
      }
      const int start = x;
      while (x < image.width() && (row[x] & 0xffffff) != 0)
        ++x;
      runs_.push_back({y + origin.y(), start + origin.x(), x - 1 + origin.x()});
    }
  }
}

void OrStamp::Or(OrCanvas& canvas, QPoint at, QRgb colour) const {
  for (const Run& r : runs_)
    canvas.OrRow(at.y() + r.y, at.x() + r.x0, at.x() + r.x1, colour);
}

void CentredText::Set(const QString& text, const QFont& font) {
  if (laidOut_ && text == text_ && font == font_) return;
  laidOut_ = true;
  text_ = text;
  font_ = font;
  layout_ = QStaticText(text);
  layout_.setTextFormat(Qt::PlainText);
  layout_.prepare(QTransform(), font);
  size_ = QSizeF(layout_.size().width(), QFontMetricsF(font).height());
}

void CentredText::Draw(QPainter& painter, const QRect& box, int flags) const {
  const double across = box.width() - size_.width();
  const QPointF at(box.x() + (flags & Qt::AlignRight ? across : across / 2),
                   box.y() + (box.height() - size_.height()) / 2);
  const bool cut = !(flags & Qt::TextDontClip) && !QRectF(box).contains(QRectF(at, size_));
  if (cut) painter.setClipRect(box);
  painter.drawStaticText(at, layout_);
  if (cut) painter.setClipping(false);
}

void OrWidePolyline(OrCanvas& canvas, std::span<const QPoint> points, double width, QRgb colour) {
  // The stroke Qt builds is the union of a rectangle around every segment, a square cap at each
  // end and a bevel on the outer side of every joint. Each piece is filled on its own: OR-ing a
  // pixel twice changes nothing, and pieces that share an edge round it alike.
  const double h = width / 2;
  size_t last = 0;  // the last segment of nonzero length ends at points[last]
  for (size_t i = 1; i < points.size(); ++i) {
    if (points[i] != points[i - 1]) last = i;
  }
  bool first = true;
  double prevNx = 0;
  double prevNy = 0;
  std::array<Fixed, 4> prev{};  // the last segment's corners
  for (size_t i = 1; i <= last; ++i) {
    const QPoint pa = points[i - 1];
    const QPoint pb = points[i];
    if (pa == pb) continue;
    const double ax = pa.x(), ay = pa.y(), bx = pb.x(), by = pb.y();
    const double dx = bx - ax, dy = by - ay;
    const double length = std::hypot(dx, dy);
    const double ux = dx / length * h, uy = dy / length * h;   // along the segment
    const double nx = dy / length * h, ny = -dx / length * h;  // across it
    const std::array<Fixed, 4> side = {ToFixed(ax + nx, ay + ny), ToFixed(bx + nx, by + ny),
                                       ToFixed(bx - nx, by - ny), ToFixed(ax - nx, ay - ny)};
    OrConvex(canvas, side, colour);
    if (first) {
      const std::array<Fixed, 4> cap = {ToFixed(ax - ux + nx, ay - uy + ny), side[0], side[3],
                                        ToFixed(ax - ux - nx, ay - uy - ny)};
      OrConvex(canvas, cap, colour);
    } else {
      // The outer side is the one the new segment turns away from.
      const double turn = prevNx * dx + prevNy * dy;
      const double s = turn < 0 ? 1 : -1;
      // Its corners are those of the two segments' rectangles at the joint.
      if (turn != 0) {
        const std::array<Fixed, 3> bevel = {Fixed{int64_t{pa.x()} * 64, int64_t{pa.y()} * 64},
                                            s > 0 ? prev[1] : prev[2], s > 0 ? side[0] : side[3]};
        OrConvex(canvas, bevel, colour);
      }
    }
    if (i == last) {
      const std::array<Fixed, 4> cap = {side[1], ToFixed(bx + ux + nx, by + uy + ny),
                                        ToFixed(bx + ux - nx, by + uy - ny), side[2]};
      OrConvex(canvas, cap, colour);
    }
    first = false;
    prevNx = nx;
    prevNy = ny;
    prev = side;
  }
}

void OrPolygonOutline(OrCanvas& canvas, std::span<const QPoint> v, const QRect& device,
                      QRgb colour) {
  if (v.empty()) return;
  CosmeticOutline outline(canvas, device, colour);
  const QPointF first = v.front();
  QPointF p = first;
  outline.Close(v.back().x(), v.back().y(), p.x(), p.y());
  for (size_t i = 1; i < v.size(); ++i) {
    const QPointF q = v[i];
    outline.Line(p.x(), p.y(), q.x(), q.y());
    p = q;
  }
  outline.Line(p.x(), p.y(), first.x(), first.y());
}

bool OrFillLeftToRight(OrCanvas& canvas, std::span<const QPoint> v, QRgb colour) {
  const size_t n = v.size();
  if (n < 3 || v[0].y() != v[n - 1].y()) return false;
  for (size_t i = 1; i < n; ++i) {
    if (v[i].x() < v[i - 1].x()) return false;
  }
  // A pixel is inside when an odd number of edges cross its row at or left of it. For column x
  // every edge that ends at or left of x does, so those from the first vertex to vertex k give
  // the rows between the two; edge k, which spans x, adds the rows it crosses at or left of x.
  const int begin = std::max(v[0].x(), canvas.Clip().left());
  const int end = std::min(v[n - 1].x(), canvas.Clip().right() + 1);
  size_t k = 0;
  for (int x = begin; x < end; ++x) {
    while (v[k + 1].x() <= x)
      ++k;
    std::array<int, 4> e = {std::min(v[0].y(), v[k].y()), std::max(v[0].y(), v[k].y()), 0, 0};
    QPoint a = v[k];
    QPoint b = v[k + 1];
    if (a.y() > b.y()) std::swap(a, b);
    // The crossing moves one way down the edge: the rows crossed at or left of x are its top
    // or its bottom part.
    int low = a.y();
    int high = b.y();
    if (low < high) {
      const IntEdge edge(a, b);
      const bool topCrossed = edge.Column(low) <= x;
      int l = low, r = high;
      while (l < r) {
        const int m = l + (r - l) / 2;
        if ((edge.Column(m) <= x) == topCrossed)
          l = m + 1;
        else
          r = m;
      }
      if (topCrossed)
        high = l;
      else
        low = l;
    }
    e[2] = low;
    e[3] = high;
    std::sort(e.begin(), e.end());
    canvas.OrColumn(x, e[0], e[1], colour);
    canvas.OrColumn(x, e[2], e[3], colour);
  }
  return true;
}

OffscreenPaint::OffscreenPaint(const QSize& size)
    : image_(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32) {
  image_.fill(Qt::white);
  painter_.begin(&image_);
  painter_.setRenderHint(QPainter::Antialiasing, false);
  painter_.setRenderHint(QPainter::TextAntialiasing, true);
}

OffscreenPaint::~OffscreenPaint() {
  if (painter_.isActive()) painter_.end();
}

void OffscreenPaint::SetOrMix(bool on) {
  painter_.setCompositionMode(on ? QPainter::RasterOp_SourceOrDestination
                                 : QPainter::CompositionMode_SourceOver);
}

const QImage& OffscreenPaint::Finish() {
  if (painter_.isActive()) painter_.end();
  return image_;
}

void OffscreenPaint::CopyTo(QWidget* widget) {
  Finish();
  QPainter out(widget);
  out.drawImage(0, 0, image_);
}

void InstallFontSubstitutions() {
  const QStringList faces{QStringLiteral("AR PL UMing CN"), QStringLiteral("AR PL UMing TW"),
                          QStringLiteral("Noto Serif CJK SC"),
                          QStringLiteral("WenQuanYi Micro Hei")};
  QFont::insertSubstitutions(QStringLiteral("宋体"), faces);
  QFont::insertSubstitutions(QStringLiteral("SimSun"), faces);
}

QFont SongFont(int pointSize, int weight) {
  QFont font(QStringLiteral("宋体"), pointSize);
  font.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 100, 900)));
  return font;
}

void SetOpaquePaint(QWidget* widget) {
  widget->setAttribute(Qt::WA_OpaquePaintEvent);
  widget->setAutoFillBackground(false);
}

void SetFaceColour(QWidget* widget, const QColor& colour) {
  QPalette pal = widget->palette();
  pal.setColor(QPalette::Window, colour);
  pal.setColor(QPalette::Button, colour);
  widget->setPalette(pal);
  widget->setAutoFillBackground(true);
}

}  // namespace ui
