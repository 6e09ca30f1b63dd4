// Seats averaged: the power average, and veltrano-tune average on files.
#include "measure/average.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "files/response_file.h"
#include "tests/measure/tool_run.h"

namespace {

// Checks the averaging of seats at two levels. The first test gives PowerAverage two curves at a
// time and compares the result at 100 and 1000 Hz, on the first curve's grid. The second writes
// two measurement files, has the average command read them as a child process and reads its output
// back, then runs it again with a file it must refuse.
TEST(Average, PowerAverage) {
  const eqmath::Curve a{{100, 1000}, {0, 0}};
  const struct Case {
    eqmath::Curve other;
    // Levels are averaged as power: +6.0206 dB is four times the power of 0 dB, so the mean is (1
    // + 4) / 2 = 2.5, and -6.0206 dB gives (1 + 0.25) / 2 = 0.625.
    double at100, at1000;
  } cases[] = {
      {{{100, 1000}, {0, 0}}, 0, 0},
      // A seat in a null costs 3 dB, not half its depth.
      {{{100, 1000}, {-100, 0}}, -3.0103, 0},
      {{{100, 1000}, {6.0206, -6.0206}}, 10 * std::log10(2.5), 10 * std::log10(0.625)},
      // Another grid: read between its points, held beyond them.
      {{{10, 50, 10000}, {-100, 0, 0}}, 0, 0},
  };
  for (const Case& c : cases) {
    const eqmath::Curve mean = measure::PowerAverage({a, c.other});
    ASSERT_EQ(mean.hz, a.hz);
    EXPECT_NEAR(mean.db[0], c.at100, 1e-3);
    EXPECT_NEAR(mean.db[1], c.at1000, 1e-3);
  }
  EXPECT_TRUE(measure::PowerAverage({}).Empty());
}

TEST(Average, CommandWritesOneFileOrNone) {
  char pattern[] = "/tmp/veltrano-average-XXXXXX";
  const std::filesystem::path folder = ::mkdtemp(pattern);
  auto write = [&folder](const char* name, const std::string& text) {
    std::ofstream(folder / name) << text;
    return (folder / name).string();
  };
  std::string first = "* seat 1\n", second = "Freq,SPL,Phase\n";
  for (int i = 0; i < 20; ++i) {
    const double hz = 20 * std::pow(2.0, i / 2.0);
    first += std::to_string(hz) + " 70.0 0\n";
    second += std::to_string(hz) + ",64.0,0\n";
  }
  const std::string a = write("a.txt", first), b = write("b.csv", second);
  const std::string out = (folder / "mean.txt").string();
  const testsupport::ToolResult r =
      testsupport::RunTool(VELTRANO_TUNE_PROGRAM, {"average", a, b, "-o", out}, folder);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const files::CurveRead mean = files::ReadMeasurementFile(out);
  ASSERT_TRUE(mean.Ok());
  ASSERT_EQ(mean.curve.hz.size(), 20u);
  // 70 dB is a power of 1e7 and 64 dB one of 10^6.4; their mean is 67.96 dB, where a mean of the
  // decibels would be 67.
  EXPECT_NEAR(mean.curve.db.front(), 10 * std::log10((1e7 + std::pow(10.0, 6.4)) / 2), 1e-3);

  const std::string broken = write("broken.txt", "20 70\n10 70\n");
  const std::string none = (folder / "none.txt").string();
  const testsupport::ToolResult refused =
      testsupport::RunTool(VELTRANO_TUNE_PROGRAM, {"average", a, broken, "-o", none}, folder);
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_NE(refused.err.find(broken), std::string::npos) << refused.err;
  EXPECT_FALSE(std::filesystem::exists(none));
  std::filesystem::remove_all(folder);
}

}  // namespace
