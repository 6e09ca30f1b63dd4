/*
 * Keeps each tuning as a file in one folder, with a JSON index beside them for names, notes, times
 * and channels. List joins the index with the tuning files found on disk. Add, Rename and Remove
 * change that joined list and write it back whole, so a tuning the index had lost gets its row
 * back at the next change. Ids and channel names become parts of file names, so both are checked
 * when they come from the index or the folder. No list is held in memory between calls.
 */
#include "app/snapshot_store.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iomanip>
#include <set>
#include <sstream>
#include <system_error>

#include "files/atomic_save.h"
#include "files/response_file.h"
#include "link/tuning_file.h"

namespace app {

namespace {

constexpr const char* kIndex = "snapshots.json";
constexpr const char* kTuningSuffix = ".slv";

// Everything but the digits and 'T' is dropped, so the stem holds only characters IsSnapshotId
// accepts. A time with neither gives "0", since an empty stem would leave the files without a
// name.
std::string StemOf(const std::string& time) {
  // "2026-12-18T22:15:00Z" → "20261218-221500"
  std::string stem;
  for (char c : time) {
    if (c >= '0' && c <= '9') stem += c;
    if (c == 'T') stem += '-';
  }
  return stem.empty() ? std::string("0") : stem;
}

std::string MeasurementFile(const std::string& id, const std::string& channel) {
  return id + "." + channel + ".txt";
}

// Channel names are the program's own ("front-left", "movie.centre"); anything else in an
// index is not taken for a file's name.
bool IsChannelName(const std::string& name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
  }) && name.find("..") == std::string::npos;
}

// A string of the index, or fallback where it is missing or not a string: an index edited by
// hand must not stop the list.
std::string StringAt(const nlohmann::json& row, const char* key, const std::string& fallback) {
  const auto it = row.find(key);
  return it != row.end() && it->is_string() ? it->get<std::string>() : fallback;
}

std::vector<Snapshot> ReadIndex(const std::filesystem::path& folder) {
  std::vector<Snapshot> all;
  std::ifstream in(folder / kIndex);
  if (!in) return all;
  // With exceptions off, a broken file parses to a discarded value. That is not an object, so the
  // test below returns the empty list.
  const nlohmann::json index = nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
  if (!index.is_object() || !index.contains("snapshots") || !index["snapshots"].is_array())
    return all;
  for (const nlohmann::json& row : index["snapshots"]) {
    if (!row.is_object()) continue;
    Snapshot s;
    s.id = StringAt(row, "id", {});
    if (!IsSnapshotId(s.id)) continue;
    s.name = StringAt(row, "name", s.id);
    s.note = StringAt(row, "note", {});
    s.time = StringAt(row, "time", {});
    if (row.contains("measurements") && row["measurements"].is_array()) {
      for (const nlohmann::json& c : row["measurements"])
        if (c.is_string() && IsChannelName(c.get<std::string>())) s.channels.push_back(c);
    }
    all.push_back(std::move(s));
  }
  return all;
}

// The measurements kept beside a snapshot's tuning: "ID.CHANNEL.txt".
std::vector<std::string> ChannelsOnDisk(const std::filesystem::path& folder,
                                        const std::string& id) {
  std::vector<std::string> channels;
  std::error_code ec;
  // The dot ends the id: the prefix for "20261218-221500" does not match the files of
  // "20261218-221500-2".
  const std::string prefix = id + ".";
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string file = entry.path().filename().string();
    if (!file.starts_with(prefix) || !file.ends_with(".txt")) continue;
    const std::string channel = file.substr(prefix.size(), file.size() - prefix.size() - 4);
    if (IsChannelName(channel)) channels.push_back(channel);
  }
  std::sort(channels.begin(), channels.end());
  return channels;
}

}  // namespace

// At most 39 characters, and '-' may not come first: "20261218-221500-2" passes, "-2" and "a1" do
// not. With no dot or slash allowed, an id stays one plain part of a file name.
bool IsSnapshotId(const std::string& id) {
  return !id.empty() && id.size() < 40 && id.front() != '-' &&
         std::all_of(id.begin(), id.end(),
                     [](char c) { return (c >= '0' && c <= '9') || c == '-'; });
}

std::filesystem::path SnapshotStore::TuningPath(const std::string& id) const {
  return folder_ / (id + kTuningSuffix);
}

std::vector<Snapshot> SnapshotStore::List() const {
  std::vector<Snapshot> all = ReadIndex(folder_);
  std::error_code ec;
  // Listed are the snapshots whose tuning is there, the index's and those it has lost.
  std::erase_if(all,
                [&](const Snapshot& s) { return !std::filesystem::exists(TuningPath(s.id), ec); });
  // Filled after the erase, so it holds just the ids still listed; the scan below uses it to keep
  // a tuning from being listed twice.
  std::set<std::string> known;
  for (const Snapshot& s : all)
    known.insert(s.id);
  std::vector<Snapshot> found;
  for (const auto& entry : std::filesystem::directory_iterator(folder_, ec)) {
    const std::filesystem::path& p = entry.path();
    const std::string id = p.stem().string();
    if (p.extension() != kTuningSuffix || !IsSnapshotId(id) || known.count(id)) continue;
    Snapshot s;
    s.id = id;
    // Name, note and time were kept only in the index, so the id stands in as the name and the
    // channels come from the files.
    s.name = id;
    s.channels = ChannelsOnDisk(folder_, id);
    found.push_back(std::move(s));
  }
  std::sort(found.begin(), found.end(),
            [](const Snapshot& a, const Snapshot& b) { return a.id < b.id; });
  all.insert(all.end(), found.begin(), found.end());
  return all;
}

// Replaces the whole index in one atomic save. The keys must stay in step with those ReadIndex
// looks up; "file" is written but not read back there.
bool SnapshotStore::WriteIndex(const std::vector<Snapshot>& all) const {
  nlohmann::json rows = nlohmann::json::array();
  for (const Snapshot& s : all) {
    rows.push_back({{"id", s.id},
                    {"name", s.name},
                    {"note", s.note},
                    {"time", s.time},
                    {"file", s.id + kTuningSuffix},
                    {"measurements", s.channels}});
  }
  const std::string text = nlohmann::json{{"snapshots", rows}}.dump(2) + "\n";
  return files::SaveAtomically(folder_ / kIndex,
                               {reinterpret_cast<const uint8_t*>(text.data()), text.size()})
      .Ok();
}

std::optional<Snapshot> SnapshotStore::Add(const std::string& name, const std::string& note,
                                           const std::string& time,
                                           const devlink::FullStateBlock& block,
                                           const std::vector<SnapshotMeasurement>& measurements,
                                           int* why) {
  if (why) *why = 0;
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  if (ec) {
    if (why) *why = ec.value();
    return std::nullopt;
  }
  // Read before the new tuning is written: afterwards the folder scan would find the new file and
  // list it a second time beside the row added below.
  std::vector<Snapshot> all = List();
  Snapshot s;
  s.name = name;
  s.note = note;
  s.time = time;
  const std::string stem = StemOf(time);
  s.id = stem;
  // An id is free when no tuning file has it. A second snapshot in the same second finds
  // "20261218-221500" taken and gets "20261218-221500-2", the next one "-3", so an existing tuning
  // is not overwritten.
  for (int n = 2; std::filesystem::exists(TuningPath(s.id), ec); ++n)
    s.id = stem + "-" + std::to_string(n);
  const files::FileResult written = devlink::WriteTuningFile(TuningPath(s.id), block);
  if (!written.Ok()) {
    if (why) *why = written.systemError;
    return std::nullopt;
  }
  // A measurement with a bad name, an empty curve or a failed save is left out of channels and
  // does not undo the snapshot.
  for (const SnapshotMeasurement& m : measurements) {
    if (!IsChannelName(m.channel) || m.curve.Empty()) continue;
    std::ostringstream text;
    text << "* Veltrano snapshot measurement: " << m.channel << "\n";
    text << std::setprecision(10);
    for (size_t i = 0; i < m.curve.hz.size(); ++i)
      text << m.curve.hz[i] << ' ' << m.curve.db[i] << '\n';
    const std::string bytes = text.str();
    if (files::SaveAtomically(folder_ / MeasurementFile(s.id, m.channel),
                              {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()})
            .Ok())
      s.channels.push_back(m.channel);
  }
  all.push_back(s);
  // The tuning is kept even when the index cannot be written: List finds it by its file.
  WriteIndex(all);
  return s;
}

bool SnapshotStore::Rename(const std::string& id, const std::string& name) {
  std::vector<Snapshot> all = List();
  auto it = std::find_if(all.begin(), all.end(), [&](const Snapshot& s) { return s.id == id; });
  if (it == all.end()) return false;
  it->name = name;
  return WriteIndex(all);
}

bool SnapshotStore::Remove(const std::string& id) {
  std::vector<Snapshot> all = List();
  auto it = std::find_if(all.begin(), all.end(), [&](const Snapshot& s) { return s.id == id; });
  if (it == all.end()) return false;
  std::error_code ec;
  // Goes by the folder and not by the row's channels, so measurement files the index does not name
  // are deleted too.
  for (const std::string& c : ChannelsOnDisk(folder_, id))
    std::filesystem::remove(folder_ / MeasurementFile(id, c), ec);
  // remove returns false without an error when the file is already gone, and that is no failure
  // here. On a real error the index stays as it was.
  if (!std::filesystem::remove(TuningPath(id), ec) && ec) return false;
  all.erase(it);
  return WriteIndex(all);
}

bool SnapshotStore::Read(const std::string& id, devlink::FullStateBlock& block) const {
  if (!IsSnapshotId(id)) return false;
  devlink::FullStateBlock read{};
  if (!devlink::ReadTuningFile(TuningPath(id), read).Ok()) return false;
  // A file that reads well can still hold a value out of range. Both checks work on a local block,
  // so the caller's block is unchanged when this returns false.
  if (devlink::FindValueOutOfRange(read.data())) return false;
  block = read;
  return true;
}

std::vector<SnapshotMeasurement> SnapshotStore::Measurements(const std::string& id) const {
  std::vector<SnapshotMeasurement> out;
  // Goes through List, so an unknown id gives an empty result. A measurement file that cannot be
  // read is skipped and the others are still returned.
  for (const Snapshot& s : List()) {
    if (s.id != id) continue;
    for (const std::string& c : s.channels) {
      const files::CurveRead read = files::ReadMeasurementFile(folder_ / MeasurementFile(id, c));
      if (!read.error) out.push_back({c, eqmath::Curve{read.curve.hz, read.curve.db}});
    }
  }
  return out;
}

}  // namespace app
