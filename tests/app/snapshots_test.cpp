// Snapshots: the store in its folder, across a restart and a damaged index, and the window's
// list against the simulated device.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <set>

#include "app/main_window.h"
#include "app/snapshot_store.h"
#include "app/snapshots_dialog.h"
#include "devicesim/device_state.h"
#include "link/tuning_diff.h"
#include "params/edit_history.h"
#include "params/names.h"
#include "tests/app/simulated_device.h"

namespace {

using testsupport::PumpUntil;

// The volume is the one thing that sets two of these blocks apart, so a mix-up between snapshots
// shows when they are compared. The value goes in before the seal, which is then made over the
// block as it is returned.
devlink::FullStateBlock TuningWith(double musicVolume) {
  devlink::FullStateBlock block = devicesim::DeviceState::FactoryBlock();
  devlink::SetBlockValue(block, *params::FindParameterName("music.volume"), musicVolume);
  devlink::SealFullStateBlock(block.data());
  return block;
}

// Twelve points with rising frequencies, from 20 Hz and 70 dB to 2880 Hz and 75.5 dB. The values
// are whole numbers and halves, which a double holds exactly, so the curve read back from its text
// file can be compared with ==.
eqmath::Curve Measurement() {
  eqmath::Curve c;
  for (int i = 0; i < 12; ++i) {
    c.hz.push_back(20.0 * (i + 1) * (i + 1));
    c.db.push_back(70.0 + i * 0.5);
  }
  return c;
}

// Walks subfolders too and lists folders as well as files, so a comparison with the result also
// catches anything extra under the folder.
std::set<std::string> FilesIn(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
    names.insert(std::filesystem::relative(e.path(), folder).string());
  return names;
}

TEST(SnapshotStore, KeepsItsSnapshotsAcrossARestartAndADamagedIndex) {
  QTemporaryDir dir;
  const std::filesystem::path root = dir.path().toStdString();
  const std::filesystem::path folder = root / "snapshots";
  {
    app::SnapshotStore store(folder);
    // Taken in the same second; a name that looks like a path stays a name.
    ASSERT_TRUE(store.Add("Room A", "before EQ", "2026-12-18T22:15:00Z", TuningWith(10),
                          {{"front-left", Measurement()}}));
    ASSERT_TRUE(store.Add("../../escaped", "", "2026-12-18T22:15:00Z", TuningWith(20), {}));
  }
  // The file names come from the time and not from the name: 2026-12-18T22:15:00Z gives
  // 20261218-221500, and the second snapshot of that second gets -2. A measurement puts its
  // channel between the id and .txt.
  EXPECT_EQ(FilesIn(root),
            (std::set<std::string>{"snapshots", "snapshots/20261218-221500.slv",
                                   "snapshots/20261218-221500.front-left.txt",
                                   "snapshots/20261218-221500-2.slv", "snapshots/snapshots.json"}));
  // A restart: a new store on the same folder.
  app::SnapshotStore store(folder);
  std::vector<app::Snapshot> all = store.List();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].name, "Room A");
  EXPECT_EQ(all[0].note, "before EQ");
  EXPECT_EQ(all[0].time, "2026-12-18T22:15:00Z");
  EXPECT_EQ(all[0].channels, std::vector<std::string>{"front-left"});
  EXPECT_EQ(all[1].name, "../../escaped");
  devlink::FullStateBlock read{};
  ASSERT_TRUE(store.Read(all[1].id, read));
  EXPECT_EQ(read, TuningWith(20));
  const auto measured = store.Measurements(all[0].id);
  ASSERT_EQ(measured.size(), 1u);
  EXPECT_EQ(measured[0].curve.hz, Measurement().hz);
  EXPECT_EQ(measured[0].curve.db, Measurement().db);

  ASSERT_TRUE(store.Rename(all[1].id, "Room B"));
  // A second store on the folder sees the new name only if the rename reached the disk.
  EXPECT_EQ(app::SnapshotStore(folder).List()[1].name, "Room B");

  // A damaged index loses the names, never the tunings.
  std::ofstream(folder / "snapshots.json") << "{\"snapshots\": [ {\"id\": \"../../etc/passwd";
  // The same store is asked again after its index was overwritten behind its back, so the list has
  // to come from the folder as it is now. The text breaks off inside a string, and the ids stand
  // in for the lost names.
  all = store.List();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].id, "20261218-221500");
  EXPECT_EQ(all[0].name, "20261218-221500");
  ASSERT_TRUE(store.Read(all[0].id, read));
  EXPECT_EQ(read, TuningWith(10));
  // An index of the wrong shapes, as a hand could edit it, is read as far as it makes sense.
  std::ofstream(folder / "snapshots.json")
      << R"({"snapshots": [{"id": 5}, {"id": "20261218-221500", "name": ["x"], "note": 1,)"
      << R"( "measurements": "front-left"}, 7, {"id": "20261218-221500-2", "name": "Room B"}]})";
  // The entry with a number for its id and the bare 7 add no rows. The first snapshot has a list
  // for a name and a number for a note, so it falls back to its id and an empty note, while the
  // sound entry beside it keeps Room B.
  all = store.List();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].name, "20261218-221500");
  EXPECT_EQ(all[0].note, "");
  EXPECT_EQ(all[1].name, "Room B");
  // Taking the next one writes the index anew, with what was found.
  ASSERT_TRUE(store.Add("Room C", "", "2026-12-18T23:00:00Z", TuningWith(30), {}));
  EXPECT_EQ(app::SnapshotStore(folder).List().size(), 3u);

  // The list in all dates from before Room C was added, but its first id still names the oldest
  // snapshot. Removing that one takes its measurement file along with the tuning.
  ASSERT_TRUE(store.Remove(all[0].id));
  all = store.List();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_FALSE(std::filesystem::exists(folder / "20261218-221500.slv"));
  EXPECT_FALSE(std::filesystem::exists(folder / "20261218-221500.front-left.txt"));
  // A snapshot whose file went away is not listed.
  std::filesystem::remove(store.TuningPath(all[0].id));
  // Of the three, one was removed and another lost its file, which leaves Room C.
  EXPECT_EQ(store.List().size(), 1u);
}

// Ids become parts of file names, so the empty string, dots, slashes, letters and a leading dash
// are all refused, while the suffix for a repeated second is accepted.
TEST(SnapshotStore, IdsAreNeverPaths) {
  for (const char* id : {"", "..", "../x", "a", "-1", "/tmp/x", "1/2"})
    EXPECT_FALSE(app::IsSnapshotId(id)) << id;
  EXPECT_TRUE(app::IsSnapshotId("20261218-221500-2"));
}

class SnapshotsWindow : public testsupport::SimulatedDeviceTest {
 protected:
  void SetUp() override {
    SimulatedDeviceTest::SetUp();
    // Being online is not enough: the tests compare whole states, so the window must first show
    // everything the device holds.
    ASSERT_TRUE(WindowShowsTheDevice());
    window_->SetSnapshotFolder(folder_.path());
  }
  // The snapshots window must have been opened through the menu first, since its buttons are
  // reached through it.
  void Press(const char* action) { window_->Snapshots()->Button(action)->click(); }
  // Outlives the windows, which TearDown destroys before the fixture's members go, and so carries
  // the snapshots over a window restart.
  QTemporaryDir folder_;
};

TEST_F(SnapshotsWindow, TakesRestoresAsOneStepAndTakesAsB) {
  const devlink::FullStateBlock taken = devlink::BuildFullStateBlock(*window_);
  Choose(cmd::kSnapshots);
  ASSERT_NE(window_->Snapshots(), nullptr);
  EXPECT_TRUE(window_->Snapshots()->isVisible());
  // Set before the click, because taking a snapshot asks for its name while the click is being
  // handled.
  dialogs_.textAnswer = QStringLiteral("客厅");
  Press("take");
  ASSERT_EQ(window_->Snapshots()->Rows()->topLevelItemCount(), 1);
  EXPECT_EQ(window_->Snapshots()->Rows()->topLevelItem(0)->text(0), QStringLiteral("客厅"));
  EXPECT_EQ(window_->StatusText(0), QStringLiteral("已保存快照: 客厅"));

  // Two edits later, the snapshot is restored as one step, and the device gets it.
  const params::NamedParameter& level = *params::FindParameterName("music.volume");
  const params::NamedParameter& gain = *params::FindParameterName("front-left.band2.gain");
  window_->TakeValues(std::vector<params::EditValue>{{level.number, level.sub, 7}},
                      QStringLiteral("a"));
  window_->TakeValues(std::vector<params::EditValue>{{gain.number, gain.sub, -3}},
                      QStringLiteral("b"));
  const devlink::FullStateBlock edited = devlink::BuildFullStateBlock(*window_);
  // Counted after both edits, so that the restore alone accounts for the one step more, though it
  // changes two parameters.
  const size_t steps = window_->History().UndoCount();
  Press("restore");
  EXPECT_EQ(window_->History().UndoCount(), steps + 1);
  EXPECT_EQ(window_->StatusText(0), QStringLiteral("恢复快照: 客厅"));
  EXPECT_TRUE(devlink::DiffTunings(devlink::BuildFullStateBlock(*window_), taken).empty());
  // The window has the restored values at once, but the device receives them over the link, so
  // this comparison has to wait.
  EXPECT_TRUE(PumpUntil([&] { return devlink::DiffTunings(sim_->StateBlock(), taken).empty(); }));
  // One undo must bring back both edits together, volume 7 and gain -3.
  window_->UndoEdit();
  EXPECT_TRUE(devlink::DiffTunings(devlink::BuildFullStateBlock(*window_), edited).empty());

  // Across a restart of the window the snapshot is still there, and becomes B.
  window_.reset();
  window_ = std::make_unique<RingWnd_window>(link_, dialogs_);
  ASSERT_TRUE(PumpUntil([this] { return window_->IsOnline(); }));
  window_->SetSnapshotFolder(folder_.path());
  Choose(cmd::kSnapshots);
  ASSERT_EQ(window_->Snapshots()->Rows()->topLevelItemCount(), 1);
  Press("b");
  EXPECT_TRUE(window_->HasB());
  // Taking the snapshot as B leaves A in use.
  EXPECT_TRUE(window_->windowTitle().endsWith(QStringLiteral("[A 在用]")));
  Press("compare");
  ASSERT_NE(window_->Differences(), nullptr);
  EXPECT_EQ(window_->Differences()->windowTitle(), QStringLiteral("与快照 客厅的不同"));
}

}  // namespace
