#include "ui/paint.h"

#include <QFont>
#include <QPalette>
#include <algorithm>

namespace ui {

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
