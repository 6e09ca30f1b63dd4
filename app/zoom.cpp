/*
 * Reads, stores and steps the zoom in percent, and turns it into the scale that fits the screen.
 * Values are clamped on reading as well as on writing, so a settings file edited by hand cannot
 * give a zoom out of range.
 */
#include "app/zoom.h"

#include <QFileInfo>
#include <QSettings>
#include <algorithm>
#include <iterator>

namespace app {

namespace {
const QString kZoomKey = QStringLiteral("view/zoom");
}  // namespace

int RememberedZoom(const QString& settingsFile) {
  // Read before the settings are set up, which leave a file that is no regular file alone: a
  // pipe would never end.
  const QFileInfo info(settingsFile);
  if (info.exists() && !info.isFile()) return kSmallestZoom;
  const int zoom = QSettings(settingsFile, QSettings::IniFormat).value(kZoomKey, 100).toInt();
  return std::clamp(zoom, kSmallestZoom, kLargestZoom);
}

int RememberedZoom() {
  return std::clamp(QSettings().value(kZoomKey, 100).toInt(), kSmallestZoom, kLargestZoom);
}

void RememberZoom(int percent) {
  QSettings().setValue(kZoomKey, std::clamp(percent, kSmallestZoom, kLargestZoom));
}

// A percent between two steps goes to its neighbour: 130 gives 150 upwards and 125 downwards. Only
// the sign of step counts, and zero steps down.
int SteppedZoom(int percent, int step) {
  const int* const first = std::begin(kZoomSteps);
  const int* const last = std::end(kZoomSteps);
  if (step > 0) {
    const int* next = std::upper_bound(first, last, percent);
    return next == last ? kLargestZoom : *next;
  }
  const int* below = std::lower_bound(first, last, percent);
  return below == first ? kSmallestZoom : *(below - 1);
}

double FittedScale(int zoomPercent, double screenScale, QSize available) {
  const double zoom = std::clamp(zoomPercent, kSmallestZoom, kLargestZoom) / 100.0;
  if (screenScale <= 0 || available.isEmpty()) return zoom;
  const double wide = available.width() / (kWindowSize.width() * screenScale);
  const double high =
      available.height() / ((kWindowSize.height() + kCaptionAllowance) * screenScale);
  // At 150 % on 1920 by 1080 with a screen scale of 1, the height allows 1080 / 728, about 1.48,
  // which wins.
  return std::min({zoom, wide, high});
}

}  // namespace app
