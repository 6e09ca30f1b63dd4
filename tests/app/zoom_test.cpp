// The zoom's arithmetic: the steps, what is remembered, and the scale that still fits.
#include "app/zoom.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

TEST(Zoom, StepsBetween100And200Percent) {
  struct Case {
    int from;
    int step;
    int to;
  } const cases[] = {{100, 1, 125},  {125, 1, 150},  {175, 1, 200}, {200, 1, 200}, {200, -1, 175},
                     {125, -1, 100}, {100, -1, 100}, {130, 1, 150}, {130, -1, 125}};
  for (const Case& c : cases)
    EXPECT_EQ(app::SteppedZoom(c.from, c.step), c.to) << c.from << " " << c.step;
}

TEST(Zoom, IsRememberedWithinItsRange) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("veltrano.conf"));
  EXPECT_EQ(app::RememberedZoom(file), 100);  // none yet
  for (const auto& [stored, read] : {std::pair{150, 150}, {400, 200}, {20, 100}}) {
    QSettings(file, QSettings::IniFormat).setValue(QStringLiteral("view/zoom"), stored);
    EXPECT_EQ(app::RememberedZoom(file), read) << stored;
  }
  // A pipe in its place is not read (it would never end), as the settings leave it alone.
  const QString pipe = dir.filePath(QStringLiteral("pipe.conf"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  EXPECT_EQ(app::RememberedZoom(pipe), 100);
}

// The window is 1000 x 688 at 100 %, with a caption above it: a zoom that would not fit the
// screen's available area is lowered until it does, also below 100 % on a screen that scales
// the window up itself (120 dpi: 1.25, 144 dpi: 1.5).
TEST(Zoom, IsLoweredUntilTheWindowFits) {
  struct Case {
    int zoom;
    double screenScale;
    QSize available;  // device pixels
    double scale;
  } const cases[] = {
      {100, 1.0, {1366, 738}, 1.0},
      {150, 1.0, {1920, 1050}, 1050.0 / 728},
      {150, 1.0, {2560, 1400}, 1.5},
      {200, 1.0, {3840, 2100}, 2.0},
      {100, 1.25, {1366, 738}, 738 / (728 * 1.25)},
      {100, 1.5, {1366, 738}, 738 / (728 * 1.5)},
      {100, 1.0, {800, 600}, 0.8},
  };
  for (const Case& c : cases) {
    const double scale = app::FittedScale(c.zoom, c.screenScale, c.available);
    EXPECT_NEAR(scale, c.scale, 1e-9) << c.zoom << " " << c.screenScale;
    // What it gives fits, in both directions.
    EXPECT_LE(app::kWindowSize.width() * c.screenScale * scale, c.available.width() + 1e-6);
    EXPECT_LE((app::kWindowSize.height() + app::kCaptionAllowance) * c.screenScale * scale,
              c.available.height() + 1e-6);
  }
  // Without a screen to ask: the zoom as it is.
  EXPECT_EQ(app::FittedScale(175, 1.0, {}), 1.75);
}

}  // namespace
