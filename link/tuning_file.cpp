#include "link/tuning_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <string>
#include <system_error>

namespace devlink {

namespace {

TuningFileResult Failure(TuningFileStatus status, int error = 0) {
  return {status, error};
}

// Reads until count bytes or end of file; -1 on error (errno set).
ssize_t ReadFull(int fd, uint8_t* buffer, size_t count) {
  size_t done = 0;
  while (done < count) {
    const ssize_t n = read(fd, buffer + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

bool WriteFull(int fd, const uint8_t* bytes, size_t count) {
  size_t done = 0;
  while (done < count) {
    const ssize_t n = write(fd, bytes + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// Creates a new file beside target; the umask applies as for any new file.
int CreateTemporary(const std::filesystem::path& target, std::filesystem::path& temporary) {
  static std::atomic<unsigned> counter{0};
  int error = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = ".";
    name += target.filename().string();
    name += ".tmp-";
    name += std::to_string(getpid());
    name += '-';
    name += std::to_string(counter++);
    temporary = target;
    temporary.replace_filename(name);
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    error = errno;
    if (error != EEXIST) break;
  }
  errno = error;
  return -1;
}

void SyncFolder(const std::filesystem::path& file) {
  std::filesystem::path folder = file.parent_path();
  if (folder.empty()) folder = ".";
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

TuningFileResult ReadTuningFile(const std::filesystem::path& path, FullStateBlock& block) {
  // Non-blocking, so that a named pipe picked by mistake cannot hang the open.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Failure(TuningFileStatus::kCannotOpen, errno);
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    const int error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    close(fd);
    return Failure(TuningFileStatus::kReadError, error);
  }
  // One byte more than a block tells a long file from a block without reading all of it.
  std::array<uint8_t, kFullStateSize + 1> buffer{};
  const ssize_t n = ReadFull(fd, buffer.data(), buffer.size());
  const int readError = errno;
  close(fd);
  if (n < 0) return Failure(TuningFileStatus::kReadError, readError);
  switch (CheckFullStateBlock(buffer.data(), static_cast<size_t>(n))) {
    case BlockCheck::kWrongSize:
      return Failure(TuningFileStatus::kWrongSize);
    case BlockCheck::kBadFormat:
      return Failure(TuningFileStatus::kBadFormat);
    case BlockCheck::kBadChecksum:
      return Failure(TuningFileStatus::kBadChecksum);
    case BlockCheck::kValid:
      break;
  }
  std::copy_n(buffer.begin(), kFullStateSize, block.begin());
  return {};
}

TuningFileResult WriteTuningFile(const std::filesystem::path& path, const FullStateBlock& block) {
  // Saving over a link replaces the file it points to, not the link.
  std::filesystem::path target = path;
  std::error_code ec;
  if (std::filesystem::is_symlink(path, ec)) {
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, ec);
    if (!ec) target = resolved;
  }
  std::filesystem::path temporary;
  const int fd = CreateTemporary(target, temporary);
  if (fd < 0) return Failure(TuningFileStatus::kCannotCreate, errno);
  struct stat old {};
  bool ok = true;
  if (stat(target.c_str(), &old) == 0) ok = fchmod(fd, old.st_mode & 07777) == 0;
  ok = ok && WriteFull(fd, block.data(), block.size()) && fsync(fd) == 0;
  int error = ok ? 0 : errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && rename(temporary.c_str(), target.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    unlink(temporary.c_str());
    return Failure(TuningFileStatus::kWriteError, error);
  }
  SyncFolder(target);
  return {};
}

}  // namespace devlink
