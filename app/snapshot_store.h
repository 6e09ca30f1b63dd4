#pragma once
// Snapshots: whole tunings kept under a name, with a note, the time and the measurements the
// charts showed, in one folder the user can see and copy. Each is a tuning file of its own
// ("ID.slv", with "ID.CHANNEL.txt" for each measurement) and snapshots.json indexes them. The
// files' names come from the time, never from what the user typed, so a name cannot reach
// outside the folder. A damaged or lost index costs the names and notes, never the tunings:
// the tuning files in the folder are listed by their own names.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "eqmath/curve.h"
#include "link/full_state.h"

namespace app {

struct SnapshotMeasurement {
  std::string channel;  // params::EqChannel::name
  eqmath::Curve curve;
};

struct Snapshot {
  std::string id;  // the files' stem: "20261218-221500", with "-2" … when taken in one second
  std::string name;
  std::string note;
  std::string time;                   // ISO 8601, UTC: "2026-12-18T22:15:00Z"
  std::vector<std::string> channels;  // of the measurements kept with it
};

class SnapshotStore {
 public:
  explicit SnapshotStore(std::filesystem::path folder) : folder_(std::move(folder)) {}
  const std::filesystem::path& Folder() const { return folder_; }

  // Every snapshot, oldest first.
  std::vector<Snapshot> List() const;
  // Keeps a new one; empty when its files could not be written (why: errno, or 0).
  std::optional<Snapshot> Add(const std::string& name, const std::string& note,
                              const std::string& time, const devlink::FullStateBlock& block,
                              const std::vector<SnapshotMeasurement>& measurements,
                              int* why = nullptr);
  bool Rename(const std::string& id, const std::string& name);
  bool Remove(const std::string& id);
  // The tuning of a snapshot; false when its file is gone or no longer a valid tuning.
  bool Read(const std::string& id, devlink::FullStateBlock& block) const;
  std::vector<SnapshotMeasurement> Measurements(const std::string& id) const;
  std::filesystem::path TuningPath(const std::string& id) const;

 private:
  bool WriteIndex(const std::vector<Snapshot>& all) const;

  std::filesystem::path folder_;
};

// Only ids this store makes: digits and '-', so that an id from a damaged index or a file's
// name cannot name a path elsewhere.
bool IsSnapshotId(const std::string& id);

}  // namespace app
