#pragma once
// The window's zoom: a setting of 100 to 200 %, remembered, that scales the whole window (its
// layout, fonts and pictures together) as Qt's scale factor does. Qt takes its factor once,
// before the application starts, so a new zoom shows from the next start; and a zoom that would
// not fit the screen is lowered at the start until the window fits.
#include <QSize>
#include <QString>

namespace app {

constexpr int kZoomSteps[] = {100, 125, 150, 175, 200};
constexpr int kSmallestZoom = 100;
constexpr int kLargestZoom = 200;
// The window at 100 % and the caption the desktop puts above it, in Qt's pixels.
constexpr QSize kWindowSize{1000, 688};
constexpr int kCaptionAllowance = 40;

// The zoom remembered in the settings file, within 100 .. 200 %; 100 % without one.
int RememberedZoom(const QString& settingsFile);
// The same through the application's settings.
int RememberedZoom();
void RememberZoom(int percent);
// The zoom after step steps of kZoomSteps from percent (Ctrl+plus: 1, Ctrl+minus: -1).
int SteppedZoom(int percent, int step);

// The scale of the whole window: the zoom, or less where the window would not fit the screen's
// available area (in device pixels) at the screen's own scale. Never below what fits, never
// above the zoom.
double FittedScale(int zoomPercent, double screenScale, QSize available);

}  // namespace app
