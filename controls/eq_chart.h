#pragma once
// The equaliser response chart: draggable band points and Q handles over a dB / frequency grid.

#include <QBrush>
#include <QFont>
#include <QImage>
#include <QPen>
#include <QPoint>
#include <QRect>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "eqmath/curve.h"
#include "eqmath/eq_math.h"
#include "ui/paint.h"
#include "ui/window.h"

namespace controls {

// A text of the chart and the box it is placed in, as the chart paints it.
struct ChartText {
  QRect box;
  QString text;
  int flags = 0;  // Qt::AlignmentFlag | Qt::TextFlag
};

// Frequency labels under the plot ("%dhz", "%dkhz" from 1000 Hz) and gain labels left of it.
std::vector<ChartText> FrequencyLabels(const eqmath::PlotArea& plot,
                                       const eqmath::FrequencyAxis& axis);
std::vector<ChartText> GainLabels(const eqmath::PlotArea& plot, const eqmath::GainAxis& axis);
// The three value rows of the selected band whose point is at (px, py): below the point when
// the gain is above 0, above it otherwise; moved inside the plot where they would cross its edge.
std::array<ChartText, 3> BandValueLabels(int px, int py, const eqmath::EqBand& band,
                                         const eqmath::PlotArea& plot);
// Pen and brush colour of band `index` (0 .. 31).
QColor BandColour(int index);

// The numbers on the band points: the equaliser's bands count from 1 as their editors and the
// status texts name them ("频段1"); the high- and low-pass points carry none.
std::vector<QString> BandNumbers(std::span<const eqmath::EqBand> bands);

// The legend of a chart with a measurement, in the plot's top right corner: one row per curve,
// a swatch of its colour and its name.
struct LegendRow {
  QRect swatch;
  ChartText name;
  QColor colour;
};
std::vector<LegendRow> MeasurementLegend(const eqmath::PlotArea& plot, const QFont& font);

}  // namespace controls

class RingWnd_WndEQChart : public ui::Window {
 public:
  static constexpr int kMaxBands = 32;
  enum class DragMode { None = 0, Point = 1, RightHandle = 2, LeftHandle = 3 };

  // The plot follows the window size: pass the rectangle here or use setGeometry later.
  explicit RingWnd_WndEQChart(QWidget* parent = nullptr, const QRect& geometry = QRect());
  ~RingWnd_WndEQChart() override;

  // None of the setters repaints; call Refresh afterwards.
  void SetIdentity(int chartId, int bandCount);
  // Counts above 32 are refused and the previous axis stays.
  void SetFrequencyAxis(const int* labels, const int* subdivisions, unsigned count);
  void SetFrequencyAxis(const eqmath::FrequencyAxis& axis);
  // Steps below 0.00001 in magnitude are ignored.
  void SetGainStep(double step);
  // Each of these selects the band and stores the value snapped to its step; an index outside
  // the band count is ignored.
  void SetBand(int index, int kind, double frequency, double gain, double q);
  void SetBand(int index, eqmath::EqBandKind kind, double frequency, double gain, double q);
  void SetBandFrequency(int index, double hz);
  void SetBandGain(int index, double db);
  void SetBandQ(int index, double q);
  // Selects a band without changing it; an index outside the band count selects none.
  void SelectBand(int index);
  // 0.0 for an index outside the band count.
  double GetBandFrequency(int index) const;
  double GetBandGain(int index) const;
  double GetBandQ(int index) const;
  // Recomputes the curves with the current selection and repaints.
  void Refresh();

  // A room measurement under the bands: its level over frequency (already aligned to the
  // chart's 0 dB line), drawn as a curve of its own with, above it, the level it would have with
  // the chart's bands applied, which follows every change of the bands. Repaints.
  void SetMeasurement(const eqmath::Curve& levels);
  void ClearMeasurement();
  bool HasMeasurement() const { return !measurement_.Empty(); }
  // The legend as painted: none without a measurement.
  std::vector<controls::LegendRow> Legend() const;
  std::span<const int32_t> MeasurementCurve() const {
    return {measurementRows_.data(), measurementRows_.size()};
  }
  std::span<const int32_t> PredictedCurve() const {
    return {predictedRows_.data(), predictedRows_.size()};
  }

  int ChartId() const { return chartId_; }
  int BandCount() const { return bandCount_; }
  int SelectedBand() const { return selected_; }
  bool Dragging() const { return dragging_; }
  DragMode Mode() const { return mode_; }
  double GainStep() const { return gainStep_; }
  const eqmath::EqBand& Band(int index) const { return bands_.at(index); }
  // The number painted on a band's point.
  QString BandNumber(int index) const;
  const eqmath::PlotArea& Plot() const { return plot_; }
  const eqmath::FrequencyAxis& Axis() const { return axis_; }
  const eqmath::GainAxis& Gains() const { return gainAxis_; }
  int PointCount() const { return points_; }
  std::span<const int32_t> SumCurve() const { return {sumCurve_.data(), size_t(points_)}; }
  std::span<const int32_t> SelectedCurve() const {
    return {selectedCurve_.data(), size_t(points_)};
  }

  // What lies at (mx, my): None, a band point or one of the selected band's Q handles; *band
  // is the band hit. Bands are examined in index order and the first match wins.
  DragMode HitTest(int mx, int my, int* band) const;

  // One full paint of the chart into an off-screen image of its size. A shown chart paints
  // straight into its window's backing store where it can, with the same pixels.
  QImage RenderImage() const;
  // The same at a device pixel ratio: an image of the device's pixels with that ratio, the
  // grid, points and curves drawn at the device's resolution and the texts at the scaled fonts.
  QImage RenderImage(double scale) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  // The keyboard moves the selected band as a released drag would: Left and Right its
  // frequency, Up and Down its gain by one step; Tab selects the next band.
  void keyPressEvent(QKeyEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  void UpdatePlot();
  void ComputeCurves();
  // Applies the drag at (mx, my) to the dragged band; false when nothing changed.
  bool DragTo(int mx, int my, bool release);
  void Notify(unsigned msg, int band);
  // One curve over the plot, a row for every second pixel column from the plot's left edge:
  // a line OR-ed in with a wide pen, or the area between the curve and the 0 dB row, filled
  // and outlined. CurveLayers lists them in paint order.
  struct CurveLayer {
    enum class Kind { Line, Area };
    Kind kind;
    std::span<const int32_t> rows;
    QRgb colour;       // the line, or the area's fill
    QRgb outline = 0;  // the area's 1-pixel outline
    double width = 0;  // the line's pen
    int x0 = 0;        // the column of the first row, and the step between rows
    double step = 2;
  };

  // What the hand-made drawing works with, in the canvas's pixels: at a device pixel ratio of
  // 1 the chart's own plot, curves and point stamp; at another ratio a plot of the device's
  // pixels and the curves sampled on it.
  struct View {
    double scale = 1;
    eqmath::PlotArea plot;
    QRect device;  // the chart in the canvas's pixels
    std::span<const int32_t> sum;
    std::span<const int32_t> selected;
    const ui::OrStamp* stamp = nullptr;
  };
  View ViewAt(double scale) const;

  // Paints the whole chart; canvas holds the pixels painter draws into, painter draws in the
  // chart's own coordinates.
  // remember: the canvas is the window's backing store, which keeps what was painted.
  void Paint(QPainter& painter, ui::OrCanvas& canvas, double scale, bool remember = false) const;
  void PaintGrid(QPainter& painter, ui::OrCanvas& canvas, const View& view) const;
  void PaintBands(QPainter& painter, ui::OrCanvas& canvas, const View& view) const;
  void LayOutNumbers() const;
  void PaintCurves(ui::OrCanvas& canvas, const View& view) const;
  std::vector<CurveLayer> CurveLayers(const View& view) const;
  // The measurement and its prediction in the painter's normal mode, so that where they cross
  // each other or the grid they keep their colours, and their legend.
  void PaintMeasurement(QPainter& painter) const;

  int chartId_ = 0;
  int bandCount_ = 7;
  std::array<eqmath::EqBand, kMaxBands> bands_{};
  int selected_ = -1;
  bool dragging_ = false;
  DragMode mode_ = DragMode::None;
  int dragBand_ = -1;
  // Where the button went down, the dragged band as it was then, and whether the mouse has
  // left that pixel since.
  QPoint pressAt_;
  eqmath::EqBand pressBand_;
  bool moved_ = false;
  double gainStep_ = eqmath::kDefaultGainStep;
  eqmath::FrequencyAxis axis_;
  eqmath::GainAxis gainAxis_;
  eqmath::PlotArea plot_;
  eqmath::CurveColumns columns_;
  std::vector<int32_t> sumCurve_;
  std::vector<int32_t> selectedCurve_;
  int points_ = 0;
  // The measurement, its rows and the predicted rows at the curves' columns, and the level of
  // the measurement at those columns.
  void ComputeMeasurementRows();
  eqmath::Curve measurement_;
  std::vector<double> measurementDb_;
  eqmath::FrequencySamples measurementSamples_;
  std::vector<int32_t> measurementRows_;
  std::vector<int32_t> predictedRows_;

  QPen gridPen_;
  QPen curvePen_;
  QPen outlinePen_;
  QBrush backgroundBrush_;
  std::array<QPen, kMaxBands> bandPens_;
  std::array<QBrush, kMaxBands> bandBrushes_;
  QFont labelFont_;
  QFont numberFont_;
  // Background, grid and axis labels change only with the size and the axes: drawn once.
  mutable QImage gridCache_;
  mutable std::vector<int> gridRows_;  // ui::SameRows of the cache
  // The band numbers, laid out once per band set, and the selected band's value rows, laid
  // out again only when their texts change.
  mutable std::vector<ui::CentredText> numbers_;
  mutable std::array<ui::CentredText, 3> valueRows_;
  ui::OrStamp pointStamp_;
  mutable ui::OrLayer layer_;
  // The device's pixels at a ratio other than 1: plot, columns, curves (sampled again after
  // every change of the curves) and the point stamp at that ratio.
  struct ScaledView {
    double scale = 0;
    QSize size;
    int axisVersion = -1;
    bool curvesValid = false;
    eqmath::PlotArea plot;
    eqmath::CurveColumns columns;
    std::vector<int32_t> sum;
    std::vector<int32_t> selected;
    std::optional<ui::OrStamp> stamp;
  };
  mutable ScaledView scaled_;
  // What the last paint into the backing store drew over the grid, so that a paint of the
  // whole chart over that same picture puts back only the grid under it, not every pixel.
  struct LastPaint {
    bool valid = false;
    std::optional<ui::OrCanvas> target;
    qint64 grid = 0;
    double scale = 0;
    std::vector<ui::OrCanvas::Span> spans;
  };
  mutable LastPaint last_;
  int axisVersion_ = 0;
  mutable double gridScale_ = 0;  // the ratio gridCache_ was drawn at
};
