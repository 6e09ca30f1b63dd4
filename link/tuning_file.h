#pragma once
// Tuning-data files: exactly one full-state block, nothing else.
#include <cstdint>
#include <filesystem>
#include <span>

#include "link/full_state.h"

namespace devlink {

enum class TuningFileStatus {
  kOk,
  kCannotOpen,  // the file to read does not open
  kReadError,
  kNotRegularFile,  // a folder, a pipe, a device: refused before anything is read
  kWrongSize,       // not exactly 526 bytes
  kBadFormat,       // header or trailer missing
  kBadChecksum,
  kCannotCreate,  // the temporary file next to the target cannot be created
  kWriteError,    // writing, syncing or renaming failed; the old file is untouched
  kNotWritable,   // the existing file is not one the saver may replace; it is untouched
  kUnsafeLink,    // a link of another user in a shared folder, not followed; nothing written
};

struct TuningFileResult {
  TuningFileStatus status = TuningFileStatus::kOk;
  int systemError = 0;  // errno for the open, read and write kinds, else 0
  bool Ok() const { return status == TuningFileStatus::kOk; }
};

// Fills block only when the whole file is a valid block; otherwise block is left as it was.
// Reads regular files only, without blocking, and never more than one byte past a block.
TuningFileResult ReadTuningFile(const std::filesystem::path& path, FullStateBlock& block);

// Writes an unnamed file in the same folder, syncs it, and only then gives it its name: path
// itself when nothing is there, else a temporary name ".NAME.tmp-PID-N" that is at once renamed
// over path. A failed save never destroys the file that was there and leaves nothing behind; a
// save killed between that link and the rename leaves one temporary, which the next save into
// the folder removes (RemoveStaleTemporaries). A symlink is written through to its target, also a
// target not there yet, where the kernel would follow it too (protected_symlinks): in a sticky
// folder that every user may write, only a link of the saver's own or of the folder's owner.
// An existing file is replaced only when it is a regular file whose permission bits let the
// saver write it (also for root: a file marked read-only stays as it is) and when the new one can
// keep its owner, group and permissions.
TuningFileResult WriteTuningFile(const std::filesystem::path& path, const FullStateBlock& block);
// The same for any content: other files the program writes (an exported filter list) are
// saved as safely.
TuningFileResult SaveFile(const std::filesystem::path& path, std::span<const uint8_t> bytes);

// Removes the temporaries in folder that saves killed before their rename left: only regular
// files named ".NAME.tmp-PID-N" whose process is gone, and in a sticky folder only the saver's
// own. Returns how many it removed.
int RemoveStaleTemporaries(const std::filesystem::path& folder);

}  // namespace devlink
