// The fleet room's parts without a device: the inventory, drift by name, the metrics text and
// the history file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "devicesim/device_state.h"
#include "fleet/history.h"
#include "fleet/inventory.h"
#include "fleet/metrics.h"
#include "fleet/venue.h"
#include "link/tuning_file.h"
#include "params/names.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

class Folder : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder_.ok()); }
  fs::path Write(const std::string& name, const std::string& text) const {
    // Lets a name contain folders, as in "venue/inv.yaml".
    fs::create_directories((dir_ / name).parent_path());
    // The temporary stream closes at the end of the statement, so the file is complete on return.
    std::ofstream(dir_ / name) << text;
    return dir_ / name;
  }
  testsupport::TempFolder folder_{"veltrano-fleet"};
  // Must stay declared after folder_: members are initialised in declaration order, and this one
  // asks folder_ for its path.
  const fs::path& dir_ = folder_.path();
};

using Inventory = Folder;

TEST_F(Inventory, TuningPathsAreRelativeToTheInventorysFolderAndTagsSelect) {
  fs::create_directories(dir_ / "golden");
  ASSERT_TRUE(
      devlink::WriteTuningFile(dir_ / "golden/a.slv", devicesim::DeviceState::FactoryBlock()).Ok());
  // The inventory lies in venue/, so "../golden/a.slv" reaches the file only if resolved from
  // there and not from the working directory. The second room names the same file by its absolute
  // path.
  const fs::path path = Write("venue/inv.yaml",
                              "rooms:\n"
                              "  - name: KTV-101\n"
                              "    port: socket://127.0.0.1:4001\n"
                              "    tuning: ../golden/a.slv\n"
                              "    tags: [floor-1, large]\n"
                              "  - name: KTV-102\n"
                              "    port: COM2\n"
                              "    tuning: " +
                                  (dir_ / "golden/a.slv").string() + "\n");
  const fleet::InventoryResult r = fleet::LoadInventory(path);
  ASSERT_TRUE(r.inventory) << params::Render(r.error);
  ASSERT_EQ(r.inventory->rooms.size(), 2u);
  const fleet::Room& first = r.inventory->rooms[0];
  EXPECT_EQ(first.name, "KTV-101");
  EXPECT_EQ(first.line, 2);
  // Both sides are normalised because the loaded path may still contain "venue/..", and the
  // temporary folder may lie behind a symbolic link.
  EXPECT_EQ(fs::weakly_canonical(first.tuningPath), fs::weakly_canonical(dir_ / "golden/a.slv"));
  // Loading also reads the tuning file, which is why it had to be written first.
  EXPECT_EQ(first.tuning, devicesim::DeviceState::FactoryBlock());
  EXPECT_EQ(first.tags, (std::vector<std::string>{"floor-1", "large"}));
  ASSERT_EQ(fleet::RoomsTagged(*r.inventory, "large").size(), 1u);
  // An empty tag selects every room, including KTV-102, which has no tags.
  EXPECT_EQ(fleet::RoomsTagged(*r.inventory, "").size(), 2u);
  // The result points into the inventory's own list, so it is valid only as long as that list is
  // unchanged.
  EXPECT_EQ(fleet::FindRoom(*r.inventory, "KTV-102"), &r.inventory->rooms[1]);
}

TEST(SafeFileName, KeepsEveryNameInItsFolder) {
  for (const char* good : {"KTV-101", "包厢 8", "room_1.b"})
    EXPECT_TRUE(fleet::IsSafeFileName(good));
  // Besides separators and control characters, a leading dot or hyphen is refused, though a dot
  // inside a name is fine.
  for (const char* bad : {"", ".", "..", "../up", "a/b", ".hidden", "-rf", "a\\b", "tab\there"})
    EXPECT_FALSE(fleet::IsSafeFileName(bad)) << bad;
  EXPECT_FALSE(fleet::IsSafeFileName(std::string(201, 'a')));
}

TEST(Drift, NamesTheParametersThatDifferAsTheToolSpellsThem) {
  devlink::FullStateBlock wanted = devicesim::DeviceState::FactoryBlock();
  devlink::FullStateBlock reported = wanted;
  EXPECT_TRUE(fleet::DriftedNames(wanted, reported).empty());
  for (const char* name : {"front-left.band3.gain", "music.volume"}) {
    // Both lookups are dereferenced unchecked, so a name used here must exist as a parameter and
    // as a block field.
    const params::NamedParameter& p = *params::FindParameterName(name);
    const devlink::BlockField& f = *devlink::FindBlockField(p.number, p.sub);
    // Only reported is changed, by two steps of the parameter, so these two fields are the whole
    // difference.
    devlink::WriteBlockField(reported.data(), f,
                             devlink::ReadBlockField(wanted.data(), f) + p.step * 2);
  }
  // The result is not in the order of the changes above: music.volume was changed last and comes
  // first.
  EXPECT_EQ(fleet::DriftedNames(wanted, reported),
            (std::vector<std::string>{"music.volume", "front-left.band3.gain"}));
}

TEST(Metrics, EscapesLabelValuesAsTheFormatRequires) {
  EXPECT_EQ(fleet::EscapeLabelValue("KTV-101"), "KTV-101");
  // A quote, a backslash and a newline each become two characters, the first a backslash; a raw
  // newline would end the metric's line.
  EXPECT_EQ(fleet::EscapeLabelValue("a\"b\\c\nd"), "a\\\"b\\\\c\\nd");
  // The first room's name contains a quote, so the lines below also show that labels are escaped
  // in the full text.
  const std::string text = fleet::PrometheusText(
      {{"V\"1", true, 2, 5,
        std::chrono::system_clock::time_point(std::chrono::seconds(1700000000))},
       {"dead", false, 0, 0, std::nullopt}});
  EXPECT_NE(text.find("veltrano_room_online{room=\"V\\\"1\"} 1\n"), std::string::npos) << text;
  EXPECT_NE(text.find("veltrano_room_drifted_parameters{room=\"V\\\"1\"} 2\n"), std::string::npos);
  EXPECT_NE(text.find("# TYPE veltrano_room_rejected_frames_total counter\n"), std::string::npos);
  EXPECT_NE(text.find("veltrano_room_rejected_frames_total{room=\"V\\\"1\"} 5\n"),
            std::string::npos);
  EXPECT_NE(text.find("veltrano_room_last_seen_timestamp_seconds{room=\"V\\\"1\"} 1700000000\n"),
            std::string::npos);
  // A room never seen has no time rather than 1970.
  EXPECT_EQ(text.find("veltrano_room_last_seen_timestamp_seconds{room=\"dead\"}"),
            std::string::npos);
}

using HistoryFile = Folder;

TEST_F(HistoryFile, KeepsARowPerRoomAndRunAndWhenEachWasLastSeen) {
  using std::chrono::seconds;
  using Time = std::chrono::system_clock::time_point;
  std::string error;
  {
    // Declared in an inner scope so that this History is destroyed before the file is opened
    // again; what is read later must come from the file.
    std::optional<fleet::History> h = fleet::History::Open(dir_ / "h.sqlite", &error);
    ASSERT_TRUE(h) << error;
    // It answered a second into the run: that is when it was seen.
    fleet::RoomStatus up{"A", true, {"music.volume"}, {}, 3, std::nullopt, Time(seconds(101))};
    fleet::RoomStatus down{"B", false,        {},    params::Literal("socket://x 拒绝连接"),
                           0,   std::nullopt, Time{}};
    ASSERT_TRUE(h->Record(Time(seconds(100)), {up, down}, &error)) << error;
    // up keeps its time of 101 s, yet the second run records the room as offline and must not
    // count as a sighting.
    up.online = false;
    up.drifted.clear();
    up.rejectedFrames = 0;
    up.error = params::Literal("gone");
    ASSERT_TRUE(h->Record(Time(seconds(400)), {up}, &error)) << error;
  }
  // Read back from the file by a new run.
  std::optional<fleet::History> h = fleet::History::Open(dir_ / "h.sqlite", &error);
  ASSERT_TRUE(h) << error;
  const std::vector<fleet::HistoryRow> rows = h->RowsOf("A");
  ASSERT_EQ(rows.size(), 2u);
  // The row carries the time the room answered, 101 s, not the run's start at 100 s.
  EXPECT_EQ(rows[0].time, Time(seconds(101)));
  EXPECT_TRUE(rows[0].online);
  // Of the drifted names only their number comes back.
  EXPECT_EQ(rows[0].drifted, 1);
  EXPECT_EQ(rows[1].fault, "gone");
  EXPECT_FALSE(rows[1].online);
  const fleet::RoomRecord a = h->RecordOf("A");
  // Still 3 after a second run that reported 0.
  EXPECT_EQ(a.rejectedFrames, 3u);
  EXPECT_EQ(a.lastSeen, Time(seconds(101)));
  // B was offline in its only run, so it has no time at all rather than 1970.
  EXPECT_FALSE(h->RecordOf("B").lastSeen);
  EXPECT_EQ(h->RowsOf("B").at(0).fault, "socket://x 拒绝连接");
  // An unknown room gives an empty list, not a failure.
  EXPECT_TRUE(h->RowsOf("C").empty());
}

TEST_F(HistoryFile, AFileThatIsNoDatabaseIsRefused) {
  // A SQLite database begins with a fixed header, which a file full of "x" does not have.
  Write("h.sqlite", std::string(4096, 'x'));
  std::string error;
  EXPECT_FALSE(fleet::History::Open(dir_ / "h.sqlite", &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
