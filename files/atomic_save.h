#pragma once
// Saving a file the user named so that a failed or killed save never destroys what was there.
#include <cstdint>
#include <filesystem>
#include <span>

#include "files/file_result.h"

namespace files {

// Writes an unnamed file in the same folder (O_TMPFILE), syncs it, and only then gives it its
// name with linkat: path itself when nothing is there, so that no other name ever shows.
// Replacing a file needs a name to rename over it: the finished file is linked as a temporary
// ".NAME.veltrano-save-" and 16 random hex digits and at once renamed over path. Where the file
// system has no unnamed files, the new file is created under such a name. A saver holds an
// exclusive flock on its file from before it has any name until it is closed, after the rename.
//
// A failed save never destroys the file that was there and leaves nothing behind; a save killed
// between the link and the rename leaves one temporary, which the next save into the folder
// removes (RemoveStaleTemporaries). A symlink is written through to its target, also a target
// not there yet, where the kernel would follow it too (protected_symlinks): in a sticky folder
// that every user may write, only a link of the saver's own or of the folder's owner. An
// existing file is replaced only when it is a regular file whose permission bits let the saver
// write it (also for root: a file marked read-only stays as it is) and when the new one can keep
// its owner, group and permissions.
FileResult SaveAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes);

// Removes the temporaries in folder that killed saves of size bytes left, and nothing else: a
// file is removed only when its name is a temporary's, it is a regular file of exactly size
// bytes (not 0) with one link, it belongs to the user who runs this (root included), the user may
// write and search the folder, and its lock can be taken, which no live saver allows in any PID
// namespace. Returns how many it removed.
int RemoveStaleTemporaries(const std::filesystem::path& folder, uintmax_t size);

}  // namespace files
