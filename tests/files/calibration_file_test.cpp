// Microphone calibration files as the microphones' makers and REW write them.
#include "files/calibration_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// miniDSP's file for one UMIK-1 (see data/README.md): an unquoted first line whose factor has
// no leading zero, a quoted comment, CRLF lines.
TEST(Calibration, ReadsARealMicrophonesFile) {
  // The macro has to expand to a string literal, because it is joined to the file name at compile
  // time.
  const files::CalibrationRead read =
      files::ReadCalibrationFile(VELTRANO_FILES_DATA "/umik-1-7007184_90deg.txt");
  ASSERT_TRUE(read.Ok()) << read.error->message.source;
  const files::CalibrationFile& c = read.calibration;
  ASSERT_EQ(c.deviation.hz.size(), 615u);
  EXPECT_DOUBLE_EQ(c.deviation.hz.front(), 10.054);
  EXPECT_DOUBLE_EQ(c.deviation.db.front(), -5.3961);
  EXPECT_DOUBLE_EQ(c.deviation.hz.back(), 20016.816);
  EXPECT_DOUBLE_EQ(c.deviation.db.back(), -6.9112);
  // Stops the test here when no factor was read, so the next line never dereferences an empty
  // optional.
  ASSERT_TRUE(c.sensFactor);
  EXPECT_DOUBLE_EQ(*c.sensFactor, 0.2771);
  EXPECT_EQ(c.description, "Sens Factor =.27710dB, SERNO: 7007184");
}

// Puts the little-endian byte-order mark first, then a zero byte after each character: "2" becomes
// 32 00. This holds for ASCII input only.
std::string Utf16(const std::string& ascii) {
  std::string out = "\xFF\xFE";
  for (char ch : ascii) {
    out += ch;
    out += '\0';
  }
  return out;
}

TEST(Calibration, FilesAsTheyAreWritten) {
  // Three data rows, of which only the first has a third column, so a reader must accept both
  // widths in one file.
  const std::string quoted =
      "\"Sens Factor =-1.5dB, SERNO: 7000001\"\n* made by hand\n20\t-1.0\t12.5\n1000\t0\n"
      "20000\t2.5\n";
  const struct Case {
    std::string text;
    size_t points;
    std::optional<double> sensFactor;
    // Compared with its %1 and %2 still unfilled, so the values put into a message don't matter
    // here. For these cases points and sensFactor are not checked.
    const char* error;  // the message's source, or null
  } cases[] = {
      {quoted, 3, -1.5, nullptr},
      {Utf16(quoted), 3, -1.5, nullptr},
      {"# no factor\r\n20 0.5\r\n100 0.1\r\n", 2, std::nullopt, nullptr},
      {"\"SENS FACTOR = +0.8 dB\"\n20,0.5,10\n100,0.1,5\n", 2, 0.8, nullptr},
      {"20 0\n10 1\n", 0, std::nullopt, "第%1行: %2"},
      {"Sens Factor =-1.5dB\nnothing else\n", 0, std::nullopt, "%1中没有数字（不是频率响应数据）"},
      {"20 0\n", 0, std::nullopt, "%1中的数据点少于%2个"},
  };
  for (const Case& c : cases) {
    const files::CalibrationRead read = files::ParseCalibration(c.text);
    if (c.error) {
      ASSERT_FALSE(read.Ok()) << c.text;
      EXPECT_EQ(read.error->message.source, c.error);
      continue;
    }
    ASSERT_TRUE(read.Ok()) << c.text << ": " << read.error->message.source;
    EXPECT_EQ(read.calibration.deviation.hz.size(), c.points) << c.text;
    // Compares the optionals themselves: nullopt matches only a missing factor, not a factor of 0.
    EXPECT_EQ(read.calibration.sensFactor, c.sensFactor) << c.text;
  }
}

TEST(Calibration, RefusesWhatIsNotAFile) {
  EXPECT_FALSE(files::ReadCalibrationFile("/nonexistent/cal.txt").Ok());
  // This device never reports an end of file, so a reader without a limit of its own would hang
  // here.
  EXPECT_FALSE(files::ReadCalibrationFile("/dev/zero").Ok());
}

}  // namespace
