// The measurement and target readers: every dialect, each refusal, real exports, and files
// that are not what they seem.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "files/limits.h"
#include "files/response_file.h"

namespace {

namespace fs = std::filesystem;
using files::CurveRead;

// Two more than the 10 points a measurement needs, so Rows alone makes a valid file.
constexpr int kPoints = 12;

// Half-octave steps from 20 Hz: Hz(2) is 40 and Hz(11) about 905. The strict rise matters because
// the reader refuses a frequency that is not above the one before.
double Hz(int i) {
  return 20 * std::exp2(i / 2.0);
}

// 70 to 75.5 dB, well inside the accepted -50 to 200 dB.
double Db(int i) {
  return 70 + 0.5 * i;
}

// kPoints rows written with format (frequency, level, phase), commas for dots if asked.
std::string Rows(const char* format, bool decimalComma = false) {
  std::string text;
  char line[128];
  for (int i = 0; i < kPoints; ++i) {
    // Three doubles are passed whatever the format. A two-column format just ignores the phase,
    // but a fourth conversion would read an argument that is not there.
    std::snprintf(line, sizeof line, format, Hz(i), Db(i), -10.0 * i);
    std::string row = line;
    if (decimalComma) {
      // Replaces every dot, so the format must separate its columns with something other than a
      // comma, or columns and decimals could not be told apart.
      for (char& c : row) {
        if (c == '.') c = ',';
      }
    }
    // A format that ends in \r thus gives CRLF line ends.
    text += row + "\n";
  }
  return text;
}

// The text with a CR alone for each line end.
std::string Cr(std::string text) {
  // Expects LF line ends; CRLF would turn into two CRs, an extra empty line.
  for (char& c : text) {
    if (c == '\n') c = '\r';
  }
  return text;
}

// ASCII text as UTF-16 LE with a byte-order mark.
std::string Utf16(std::string_view ascii) {
  // The braces keep the zero byte as a character; only ASCII input gives valid UTF-16 this way.
  std::string s = "\xFF\xFE";
  for (char c : ascii)
    s += std::string{c, '\0'};
  return s;
}

const std::string kRewHeader =
    "* Measurement data measured by REW V5.20.13\n"
    "* Smoothing: 1/48 octave\n"
    "*\n"
    "* Freq(Hz) SPL(dB) Phase(degrees)\n";

TEST(MeasurementReader, ReadsEveryDialect) {
  // Every row must yield the same kPoints points, whatever its separators, header or line ends.
  // The phase column is never compared.
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"REW, spaces, three columns", kRewHeader + Rows("%.6f %.3f %.4f")},
      {"REW, tabs", kRewHeader + Rows("%.6f\t%.3f\t%.4f")},
      {"REW, commas", kRewHeader + Rows("%.6f, %.3f, %.4f")},
      {"REW, semicolons and decimal commas", kRewHeader + Rows("%.6f;%.3f;%.4f", true)},
      {"tabs and decimal commas", Rows("%.6f\t%.3f\t%.4f", true)},
      {"spaces and decimal commas", Rows("%.6f %.3f", true)},
      {"two columns", Rows("%.6f %.3f")},
      {"CSV with a header row", "Frequency,SPL,Phase\n" + Rows("%.6f,%.3f,%.4f")},
      {"frd with signs and padding", "* driver\n" + Rows("  %+10.4f  %+9.4f  %+8.3f  ")},
      {"CRLF and a byte-order mark", "\xEF\xBB\xBF" + kRewHeader + Rows("%.6f %.3f %.4f\r")},
      {"a CR alone ends each line", Cr(kRewHeader + Rows("%.6f %.3f %.4f"))},
      {"UTF-16 as Notepad saves it", Utf16(kRewHeader + Rows("%.6f\t%.3f\t%.4f\r"))},
      {"a 0 Hz point is dropped", "0 60 0\n" + Rows("%.6f %.3f")},
      {"lines of separators only", ";;\n , \n" + Rows("%.6f;%.3f", true) + "\t;\n"},
  };
  for (const Case& c : cases) {
    const CurveRead r = files::ParseMeasurement(c.text);
    ASSERT_TRUE(r.Ok()) << c.name << ": " << params::Render(r.error->message);
    // The exact count shows that header lines, separator-only lines and the 0 Hz point add nothing
    // to the curve.
    ASSERT_EQ(r.curve.hz.size(), static_cast<size_t>(kPoints)) << c.name;
    for (int i = 0; i < kPoints; ++i) {
      // The formats print at least four decimals of the frequency, so rounding stays well under
      // this tolerance.
      EXPECT_NEAR(r.curve.hz[i], Hz(i), 1e-3) << c.name;
      EXPECT_NEAR(r.curve.db[i], Db(i), 1e-3) << c.name;
    }
  }
}

TEST(MeasurementReader, RefusesNamingWhy) {
  struct Case {
    // The name is also an expectation: a row whose name contains "filter" must set
    // error->filterList, and the others must not. Keep that in mind when naming a new row.
    const char* name;
    std::string text;
    int line;
    std::string message;
  } cases[] = {
      {"fewer than 10 points", "20 70\n30 71\n40 72\n", 0, "测量文件中的数据点少于10个"},
      {"a frequency that does not rise", "* x\n20 70\n40 70\n40 71\n" + Rows("%.6f %.3f"), 4,
       "第4行: 频率没有递增（40 Hz 不大于上一行的频率）"},
      {"a frequency that falls", "100 70\n50 70\n", 2,
       "第2行: 频率没有递增（50 Hz 不大于上一行的频率）"},
      {"no numbers", kRewHeader + "Frequency,SPL\n", 0, "测量文件中没有数字（不是频率响应数据）"},
      {"REW's filter settings",
       "Filter Settings file\n\nRoom EQ V5.20\nFilter  1: ON  PK       Fc   63.0 Hz  Gain  -5.0 dB "
       " "
       "Q  4.00\n",
       0, "这是滤波器设置文件，不是测量文件"},
      {"filter settings with a shelf", "Filter 1: ON LS Fc 100 Hz Gain 3 dB\n", 0,
       "这是滤波器设置文件，不是测量文件"},
      {"not a number", "20 nan\n" + Rows("%.6f %.3f"), 1, "第1行: 数值无效（nan）"},
      {"infinite", "20 70\n1e999 70\n", 2, "第2行: 数值无效（1e999）"},
      {"text among the numbers", "20 70\n30 71\nend of data\n", 3, "第3行: 不是数字（end）"},
      {"a level no sound has", "20 70\n30 70100\n", 2,
       "第2行: 声压级 70100 dB 超出可用范围（-50～200 dB）"},
      {"999 dB", Rows("%.6f %.3f") + "90000 999\n", kPoints + 1,
       "第13行: 声压级 999 dB 超出可用范围（-50～200 dB）"},
      {"below the range", "20 -50\n30 -50.1\n", 2,
       "第2行: 声压级 -50.1 dB 超出可用范围（-50～200 dB）"},
      {"a CR alone, the bad line named", "20 70\r30 71\r40 x\r", 3, "第3行: 声压级不是数字（x）"},
      {"a level that is not a number", "20 70\n30 loud\n", 2, "第2行: 声压级不是数字（loud）"},
      {"one column", "20\n30\n", 1, "第1行: 缺少声压级（只有一列数字）"},
      {"a negative frequency", "-20 70\n", 1, "第1行: 频率不能是负数（-20）"},
      {"a NUL byte", std::string("20 70\n\0\n", 8), 0, "这不是测量文件（文件含有非文本内容）"},
  };
  for (const Case& c : cases) {
    const CurveRead r = files::ParseMeasurement(c.text);
    ASSERT_FALSE(r.Ok()) << c.name;
    EXPECT_EQ(r.error->line, c.line) << c.name;
    EXPECT_EQ(params::Render(r.error->message), c.message) << c.name;
    // Each program says where a filter list goes instead.
    EXPECT_EQ(r.error->filterList, std::string(c.name).find("filter") != std::string::npos)
        << c.name;
    // Points read before the bad line are discarded too, so a caller cannot take half a curve for
    // a whole one.
    EXPECT_TRUE(r.curve.Empty()) << c.name;
  }
}

TEST(TargetReader, ReadsPointsDropsZeroHertzAndNeedsTwo) {
  // The last line has no line end and must still count as a point.
  const CurveRead r = files::ParseTarget("0 -20\n20 0\n100 0.0\n12800 -3.50\n20000 -4");
  ASSERT_TRUE(r.Ok());
  EXPECT_EQ(r.curve.hz, (std::vector<double>{20, 100, 12800, 20000}));
  EXPECT_EQ(r.curve.db, (std::vector<double>{0, 0, -3.5, -4}));

  // Two rows, but the 0 Hz one is dropped before counting, which leaves one point, below the
  // minimum of two.
  const CurveRead one = files::ParseTarget("0 -20\n1000 0\n");
  ASSERT_FALSE(one.Ok());
  EXPECT_EQ(params::Render(one.error->message), "目标曲线文件中的数据点少于2个");
}

// Real exports, kept as they were published (see data/README.md).
TEST(RealFiles, ReadAsTheyWerePublished) {
  // target selects the reader. The 7-point file passes only as a target, since a measurement needs
  // 10 points.
  struct Case {
    const char* file;
    bool target;
    size_t points;
    double firstHz, firstDb, lastHz, lastDb;
  } cases[] = {
      {"cone-empty.frd", false, 1002, 1.0, 65.6568, 20404.054, 89.765},
      {"rew-headset-export.txt", false, 12, 0.366211, 36.488, 19999.877930, 79.647},
      {"drc-bk-3-44.1.txt", true, 7, 10, -10, 22050, -20},
  };
  for (const Case& c : cases) {
    const fs::path path = fs::path(VELTRANO_FILES_DATA) / c.file;
    const CurveRead r = c.target ? files::ReadTargetFile(path) : files::ReadMeasurementFile(path);
    ASSERT_TRUE(r.Ok()) << c.file << ": " << params::Render(r.error->message);
    EXPECT_EQ(r.curve.hz.size(), c.points) << c.file;
    EXPECT_DOUBLE_EQ(r.curve.hz.front(), c.firstHz) << c.file;
    EXPECT_DOUBLE_EQ(r.curve.db.front(), c.firstDb) << c.file;
    EXPECT_DOUBLE_EQ(r.curve.hz.back(), c.lastHz) << c.file;
    EXPECT_DOUBLE_EQ(r.curve.db.back(), c.lastDb) << c.file;
  }
}

class MeasurementFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folder.
    dir_ = fs::temp_directory_path() / ("veltrano-response-" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(MeasurementFile, RefusesWhatIsNotARegularFileOfAFewKilobytes) {
  const fs::path fifo = dir_ / "pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const fs::path big = dir_ / "big.txt";
  {
    // The inner scope closes the stream, so the whole file is on disk before it is read.
    std::ofstream out(big);
    const std::string row = "1000.000000 75.000 0.0000\n";
    // n is the size before each write, and the loop runs until it exceeds the limit, so the file
    // ends at most one 26-byte row above it. The repeated 1000 Hz would be refused as well, so the
    // expected message shows that size is checked first.
    for (size_t n = 0; n <= files::kResponseFileLimit; n += row.size())
      out << row;
  }
  // Messages are compared whole. The last one includes the system's error text, so it depends on
  // the test running with English system messages.
  struct Case {
    fs::path path;
    std::string message;
  } cases[] = {
      {dir_, "不是普通文件（文件夹、管道和设备不能读取）"},
      // A pipe with no writer would block an open without O_NONBLOCK; it is refused at once.
      {fifo, "不是普通文件（文件夹、管道和设备不能读取）"},
      {big, "测量文件太大（不超过 1 MiB；REW 请以 1/48 倍频程导出）"},
      {dir_ / "missing.txt", "无法打开文件（No such file or directory）"},
  };
  for (const Case& c : cases) {
    const CurveRead r = files::ReadMeasurementFile(c.path);
    ASSERT_FALSE(r.Ok()) << c.path;
    EXPECT_EQ(params::Render(r.error->message), c.message) << c.path;
  }
}

}  // namespace
