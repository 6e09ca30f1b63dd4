#pragma once
#include <QImage>
#include <QPainter>
#include <QWidget>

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
