/*
 * Keeps status runs in an SQLite table and answers questions about one room from it. Open prepares
 * the schema and hands the connection to a History, which closes it on destruction. Record writes
 * a run as one transaction; RowsOf and RecordOf read back by room, which the index serves. Times
 * are stored as whole seconds, so a fraction does not survive the round trip. The reading methods
 * have no error output: a query that cannot be prepared gives an empty result.
 */
#include "fleet/history.h"

#include <sqlite3.h>

namespace fleet {

namespace {

// Run on every Open. IF NOT EXISTS leaves an existing table as it is, so a column added here does
// not reach files already created.
constexpr char kSchema[] =
    "CREATE TABLE IF NOT EXISTS status_runs ("
    " time INTEGER NOT NULL,"  // seconds since the epoch
    " room TEXT NOT NULL,"
    " online INTEGER NOT NULL,"
    " drifted INTEGER NOT NULL,"
    " rejected_frames INTEGER NOT NULL,"
    " fault TEXT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS status_runs_room ON status_runs (room, time);";

int64_t Seconds(std::chrono::system_clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

std::chrono::system_clock::time_point FromSeconds(int64_t s) {
  return std::chrono::system_clock::time_point(std::chrono::seconds(s));
}

// A prepared statement that finalises itself.
class Statement {
 public:
  // When preparing fails s_ stays null, which operator bool reports, and the reason remains with
  // the connection for sqlite3_errmsg.
  Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &s_, nullptr); }
  ~Statement() { sqlite3_finalize(s_); }
  // A copy would finalise the same statement a second time.
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  sqlite3_stmt* get() const { return s_; }
  explicit operator bool() const { return s_ != nullptr; }

 private:
  sqlite3_stmt* s_ = nullptr;
};

// SQL NULL becomes an empty string. The text is copied because SQLite's pointer does not outlast
// the next step of the statement.
std::string Column(sqlite3_stmt* s, int i) {
  const unsigned char* text = sqlite3_column_text(s, i);
  return text == nullptr ? std::string() : reinterpret_cast<const char*>(text);
}

}  // namespace

std::optional<History> History::Open(const std::filesystem::path& path, std::string* error) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    *error = db != nullptr ? sqlite3_errmsg(db) : "out of memory";
    // SQLite usually returns a handle even when opening fails, and it must be closed, but after
    // its message has been copied. Closing a null handle does nothing.
    sqlite3_close(db);
    return std::nullopt;
  }
  // Two runs at once (the timer and a technician) wait for each other instead of failing.
  sqlite3_busy_timeout(db, 10000);
  char* message = nullptr;
  if (sqlite3_exec(db, kSchema, nullptr, nullptr, &message) != SQLITE_OK) {
    *error = message != nullptr ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    sqlite3_close(db);
    return std::nullopt;
  }
  return History(db);
}

// Open returns through this move. Clearing the source keeps the temporary's destructor from
// closing the connection that the new object now owns.
History::History(History&& other) noexcept : db_(other.db_) {
  other.db_ = nullptr;
}

History::~History() {
  sqlite3_close(db_);
}

bool History::Record(std::chrono::system_clock::time_point time,
                     const std::vector<RoomStatus>& rooms, std::string* error) {
  // The message is taken before the ROLLBACK, since the next call on the connection can replace
  // it.
  auto fail = [&] {
    *error = sqlite3_errmsg(db_);
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  };
  // IMMEDIATE asks for the write lock here, so the wait for another writer falls before the first
  // insert. When it fails no transaction is open, hence no rollback.
  if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
    *error = sqlite3_errmsg(db_);
    return false;
  }
  Statement insert(db_,
                   "INSERT INTO status_runs (time, room, online, drifted, rejected_frames, fault) "
                   "VALUES (?, ?, ?, ?, ?, ?)");
  if (!insert) return fail();
  for (const RoomStatus& r : rooms) {
    sqlite3_stmt* s = insert.get();
    const std::string fault = params::Render(r.error);
    // An online room at the moment it answered, so the metrics and the history agree on it.
    sqlite3_bind_int64(s, 1, Seconds(r.online ? r.seen : time));
    sqlite3_bind_text(s, 2, r.room.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(s, 3, r.online ? 1 : 0);
    sqlite3_bind_int64(s, 4, static_cast<int64_t>(r.drifted.size()));
    sqlite3_bind_int64(s, 5, static_cast<int64_t>(r.rejectedFrames));
    sqlite3_bind_text(s, 6, fault.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(s) != SQLITE_DONE) return fail();
    // A statement must be reset before it runs again. Bindings survive the reset, but each pass
    // sets all six anew.
    sqlite3_reset(s);
  }
  // A COMMIT that fails can leave the transaction open, so this path rolls back too.
  if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return fail();
  return true;
}

std::vector<HistoryRow> History::RowsOf(const std::string& room) const {
  std::vector<HistoryRow> rows;
  // Rows with the same second are ordered by rowid, which normally is the order they were inserted
  // in.
  Statement select(db_,
                   "SELECT time, online, drifted, rejected_frames, fault FROM status_runs "
                   "WHERE room = ? ORDER BY time, rowid");
  if (!select) return rows;
  sqlite3_bind_text(select.get(), 1, room.c_str(), -1, SQLITE_TRANSIENT);
  while (sqlite3_step(select.get()) == SQLITE_ROW) {
    sqlite3_stmt* s = select.get();
    HistoryRow row;
    row.time = FromSeconds(sqlite3_column_int64(s, 0));
    row.room = room;
    row.online = sqlite3_column_int(s, 1) != 0;
    row.drifted = sqlite3_column_int(s, 2);
    row.rejectedFrames = static_cast<uint64_t>(sqlite3_column_int64(s, 3));
    row.fault = Column(s, 4);
    rows.push_back(std::move(row));
  }
  return rows;
}

RoomRecord History::RecordOf(const std::string& room) const {
  RoomRecord record;
  // An aggregate without GROUP BY gives one row even for an unknown room. The CASE has no ELSE, so
  // offline rows count as NULL and MAX skips them: online at 100 and offline at 200 gives 100.
  Statement select(db_,
                   "SELECT SUM(rejected_frames), MAX(CASE WHEN online THEN time END) "
                   "FROM status_runs WHERE room = ?");
  if (!select) return record;
  sqlite3_bind_text(select.get(), 1, room.c_str(), -1, SQLITE_TRANSIENT);
  if (sqlite3_step(select.get()) == SQLITE_ROW) {
    record.rejectedFrames = static_cast<uint64_t>(sqlite3_column_int64(select.get(), 0));
    // Without this test a room never online would appear as last seen at the epoch, since NULL
    // reads as 0.
    if (sqlite3_column_type(select.get(), 1) != SQLITE_NULL)
      record.lastSeen = FromSeconds(sqlite3_column_int64(select.get(), 1));
  }
  return record;
}

}  // namespace fleet
