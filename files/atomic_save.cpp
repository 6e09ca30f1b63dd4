#include "files/atomic_save.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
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

// A temporary's name: ".NAME.tmp-PID-N". The saving process's id in it tells a temporary left
// by a killed save from one a running save is about to rename.
constexpr std::string_view kTemporaryMark = ".tmp-";

std::filesystem::path NameBeside(const std::filesystem::path& target) {
  static std::atomic<unsigned> counter{0};
  std::string name = ".";
  name += target.filename().string();
  name += kTemporaryMark;
  name += std::to_string(getpid());
  name += '-';
  name += std::to_string(counter++);
  std::filesystem::path temporary = target;
  temporary.replace_filename(name);
  return temporary;
}

bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The process id in a temporary's name; 0 for any other name.
pid_t TemporaryOwner(std::string_view name) {
  if (name.empty() || name.front() != '.') return 0;
  const size_t dash = name.rfind('-');
  if (dash == std::string_view::npos || !AllDigits(name.substr(dash + 1))) return 0;
  const std::string_view head = name.substr(0, dash);
  const size_t mark = head.rfind(kTemporaryMark);
  // At least one character of NAME between the leading dot and the mark.
  if (mark == std::string_view::npos || mark < 2) return 0;
  const std::string_view digits = head.substr(mark + kTemporaryMark.size());
  if (!AllDigits(digits)) return 0;
  pid_t pid = 0;
  const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
  if (ec != std::errc{} || ptr != digits.data() + digits.size()) return 0;
  return pid;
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
  return open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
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
    if (fd >= 0) return fd;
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

int RemoveStaleTemporaries(const std::filesystem::path& folder) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return 0;
  const int dirFd = dirfd(dir);
  struct stat folderInfo {};
  const bool sticky = fstat(dirFd, &folderInfo) == 0 && (folderInfo.st_mode & S_ISVTX) != 0;
  int removed = 0;
  while (const dirent* entry = readdir(dir)) {
    const pid_t owner = TemporaryOwner(entry->d_name);
    // A live process (or one not ours to ask, EPERM) may still rename its temporary.
    if (owner <= 0 || kill(owner, 0) == 0 || errno != ESRCH) continue;
    struct stat info {};
    if (fstatat(dirFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) {
      continue;
    }
    // In a sticky folder only what the kernel lets a user remove there, also when run as root.
    if (sticky && info.st_uid != geteuid() && folderInfo.st_uid != geteuid()) continue;
    if (unlinkat(dirFd, entry->d_name, 0) == 0) ++removed;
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
  RemoveStaleTemporaries(folder);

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
  // fsync has reported any write error, so the file is closed only after it has its name: the
  // time a kill would leave a temporary is the link and the rename, nothing more.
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
