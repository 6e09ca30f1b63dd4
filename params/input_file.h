#pragma once
// Reading a file the user picked, which may be anything: a folder, a named pipe that would wait
// for a writer, a device such as /dev/zero that never ends. Only a regular file is read, and
// only up to a limit, so a wrong pick is refused at once and never hangs or fills the caller.
#include <cstddef>
#include <filesystem>
#include <string>

namespace params {

enum class InputFileStatus {
  kOk,
  kCannotOpen,
  kNotRegularFile,  // a folder, a pipe, a device, a socket: refused before a byte is read
  kTooLarge,        // more than the limit
  kReadError,
};

struct InputFile {
  InputFileStatus status = InputFileStatus::kOk;
  int systemError = 0;  // errno for kCannotOpen and kReadError, else 0
  std::string bytes;    // the whole file when status is kOk, else empty
  bool Ok() const { return status == InputFileStatus::kOk; }
};

// Opens without blocking, refuses anything but a regular file, and reads at most limit bytes;
// a file with more is kTooLarge (one byte more is read to tell).
InputFile ReadInputFile(const std::filesystem::path& path, size_t limit);

}  // namespace params
