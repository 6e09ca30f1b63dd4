#pragma once
// Tuning-data files: exactly one full-state block, nothing else.
#include <filesystem>

#include "link/full_state.h"

namespace devlink {

enum class TuningFileStatus {
  kOk,
  kCannotOpen,  // the file to read does not open
  kReadError,
  kWrongSize,  // not exactly 526 bytes
  kBadFormat,  // header or trailer missing
  kBadChecksum,
  kCannotCreate,  // the temporary file next to the target cannot be created
  kWriteError,    // writing, syncing or renaming failed; the old file is untouched
};

struct TuningFileResult {
  TuningFileStatus status = TuningFileStatus::kOk;
  int systemError = 0;  // errno for the open, read and write kinds, else 0
  bool Ok() const { return status == TuningFileStatus::kOk; }
};

// Fills block only when the whole file is a valid block; otherwise block is left as it was.
TuningFileResult ReadTuningFile(const std::filesystem::path& path, FullStateBlock& block);

// Writes a temporary file in the same folder, syncs it and renames it over path, so a failed
// save never destroys the file that was there. An existing file keeps its permissions.
TuningFileResult WriteTuningFile(const std::filesystem::path& path, const FullStateBlock& block);

}  // namespace devlink
