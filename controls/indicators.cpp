/*
 * Shows numeric status codes as short texts in a bordered field. The three concrete classes only
 * pick a text table; the shared base truncates the incoming value, looks it up when painting and
 * draws the result centred.
 */
#include "controls/indicators.h"

#include "controls/control_support.h"
#include "ui/colours.h"
#include "ui/paint.h"

namespace {

const controls::IndicatorTexts kCodeFormatTexts{
    {"NO DATA", "AC3", "DTS", "PCM", "PCM", "PCM", "ANALOG", "NO DATA", "NO DATA", "NO DATA",
     "NO DATA", "NO DATA"},
    "NO DATA"};

const controls::IndicatorTexts kNoiseTestTexts{
    {"OFF", "FL", "CENT", "FR", "SR", "OFF", "OFF", "SL", "SW", "OFF", "OFF", "OFF"}, "OFF"};

// Code 9 has no text and shows as "9"; codes outside the table also show their number, so -1 reads
// "-1".
const controls::IndicatorTexts kListenModeTexts{
    {"PCM 2.1CH", "PCM 5.1CH", "PCM 5.1CH", "AC3 5.1CH", "DTS 5.1CH", "AC3 2.1CH", "DST 2.1CH",
     "PCM 5.1CH", "PCM 5.1CH", nullptr, "PCM 5.1CH", "PCM 5.1CH"},
    nullptr};

}  // namespace

namespace controls {

// Only a reference to the table is kept, so it must outlive the widget; the tables above are
// static for that reason.
StatusIndicator::StatusIndicator(QWidget* parent, const QRect& rect, const IndicatorTexts& texts)
    : ui::Window(parent), texts_(texts), font_(ui::SongFont(9, 500)) {
  ui::SetOpaquePaint(this);
  PlaceChild(this, rect);
}

void StatusIndicator::SetValue(double value) {
  value_ = TruncateToInt(value);
  update();
}

QString StatusIndicator::Text() const {
  const bool known = value_ >= 0 && value_ < static_cast<int>(texts_.byValue.size());
  // The range test comes before the cast to size_t, as a negative code would turn into a huge
  // index. For example, 3.9 is stored as 3 and reads "PCM" in the code format table, while 12
  // takes the fallback.
  const char* text = known ? texts_.byValue[static_cast<size_t>(value_)] : texts_.otherwise;
  return text ? QString::fromLatin1(text) : QString::number(value_);
}

void StatusIndicator::paintEvent(QPaintEvent*) {
  ui::OffscreenPaint paint(size());
  QPainter& p = paint.Painter();
  // A one-pixel border around the face.
  p.fillRect(rect(), Qt::black);
  const QRect face = rect().adjusted(1, 1, -1, -1);
  p.fillRect(face, ui::kFaceColour);
  p.setFont(font_);
  p.setPen(Qt::black);
  p.drawText(face, Qt::AlignCenter | Qt::TextSingleLine, Text());
  paint.CopyTo(this);
}

}  // namespace controls

RingWnd_WndCodeFormat::RingWnd_WndCodeFormat(QWidget* parent, const QRect& rect)
    : controls::StatusIndicator(parent, rect, kCodeFormatTexts) {}

RingWnd_WndNoiseTest::RingWnd_WndNoiseTest(QWidget* parent, const QRect& rect)
    : controls::StatusIndicator(parent, rect, kNoiseTestTexts) {}

RingWnd_WndListenMode::RingWnd_WndListenMode(QWidget* parent, const QRect& rect)
    : controls::StatusIndicator(parent, rect, kListenModeTexts) {}
