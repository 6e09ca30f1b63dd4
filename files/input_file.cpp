#include "files/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace files {

namespace {

InputFile Refused(FileStatus status, int error = 0) {
  InputFile file;
  file.result = {status, error};
  return file;
}

}  // namespace

InputFile ReadInputFile(const std::filesystem::path& path, size_t limit) {
  // Looked at before the open, so that a serial port or tape picked by mistake is not even
  // opened (an open can raise a modem line or rewind); fstat below closes the gap after it.
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return Refused(FileStatus::kCannotOpen, errno);
  if (!S_ISREG(info.st_mode)) return Refused(FileStatus::kNotRegularFile);
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return Refused(FileStatus::kCannotOpen, errno);
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    return Refused(FileStatus::kNotRegularFile);
  }
  InputFile file;
  file.bytes.resize(limit + 1);
  size_t done = 0;
  while (done < file.bytes.size()) {
    const ssize_t n = read(fd, file.bytes.data() + done, file.bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      close(fd);
      return Refused(FileStatus::kReadError, error);
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  close(fd);
  if (done > limit) return Refused(FileStatus::kTooLarge);
  file.bytes.resize(done);
  return file;
}

}  // namespace files
