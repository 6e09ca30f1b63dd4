#include "params/filter_import.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using params::FindEqChannel;
using params::ParseFilterSettings;
using params::PlanFilterImport;

// As REW writes its filter-settings export (Generic equaliser), CRLF line ends included.
constexpr std::string_view kRewExport =
    "Filter Settings file\r\n"
    "\r\n"
    "Room EQ V5.20.13\r\n"
    "Dated: 18.12.2026 10:15:02\r\n"
    "\r\n"
    "Notes:\r\n"
    "\r\n"
    "Equaliser: Generic\r\n"
    "Front left 1/48 smoothing\r\n"
    "Filter  1: ON  PK       Fc   63.0 Hz  Gain  -5.0 dB  Q  4.00\r\n"
    "Filter  2: ON  PK       Fc   125.4 Hz  Gain  -3.04 dB  Q  2.512\r\n"
    "Filter  3: OFF PK       Fc   250.0 Hz  Gain   2.0 dB  Q  1.00\r\n"
    "Filter  4: ON  None\r\n"
    "Filter  5: ON  PK       Fc    1079 Hz  Gain   4.70 dB  Q  0.707\r\n"
    "Filter  6: ON  None\r\n";

// As Equalizer APO reads it: comments, other commands, filters with and without numbers.
constexpr std::string_view kApoConfig =
    "# measured in the living room\n"
    "Preamp: -6 dB\n"
    "Channel: L\n"
    "Filter: ON PK Fc 63 Hz Gain -5 dB Q 4\n"
    "Filter 2: ON PEQ Fc 100 Hz Gain 1.0 dB BW Oct 1\n"
    "Filter 3: OFF LS Fc 300 Hz Gain 5.0 dB\n";

TEST(FilterImport, ReadsRewExportSkippingOffAndNone) {
  const params::FilterList list = ParseFilterSettings(kRewExport);
  ASSERT_FALSE(list.error) << params::Render(list.error->message);
  ASSERT_EQ(list.filters.size(), 3u);
  EXPECT_EQ(list.filters[0].line, 10);
  EXPECT_DOUBLE_EQ(list.filters[0].frequency, 63);
  EXPECT_DOUBLE_EQ(list.filters[0].gain, -5);
  EXPECT_DOUBLE_EQ(list.filters[0].q, 4);
  // Snapped to the device's steps: whole hertz, 0.1 dB, Q in 0.05.
  EXPECT_DOUBLE_EQ(list.filters[1].frequency, 125);
  EXPECT_NEAR(list.filters[1].gain, -3.0, 1e-9);
  EXPECT_NEAR(list.filters[1].q, 2.5, 1e-9);
  EXPECT_DOUBLE_EQ(list.filters[2].frequency, 1079);
  EXPECT_NEAR(list.filters[2].gain, 4.7, 1e-9);
  EXPECT_NEAR(list.filters[2].q, 0.7, 1e-9);
}

TEST(FilterImport, ReadsEqualizerApoLinesAndBandwidth) {
  const params::FilterList list = ParseFilterSettings(kApoConfig);
  ASSERT_FALSE(list.error) << params::Render(list.error->message);
  ASSERT_EQ(list.filters.size(), 2u);
  EXPECT_DOUBLE_EQ(list.filters[0].frequency, 63);
  // One octave is Q 1.414, held as 1.40.
  EXPECT_NEAR(list.filters[1].q, 1.4, 1e-9);
  EXPECT_NEAR(list.filters[1].gain, 1.0, 1e-9);
}

// Notepad's UTF-8 files start with a byte-order mark; the first line is still a filter line.
TEST(FilterImport, ReadsPastAUtf8ByteOrderMark) {
  const params::FilterList list = ParseFilterSettings(
      "\xEF\xBB\xBF"
      "Filter 1: ON PK Fc 63 Hz Gain -5 dB Q 4\r\n");
  ASSERT_FALSE(list.error) << params::Render(list.error->message);
  ASSERT_EQ(list.filters.size(), 1u);
  EXPECT_EQ(list.filters[0].line, 1);
  EXPECT_DOUBLE_EQ(list.filters[0].frequency, 63);
}

TEST(FilterImport, PlanFillsBandsInOrderAndFlattensTheRest) {
  const params::EqChannel* channel = FindEqChannel("front-left");
  ASSERT_NE(channel, nullptr);
  const params::FilterImportPlan plan =
      PlanFilterImport(kRewExport, *channel, [](int number, int sub) { return number + sub; });
  ASSERT_FALSE(plan.error);
  // Three imported bands with three values each, five flat bands with their gain.
  ASSERT_EQ(plan.settings.size(), 3u * 3 + 5);
  EXPECT_EQ(plan.settings[0].parameter->name, "front-left.band1.frequency");
  EXPECT_EQ(plan.settings[1].parameter->name, "front-left.band1.gain");
  EXPECT_EQ(plan.settings[2].parameter->name, "front-left.band1.q");
  EXPECT_EQ(plan.settings[8].parameter->name, "front-left.band3.q");
  EXPECT_NEAR(plan.settings[8].newValue, 0.7, 1e-9);
  for (size_t i = 9; i < plan.settings.size(); ++i) {
    EXPECT_EQ(plan.settings[i].parameter->name,
              "front-left.band" + std::to_string(i - 5) + ".gain");
    EXPECT_EQ(plan.settings[i].newValue, 0.0);
  }
  ASSERT_TRUE(plan.settings[1].oldValue);
  EXPECT_EQ(*plan.settings[1].oldValue, 118.0);
}

TEST(FilterImport, MovieChannelsHaveSixBands) {
  std::string seven;
  for (int i = 1; i <= 7; ++i)
    seven += "Filter " + std::to_string(i) + ": ON PK Fc " + std::to_string(100 * i) +
             " Hz Gain -1 dB Q 1\n";
  const params::FilterImportPlan singing = PlanFilterImport(seven, *FindEqChannel("centre"));
  EXPECT_FALSE(singing.error);
  const params::FilterImportPlan movie = PlanFilterImport(seven, *FindEqChannel("movie.centre"));
  ASSERT_TRUE(movie.error);
  EXPECT_TRUE(movie.settings.empty());
  EXPECT_EQ(movie.error->line, 7);
  EXPECT_EQ(movie.error->text, "Filter 7: ON PK Fc 700 Hz Gain -1 dB Q 1");
  EXPECT_EQ(params::Render(movie.error->message), "第7行: 滤波器太多（中置声道只有6个频段）");
}

TEST(FilterImport, RefusalsNameTheLineAndTheReason) {
  struct Case {
    const char* name;
    std::string_view text;
    int line;
    const char* message;
  };
  const Case cases[] = {
      {"shelf", "Filter 1: ON PK Fc 63 Hz Gain -5 dB Q 4\n\nFilter 3: ON LS Fc 80 Hz Gain 3 dB\n",
       3, "第3行: 不支持的滤波器类型 LS（只能导入峰值滤波器 PK）"},
      {"high-pass", "Filter 1: ON HP Fc 30 Hz\n", 1,
       "第1行: 不支持的滤波器类型 HP（只能导入峰值滤波器 PK）"},
      {"gain", "Filter 1: ON PK Fc 63 Hz Gain -12.5 dB Q 4\n", 1,
       "第1行: 增益 -12.5 dB 超出范围（-10～10 dB）"},
      {"frequency", "Filter 1: ON PK Fc 25000 Hz Gain 1 dB Q 4\n", 1,
       "第1行: 频率 25000 Hz 超出范围（20～20000 Hz）"},
      {"low frequency", "Filter 1: ON PK Fc 10 Hz Gain 1 dB Q 4\n", 1,
       "第1行: 频率 10 Hz 超出范围（20～20000 Hz）"},
      {"q", "# x\nFilter 1: ON PK Fc 63 Hz Gain 1 dB Q 12.000\n", 2,
       "第2行: Q值 12.000 超出范围（0.3～8）"},
      {"no q", "Filter 1: ON PK Fc 63 Hz Gain 1 dB\n", 1, "第1行: 无法识别的滤波器行（缺少 Q值）"},
      {"garbled", "Filter 1: ON PK Fc sixty Hz Gain 1 dB Q 1\n", 1,
       "第1行: 无法识别的滤波器行（频率不是数字）"},
      {"not a filter list", "Hello\nworld\n", 0, "这不是滤波器设置文件（没有 Filter 行）"},
      {"binary", std::string_view("\x5A\xFF\x00\x01", 4), 0,
       "这不是滤波器设置文件（文件含有非文本内容）"},
      {"NUL after good lines", std::string_view("Filter 1: ON PK Fc 63 Hz Gain 1 dB Q 1\n\0\n", 41),
       0, "这不是滤波器设置文件（文件含有非文本内容）"},
      {"UTF-16",
       std::string_view("\xFF\xFE"
                        "F\0i\0",
                        6),
       0, "这不是滤波器设置文件（文件是 UTF-16 编码，请另存为 UTF-8）"},
      // 2^2000 is inf, and inf / inf is NaN, which no plain comparison refuses.
      {"huge bandwidth", "Filter 1: ON PK Fc 63 Hz Gain 1 dB BW Oct 2000\n", 1,
       "第1行: 带宽 2000 倍频程超出范围（Q值 0.3～8）"},
      {"tiny bandwidth", "Filter 1: ON PK Fc 63 Hz Gain 1 dB BW Oct 1e-320\n", 1,
       "第1行: 带宽 1e-320 倍频程超出范围（Q值 0.3～8）"},
      {"wide bandwidth", "Filter 1: ON PK Fc 63 Hz Gain 1 dB BW Oct 9\n", 1,
       "第1行: 带宽 9 倍频程超出范围（Q值 0.3～8）"},
      {"infinite gain", "Filter 1: ON PK Fc 63 Hz Gain inf dB Q 1\n", 1,
       "第1行: 无法识别的滤波器行（增益不是数字）"},
      {"NaN Q", "Filter 1: ON PK Fc 63 Hz Gain 1 dB Q nan\n", 1,
       "第1行: 无法识别的滤波器行（Q值不是数字）"},
      {"gain past double", "Filter 1: ON PK Fc 63 Hz Gain 1e308 dB Q 1\n", 1,
       "第1行: 增益 1e308 dB 超出范围（-10～10 dB）"},
  };
  for (const Case& c : cases) {
    // A refused file gives no filters, also from the parser alone.
    EXPECT_TRUE(ParseFilterSettings(c.text).filters.empty()) << c.name;
    const params::FilterImportPlan plan = PlanFilterImport(c.text, *FindEqChannel("mic"));
    ASSERT_TRUE(plan.error) << c.name;
    EXPECT_TRUE(plan.settings.empty()) << c.name;
    EXPECT_EQ(plan.error->line, c.line) << c.name;
    EXPECT_EQ(params::Render(plan.error->message), c.message) << c.name;
  }
}

// Rounding happens before the range check: what the device would hold decides.
TEST(FilterImport, ValuesAtTheEdgesSnapInside) {
  const params::FilterList list = ParseFilterSettings(
      "Filter: ON PK Fc 19.6 Hz Gain 10.04 dB Q 8.02\n"
      "Filter: ON PK Fc 20000.4 Hz Gain -10.04 dB Q 0.28\n");
  ASSERT_FALSE(list.error) << params::Render(list.error->message);
  EXPECT_DOUBLE_EQ(list.filters[0].frequency, 20);
  EXPECT_NEAR(list.filters[0].gain, 10, 1e-9);
  EXPECT_NEAR(list.filters[0].q, 8, 1e-9);
  EXPECT_DOUBLE_EQ(list.filters[1].frequency, 20000);
  EXPECT_NEAR(list.filters[1].q, 0.3, 1e-9);
}

// What a file dialog may return besides a filter list: each refused at once with its reason,
// without waiting for a pipe's writer or reading an endless device.
TEST(FilterImportFile, ReadsRegularFilesUpToTheLimitOnly) {
  namespace fs = std::filesystem;
  char pattern[] = "/tmp/veltrano-filters-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path dir = pattern;
  auto write = [&](const char* name, const std::string& text) {
    std::ofstream(dir / name, std::ios::binary) << text;
    return dir / name;
  };
  const std::string line = "Filter 1: ON PK Fc 63 Hz Gain -5 dB Q 4\n";
  std::string full = line;
  full.resize(params::kFilterFileLimit, '#');
  ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
  struct Case {
    const char* name;
    fs::path path;
    const char* refusal;  // nullptr: imported
  } cases[] = {
      {"REW export", write("rew.txt", std::string(kRewExport)), nullptr},
      {"exactly the limit", write("full.txt", full), nullptr},
      {"one byte more", write("over.txt", full + "#"), "文件太大（滤波器设置文件不超过 1 MiB）"},
      {"2 MiB", write("big.txt", std::string(2 << 20, 'x')), "文件太大"},
      {"folder", dir, "不是普通文件（文件夹、管道和设备不能导入）"},
      {"pipe", dir / "pipe", "不是普通文件"},
      {"device", "/dev/zero", "不是普通文件"},
      {"missing", dir / "missing.txt", "无法打开文件（"},
  };
  for (const Case& c : cases) {
    const params::FilterImportPlan plan =
        params::PlanFilterImportFile(c.path, *FindEqChannel("front-left"));
    if (!c.refusal) {
      EXPECT_FALSE(plan.error) << c.name << ": " << params::Render(plan.error->message);
      EXPECT_FALSE(plan.settings.empty()) << c.name;
      continue;
    }
    ASSERT_TRUE(plan.error) << c.name;
    EXPECT_EQ(params::Render(plan.error->message).rfind(c.refusal, 0), 0u)
        << c.name << ": " << params::Render(plan.error->message);
    EXPECT_TRUE(plan.settings.empty()) << c.name;
  }
  fs::remove_all(dir);
}

}  // namespace
