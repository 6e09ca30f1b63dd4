/*
 * Checks the full-state block, a 526-byte image of the parameters, from its layout through
 * building, checking and applying to sending and saving as a file. FilledAccess fills a map with
 * one value per layout field, BuildFullStateBlock turns it into bytes, and ApplyFullStateBlock
 * writes those into a second map, which is compared or must stay unwritten. Bad blocks are made by
 * altering a good one, with the checksum recomputed where another fault has to be the reason for
 * the refusal. The file tests save and read a block built the same way.
 */
#include "link/full_state.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "files/atomic_save.h"
#include "link/device_link.h"
#include "link/tuning_file.h"
#include "params/codecs.h"
#include "params/directory.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

namespace devlink {
namespace {

namespace fs = std::filesystem;
using params::Encoding;

// Every parameter as a plain map; reads of unknown addresses give 0 as in the windows.
class MapAccess : public ParameterAccess {
 public:
  double GetParameter(int number, int sub) override {
    const auto it = values.find({number, sub});
    return it == values.end() ? 0.0 : it->second;
  }
  // Counts calls, not distinct addresses, so a field written twice shows in the count although the
  // map looks right.
  void SetParameter(int number, int sub, double value) override {
    values[{number, sub}] = value;
    ++writes;
  }
  std::map<std::pair<int, int>, double> values;
  int writes = 0;
};

// A value on the grid of each encoding, different for every field and within its range.
double GridValue(const BlockField& f) {
  const int k = f.number * 7 + f.sub * 3;
  if (const std::optional<params::ValueRange> range = params::RangeOf(f.number, f.sub)) {
    // Number of grid points with both ends included: 0 to 42 in steps of 1 gives 43. Rounded
    // because a span divided by 0.1 or 0.05 need not come out whole.
    const auto steps = [&](double step) {
      return static_cast<int>(std::lround((range->maximum - range->minimum) / step)) + 1;
    };
    switch (f.encoding) {
      case Encoding::kGain:
        // Counts in tenths and divides once, so no error of 0.1 adds up: a minimum of -12 and 5
        // steps give -115 / 10 = -11.5.
        return (range->minimum * 10 + k % steps(0.1)) / 10.0;
      case Encoding::kQ:
        // Picks a code and decodes it, so the value is one that a stored byte can give back
        // exactly.
        return params::DecodeQ(static_cast<uint8_t>(k % steps(0.05)));
      default:
        return range->minimum + (k * 97) % steps(1);
    }
  }
  switch (f.encoding) {
    case Encoding::kU8:
      return k % 256;
    case Encoding::kS8:
      return k % 256 - 128;
    case Encoding::kFrequency:
      // Stays within 20 to 20000, which is 19981 whole values. For 91/2, k is 643, and 62371 %
      // 19981 = 2428 would give 2448.
      return 20 + (k * 97) % 19981;
    case Encoding::kGain:
      // The signed byte counts tenths, so the values run from -12.8 to 12.7.
      return (k % 256 - 128) / 10.0;
    case Encoding::kQ:
      return params::DecodeQ(static_cast<uint8_t>(k % 256));
  }
  return 0;
}

// Takes its addresses from the layout itself, so a block built from it never falls back on the 0
// for unknown addresses. Tests then overwrite single values and know that the others are in range.
MapAccess FilledAccess() {
  MapAccess access;
  for (const BlockField& f : FullStateLayout())
    access.values[{f.number, f.sub}] = GridValue(f);
  return access;
}

TEST(FullStateLayout, CoversEveryParameterOnceWithoutGaps) {
  std::set<std::pair<int, int>> seen;
  // The offset expected next; it grows by the width of each field, so a gap or an overlap shows at
  // the first field after it.
  size_t offset = kFullStateValuesOffset;
  for (const BlockField& f : FullStateLayout()) {
    EXPECT_EQ(f.offset, offset) << f.number << "/" << f.sub;
    offset += f.encoding == Encoding::kFrequency ? 2 : 1;
    EXPECT_TRUE(seen.insert({f.number, f.sub}).second);
    // Compares pointers: the lookup has to return the layout's own entry, not an equal copy.
    EXPECT_EQ(FindBlockField(f.number, f.sub), &f);
  }
  // The last value must end right where the checksum begins.
  EXPECT_EQ(offset, kFullStateChecksumOffset);
  size_t addresses = 0;
  for (const params::ParamInfo& p : params::ParameterDirectory()) {
    addresses += static_cast<size_t>(p.subCount);
    // Sub-indexes start at 0, so subCount is the first one that must not be found.
    EXPECT_EQ(FindBlockField(p.number, p.subCount), nullptr) << p.number;
  }
  // The layout has no duplicates, so equal totals mean that no address of the directory was left
  // out.
  EXPECT_EQ(seen.size(), addresses);
  EXPECT_EQ(FindBlockField(38, 0), nullptr);
  EXPECT_EQ(FindBlockField(91, -1), nullptr);
}

// Pins positions by number, which the walk above cannot do, as it would accept reordered fields.
// The 36 two-byte frequencies from 91/0 to 96/5, for example, fill bytes 40 to 111, so 97/0 starts
// at 112.
TEST(FullStateLayout, OffsetsAndSignedness) {
  struct Case {
    int number;
    int sub;
    size_t offset;
    Encoding encoding;
  } cases[] = {
      {1, 0, 3, Encoding::kU8},           {2, 0, 4, Encoding::kS8},
      {9, 0, 11, Encoding::kS8},          {10, 0, 12, Encoding::kU8},
      {14, 0, 16, Encoding::kS8},         {19, 0, 21, Encoding::kS8},
      {28, 0, 30, Encoding::kS8},         {29, 0, 31, Encoding::kS8},
      {30, 0, 32, Encoding::kU8},         {31, 0, 33, Encoding::kU8},
      {37, 0, 39, Encoding::kU8},         {91, 0, 40, Encoding::kFrequency},
      {96, 5, 110, Encoding::kFrequency}, {97, 0, 112, Encoding::kGain},
      {103, 0, 148, Encoding::kQ},        {109, 0, 184, Encoding::kFrequency},
      {118, 0, 328, Encoding::kGain},     {127, 0, 400, Encoding::kQ},
      {136, 0, 472, Encoding::kU8},       {139, 5, 495, Encoding::kU8},
      {140, 0, 496, Encoding::kU8},       {151, 0, 497, Encoding::kU8},
      {162, 0, 508, Encoding::kS8},       {164, 0, 510, Encoding::kS8},
      {165, 0, 511, Encoding::kU8},       {176, 0, 522, Encoding::kU8},
  };
  for (const Case& c : cases) {
    const BlockField* f = FindBlockField(c.number, c.sub);
    ASSERT_NE(f, nullptr) << c.number;
    EXPECT_EQ(f->offset, c.offset) << c.number;
    EXPECT_EQ(f->encoding, c.encoding) << c.number;
  }
}

TEST(FullStateBlock, BuildThenApplyRestoresEveryValue) {
  MapAccess source = FilledAccess();
  const FullStateBlock block = BuildFullStateBlock(source);
  EXPECT_EQ(block[0], 0x5A);
  EXPECT_EQ(block[1], 0xFF);
  EXPECT_EQ(block[2], 0x00);
  EXPECT_EQ(block[524], 0x5A);
  EXPECT_EQ(block[525], 0xA5);
  EXPECT_EQ(block[523], FullStateChecksum(block.data()));

  MapAccess target;
  ASSERT_EQ(ApplyFullStateBlock(block.data(), block.size(), target), 0);
  // One write for each field: none skipped, none repeated.
  EXPECT_EQ(target.writes, static_cast<int>(FullStateLayout().size()));
  for (const auto& [address, value] : source.values) {
    EXPECT_DOUBLE_EQ(target.values[address], value) << address.first << "/" << address.second;
  }
}

TEST(FullStateBlock, BuildEncodesValues) {
  MapAccess access;
  access.values[{2, 0}] = -10;
  access.values[{91, 2}] = 1000.7;  // truncated to whole hertz
  access.values[{97, 0}] = -3.5;
  access.values[{103, 1}] = 1.0;
  access.values[{176, 0}] = 256 + 5;  // low 8 bits
  uint8_t out[kFullStateSize + 4];
  ASSERT_EQ(BuildFullStateBlock(access, out), kFullStateSize);
  // -10 is stored in two's complement: 256 - 10 = 246 = 0xF6.
  EXPECT_EQ(out[4], 0xF6);
  // 91/2 is the third two-byte field from offset 40, hence byte 44. 1000 is 0x03E8, high byte
  // first.
  EXPECT_EQ(out[44], 0x03);
  EXPECT_EQ(out[45], 0xE8);
  // -3.5 is -35 tenths, and 256 - 35 = 221 = 0xDD.
  EXPECT_EQ(out[112], 0xDD);
  // Q goes in steps of 0.05. Q 0 lies 20 steps below Q 1.0, so its code wraps round to 14 - 20 +
  // 256 = 250, the 0xFA expected below.
  EXPECT_EQ(out[149], 14);
  EXPECT_EQ(out[522], 5);
  // Unowned Q entries read as 0 and are stored as the code of Q 0.
  EXPECT_EQ(out[148], 0xFA);
}

// Bytes of a valid block with one change and, optionally, the checksum fixed again.
std::vector<uint8_t> Modified(size_t length, size_t at, uint8_t value, bool fixChecksum) {
  MapAccess source = FilledAccess();
  const FullStateBlock block = BuildFullStateBlock(source);
  std::vector<uint8_t> bytes(length, 0);
  // Copies no more than either side holds; a longer result keeps zeros after the block.
  std::copy_n(block.begin(), std::min(length, block.size()), bytes.begin());
  if (at < bytes.size()) bytes[at] = value;
  // Comes after the change so that the sum includes it, and only at the true length, where byte
  // 523 is the checksum's place.
  if (fixChecksum && length == kFullStateSize) bytes[523] = FullStateChecksum(bytes.data());
  return bytes;
}

TEST(FullStateBlock, RefusedBlocksChangeNothing) {
  // A block of another length whose byte at L-3 matches the sum of bytes 2..L-4.
  std::vector<uint8_t> longer = Modified(kFullStateSize + 1, 0, 0x5A, false);
  unsigned sum = 0;
  // With 527 bytes this sums 2 to 523, the old checksum included. The sum and trailer then go one
  // place further than in a real block, which leaves the length as the only fault.
  for (size_t i = 2; i + 3 < longer.size(); ++i)
    sum += longer[i];
  longer[longer.size() - 3] = static_cast<uint8_t>(sum);
  longer[longer.size() - 2] = 0x5A;
  longer[longer.size() - 1] = 0xA5;

  // The header and trailer cases recompute the checksum, so that the format is what gets reported;
  // the changed byte 100 keeps the old sum.
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    BlockCheck check;
  } cases[] = {
      {"byte 100 changed", Modified(kFullStateSize, 100, 0x77, false), BlockCheck::kBadChecksum},
      {"three zero bytes", std::vector<uint8_t>(3, 0), BlockCheck::kWrongSize},
      {"empty", {}, BlockCheck::kWrongSize},
      {"one byte short", Modified(kFullStateSize - 1, 0, 0x5A, false), BlockCheck::kWrongSize},
      {"longer, lax checksum holds", longer, BlockCheck::kWrongSize},
      {"header", Modified(kFullStateSize, 1, 0xFE, true), BlockCheck::kBadFormat},
      {"trailer", Modified(kFullStateSize, 525, 0xA4, true), BlockCheck::kBadFormat},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckFullStateBlock(c.bytes.data(), c.bytes.size()), c.check) << c.name;
    MapAccess target;
    EXPECT_EQ(ApplyFullStateBlock(c.bytes.data(), c.bytes.size(), target), -1) << c.name;
    EXPECT_EQ(target.writes, 0) << c.name;
  }
  // The same change as in the first case, but with a matching sum, is valid: the sum alone had
  // refused it.
  const std::vector<uint8_t> fixed = Modified(kFullStateSize, 100, 0x77, true);
  EXPECT_EQ(CheckFullStateBlock(fixed.data(), fixed.size()), BlockCheck::kValid);
  EXPECT_EQ(CheckFullStateBlock(nullptr, kFullStateSize), BlockCheck::kWrongSize);
}

TEST(FullStateBlock, AValueOutOfRangeIsRefusedAndNamed) {
  // Each value survives its encoding, so the block really carries it: 65535 fills two bytes, and
  // 13.05 is Q code 255.
  struct Case {
    const char* name;
    int number;
    int sub;
    double value;
  } cases[] = {
      {"mic volume beside a slider of 0..42", params::num::kMicVolume, 0, 117},
      {"a band frequency of 65535 Hz", 109, 3, 65535},
      {"a Q of 13.05", 134, 7, 13.05},
      {"a subwoofer low-pass in kilohertz", params::num::kSingLowPass, params::kSubwoofer, 18},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MapAccess source = FilledAccess();
    source.values[{c.number, c.sub}] = c.value;
    const FullStateBlock block = BuildFullStateBlock(source);
    // The block itself is well formed, so the refusal below can only come from the value.
    ASSERT_TRUE(IsValidFullStateBlock(block.data(), block.size()));
    MapAccess target;
    std::optional<ValueOutOfRange> refused;
    EXPECT_EQ(ApplyFullStateBlock(block.data(), block.size(), target, &refused), -1);
    // Fields before the bad one are in range, yet none was written: the values are checked before
    // the first write.
    EXPECT_EQ(target.writes, 0);
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->number, c.number);
    EXPECT_EQ(refused->sub, c.sub);
    EXPECT_DOUBLE_EQ(refused->value, c.value);
  }
  // What no control shows takes anything, as the program itself saves it: a Q of 0 is 12.8.
  MapAccess source = FilledAccess();
  source.values[{params::SingEqGroup(6).q, 0}] = 0;
  source.values[{params::SingEqGroup(8).frequency, 7}] = 0;
  source.values[{21, 0}] = 255;
  const FullStateBlock block = BuildFullStateBlock(source);
  MapAccess target;
  EXPECT_EQ(ApplyFullStateBlock(block.data(), block.size(), target), 0);
}

// The link was never opened, so even the valid block is refused, and neither call may leave bytes
// queued for a later connection.
TEST(FullStateBlock, SendRefusedOfflineAndForBadBlocks) {
  MapAccess source = FilledAccess();
  const FullStateBlock block = BuildFullStateBlock(source);
  DeviceLink link;
  EXPECT_EQ(SendFullStateBlock(link, block.data(), block.size()), -1);
  const std::vector<uint8_t> zeros(3, 0);
  EXPECT_EQ(SendFullStateBlock(link, zeros.data(), zeros.size()), -1);
  EXPECT_TRUE(link.QueuedBytes().empty());
}

class TuningFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running without its folder.
    ASSERT_TRUE(folder_.ok());
    MapAccess source = FilledAccess();
    block_ = BuildFullStateBlock(source);
  }

  void WriteRaw(const fs::path& path, const std::vector<uint8_t>& bytes) {
    testsupport::WriteBytes(path, bytes);
  }
  std::vector<uint8_t> ReadRaw(const fs::path& path) { return testsupport::ReadBytes(path); }
  size_t FilesInDir() { return testsupport::EntriesIn(dir_); }

  const testsupport::TempFolder folder_{"veltrano-tuning"};
  // Has to be declared after folder_, since members are initialised in the order of their
  // declaration.
  const fs::path dir_ = folder_.path();
  FullStateBlock block_{};
};

TEST_F(TuningFileTest, WriteThenReadGivesTheBlock) {
  const fs::path path = dir_ / "a.slv";
  ASSERT_TRUE(WriteTuningFile(path, block_).Ok());
  EXPECT_EQ(fs::file_size(path), kFullStateSize);
  FullStateBlock read{};
  ASSERT_TRUE(ReadTuningFile(path, read).Ok());
  EXPECT_EQ(read, block_);

  // Saving again replaces the content, keeps the permissions and leaves no temporary file.
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  FullStateBlock other = block_;
  other[3] = 9;
  // Byte 3 has changed, so without a new checksum the file would be refused on reading.
  SealFullStateBlock(other.data());
  ASSERT_TRUE(WriteTuningFile(path, other).Ok());
  EXPECT_TRUE(ReadTuningFile(path, read).Ok());
  EXPECT_EQ(read, other);
  // A file that replaces another does not inherit its permissions, so the save has to carry them
  // over.
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // Counts everything in the folder, so a temporary file left by either save would make it 2.
  EXPECT_EQ(FilesInDir(), 1u);
}

TEST_F(TuningFileTest, ReadRefusesAnythingButOneValidBlock) {
  const std::vector<uint8_t> valid(block_.begin(), block_.end());
  std::vector<uint8_t> badChecksum = valid;
  // Flipping a bit always changes the byte, whatever value it held.
  badChecksum[100] ^= 0x01;
  std::vector<uint8_t> badHeader = valid;
  badHeader[2] = 1;
  badHeader[523] = FullStateChecksum(badHeader.data());
  std::vector<uint8_t> longer = valid;
  longer.push_back(0);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    TuningFileStatus status;
  } cases[] = {
      {"three zero bytes", std::vector<uint8_t>(3, 0), TuningFileStatus::kWrongSize},
      {"empty", {}, TuningFileStatus::kWrongSize},
      {"one byte more", longer, TuningFileStatus::kWrongSize},
      {"short", std::vector<uint8_t>(valid.begin(), valid.end() - 1), TuningFileStatus::kWrongSize},
      {"byte 100 changed", badChecksum, TuningFileStatus::kBadChecksum},
      {"header", badHeader, TuningFileStatus::kBadFormat},
  };
  for (const Case& c : cases) {
    const fs::path path = dir_ / "case.dat";
    WriteRaw(path, c.bytes);
    FullStateBlock read{};
    // A marker in the caller's block: a refused read must not have copied anything into it.
    read[7] = 0x42;
    const TuningFileResult result = ReadTuningFile(path, read);
    EXPECT_EQ(result.status, c.status) << c.name;
    EXPECT_EQ(read[7], 0x42) << c.name;  // untouched
  }
}

// What a file dialog may return besides a tuning file: each refused at once, without waiting for
// a pipe's writer or reading an endless device.
TEST_F(TuningFileTest, ReadRefusesWhatIsNotAFileOfBlockSize) {
  // Nobody opens the pipe for writing, so a plain blocking open for reading would hang the test
  // here.
  ASSERT_EQ(mkfifo((dir_ / "pipe").c_str(), 0600), 0);
  // 2 MiB of a regular file: opening it succeeds, so only the size is wrong and the file status
  // stays kOk.
  WriteRaw(dir_ / "big.slv", std::vector<uint8_t>(2 << 20, 0x5A));
  using files::FileStatus;
  struct Case {
    fs::path path;
    TuningFileStatus status;
    FileStatus file;
    // Stays 0 where the kind of file is the reason, as no system call failed; only the missing
    // file has an errno.
    int error;
  } cases[] = {
      {dir_ / "missing.slv", TuningFileStatus::kFileFailed, FileStatus::kCannotOpen, ENOENT},
      {dir_, TuningFileStatus::kFileFailed, FileStatus::kNotRegularFile, 0},
      {dir_ / "pipe", TuningFileStatus::kFileFailed, FileStatus::kNotRegularFile, 0},
      {"/dev/zero", TuningFileStatus::kFileFailed, FileStatus::kNotRegularFile, 0},
      {dir_ / "big.slv", TuningFileStatus::kWrongSize, FileStatus::kOk, 0},
  };
  for (const Case& c : cases) {
    FullStateBlock read{};
    const TuningFileResult result = ReadTuningFile(c.path, read);
    EXPECT_EQ(result.status, c.status) << c.path;
    EXPECT_EQ(result.file.status, c.file) << c.path;
    EXPECT_EQ(result.file.systemError, c.error) << c.path;
  }
}

}  // namespace
}  // namespace devlink
