#include "files/atomic_save.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

namespace files {

namespace {

FileResult Failure(FileStatus status, int error = 0) {
  return {status, error};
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

// A temporary's name: ".NAME.veltrano-save-" and 16 hex digits, chosen at random. Nothing but
// a save of this program looks like it, and the saver holds an exclusive flock on it for as
// long as it exists, so that a cleanup can prove it is a leftover of a save that ended.
constexpr std::string_view kTemporaryMark = ".veltrano-save-";
constexpr size_t kSuffixDigits = 16;

std::string RandomSuffix() {
  uint64_t value = 0;
  if (getrandom(&value, sizeof value, 0) != static_cast<ssize_t>(sizeof value)) {
    // No entropy yet: the process and a counter still make names of one folder differ.
    static std::atomic<uint64_t> counter{0};
    value = (static_cast<uint64_t>(getpid()) << 32) ^ counter++ ^
            static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  }
  std::string digits(kSuffixDigits, '0');
  for (size_t i = 0; i < kSuffixDigits; ++i)
    digits[i] = "0123456789abcdef"[(value >> (4 * i)) & 0xF];
  return digits;
}

std::filesystem::path NameBeside(const std::filesystem::path& target) {
  std::string name = ".";
  name += target.filename().string();
  name += kTemporaryMark;
  name += RandomSuffix();
  std::filesystem::path temporary = target;
  temporary.replace_filename(name);
  return temporary;
}

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

// ".NAME.veltrano-save-" with at least one character of NAME, then exactly the suffix.
bool IsTemporaryName(std::string_view name) {
  if (name.size() < 2 + kTemporaryMark.size() + kSuffixDigits || name.front() != '.') return false;
  const std::string_view suffix = name.substr(name.size() - kSuffixDigits);
  const std::string_view mark =
      name.substr(name.size() - kSuffixDigits - kTemporaryMark.size(), kTemporaryMark.size());
  return mark == kTemporaryMark && std::all_of(suffix.begin(), suffix.end(), IsHexDigit);
}

std::filesystem::path FolderOf(const std::filesystem::path& file) {
  std::filesystem::path folder = file.parent_path();
  return folder.empty() ? std::filesystem::path(".") : folder;
}

// The kernel's protected_symlinks rule, which links resolved here would never meet: in a
// sticky folder that everyone may write (/tmp), a link is followed only when it belongs to the
// follower or to the folder's owner, so that no other user can plant one to the saver's files.
bool MayFollow(const struct stat& link, const std::filesystem::path& folder) {
  if (link.st_uid == geteuid()) return true;
  struct stat info {};
  if (stat(folder.c_str(), &info) != 0) return false;
  constexpr mode_t kShared = S_ISVTX | S_IWOTH;
  return (info.st_mode & kShared) != kShared || info.st_uid == link.st_uid;
}

// Follows symlinks to the file they finally name, which need not exist yet.
FileResult ResolveLinks(const std::filesystem::path& path, std::filesystem::path& target) {
  target = path;
  for (int depth = 0; depth < 40; ++depth) {
    struct stat info {};
    if (lstat(target.c_str(), &info) != 0) {
      return errno == ENOENT ? FileResult{} : Failure(FileStatus::kCannotCreate, errno);
    }
    if (!S_ISLNK(info.st_mode)) return {};
    if (!MayFollow(info, FolderOf(target))) return Failure(FileStatus::kUnsafeLink);
    std::error_code ec;
    const std::filesystem::path next = std::filesystem::read_symlink(target, ec);
    if (ec) return Failure(FileStatus::kCannotCreate, ec.value());
    target = next.is_absolute() ? next : FolderOf(target) / next;
  }
  return Failure(FileStatus::kCannotCreate, ELOOP);
}

bool InGroup(gid_t group) {
  if (group == getegid()) return true;
  gid_t groups[256];
  const int count = getgroups(256, groups);
  for (int i = 0; i < count; ++i) {
    if (groups[i] == group) return true;
  }
  return false;
}

// The permission bits that apply to the saver allow writing.
bool MayWrite(const struct stat& info) {
  if (info.st_uid == geteuid()) return (info.st_mode & S_IWUSR) != 0;
  if (InGroup(info.st_gid)) return (info.st_mode & S_IWGRP) != 0;
  return (info.st_mode & S_IWOTH) != 0;
}

// An unnamed file in folder (O_TMPFILE), or -1 with errno. Nothing shows in the folder until
// it is linked.
int CreateUnnamed(const std::filesystem::path& folder) {
  const int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  // Locked before it can have a name, so that it never has one unlocked.
  if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

// Gives the unnamed file fd the name path; EEXIST when something already has it.
int LinkAs(int fd, const std::filesystem::path& path) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  return linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

// Gives the unnamed file fd a fresh name beside target.
int LinkBeside(int fd, const std::filesystem::path& target, std::filesystem::path& temporary) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = NameBeside(target);
    const int error = LinkAs(fd, temporary);
    if (error != EEXIST) return error;
  }
  return EEXIST;
}

// Where the folder's file system has no unnamed files: a named one, created exclusively.
int CreateNamed(const std::filesystem::path& target, std::filesystem::path& temporary) {
  int error = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = NameBeside(target);
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      // Empty until this lock is held, and a cleanup leaves empty files alone.
      if (flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
      error = errno;
      close(fd);
      unlink(temporary.c_str());
      break;
    }
    error = errno;
    if (error != EEXIST) break;
  }
  errno = error;
  return -1;
}

void SyncFolder(const std::filesystem::path& file) {
  const std::filesystem::path folder = FolderOf(file);
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

int RemoveStaleTemporaries(const std::filesystem::path& folder, uintmax_t size) {
  if (size == 0) return 0;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return 0;
  const int dirFd = dirfd(dir);
  // Only where the user may delete files anyway: write and search permission on the folder
  // (owning the file meets a sticky folder's rule too).
  if (faccessat(dirFd, ".", W_OK | X_OK, AT_EACCESS) != 0) {
    closedir(dir);
    return 0;
  }
  int removed = 0;
  while (const dirent* entry = readdir(dir)) {
    if (!IsTemporaryName(entry->d_name)) continue;
    struct stat info {};
    // Looked at before the open: a pipe or a device with such a name is never opened.
    if (fstatat(dirFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
      continue;
    const int fd =
        openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat held {};
    const bool ours = fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_nlink == 1 &&
                      held.st_ino == info.st_ino && held.st_dev == info.st_dev &&
                      held.st_uid == geteuid() && static_cast<uintmax_t>(held.st_size) == size;
    // The lock is free only when no saver holds the file open, in whatever PID namespace it
    // runs; the name must still lead to the file that was locked.
    if (ours && flock(fd, LOCK_EX | LOCK_NB) == 0) {
      struct stat now {};
      if (fstatat(dirFd, entry->d_name, &now, AT_SYMLINK_NOFOLLOW) == 0 &&
          now.st_ino == held.st_ino && now.st_dev == held.st_dev &&
          unlinkat(dirFd, entry->d_name, 0) == 0) {
        ++removed;
      }
    }
    close(fd);
  }
  closedir(dir);
  return removed;
}

FileResult SaveAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
  // Saving over a link replaces the file it points to, not the link.
  std::filesystem::path target;
  if (const FileResult resolved = ResolveLinks(path, target); !resolved.Ok()) return resolved;
  struct stat old {};
  const bool exists = stat(target.c_str(), &old) == 0;
  if (exists && !S_ISREG(old.st_mode)) {
    return Failure(FileStatus::kNotWritable, S_ISDIR(old.st_mode) ? EISDIR : EINVAL);
  }
  if (exists && !MayWrite(old)) return Failure(FileStatus::kNotWritable, EACCES);

  const std::filesystem::path folder = FolderOf(target);
  RemoveStaleTemporaries(folder, bytes.size());

  std::filesystem::path temporary;
  bool named = false;
  int fd = CreateUnnamed(folder);
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    fd = CreateNamed(target, temporary);
    named = fd >= 0;
  }
  if (fd < 0) return Failure(FileStatus::kCannotCreate, errno);
  auto fail = [&](FileStatus status, int error) {
    close(fd);
    if (named) unlink(temporary.c_str());
    return Failure(status, error);
  };
  if (exists) {
    // The new file takes the old one's place with the same owner, group and permissions, or
    // the old one stays.
    if (fchmod(fd, old.st_mode & 07777) != 0) return fail(FileStatus::kWriteError, errno);
    struct stat mine {};
    if (fstat(fd, &mine) != 0) return fail(FileStatus::kWriteError, errno);
    if ((mine.st_uid != old.st_uid || mine.st_gid != old.st_gid) &&
        fchown(fd, old.st_uid, old.st_gid) != 0) {
      return fail(FileStatus::kNotWritable, errno);
    }
  }
  if (!WriteFull(fd, bytes.data(), bytes.size()) || fsync(fd) != 0) {
    return fail(FileStatus::kWriteError, errno);
  }
  // fsync has reported any write error, so the file is closed (and its lock let go) only after
  // it has its final name: the time a kill would leave a temporary is the link and the rename,
  // nothing more.
  if (!named) {
    // Nothing to replace: the finished file takes its name in one step, with no temporary.
    const int error = exists ? EEXIST : LinkAs(fd, target);
    if (error == 0) {
      close(fd);
      SyncFolder(target);
      return {};
    }
    if (error != EEXIST) return fail(FileStatus::kWriteError, error);
    if (const int linkError = LinkBeside(fd, target, temporary); linkError != 0) {
      return fail(FileStatus::kWriteError, linkError);
    }
    named = true;
  }
  if (rename(temporary.c_str(), target.c_str()) != 0) {
    return fail(FileStatus::kWriteError, errno);
  }
  close(fd);
  SyncFolder(target);
  return {};
}

}  // namespace files
