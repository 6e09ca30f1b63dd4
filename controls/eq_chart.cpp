#include "controls/eq_chart.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cmath>
#include <optional>

#include "controls/control_support.h"
#include "ui/messages.h"
#include "ui/paint.h"

namespace controls {

namespace {
using K = eqmath::EqBandKind;

const QColor kGridColour{66, 66, 66};
const QColor kCurveColour{16, 255, 16};
// The room as measured, and as it would be with the bands: apart from the bands' own colours.
const QColor kMeasurementColour{96, 160, 255};
const QColor kPredictedColour{255, 224, 96};
const QColor kOutlineColour{162, 162, 162};
const QColor kBackgroundColour{16, 16, 16};
const QColor kAxisTextColour{162, 162, 162};
const QColor kValueTextColour{255, 255, 162};
// Its brush fills the selected band's area, whatever band is selected.
constexpr int kAreaColourEntry = 12;
constexpr int kCentred = Qt::AlignCenter | Qt::TextSingleLine;

struct ColourRun {
  int first;
  int last;
  int r, g, b;
};
constexpr ColourRun kBandColours[] = {
    {0, 0, 255, 23, 23}, {1, 1, 128, 128, 0},   {2, 2, 255, 128, 0},   {3, 3, 128, 128, 128},
    {4, 4, 128, 0, 255}, {5, 5, 192, 192, 192}, {6, 6, 128, 128, 255}, {7, 7, 255, 0, 124},
    {8, 8, 128, 64, 64}, {9, 9, 255, 0, 0},     {10, 13, 66, 36, 24},  {14, 14, 192, 192, 192},
    {15, 31, 0, 0, 0},
};

// Pixel positions truncated toward zero, kept far inside int so sums of them cannot overflow.
int Pixel(double v) {
  constexpr double kLimit = 1 << 24;
  if (!(v > -kLimit)) return -static_cast<int>(kLimit);
  return v < kLimit ? static_cast<int>(v) : static_cast<int>(kLimit);
}

int FrequencyGridX(int i, const eqmath::PlotArea& plot, const eqmath::FrequencyAxis& axis) {
  const double segw = static_cast<double>(plot.width) / (axis.count - 1);
  return Pixel(i * segw + plot.left);
}

int GainGridY(int i, const eqmath::PlotArea& plot, const eqmath::GainAxis& axis) {
  const double pitch = static_cast<double>(plot.height) / (axis.count - 1);
  return Pixel(i * pitch + plot.top);
}

bool HasQHandles(eqmath::EqBandKind kind) {
  return kind == K::Peaking || kind == K::FixedPeaking;
}

bool HasGain(eqmath::EqBandKind kind) {
  return static_cast<int>(kind) >= 0 && kind != K::HighPass;
}

// Where a dragged point of each pass kind may go; every frequency stays within 0 .. 20000.
struct DragRange {
  eqmath::EqBandKind kind;
  double low;
  double high;
};
constexpr DragRange kDragRanges[] = {
    {K::HighPass, 20, 200},
    {K::LowPass200, 20, 200},
    {K::LowPass20k, 6000, 20000},
    {K::LowPass16k, 6000, 16000},
};

double DragFrequency(eqmath::EqBandKind kind, double f, double oldFrequency) {
  if (kind == K::FixedPeaking) f = oldFrequency;
  for (const DragRange& range : kDragRanges) {
    if (range.kind == kind) f = std::clamp(f, range.low, range.high);
  }
  return std::clamp(f, 0.0, 20000.0);
}
}  // namespace

std::vector<ChartText> FrequencyLabels(const eqmath::PlotArea& plot,
                                       const eqmath::FrequencyAxis& axis) {
  std::vector<ChartText> labels;
  if (axis.count < 2) return labels;
  for (int i = 0; i < axis.count; ++i) {
    const int xi = FrequencyGridX(i, plot, axis);
    const int hz = axis.labels[i];
    labels.push_back(
        {QRect(xi - 20, plot.bottom + 5, 50, 10),
         hz >= 1000 ? QString::asprintf("%dkhz", hz / 1000) : QString::asprintf("%dhz", hz),
         kCentred});
  }
  return labels;
}

std::vector<ChartText> GainLabels(const eqmath::PlotArea& plot, const eqmath::GainAxis& axis) {
  std::vector<ChartText> labels;
  if (axis.count < 2) return labels;
  for (int i = 0; i < axis.count; ++i) {
    const int yi = GainGridY(i, plot, axis);
    labels.push_back({QRect(plot.left - 40, yi - 10, 35, 20),
                      QString::asprintf("%ddb", axis.labels[i]),
                      Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine});
  }
  return labels;
}

std::array<ChartText, 3> BandValueLabels(int px, int py, const eqmath::EqBand& band,
                                         const eqmath::PlotArea& plot) {
  // Rows of 10 px: below the point for a boost, above it (nearest row first) otherwise.
  const bool below = band.gain > 0;
  const auto row = [&](int k) { return below ? py + 10 + 10 * k : py - 20 - 10 * k; };
  std::array<ChartText, 3> rows{{
      {QRect(px - 30, row(0), 60, 10), QString::asprintf("%dHz", Pixel(band.frequency)), kCentred},
      {QRect(px - 30, row(1), 60, 10), QString::asprintf("%0.1fdB", band.gain), kCentred},
      {QRect(px - 30, row(2), 60, 10), QString::asprintf("Q:%0.2f", band.q), kCentred},
  }};
  // A point near an edge would have its values cut off by the window or written over the
  // axis labels: the block moves inside the plot as a whole.
  const QRect block = rows[0].box.united(rows[2].box);
  const auto inside = [](int low, int high, int first, int size) {
    return std::max(low, std::min(first, high - size)) - first;
  };
  const QPoint shift(inside(plot.left, plot.right, block.x(), block.width()),
                     inside(plot.top, plot.bottom, block.y(), block.height()));
  for (ChartText& t : rows)
    t.box.translate(shift);
  return rows;
}

QColor BandColour(int index) {
  for (const ColourRun& run : kBandColours) {
    if (index >= run.first && index <= run.last) return QColor(run.r, run.g, run.b);
  }
  return QColor(0, 0, 0);
}

}  // namespace controls

using namespace controls;

RingWnd_WndEQChart::RingWnd_WndEQChart(QWidget* parent, const QRect& geometry)
    : ui::Window(parent),
      axis_(eqmath::DefaultFrequencyAxis()),
      gainAxis_(eqmath::DefaultGainAxis()),
      gridPen_(kGridColour, 1),
      curvePen_(kCurveColour, 2),
      outlinePen_(kOutlineColour, 1),
      backgroundBrush_(kBackgroundColour),
      labelFont_(ui::SongFont(9, 500)),
      numberFont_(ui::SongFont(10, 600)),
      pointStamp_(QRect(-9, -9, 18, 18), [](QPainter& p) {
        p.setPen(QPen(Qt::white, 1));
        p.setBrush(Qt::white);
        p.drawEllipse(QRect(-7, -7, 14, 14));
      }) {
  constexpr double kFrequencies[] = {46.8, 347, 120, 721, 1410, 3920, 11500};
  constexpr double kGains[] = {-16.8, 6.2, -4.8, -18.6, 5.2, -11.6, 6.4};
  for (int i = 0; i < 7; ++i)
    bands_[i] = {K::Peaking, kFrequencies[i], kGains[i], 1.0};
  for (int i = 0; i < kMaxBands; ++i) {
    bandPens_[i] = QPen(BandColour(i), 1);
    bandBrushes_[i] = QBrush(BandColour(i));
  }
  // Every paint covers the whole window, so nothing is erased first.
  ui::SetOpaquePaint(this);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  if (geometry.isValid()) setGeometry(geometry);
  UpdatePlot();
  // A child is created visible, also under an owner that is already shown.
  if (parent) show();
}

RingWnd_WndEQChart::~RingWnd_WndEQChart() = default;

void RingWnd_WndEQChart::SetIdentity(int chartId, int bandCount) {
  chartId_ = chartId;
  bandCount_ = std::clamp(bandCount, 0, kMaxBands);
}

void RingWnd_WndEQChart::SetFrequencyAxis(const int* labels, const int* subdivisions,
                                          unsigned count) {
  if (count > static_cast<unsigned>(eqmath::kMaxAxisLabels)) return;
  if (count > 0 && (labels == nullptr || subdivisions == nullptr)) return;
  axis_.count = static_cast<int>(count);
  std::copy(labels, labels + count, axis_.labels.begin());
  std::copy(subdivisions, subdivisions + count, axis_.subdivisions.begin());
  columns_ = eqmath::SampleColumns(plot_, axis_);
  gridCache_ = QImage();
  ++axisVersion_;
}

void RingWnd_WndEQChart::SetFrequencyAxis(const eqmath::FrequencyAxis& axis) {
  if (axis.count < 0) return;
  SetFrequencyAxis(axis.labels.data(), axis.subdivisions.data(), static_cast<unsigned>(axis.count));
}

void RingWnd_WndEQChart::SetGainStep(double step) {
  if (std::fabs(step) < 0.00001) return;
  gainStep_ = step;
}

void RingWnd_WndEQChart::SetBand(int index, int kind, double frequency, double gain, double q) {
  SetBand(index, static_cast<eqmath::EqBandKind>(kind), frequency, gain, q);
}

void RingWnd_WndEQChart::SetBand(int index, eqmath::EqBandKind kind, double frequency, double gain,
                                 double q) {
  if (index < 0 || index >= bandCount_) return;
  // The numbers count the equaliser's bands, which the kinds tell.
  if (bands_[index].kind != kind) numbers_.clear();
  bands_[index] = {kind, eqmath::SnapToStep(frequency, eqmath::kFrequencyStep),
                   eqmath::SnapToStep(gain, gainStep_), eqmath::SnapQToStep(q, eqmath::kQStep)};
  selected_ = index;
}

void RingWnd_WndEQChart::SetBandFrequency(int index, double hz) {
  if (index < 0 || index >= bandCount_) return;
  selected_ = index;
  bands_[index].frequency = eqmath::SnapToStep(hz, eqmath::kFrequencyStep);
}

void RingWnd_WndEQChart::SetBandGain(int index, double db) {
  if (index < 0 || index >= bandCount_) return;
  selected_ = index;
  bands_[index].gain = eqmath::SnapToStep(db, gainStep_);
}

void RingWnd_WndEQChart::SetBandQ(int index, double q) {
  if (index < 0 || index >= bandCount_) return;
  selected_ = index;
  bands_[index].q = eqmath::SnapQToStep(q, eqmath::kQStep);
}

void RingWnd_WndEQChart::SelectBand(int index) {
  selected_ = index >= 0 && index < bandCount_ ? index : -1;
}

double RingWnd_WndEQChart::GetBandFrequency(int index) const {
  return index >= 0 && index < bandCount_ ? bands_[index].frequency : 0.0;
}

double RingWnd_WndEQChart::GetBandGain(int index) const {
  return index >= 0 && index < bandCount_ ? bands_[index].gain : 0.0;
}

double RingWnd_WndEQChart::GetBandQ(int index) const {
  return index >= 0 && index < bandCount_ ? bands_[index].q : 0.0;
}

void RingWnd_WndEQChart::Refresh() {
  // A chart given its rectangle before it is shown has not had its resize event yet.
  const eqmath::PlotArea wanted = eqmath::PlotForClient(width(), height());
  if (wanted.right != plot_.right || wanted.bottom != plot_.bottom) UpdatePlot();
  ComputeCurves();
  update();
}

void RingWnd_WndEQChart::UpdatePlot() {
  plot_ = eqmath::PlotForClient(width(), height());
  columns_ = eqmath::SampleColumns(plot_, axis_);
  gridCache_ = QImage();
  const size_t room = static_cast<size_t>(std::max(plot_.width, 0));
  sumCurve_.assign(room, 0);
  selectedCurve_.assign(room, 0);
  // Rows of the old size mean nothing at the new one.
  if (points_ > 0) ComputeCurves();
}

void RingWnd_WndEQChart::ComputeCurves() {
  points_ = eqmath::ComputeCurves(std::span<const eqmath::EqBand>(bands_.data(), bandCount_),
                                  selected_, columns_, gainAxis_, sumCurve_, selectedCurve_);
  if (HasMeasurement()) ComputeMeasurementRows();
  scaled_.curvesValid = false;
}

void RingWnd_WndEQChart::SetMeasurement(const eqmath::Curve& levels) {
  measurement_ = levels;
  measurementDb_.clear();
  Refresh();
}

void RingWnd_WndEQChart::ClearMeasurement() {
  measurement_ = {};
  measurementDb_.clear();
  measurementRows_.clear();
  predictedRows_.clear();
  update();
}

void RingWnd_WndEQChart::ComputeMeasurementRows() {
  const size_t count = static_cast<size_t>(std::max(points_, 0));
  // The measurement's level at each column, once per measurement and plot size.
  if (measurementDb_.size() != count) {
    std::vector<double> hz(count);
    for (size_t i = 0; i < count; ++i) {
      hz[i] =
          std::max(eqmath::XToFrequency(plot_.left + 2 * static_cast<int>(i), plot_, axis_), 1.0);
    }
    measurementDb_ = eqmath::LevelsAt(measurement_, hz);
    measurementSamples_ = eqmath::SampleFrequencies(hz);
  }
  std::vector<double> predicted = measurementDb_;
  std::vector<double> band(count);
  for (int j = 0; j < bandCount_; ++j) {
    eqmath::BandResponsesDb(bands_[j], measurementSamples_, band);
    for (size_t i = 0; i < count; ++i)
      predicted[i] += band[i];
  }
  auto row = [this](double db) {
    return std::clamp(Pixel(eqmath::GainToY(db, plot_, gainAxis_)), plot_.top, plot_.bottom - 1);
  };
  measurementRows_.resize(count);
  predictedRows_.resize(count);
  for (size_t i = 0; i < count; ++i) {
    measurementRows_[i] = row(measurementDb_[i]);
    predictedRows_[i] = row(predicted[i]);
  }
}

RingWnd_WndEQChart::DragMode RingWnd_WndEQChart::HitTest(int mx, int my, int* band) const {
  for (int j = 0; j < bandCount_; ++j) {
    const eqmath::EqBand& b = bands_[j];
    const int px = Pixel(eqmath::FrequencyToX(b.frequency, plot_, axis_));
    const int py = Pixel(eqmath::GainToY(b.gain, plot_, gainAxis_));
    const int q = Pixel(eqmath::QToOffset(b.q));
    if (!(py - 6 < my && my < py + 6)) continue;
    DragMode hit = DragMode::None;
    if (px - 6 < mx && mx < px + 6) {
      hit = DragMode::Point;
    } else if (j == selected_ && HasQHandles(b.kind)) {
      if (px + q - 6 < mx && mx < px + q + 6) {
        hit = DragMode::RightHandle;
      } else if (px - q - 6 < mx && mx < px - q + 6) {
        hit = DragMode::LeftHandle;
      }
    }
    if (hit != DragMode::None) {
      if (band) *band = j;
      return hit;
    }
  }
  return DragMode::None;
}

bool RingWnd_WndEQChart::DragTo(int mx, int my, bool release) {
  // The band grabbed at button-down, even if the owner has selected another one since.
  if (dragBand_ < 0 || dragBand_ >= bandCount_) return false;
  eqmath::EqBand& b = bands_[dragBand_];
  // The point sits within its hit box, not on the pixel that was pressed: a coordinate the
  // mouse has not moved along keeps the band's value from the press.
  const bool sameColumn = mx == pressAt_.x();
  const bool sameRow = my == pressAt_.y();
  if (mode_ == DragMode::Point) {
    // Dragged values land on the grid, also within one step of zero: the device holds no
    // 0.05 dB.
    double f = pressBand_.frequency;
    if (!sameColumn) {
      f = DragFrequency(b.kind, eqmath::XToFrequency(mx, plot_, axis_), b.frequency);
      f = SnapToGrid(f, eqmath::kFrequencyStep);
    }
    double g = pressBand_.gain;
    if (!HasGain(b.kind)) {
      g = 0.0;
    } else if (!sameRow) {
      g = SnapToGrid(std::clamp(eqmath::YToGain(my, plot_, gainAxis_), -10.0, 10.0), gainStep_);
    }
    if (!release && !MovedByStep(b.frequency, f, eqmath::kFrequencyStep) &&
        !MovedByStep(b.gain, g, gainStep_)) {
      return false;
    }
    b.frequency = f;
    b.gain = g;
  } else if (HasQHandles(b.kind)) {
    const int px = Pixel(eqmath::FrequencyToX(b.frequency, plot_, axis_));
    const double q = eqmath::OffsetToQ(std::abs(mx - px));
    b.q = sameColumn ? pressBand_.q : (q <= 0.3 ? 0.3 : (q >= 8 ? 8 : q));
  } else {
    return false;
  }
  selected_ = dragBand_;
  return true;
}

void RingWnd_WndEQChart::Notify(unsigned msg, int band) {
  if (band < 0 || band >= bandCount_) return;
  eqmath::BandTriple triple{bands_[band].frequency, bands_[band].gain, bands_[band].q};
  NotifyParent(msg, ui::PackId(static_cast<unsigned>(chartId_), static_cast<unsigned>(band)),
               ui::PointerArg(&triple));
}

void RingWnd_WndEQChart::hideEvent(QHideEvent* event) {
  // The backing store may be dropped or used for other widgets while the chart is hidden.
  last_.valid = false;
  ui::Window::hideEvent(event);
}

void RingWnd_WndEQChart::resizeEvent(QResizeEvent* event) {
  last_.valid = false;
  UpdatePlot();
  ui::Window::resizeEvent(event);
}

void RingWnd_WndEQChart::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint pos = event->position().toPoint();
  int band = -1;
  const DragMode hit = HitTest(pos.x(), pos.y(), &band);
  if (hit == DragMode::None) {
    if (selected_ != -1) update();
    selected_ = -1;
    return;
  }
  dragging_ = true;
  mode_ = hit;
  dragBand_ = band;
  pressAt_ = pos;
  pressBand_ = bands_[band];
  moved_ = false;
  selected_ = band;
  ComputeCurves();
  // Qt keeps sending the mouse to this widget until the button is released.
  setCursor(hit == DragMode::Point ? Qt::SizeAllCursor : Qt::SizeHorCursor);
  update();
}

void RingWnd_WndEQChart::mouseMoveEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  if (!dragging_) {
    const DragMode hit = HitTest(pos.x(), pos.y(), nullptr);
    setCursor(hit == DragMode::None    ? Qt::ArrowCursor
              : hit == DragMode::Point ? Qt::SizeAllCursor
                                       : Qt::SizeHorCursor);
    return;
  }
  // Until the mouse leaves the pressed pixel there is no drag, only a click in progress.
  if (pos != pressAt_) moved_ = true;
  if (!moved_ || !DragTo(pos.x(), pos.y(), false)) return;
  Notify(ui::kMsgChartDrag, dragBand_);
  ComputeCurves();
  update();
}

void RingWnd_WndEQChart::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !dragging_) return;
  const QPoint pos = event->position().toPoint();
  dragging_ = false;
  // A click that never left its pixel only selects the band (the way to reach its Q handles):
  // the band keeps its values, nothing is reported, and the repaint below shows the selection.
  // Storing the clicked pixel instead would shift the band by up to the 6 px of its hit box.
  if (moved_ || pos != pressAt_) {
    DragTo(pos.x(), pos.y(), true);
    Notify(mode_ == DragMode::Point ? ui::kMsgChartPointReleased : ui::kMsgChartHandleReleased,
           dragBand_);
  }
  mode_ = DragMode::None;
  ComputeCurves();
  update();
  setCursor(Qt::ArrowCursor);
}

void RingWnd_WndEQChart::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const double scale = devicePixelRatioF();
  if (std::optional<ui::OrCanvas> canvas =
          ui::BackingStoreCanvas(painter, *this, event->region())) {
    // Only the window's own backing store keeps the picture for the next paint, not a grab's
    // or render's image.
    QBackingStore* store = backingStore();
    const bool kept = store && painter.paintEngine()->paintDevice() == store->paintDevice();
    // A widget that is not opaque over the painted area is drawn over the chart's pixels
    // after it (a label would be blended in twice): the picture is not worth keeping then.
    const bool covered = kept && ui::CoveredByTranslucent(*this, event->region().boundingRect());
    if (covered) last_.valid = false;
    Paint(painter, *canvas, scale, kept && !covered);
    return;
  }
  last_.valid = false;
  // Covered in an odd shape, at a fractional offset or not a 32-bit image: painted off-screen
  // at the device's resolution, then copied.
  painter.drawImage(0, 0, scale == 1.0 ? RenderImage() : RenderImage(scale));
}

QImage RingWnd_WndEQChart::RenderImage() const {
  QImage image(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  QPainter painter(&image);
  ui::OrCanvas canvas(image, QPoint(0, 0), rect());
  Paint(painter, canvas, 1.0);
  return image;
}

QImage RingWnd_WndEQChart::RenderImage(double scale) const {
  if (!(scale > 0)) scale = 1.0;
  QImage image(ui::DeviceSize(size(), scale).expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  image.setDevicePixelRatio(scale);
  QPainter painter(&image);
  ui::OrCanvas canvas(image, QPoint(0, 0), image.rect());
  Paint(painter, canvas, scale);
  return image;
}

RingWnd_WndEQChart::View RingWnd_WndEQChart::ViewAt(double scale) const {
  if (scale == 1.0) {
    return {1.0, plot_, rect(), SumCurve(), SelectedCurve(), &pointStamp_};
  }
  ScaledView& v = scaled_;
  const QSize device = ui::DeviceSize(size(), scale);
  if (v.scale != scale || v.size != size() || v.axisVersion != axisVersion_) {
    v.scale = scale;
    v.size = size();
    v.axisVersion = axisVersion_;
    v.plot = eqmath::PlotForClient(width(), height());
    const auto at = [scale](int logical) { return static_cast<int>(std::lround(logical * scale)); };
    v.plot.left = at(v.plot.left);
    v.plot.top = at(v.plot.top);
    v.plot.right = at(v.plot.right);
    v.plot.bottom = at(v.plot.bottom);
    v.plot.width = v.plot.right - v.plot.left;
    v.plot.height = v.plot.bottom - v.plot.top;
    v.columns = eqmath::SampleColumns(v.plot, axis_);
    const size_t room = static_cast<size_t>(std::max(v.plot.width, 0));
    v.sum.assign(room, 0);
    v.selected.assign(room, 0);
    // The stamp as Qt draws the point's ellipse at this ratio.
    const QRect bounds = QRectF(-9 * scale, -9 * scale, 18 * scale, 18 * scale).toAlignedRect();
    v.stamp.emplace(bounds, [scale](QPainter& p) {
      p.scale(scale, scale);
      p.setPen(QPen(Qt::white, 1));
      p.setBrush(Qt::white);
      p.drawEllipse(QRect(-7, -7, 14, 14));
    });
    v.curvesValid = false;
  }
  int points = 0;
  if (!v.curvesValid) {
    if (points_ > 0) {
      points = eqmath::ComputeCurves(std::span<const eqmath::EqBand>(bands_.data(), bandCount_),
                                     selected_, v.columns, gainAxis_, v.sum, v.selected);
    }
    v.sum.resize(static_cast<size_t>(points));
    v.selected.resize(static_cast<size_t>(points));
    v.curvesValid = true;
  }
  return {scale, v.plot, QRect(QPoint(0, 0), device), v.sum, v.selected, &*v.stamp};
}

void RingWnd_WndEQChart::Paint(QPainter& p, ui::OrCanvas& canvas, double scale,
                               bool remember) const {
  p.setRenderHint(QPainter::Antialiasing, false);  // it would defeat the OR mix
  const View view = ViewAt(scale);
  if (gridCache_.isNull() || gridScale_ != scale || gridCache_.size() != view.device.size()) {
    gridScale_ = scale;
    gridCache_ = QImage(view.device.size(), QImage::Format_RGB32);
    gridCache_.fill(kBackgroundColour);
    gridCache_.setDevicePixelRatio(scale);
    QPainter cache(&gridCache_);
    cache.setRenderHint(QPainter::Antialiasing, false);
    ui::OrCanvas gridCanvas(gridCache_, QPoint(0, 0), gridCache_.rect());
    PaintGrid(cache, gridCanvas, view);
    cache.end();
    gridRows_ = ui::SameRows(gridCache_);
  }
  if (numbers_.size() != static_cast<size_t>(bandCount_)) LayOutNumbers();
  // Over the last paint's own picture only what it drew over the grid is put back; otherwise
  // the whole grid, most rows of which are alike: copied from the few distinct ones, not read
  // from a whole image's worth of memory.
  // The same pixels as last time (the same backing store, place and clip: what covers the
  // chart's edge, as the pages' editors cover its bottom rows, stays out of both) still hold
  // the last picture. The measurement is drawn by the painter, outside what the canvas tracks,
  // so a chart that shows one is put back whole.
  const bool measured = HasMeasurement();
  if (remember && !measured && last_.valid && last_.target && last_.target->SameTarget(canvas) &&
      last_.grid == gridCache_.cacheKey() && last_.scale == scale) {
    canvas.CopySpans(gridCache_, gridRows_, last_.spans);
  } else {
    canvas.CopyRows(gridCache_, gridRows_);
  }
  if (remember) canvas.Track(&last_.spans);
  PaintBands(p, canvas, view);
  PaintCurves(canvas, view);
  PaintMeasurement(p);
  if (!remember) return;
  canvas.Track(nullptr);
  last_.valid = !measured;
  last_.target = canvas;
  last_.grid = gridCache_.cacheKey();
  last_.scale = scale;
}

void RingWnd_WndEQChart::PaintGrid(QPainter& p, ui::OrCanvas& canvas, const View& view) const {
  // The lines one of the canvas's pixels wide, the texts in the chart's coordinates.
  const eqmath::PlotArea& plot = view.plot;
  layer_.Draw(canvas, view.device, [&](QPainter& layer) {
    layer.setPen(gridPen_);
    if (axis_.count >= 2) {
      const double segw = static_cast<double>(plot.width) / (axis_.count - 1);
      for (int i = 0; i < axis_.count; ++i) {
        const int xi = FrequencyGridX(i, plot, axis_);
        const int lines = std::min(axis_.subdivisions[i], std::max(plot.width, 1));
        const int sub = lines > 0 ? Pixel(segw / lines) : 0;
        for (int k = 0; k < lines; ++k) {
          layer.drawLine(xi + k * sub, plot.top, xi + k * sub, plot.bottom - 1);
        }
      }
    }
    if (gainAxis_.count >= 2) {
      for (int i = 0; i < gainAxis_.count; ++i) {
        const int yi = GainGridY(i, plot, gainAxis_);
        layer.drawLine(plot.left, yi, plot.right - 1, yi);
      }
    }
  });
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  p.setPen(kAxisTextColour);
  p.setFont(labelFont_);
  for (const ChartText& t : FrequencyLabels(plot_, axis_))
    p.drawText(t.box, t.flags, t.text);
  for (const ChartText& t : GainLabels(plot_, gainAxis_))
    p.drawText(t.box, t.flags, t.text);
}

void RingWnd_WndEQChart::PaintBands(QPainter& p, ui::OrCanvas& canvas, const View& view) const {
  // The handles are small: the painter's own OR mix is quick for them.
  for (int j = 0; j < bandCount_; ++j) {
    const eqmath::EqBand& b = bands_[j];
    const int px = Pixel(eqmath::FrequencyToX(b.frequency, plot_, axis_));
    const int py = Pixel(eqmath::GainToY(b.gain, plot_, gainAxis_));
    // The point as drawEllipse(QRect(px - 7, py - 7, 14, 14)) OR-s it in, pen and brush alike.
    const QPoint at = view.scale == 1.0 ? QPoint(px, py)
                                        : QPoint(Pixel(FrequencyToX(b.frequency, view.plot, axis_)),
                                                 Pixel(GainToY(b.gain, view.plot, gainAxis_)));
    view.stamp->Or(canvas, at, bandBrushes_[j].color().rgb());
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setPen(Qt::black);
    p.setFont(numberFont_);
    const QRect numberBox(px - 6, py - 5, 10, 10);
    numbers_[static_cast<size_t>(j)].Draw(p, numberBox);
    // What the painter draws is noted by its boxes, with room for the glyphs' edges.
    const auto note = [&](const QRect& box) {
      const QRect r = box.adjusted(-2, -2, 2, 2);
      canvas.Note(view.scale == 1.0 ? r
                                    : QRectF(r.x() * view.scale, r.y() * view.scale,
                                             r.width() * view.scale, r.height() * view.scale)
                                          .toAlignedRect());
    };
    note(numberBox);
    if (j != selected_) continue;
    p.setPen(kValueTextColour);
    p.setFont(labelFont_);
    const std::array<ChartText, 3> rows = BandValueLabels(px, py, b, plot_);
    for (size_t k = 0; k < rows.size(); ++k) {
      valueRows_[k].Set(rows[k].text, labelFont_);
      valueRows_[k].Draw(p, rows[k].box);
      note(rows[k].box);
    }
    if (HasQHandles(b.kind)) {
      const int q = Pixel(eqmath::QToOffset(b.q));
      p.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
      p.setPen(bandPens_[j]);
      p.setBrush(backgroundBrush_);
      p.drawRect(QRect(px - q - 3, py - 3, 6, 6));
      p.drawRect(QRect(px + q - 3, py - 3, 6, 6));
      note(QRect(px - q - 3, py - 3, 6, 6));
      note(QRect(px + q - 3, py - 3, 6, 6));
    }
  }
}

void RingWnd_WndEQChart::LayOutNumbers() const {
  const std::vector<QString> texts =
      controls::BandNumbers(std::span(bands_.data(), static_cast<size_t>(bandCount_)));
  numbers_.resize(texts.size());
  for (size_t j = 0; j < texts.size(); ++j)
    numbers_[j].Set(texts[j], numberFont_);
}

QString RingWnd_WndEQChart::BandNumber(int index) const {
  const std::vector<QString> texts =
      controls::BandNumbers(std::span(bands_.data(), static_cast<size_t>(bandCount_)));
  return index >= 0 && index < bandCount_ ? texts[static_cast<size_t>(index)] : QString();
}

std::vector<RingWnd_WndEQChart::CurveLayer> RingWnd_WndEQChart::CurveLayers(
    const View& view) const {
  std::vector<CurveLayer> layers;
  if (points_ <= 0 || view.sum.empty()) return layers;
  if (selected_ >= 0 && selected_ < bandCount_) {
    layers.push_back({CurveLayer::Kind::Area, view.selected,
                      bandBrushes_[kAreaColourEntry].color().rgb(), outlinePen_.color().rgb(), 0,
                      view.plot.left});
  }
  layers.push_back({CurveLayer::Kind::Line, view.sum, curvePen_.color().rgb(), 0,
                    curvePen_.widthF() * view.scale, view.plot.left});
  return layers;
}

void RingWnd_WndEQChart::PaintCurves(ui::OrCanvas& canvas, const View& view) const {
  const eqmath::PlotArea& plot = view.plot;
  for (const CurveLayer& layer : CurveLayers(view)) {
    // Qt's AVX2 fill helpers may have run since the last layer; what follows is SSE and libm.
    eqmath::ClearUpperVectorHalves();
    QPolygon points;
    points.reserve(static_cast<qsizetype>(layer.rows.size()) + 2);
    for (size_t i = 0; i < layer.rows.size(); ++i)
      points << QPoint(layer.x0 + Pixel(layer.step * static_cast<double>(i)), layer.rows[i]);
    if (layer.kind == CurveLayer::Kind::Line) {
      ui::OrWidePolyline(canvas, points, layer.width, layer.colour);
      continue;
    }
    const int zeroY = Pixel(eqmath::GainToY(0, plot, gainAxis_));
    points.prepend(QPoint(Pixel(eqmath::FrequencyToX(0, plot, axis_)), zeroY));
    points << QPoint(plot.left + plot.width - 1, zeroY);
    const QRect bounds = points.boundingRect().adjusted(-2, -2, 2, 2);
    // Fill and outline each OR-ed in, as one polygon drawn with the OR mix would be.
    if (!ui::OrFillLeftToRight(canvas, points, layer.colour)) {
      // An axis that does not start at 0 Hz puts the first corner at the right edge.
      layer_.Draw(canvas, bounds, [&](QPainter& l) {
        l.setPen(Qt::NoPen);
        l.setBrush(QColor::fromRgb(layer.colour));
        l.drawPolygon(points);
      });
    }
    ui::OrPolygonOutline(canvas, points, view.device, layer.outline);
  }
}

namespace controls {

std::vector<QString> BandNumbers(std::span<const eqmath::EqBand> bands) {
  std::vector<QString> texts;
  int n = 0;
  for (const eqmath::EqBand& b : bands) {
    const bool pass = b.kind == K::HighPass || static_cast<int>(b.kind) < 0;
    texts.push_back(pass ? QString() : QString::number(++n));
  }
  return texts;
}

std::vector<LegendRow> MeasurementLegend(const eqmath::PlotArea& plot, const QFont& font) {
  struct Entry {
    const char* name;
    QColor colour;
  };
  // The measurement is aligned to 0 dB, the flat target the fit aims at: the 0 dB line.
  const Entry entries[] = {
      {QT_TRANSLATE_NOOP("RingWnd_WndEQChart", "测量"), kMeasurementColour},
      {QT_TRANSLATE_NOOP("RingWnd_WndEQChart", "预测"), kPredictedColour},
      {QT_TRANSLATE_NOOP("RingWnd_WndEQChart", "目标 (0 dB 线)"), kGridColour},
  };
  const QFontMetrics metrics(font);
  int textWidth = 0;
  for (const Entry& e : entries) {
    textWidth = std::max(textWidth, metrics.horizontalAdvance(
                                        QCoreApplication::translate("RingWnd_WndEQChart", e.name)));
  }
  constexpr int kSwatch = 14;
  constexpr int kGap = 4;
  const int rowHeight = std::max(metrics.height(), 10);
  const int left = plot.right - kGap - textWidth - kGap - kSwatch;
  std::vector<LegendRow> rows;
  int y = plot.top + kGap;
  for (const Entry& e : entries) {
    const QString name = QCoreApplication::translate("RingWnd_WndEQChart", e.name);
    rows.push_back({QRect(left, y + rowHeight / 2 - 1, kSwatch, 2),
                    {QRect(left + kSwatch + kGap, y, textWidth, rowHeight), name,
                     Qt::AlignLeft | Qt::AlignVCenter},
                    e.colour});
    y += rowHeight;
  }
  return rows;
}

}  // namespace controls

std::vector<controls::LegendRow> RingWnd_WndEQChart::Legend() const {
  if (!HasMeasurement()) return {};
  return controls::MeasurementLegend(plot_, labelFont_);
}

void RingWnd_WndEQChart::PaintMeasurement(QPainter& p) const {
  if (!HasMeasurement() || measurementRows_.size() != static_cast<size_t>(points_)) return;
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  p.setClipRect(QRect(plot_.left, plot_.top, plot_.width, plot_.bottom - plot_.top));
  for (const auto& [rows, colour] : {std::pair{MeasurementCurve(), kMeasurementColour},
                                     std::pair{PredictedCurve(), kPredictedColour}}) {
    QPolygon points;
    points.reserve(static_cast<qsizetype>(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i)
      points << QPoint(plot_.left + 2 * static_cast<int>(i), rows[i]);
    p.setPen(QPen(colour, 1));
    p.drawPolyline(points);
  }
  const std::vector<controls::LegendRow> legend = Legend();
  QRect box;
  for (const controls::LegendRow& row : legend)
    box |= row.swatch | row.name.box;
  p.fillRect(box.adjusted(-3, -2, 3, 2), kBackgroundColour);
  p.setFont(labelFont_);
  for (const controls::LegendRow& row : legend) {
    p.fillRect(row.swatch, row.colour);
    p.setPen(kAxisTextColour);
    p.drawText(row.name.box, row.name.flags, row.name.text);
  }
  p.setClipping(false);
}

// ---- keyboard ----

bool RingWnd_WndEQChart::focusNextPrevChild(bool next) {
  // Tab walks the bands; past the last one (or before the first) the focus moves on.
  const int to = selected_ < 0 ? (next ? 0 : bandCount_ - 1) : selected_ + (next ? 1 : -1);
  if (dragging_ || to < 0 || to >= bandCount_) return ui::Window::focusNextPrevChild(next);
  selected_ = to;
  ComputeCurves();
  update();
  return true;
}

void RingWnd_WndEQChart::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  const int direction = key == Qt::Key_Right || key == Qt::Key_Up ? 1 : -1;
  const bool horizontal = key == Qt::Key_Left || key == Qt::Key_Right;
  const bool vertical = key == Qt::Key_Up || key == Qt::Key_Down;
  if ((!horizontal && !vertical) || dragging_ || selected_ < 0 || selected_ >= bandCount_) {
    ui::Window::keyPressEvent(event);
    return;
  }
  event->accept();
  eqmath::EqBand& b = bands_[selected_];
  if (horizontal) {
    // As far as a drag of two pixels goes, and at least one hertz.
    constexpr int kKeyPixels = 2;
    const int px = Pixel(eqmath::FrequencyToX(b.frequency, plot_, axis_));
    double f = DragFrequency(
        b.kind, eqmath::XToFrequency(px + direction * kKeyPixels, plot_, axis_), b.frequency);
    f = SnapToGrid(f, eqmath::kFrequencyStep);
    if (!MovedByStep(b.frequency, f, eqmath::kFrequencyStep)) {
      f = DragFrequency(b.kind, b.frequency + direction * eqmath::kFrequencyStep, b.frequency);
    }
    if (!MovedByStep(b.frequency, f, eqmath::kFrequencyStep)) return;
    b.frequency = f;
  } else {
    if (!HasGain(b.kind)) return;
    const double g = SnapToGrid(std::clamp(b.gain + direction * gainStep_, -10.0, 10.0), gainStep_);
    if (!MovedByStep(b.gain, g, gainStep_)) return;
    b.gain = g;
  }
  Notify(ui::kMsgChartPointReleased, selected_);
  ComputeCurves();
  update();
}
