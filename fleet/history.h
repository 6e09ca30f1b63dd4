#pragma once
// Every status run, kept in an SQLite file: one row per room and run, so that the history of a
// room shows when it went offline or drifted.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "fleet/venue.h"

struct sqlite3;

namespace fleet {

struct HistoryRow {
  std::chrono::system_clock::time_point time;
  std::string room;
  bool online = false;
  int drifted = 0;
  uint64_t rejectedFrames = 0;
  std::string fault;  // the port fault sentence, in Chinese as every file keeps it
};

// What the history says about a room across every run.
struct RoomRecord {
  uint64_t rejectedFrames = 0;
  std::optional<std::chrono::system_clock::time_point> lastSeen;
};

class History {
 public:
  // Opens or creates the file; error says why not when it is not usable.
  static std::optional<History> Open(const std::filesystem::path& path, std::string* error);
  History(History&& other) noexcept;
  History& operator=(History&&) = delete;
  History(const History&) = delete;
  ~History();

  // One run: a row per room, all in one transaction, at the time the room answered or, for a
  // room offline, at the run's time. False with the reason in error.
  bool Record(std::chrono::system_clock::time_point time, const std::vector<RoomStatus>& rooms,
              std::string* error);
  // The room's rows, oldest first.
  std::vector<HistoryRow> RowsOf(const std::string& room) const;
  RoomRecord RecordOf(const std::string& room) const;

 private:
  explicit History(::sqlite3* db) : db_(db) {}
  ::sqlite3* db_;
};

}  // namespace fleet
