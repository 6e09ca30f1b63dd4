#pragma once
// Saving a file the user named so that a failed or killed save never destroys what was there.
#include <cstdint>
#include <filesystem>
#include <span>

#include "files/file_result.h"

namespace files {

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
FileResult SaveAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes);

// Removes the temporaries in folder that saves killed before their rename left: only regular
// files named ".NAME.tmp-PID-N" whose process is gone, and in a sticky folder only the saver's
// own. Returns how many it removed.
int RemoveStaleTemporaries(const std::filesystem::path& folder);

}  // namespace files
