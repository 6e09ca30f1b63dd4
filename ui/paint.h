#pragma once
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QRegion>
#include <QStaticText>
#include <QWidget>
#include <algorithm>
#include <climits>
#include <optional>
#include <span>
#include <vector>

namespace ui {

// One off-screen image per paint, copied to the widget in one go. Lines and filled shapes can
// be merged with a bitwise OR of the pixels; text is drawn in the normal mode.
class OffscreenPaint {
 public:
  explicit OffscreenPaint(const QSize& size);
  ~OffscreenPaint();
  OffscreenPaint(const OffscreenPaint&) = delete;
  OffscreenPaint& operator=(const OffscreenPaint&) = delete;

  QPainter& Painter() { return painter_; }
  // OR mix for lines and shapes; off = normal drawing.
  void SetOrMix(bool on);
  // Ends painting and returns the finished image.
  const QImage& Finish();
  // Ends painting and copies the image to the widget; call from paintEvent.
  void CopyTo(QWidget* widget);

 private:
  QImage image_;
  QPainter painter_;
};

// Pixels of a widget that a paint ORs colours into by hand: a 32-bit image with opaque pixels
// (an off-screen one, or the backing store the widget's painter draws into) and where the
// widget's (0, 0) lies in it. Qt hands a raster operation that covers more than 96 spans to its
// thread pool, which costs far more than the drawing itself (some 80 us a call); these merges
// stay on the calling thread. Coordinates are the widget's; nothing outside clip is written.
class OrCanvas {
 public:
  OrCanvas(QImage& image, QPoint origin, const QRect& clip);

  const QRect& Clip() const { return clip_; }
  // The pixels written and where the widget lies in them: two canvases alike in these write
  // the same memory.
  bool SameTarget(const OrCanvas& other) const {
    return bits_ == other.bits_ && stride_ == other.stride_ && size_ == other.size_ &&
           origin_ == other.origin_ && clip_ == other.clip_;
  }

  // The columns written in one row: first > last for none.
  struct Span {
    int first = INT_MAX;
    int last = INT_MIN;
  };
  // From now on every pixel written is noted in spans, one per row of the clip from its top
  // (null: no longer noted).
  void Track(std::vector<Span>* spans) {
    spans_ = spans;
    if (spans_) spans_->assign(static_cast<size_t>(std::max(clip_.height(), 0)), Span{});
  }
  // Notes an area written by other means (a painter's text) as written.
  void Note(const QRect& area);

  // ORs colour into row y from x0 to x1, both included.
  void OrRow(int y, int x0, int x1, QRgb colour);
  // ORs colour into the pixel at (x, y).
  void OrPixel(int x, int y, QRgb colour) {
    if (!clip_.contains(x, y)) return;
    Row(y)[x] |= colour;
    Noted(y, x, x);
  }
  // ORs colour into column x from y0 up to, not including, y1.
  void OrColumn(int x, int y0, int y1, QRgb colour);
  // ORs the pixels of layer (in the widget's coordinates) inside area into the canvas.
  void OrImage(const QImage& layer, const QRect& area);
  // Copies an opaque 32-bit image of the widget's size into the clip, taking row rows[y] of
  // the image for row y: a picture of few distinct rows is read from few, which stay cached.
  void CopyRows(const QImage& image, std::span<const int> rows);
  // The same only within spans (as Track noted them on a canvas of the same target): what a
  // paint over the same picture needs to put back.
  void CopySpans(const QImage& image, std::span<const int> rows, std::span<const Span> spans);

 private:
  QRgb* Row(int y) {
    return reinterpret_cast<QRgb*>(bits_ + (y + origin_.y()) * stride_) + origin_.x();
  }
  void Noted(int y, int x0, int x1) {
    if (!spans_) return;
    Span& s = (*spans_)[static_cast<size_t>(y - clip_.top())];
    s.first = std::min(s.first, x0);
    s.last = std::max(s.last, x1);
  }

  uchar* bits_;
  qsizetype stride_;
  QSize size_;
  QPoint origin_;
  QRect clip_;
  std::vector<Span>* spans_ = nullptr;
};

// The canvas of the image the painter of widget's paint event draws into, when it can be written
// directly: the raster engine on a 32-bit image at a whole-pixel offset and at the image's own
// device pixel ratio, and a paint region (what other widgets leave uncovered) of one rectangle.
// Its coordinates are the image's pixels from the widget's corner, its clip the pixels whose
// centres lie inside the region. Otherwise none, and the widget paints off-screen.
std::optional<OrCanvas> BackingStoreCanvas(QPainter& painter, const QWidget& widget,
                                           const QRegion& region);

// True when a widget painted after this one (a child, a later sibling of it or of one of its
// parents) overlaps area (in its coordinates) without painting every pixel of its own: Qt
// draws such a widget over this one's pixels instead of leaving them out of its paint region.
bool CoveredByTranslucent(const QWidget& widget, const QRect& area);

// The pixels that cover a widget of `size` at a device pixel ratio.
QSize DeviceSize(const QSize& size, double scale);

// For each row of an image, the first row with the same pixels.
std::vector<int> SameRows(const QImage& image);

// Shapes only Qt rasterises (its 1-pixel lines) are drawn plainly into a black layer and the
// layer is OR-ed into the canvas; black is the identity of OR.
class OrLayer {
 public:
  // draw(QPainter&) paints into the layer, clipped to bounds.
  template <class Painting>
  void Draw(OrCanvas& canvas, const QRect& bounds, Painting draw) {
    const QRect area = Clear(canvas, bounds);
    if (area.isEmpty()) return;
    {
      QPainter painter(&image_);
      painter.setRenderHint(QPainter::Antialiasing, false);
      painter.setClipRect(area);
      draw(painter);
    }
    canvas.OrImage(image_, area);
  }

 private:
  // Makes the layer black inside bounds and the canvas; returns that area.
  QRect Clear(const OrCanvas& canvas, const QRect& bounds);

  QImage image_;
};

// A small shape Qt rasterises once, kept as runs of pixels and OR-ed in anywhere in one colour:
// Qt's aliased drawing of whole-pixel geometry is the same at every whole-pixel offset.
class OrStamp {
 public:
  // draw(QPainter&) paints the shape in white on black; bounds holds all of it.
  template <class Painting>
  OrStamp(const QRect& bounds, Painting draw) {
    QImage image(bounds.size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    {
      QPainter painter(&image);
      painter.translate(-bounds.topLeft());
      draw(painter);
    }
    Record(image, bounds.topLeft());
  }

  // ORs colour into the shape's pixels, its origin at `at`.
  void Or(OrCanvas& canvas, QPoint at, QRgb colour) const;

 private:
  void Record(const QImage& image, QPoint origin);

  struct Run {
    int y, x0, x1;
  };
  std::vector<Run> runs_;
};

// A single line of text centred in a box the way drawText(box, Qt::AlignCenter |
// Qt::TextSingleLine, text) places it, and cut to the box as drawText cuts a text that does
// not fit, laid out only when the text or font changes: drawText shapes and lays out its text
// on every call.
class CentredText {
 public:
  void Set(const QString& text, const QFont& font);
  // With the painter's pen and font (the one set), on a painter without a clip of its own.
  // flags: Qt::AlignRight instead of centred across, Qt::TextDontClip not to cut the text.
  void Draw(QPainter& painter, const QRect& box, int flags = 0) const;

 private:
  bool laidOut_ = false;
  QString text_;
  QFont font_;
  QStaticText layout_;
  QSizeF size_;
};

// A polyline OR-ed in as Qt fills a pen wider than 1 pixel without anti-aliasing (square caps,
// bevel joins, a pixel taken when the stroke covers its centre, Qt's fixed-point rounding): the
// pixels QPainter::drawPolyline gives, without its general stroker.
void OrWidePolyline(OrCanvas& canvas, std::span<const QPoint> points, double width, QRgb colour);

// The outline of a closed polygon OR-ed in as QPainter::drawPolygon draws it with an aliased
// 1-pixel pen on an image of the device's size: Qt's cosmetic line stepping, its clipping at
// the device's edges and its rules against doubled and missing pixels where lines meet.
void OrPolygonOutline(OrCanvas& canvas, std::span<const QPoint> vertices, const QRect& device,
                      QRgb colour);

// The inside of a polygon OR-ed in as QPainter::drawPolygon fills it (odd-even rule, aliased),
// for a polygon whose vertices run from left to right and whose closing edge is horizontal, such
// as the area between a curve and a level. False, and nothing drawn, for any other polygon.
bool OrFillLeftToRight(OrCanvas& canvas, std::span<const QPoint> vertices, QRgb colour);

// The stand-in for "宋体": the program asks for it by name and the substitution finds a
// Song/Ming face on Linux. Call once at start-up.
void InstallFontSubstitutions();
// "宋体" at a point size and weight (weights as the original's 100..900 scale).
QFont SongFont(int pointSize, int weight = 400);

// A widget that paints nothing on erase: its paintEvent covers the whole area.
void SetOpaquePaint(QWidget* widget);

// Face colour of a plain widget or push button.
void SetFaceColour(QWidget* widget, const QColor& colour);

}  // namespace ui
