/*
 * Checks the filter list reader through its two entry points: ParseFilterSettings takes bytes
 * already in memory, ReadFilterSettingsFile takes a path. Both return a FilterList, in which a
 * refusal sets error and must leave filters and warnings empty, while a partly usable input yields
 * filters plus warnings about the rest. Most tests are tables of inputs run through one loop, and
 * messages are compared in Chinese after params::Render. The tests share no state: they read the
 * published data folder, build strings, or write into a temporary folder of their own.
 */
#include "files/filter_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "files/limits.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

using files::FilterList;
using files::ParseFilterSettings;

// Pass a relative name: with an absolute one, the path operator / would drop the data folder.
fs::path Data(const char* name) {
  return fs::path(VELTRANO_FILES_DATA) / name;
}

// Published filter files of every dialect (sources in data/README.md): how many peaking
// filters each gives, one filter that shows the dialect's trouble, and the start of each
// warning.
TEST(FilterImport, ReadsPublishedFilesOfEveryDialect) {
  using eqmath::FilterShape;
  // About 0.7071, the Q of a second-order Butterworth response. The 0.707 of the AP row is a
  // different value here, because it is 1.1e-4 away and the check on Q allows 1e-5.
  const double butterworth = std::sqrt(0.5);
  struct Probe {
    int line;
    double frequency, gain, q;
    FilterShape type = FilterShape::Peaking;
    // Null leaves the type name unchecked. Where given, it is the spelling in the file with its
    // slope, such as "LS 12dB", while type holds the shape it maps to.
    const char* typeName = nullptr;
  };
  // filters counts what is imported of every shape, not just the peaking filters. A file takes
  // several rows when more than one of its filters is probed, and each row reads it afresh. An
  // empty warnings list asserts that there are none.
  struct Case {
    const char* file;
    size_t filters;
    Probe probe;
    std::vector<const char*> warnings;
  } cases[] = {
      // Decimal comma, "1 275" written with a Latin-1 no-break space, Q up to 42.
      {"rew-2012-comma-generic.txt", 20, {15, 1275, -5.4, 11.31}, {}},
      {"rew-2012-comma-generic.txt", 20, {10, 91.9, 10.4, 2.0}, {}},
      // The same saved by Notepad as UTF-16.
      {"rew-2012-comma-generic.utf16.txt", 20, {15, 1275, -5.4, 11.31}, {}},
      // BW Oct 0,750 is Q 1.902.
      {"rew-2012-comma-bw-oct.txt", 20, {10, 91.4, 10.5, 1.902102}, {}},
      {"rew-2012-comma-max-boost.txt", 20, {23, 1067, -5.9, 22.69}, {}},
      {"rew-2012-dot.txt", 20, {28, 613, -5.0, 45.32}, {}},
      // Two compound "None" slots after the twenty filters.
      {"rew-2024-dot.txt", 20, {11, 264, -25.9, 5.0}, {}},
      {"rew-table-spaces.txt", 10, {6, 116, -17.9, 6.04}, {}},
      {"rew-table-commas.txt", 20, {22, 6810, 1.9, 3.737}, {}},
      // A manual shelf with its Q left empty: REW's slope.
      {"rew-table-commas.txt",
       20,
       {6, 80, 8.0, eqmath::ShelfQOfSlope(8, 0.9), FilterShape::LowShelf, "LS"},
       {}},
      // Modal is a peaking filter; "100H z" and "8.000" are as REW wrote them. Every type but
      // the notch, which gives no Q, is read.
      {"apo-demo.txt",
       13,
       {11, 100, 3.0, 5.41},
       {"以下内容没有导入（不支持的滤波器类型或命令）:\n"
        "第22行: Filter 13: ON  NO       Fc     800 Hz"}},
      {"apo-demo.txt", 13, {12, 8000, 0, butterworth, FilterShape::LowPass, "LP"}, {"以下"}},
      {"apo-demo.txt", 13, {14, 10000, 0, 0.4, FilterShape::LowPass, "LPQ"}, {"以下"}},
      {"apo-demo.txt", 13, {15, 20, 0, 0.5, FilterShape::HighPass, "HPQ"}, {"以下"}},
      {"apo-demo.txt", 13, {18, 2000, -5, butterworth, FilterShape::LowShelf, "LS 12dB"}, {"以下"}},
      {"apo-demo.txt",
       13,
       {21, 12000, 10, eqmath::ShelfQOfSlope(10, 0.5), FilterShape::HighShelf, "HS 6dB"},
       {"以下"}},
      {"apo-demo.txt", 13, {23, 900, 0, 0.707, FilterShape::AllPass, "AP"}, {"以下"}},
      {"apo-example.txt", 2, {11, 45, 2.0, 1.0}, {}},
      {"autoeq-hd650.txt",
       10,
       {3, 8865, 4.9, 1.3},
       {"Preamp 没有应用（设备没有前级增益）:\n第1行: Preamp: -6.1 dB"}},
      {"autoeq-hd650.txt",
       10,
       {2, 105, 6.4, 0.7, FilterShape::LowShelf, "LSC"},
       {"Preamp 没有应用"}},
      {"autoeq-hd650.txt",
       10,
       {7, 10000, -2.1, 0.7, FilterShape::HighShelf, "HSC"},
       {"Preamp 没有应用"}},
      {"autoeq-blessing2.txt", 10, {6, 4001, 2.3, 0.25}, {"Preamp 没有应用"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const FilterList list = files::ReadFilterSettingsFile(Data(c.file));
    // The message is rendered only when the assertion fails, so error is not dereferenced while
    // empty. The same pattern is used throughout.
    ASSERT_FALSE(list.error) << params::Render(list.error->message);
    EXPECT_TRUE(list.hasFilterLines);
    ASSERT_EQ(list.filters.size(), c.filters);
    // Looked up by line rather than by index, so slots and types left out earlier in the file do
    // not shift the probe.
    const auto it =
        std::find_if(list.filters.begin(), list.filters.end(),
                     [&](const files::FileFilter& f) { return f.line == c.probe.line; });
    ASSERT_NE(it, list.filters.end());
    EXPECT_NEAR(it->frequency, c.probe.frequency, 1e-9);
    EXPECT_NEAR(it->gain, c.probe.gain, 1e-9);
    // Wider than the tolerance above because some Q values are derived and written rounded. For
    // 0.75 octaves, sqrt(2^0.75) / (2^0.75 - 1) = 1.296840 / 0.681793, about 1.902102.
    EXPECT_NEAR(it->q, c.probe.q, 1e-5);
    EXPECT_EQ(it->type, c.probe.type);
    if (c.probe.typeName) {
      EXPECT_EQ(it->typeName, c.probe.typeName);
    }
    // Must stop the test on a mismatch, since the loop below uses one index for both lists.
    ASSERT_EQ(list.warnings.size(), c.warnings.size());
    // rfind(prefix, 0) can match only at position 0, so a result of 0 means "starts with". The
    // rows can therefore give just the opening of a long warning.
    for (size_t i = 0; i < c.warnings.size(); ++i)
      EXPECT_EQ(params::Render(list.warnings[i]).rfind(c.warnings[i], 0), 0u)
          << params::Render(list.warnings[i]);
  }
}

// A file without a peaking filter is refused with what it holds instead.
TEST(FilterImport, RefusesPublishedFilesWithoutPeakingFilters) {
  // These messages are compared whole, so the brackets also fix which commands are named and in
  // which order.
  const struct {
    const char* file;
    const char* message;
  } cases[] = {
      {"rew-biquads.txt", "这是双二阶系数文件，无法导入"},
      {"autoeq-blessing2-graphiceq.txt", "文件中没有可导入的滤波器，无法导入（只有 GraphicEQ）"},
      {"apo-config.txt", "文件中没有可导入的滤波器，无法导入（只有 Preamp、Include、GraphicEQ）"},
      {"apo-multichannel.txt", "文件中没有可导入的滤波器，无法导入（只有 Preamp、Include）"},
      {"apo-iir_lowpass.txt", "文件中没有可导入的滤波器，无法导入（只有 IIR）"},
  };
  for (const auto& c : cases) {
    const FilterList list = files::ReadFilterSettingsFile(Data(c.file));
    ASSERT_TRUE(list.error) << c.file;
    EXPECT_EQ(params::Render(list.error->message), c.message) << c.file;
    EXPECT_TRUE(list.filters.empty()) << c.file;
    EXPECT_TRUE(list.warnings.empty()) << c.file;
  }
}

// The decimal style is the file's: one comma decimal anywhere makes "." a thousands separator
// in every line, as do spaces between digit groups.
TEST(FilterImport, ReadsNumbersInTheFilesDecimalStyle) {
  // The same "8.000" is 8 in a file without a decimal comma and 8000 once "50,0" or even "V5,01"
  // appears elsewhere. In "1.275,5" the dot is dropped and the comma becomes the point: 1275.5. In
  // the comma separated table the commas end fields, so 63.50 stays 63.5. The no-break space
  // literals are split in two because a hex escape would otherwise swallow the digits 275 that
  // follow.
  const struct {
    const char* name;
    std::string text;
    double frequency;
  } cases[] = {
      {"dot", "Filter 1: ON PK Fc 8.000 Hz Gain 1.0 dB Q 1.00\n", 8},
      {"comma elsewhere", "Filter 1: ON PK Fc 8.000 Hz Gain 1 dB Q 1\nFilter 2: ON LS Fc 50,0 Hz\n",
       8000},
      {"REW's version line", "Room EQ V5,01\nFilter 1: ON PK Fc 8.000 Hz Gain 1 dB Q 1\n", 8000},
      {"space", "Filter 1: ON PK Fc 1 275 Hz Gain 1,5 dB Q 1\n", 1275},
      {"no-break space, Latin-1",
       "Filter 1: ON PK Fc 1\xA0"
       "275 Hz Gain 1,5 dB Q 1\n",
       1275},
      {"no-break space, UTF-8",
       "Filter 1: ON PK Fc 1\xC2\xA0"
       "275 Hz Gain 1,5 dB Q 1\n",
       1275},
      {"space in a dot file", "Filter 1: ON PK Fc 12 500 Hz Gain 1.5 dB Q 1\n", 12500},
      {"table with a comma decimal", "1 True Auto PK 1.275,5 -7,80 3,760\n", 1275.5},
      {"comma separated table", "1, True, Auto, PK, 63.50, -7.80, 3.760,\n", 63.5},
  };
  for (const auto& c : cases) {
    const FilterList list = ParseFilterSettings(c.text);
    ASSERT_FALSE(list.error) << c.name << ": " << params::Render(list.error->message);
    ASSERT_FALSE(list.filters.empty()) << c.name;
    // Only the first filter is checked; a second line in a row is there to set the decimal style.
    EXPECT_DOUBLE_EQ(list.filters[0].frequency, c.frequency) << c.name;
  }
}

// Whatever the file's encoding, every line given back is UTF-8 with its text intact.
TEST(FilterImport, DecodesUtf8Utf16AndWindows1252) {
  // "Q sechs" makes the line unreadable, and an unreadable line comes back in error->text, where
  // the decoding can be compared. The é tells the encodings apart: C3 A9 in UTF-8, E9 in
  // Windows-1252.
  const std::string line = "Filter 1: ON PK Fc 63 Hz Gain -5 dB Q sechs # réglé";
  // Widens each character to two bytes, which is right for ASCII only. The braces select the
  // initializer-list constructor, so the zero byte is kept as a character.
  auto utf16 = [](std::string_view ascii, bool bigEndian) {
    std::string s = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char c : ascii) {
      s += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
    }
    return s;
  };
  // The escape \xE9 ends by itself before "g", which is no hex digit, so this literal needs no
  // split.
  const std::string cp1252 = "Filter 1: ON PK Fc 63 Hz Gain -5 dB Q sechs # r\xE9gl\xE9\r\n";
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"UTF-8", line + "\n"},
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + line + "\r\n"},
      {"Windows-1252", cp1252},
  };
  for (const auto& c : cases) {
    const FilterList list = ParseFilterSettings(c.bytes);
    ASSERT_TRUE(list.error) << c.name;
    EXPECT_EQ(list.error->line, 1) << c.name;
    // Equality also shows that neither the byte-order mark nor the CR of a CRLF is left in the
    // text.
    EXPECT_EQ(list.error->text, line) << c.name;
    EXPECT_EQ(params::Render(list.error->message), "第1行: 无法识别的滤波器行（Q值不是数字）")
        << c.name;
  }
  for (bool bigEndian : {false, true}) {
    const FilterList list =
        ParseFilterSettings(utf16("Filter 1: ON PK Fc 63 Hz Gain -5 dB Q 4\r\n", bigEndian));
    ASSERT_FALSE(list.error) << bigEndian;
    ASSERT_EQ(list.filters.size(), 1u);
    EXPECT_EQ(list.filters[0].q, 4);
  }
  // Every kind of line end, a CR alone as old Mac programs write it; the lines count as the
  // user's editor counts them.
  const FilterList ends = ParseFilterSettings(
      "Filter 1: ON PK Fc 63 Hz Gain -5 dB Q 4\rFilter 2: ON PK Fc 100 Hz Gain 1 dB Q 2\r\n"
      "Filter 3: ON PK Fc 200 Hz Gain 1 dB Q x\r");
  // The unreadable third line is only a warning here because two good filters remain; alone in a
  // file it would be the error.
  ASSERT_FALSE(ends.error);
  ASSERT_EQ(ends.filters.size(), 2u);
  EXPECT_EQ(ends.filters[1].line, 2);
  ASSERT_EQ(ends.warnings.size(), 1u);
  EXPECT_NE(
      params::Render(ends.warnings[0]).find("第3行: Filter 3: ON PK Fc 200 Hz Gain 1 dB Q x（"),
      std::string::npos)
      << params::Render(ends.warnings[0]);
  // A control character of the file does not reach the terminal.
  const FilterList escape = ParseFilterSettings("Filter 1: ON PK Fc \x1B[2J Hz\n");
  ASSERT_TRUE(escape.error);
  // The escape byte 1B becomes EF BF BD, the replacement character U+FFFD in UTF-8; the harmless
  // rest, "[2J", stays.
  EXPECT_EQ(escape.error->text, "Filter 1: ON PK Fc \xEF\xBF\xBD[2J Hz");
}

// What is not imported is named once with its lines: other types, other channels' filters,
// lines that cannot be read; a long list is cut.
TEST(FilterImport, NamesWhatItLeavesOut) {
  const FilterList channels = ParseFilterSettings(
      "Channel: L\n"
      "Filter: ON PK Fc 100 Hz Gain -3 dB Q 2\n"
      "Channel: R\n"
      "Filter: ON PK Fc 200 Hz Gain -3 dB Q 2\n"
      "Channel: all\n"
      "Filter: ON PK Fc 300 Hz Gain -3 dB Q 2\n"
      "Filter: ON PK Fc sixty Hz Gain -3 dB Q 2\n");
  ASSERT_FALSE(channels.error);
  ASSERT_EQ(channels.filters.size(), 2u);
  EXPECT_EQ(channels.filters[1].frequency, 300);
  ASSERT_EQ(channels.warnings.size(), 2u);
  EXPECT_EQ(params::Render(channels.warnings[0]),
            "只导入了 Channel: L 的滤波器，其他声道的没有导入:\n"
            "第4行: Filter: ON PK Fc 200 Hz Gain -3 dB Q 2");
  EXPECT_EQ(params::Render(channels.warnings[1]),
            "以下滤波器行无法识别，没有导入:\n"
            "第7行: Filter: ON PK Fc sixty Hz Gain -3 dB Q 2（频率不是数字）");

  std::string shelves = "Filter: ON PK Fc 100 Hz Gain -3 dB Q 2\n";
  for (int i = 0; i < 25; ++i)
    shelves += "Filter: ON NO Fc 8000 Hz Q " + std::to_string(i + 1) + "\n";
  const FilterList many = ParseFilterSettings(shelves);
  ASSERT_EQ(many.warnings.size(), 1u);
  EXPECT_NE(params::Render(many.warnings[0])
                .find("\n第21行: Filter: ON NO Fc 8000 Hz Q 20\n"
                      "……还有 5 行"),
            std::string::npos)
      << params::Render(many.warnings[0]);
}

TEST(FilterImport, RefusesOnlyWhatHoldsNoPeakingFilterItCanRead) {
  // line is 0 when the text as a whole is refused and the 1-based line when one line is at fault.
  // An unsupported type gives 0, whereas a supported type with a missing or bad value gives its
  // line.
  struct Case {
    const char* name;
    // A view with an explicit length, because some rows hold zero bytes at which a plain C string
    // would end. Those lengths are counted by hand and must follow a change to the text.
    std::string_view text;
    int line;
    const char* message;
  };
  // Zero bytes alone do not make a text binary: the UTF-16 row is decoded first and refused for
  // having no Filter line. For the bandwidth limits, 20 octaves give Q = 1024 / 1048575, about
  // 0.001, below 0.01. "inf" is refused as no number, while 1e308 is a number and fails on its
  // range.
  const Case cases[] = {
      {"notch", "# x\nFilter 2: ON NO Fc 80 Hz\n", 0,
       "文件中没有可导入的滤波器，无法导入（只有 NO）"},
      {"shelf of no slope", "Filter 1: ON LS 24dB Fc 80 Hz Gain 3 dB\n", 0,
       "文件中没有可导入的滤波器，无法导入（只有 LS）"},
      {"shelf without gain", "Filter 1: ON LSC Fc 80 Hz Q 0.7\n", 1,
       "第1行: 无法识别的滤波器行（缺少增益 Gain）"},
      {"band-pass without q", "Filter 1: ON BP Fc 80 Hz\n", 1,
       "第1行: 无法识别的滤波器行（缺少 Q值）"},
      {"empty slots", "Filter 1: ON None\nFilter 2: OFF PK Fc 63 Hz Gain 1 dB Q 1\n", 0,
       "文件中没有可导入的滤波器，无法导入（滤波器都是空的或关闭的）"},
      {"no ON", "Filter 1: PK Fc 63 Hz Gain 1 dB Q 1\n", 1,
       "第1行: 无法识别的滤波器行（缺少 ON 或 OFF）"},
      {"no q", "Filter 1: ON PK Fc 63 Hz Gain 1 dB\n", 1, "第1行: 无法识别的滤波器行（缺少 Q值）"},
      {"garbled", "Filter 1: ON PK Fc sixty Hz Gain 1 dB Q 1\n", 1,
       "第1行: 无法识别的滤波器行（频率不是数字）"},
      {"unknown parameter", "Filter 1: ON PK Fc 63 Hz Gain 1 dB Slope 2 Q 1\n", 1,
       "第1行: 无法识别的滤波器行（不认识的参数 Slope）"},
      {"not a filter list", "Hello\nworld\n", 0, "这不是滤波器设置文件（没有 Filter 行）"},
      {"binary", std::string_view("\x5A\xFF\x00\x01", 4), 0,
       "这不是滤波器设置文件（文件含有非文本内容）"},
      {"NUL after good lines", std::string_view("Filter 1: ON PK Fc 63 Hz Gain 1 dB Q 1\n\0\n", 41),
       0, "这不是滤波器设置文件（文件含有非文本内容）"},
      {"UTF-16 of other text",
       std::string_view("\xFF\xFE"
                        "F\0i\0",
                        6),
       0, "这不是滤波器设置文件（没有 Filter 行）"},
      // Values no response can be computed for: 2^2000 is inf, and inf / inf is NaN, which no
      // plain comparison refuses.
      {"huge bandwidth", "Filter 1: ON PK Fc 63 Hz Gain 1 dB BW Oct 2000\n", 1,
       "第1行: 带宽 2000 倍频程超出可用范围（Q值 0.01～1000）"},
      {"tiny bandwidth", "Filter 1: ON PK Fc 63 Hz Gain 1 dB BW Oct 1e-320\n", 1,
       "第1行: 带宽 1e-320 倍频程超出可用范围（Q值 0.01～1000）"},
      {"wide bandwidth", "Filter 1: ON PK Fc 63 Hz Gain 1 dB BW Oct 20\n", 1,
       "第1行: 带宽 20 倍频程超出可用范围（Q值 0.01～1000）"},
      {"infinite gain", "Filter 1: ON PK Fc 63 Hz Gain inf dB Q 1\n", 1,
       "第1行: 无法识别的滤波器行（增益不是数字）"},
      {"NaN Q", "Filter 1: ON PK Fc 63 Hz Gain 1 dB Q nan\n", 1,
       "第1行: 无法识别的滤波器行（Q值不是数字）"},
      {"gain past double", "Filter 1: ON PK Fc 63 Hz Gain 1e308 dB Q 1\n", 1,
       "第1行: 增益 1e308 dB 超出可用范围（-60～60 dB）"},
      {"past the response's top", "Filter 1: ON PK Fc 25000 Hz Gain 1 dB Q 4\n", 1,
       "第1行: 频率 25000 Hz 超出可用范围（1～23000 Hz）"},
  };
  for (const Case& c : cases) {
    const FilterList list = ParseFilterSettings(c.text);
    ASSERT_TRUE(list.error) << c.name;
    EXPECT_TRUE(list.filters.empty()) << c.name;
    EXPECT_TRUE(list.warnings.empty()) << c.name;
    EXPECT_EQ(list.error->line, c.line) << c.name;
    EXPECT_EQ(params::Render(list.error->message), c.message) << c.name;
  }
  // Values beyond what a band holds are read as they are: the import fits them.
  const FilterList beyond = ParseFilterSettings("Filter: ON PK Fc 10 Hz Gain -12.5 dB Q 12\n");
  ASSERT_FALSE(beyond.error);
  EXPECT_EQ(beyond.filters[0].frequency, 10);
  // -12.5 has an exact binary form, so plain equality holds.
  EXPECT_EQ(beyond.filters[0].gain, -12.5);
  EXPECT_EQ(beyond.filters[0].q, 12);
}

// What a file dialog may return besides a filter list: each refused at once with its reason,
// without waiting for a pipe's writer or reading an endless device.
TEST(FilterImportFile, ReadsRegularFilesUpToTheLimitOnly) {
  const testsupport::TempFolder folder("veltrano-filters");
  ASSERT_TRUE(folder.ok());
  const fs::path& dir = folder.path();
  // The temporary stream is closed at the end of its statement, so the file is complete when its
  // path is returned. That lets the table below create files while it is being built.
  auto write = [&](const char* name, const std::string& text) {
    std::ofstream(dir / name, std::ios::binary) << text;
    return dir / name;
  };
  const std::string line = "Filter 1: ON PK Fc 63 Hz Gain -5 dB Q 4\n";
  // One good line followed by '#' up to exactly the limit. The padding must not stop the import,
  // so this file is accepted and one more byte is refused: the limit is inclusive.
  std::string full = line;
  full.resize(files::kFilterFileLimit, '#');
  // Nothing opens the pipe for writing, so a reader that opened it in blocking mode would hang the
  // test.
  ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
  // refusal is the start of the message. The "missing" row stops at the opening bracket and so
  // leaves the reason inside it unchecked.
  struct Case {
    const char* name;
    fs::path path;
    const char* refusal;  // nullptr: read
  } cases[] = {
      {"REW export", Data("rew-2024-dot.txt"), nullptr},
      {"exactly the limit", write("full.txt", full), nullptr},
      {"one byte more", write("over.txt", full + "#"), "文件太大（滤波器设置文件不超过 1 MiB）"},
      {"2 MiB", write("big.txt", std::string(2 << 20, 'x')), "文件太大"},
      {"folder", dir, "不是普通文件（文件夹、管道和设备不能读取）"},
      {"pipe", dir / "pipe", "不是普通文件"},
      {"device", "/dev/zero", "不是普通文件"},
      {"missing", dir / "missing.txt", "无法打开文件（"},
  };
  for (const Case& c : cases) {
    const FilterList list = files::ReadFilterSettingsFile(c.path);
    if (!c.refusal) {
      EXPECT_FALSE(list.error) << c.name << ": " << params::Render(list.error->message);
      EXPECT_FALSE(list.filters.empty()) << c.name;
      // An accepted file has no error to look at, so the checks below must be skipped.
      continue;
    }
    ASSERT_TRUE(list.error) << c.name;
    EXPECT_EQ(params::Render(list.error->message).rfind(c.refusal, 0), 0u)
        << c.name << ": " << params::Render(list.error->message);
    EXPECT_TRUE(list.filters.empty()) << c.name;
  }
}

}  // namespace
