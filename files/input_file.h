#pragma once
// Reading a file the user picked, which may be anything: a folder, a named pipe that would wait
// for a writer, a device such as /dev/zero that never ends. Only a regular file is read, and
// only up to a limit, so a wrong pick is refused at once and never hangs or fills the caller.
#include <cstddef>
#include <filesystem>
#include <string>

#include "files/file_result.h"

namespace files {

struct InputFile {
  // kOk, kCannotOpen, kReadError, kNotRegularFile (a folder, a pipe, a device, a socket:
  // refused before a byte is read) or kTooLarge (more than the limit).
  FileResult result;
  std::string bytes;  // the whole file when result is kOk, else empty
  bool Ok() const { return result.Ok(); }
};

// Opens without blocking, refuses anything but a regular file, and reads at most limit bytes;
// a file with more is kTooLarge (one byte more is read to tell).
InputFile ReadInputFile(const std::filesystem::path& path, size_t limit);

}  // namespace files
