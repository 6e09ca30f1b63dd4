// The atomic save: a failed or killed save keeps the old file, links are followed only as the
// kernel would, and the cleanup of killed saves' temporaries removes nothing but its own.
#include "files/atomic_save.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

namespace files {
namespace {

namespace fs = std::filesystem;

// The size of a tuning file, which the program saves most.
constexpr size_t kSize = 526;

class AtomicSave : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.ok());
    for (size_t i = 0; i < kSize; ++i)
      bytes_.push_back(static_cast<uint8_t>(i * 7));
  }

  FileResult Save(const fs::path& path) { return SaveAtomically(path, bytes_); }
  void WriteRaw(const fs::path& path, const std::vector<uint8_t>& bytes) {
    testsupport::WriteBytes(path, bytes);
  }
  std::vector<uint8_t> ReadRaw(const fs::path& path) { return testsupport::ReadBytes(path); }
  size_t FilesInDir() { return testsupport::EntriesIn(dir_); }

  const testsupport::TempFolder folder_{"veltrano-save"};
  const fs::path dir_ = folder_.path();
  std::vector<uint8_t> bytes_;
};

TEST_F(AtomicSave, FailedSaveKeepsTheOldFile) {
  const fs::path path = dir_ / "keep.slv";
  const std::vector<uint8_t> old = {1, 2, 3};
  WriteRaw(path, old);

  // A file size limit below one block makes the write itself fail, even for root.
  struct sigaction ignore {
  }, previous{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &previous);
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  small.rlim_cur = 100;
  setrlimit(RLIMIT_FSIZE, &small);
  const files::FileResult result = Save(path);
  setrlimit(RLIMIT_FSIZE, &saved);
  sigaction(SIGXFSZ, &previous, nullptr);

  EXPECT_EQ(result.status, files::FileStatus::kWriteError);
  EXPECT_EQ(result.systemError, EFBIG);
  EXPECT_EQ(ReadRaw(path), old);
  EXPECT_EQ(FilesInDir(), 1u);

  EXPECT_EQ(Save(dir_ / "no-such-folder" / "x.slv").status, files::FileStatus::kCannotCreate);
  // A folder in the way is refused before anything is written.
  fs::create_directory(dir_ / "taken.slv");
  EXPECT_EQ(Save(dir_ / "taken.slv").status, files::FileStatus::kNotWritable);
  EXPECT_EQ(FilesInDir(), 2u);
}

TEST_F(AtomicSave, KilledSaveLeavesTheOldFileAndNoTemporary) {
  const fs::path path = dir_ / "keep.slv";
  const std::vector<uint8_t> old = {1, 2, 3};
  WriteRaw(path, old);
  // A size limit kills the saving process in the middle of its write (SIGXFSZ), as a crash
  // or a kill would at that point.
  for (rlim_t limit : {rlim_t{0}, rlim_t{100}, rlim_t{kSize - 1}}) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      signal(SIGXFSZ, SIG_DFL);
      rlimit small{limit, limit};
      setrlimit(RLIMIT_FSIZE, &small);
      Save(path);
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << limit;
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ) << limit;
    EXPECT_EQ(ReadRaw(path), old) << limit;
    EXPECT_EQ(FilesInDir(), 1u) << limit;
  }
}

// A temporary a killed save would leave: the program's mark and 16 hex digits.
std::string TemporaryOf(const std::string& name, const char* digits = "0123456789abcdef") {
  return "." + name + ".veltrano-save-" + digits;
}

// Another process holding the exclusive lock a live saver holds on its temporary, until End;
// as root in a PID namespace of its own, where its process ids mean nothing to the cleanup.
class LockHolder {
 public:
  LockHolder(const fs::path& path, bool ownPidNamespace) {
    if (pipe(ready_) != 0 || pipe(done_) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      // Only the test keeps the write end: closing it is the signal to end.
      close(done_[1]);
      close(ready_[0]);
      if (ownPidNamespace && unshare(CLONE_NEWPID) == 0) {
        const pid_t inner = fork();
        if (inner != 0) {
          waitpid(inner, nullptr, 0);
          _exit(0);
        }
      }
      const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
      char c = fd >= 0 && flock(fd, LOCK_EX) == 0 ? (getpid() == 1 ? 'n' : 'y') : 'x';
      if (write(ready_[1], &c, 1) != 1 || read(done_[0], &c, 1) < 0) _exit(1);
      _exit(0);
    }
    if (pid_ < 0 || read(ready_[0], &state_, 1) != 1) state_ = 'x';
  }
  ~LockHolder() { End(); }
  // 'y' locked, 'n' locked in a PID namespace of its own, 'x' failed.
  char State() const { return state_; }
  void End() {
    if (pid_ <= 0) return;
    close(done_[1]);  // its read returns
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    close(ready_[0]);
    close(ready_[1]);
    close(done_[0]);
  }

 private:
  int ready_[2] = {-1, -1};
  int done_[2] = {-1, -1};
  pid_t pid_ = -1;
  char state_ = 'x';
};

TEST_F(AtomicSave, CleanupRemovesOnlyUnlockedTemporariesOfItsOwn) {
  const std::vector<uint8_t> full(kSize, 1);
  struct Case {
    std::string name;
    size_t size;
    bool removed;
  } const cases[] = {
      {TemporaryOf("a.slv"), kSize, true},   // a killed save's
      {".notes.tmp-2024-12", kSize, false},  // the user's own, of the look temporaries once had
      {".a.slv.tmp-1-0", kSize, false},
      {TemporaryOf("b.slv", "0123456789abcde"), kSize, false},
      {TemporaryOf("b.slv", "0123456789ABCDEF"), kSize, false},
      {TemporaryOf("b.slv") + "~", kSize, false},
      {TemporaryOf("b.slv").substr(1), kSize, false},
      {"..veltrano-save-0123456789abcdef", kSize, false},
      {TemporaryOf("c.slv"), kSize - 1, false},  // not the size of what the save writes
      {TemporaryOf("d.slv"), 0, false},
  };
  for (const Case& c : cases)
    WriteRaw(dir_ / c.name, std::vector<uint8_t>(c.size, 1));
  // Only a regular file with one name: a folder, a link, a pipe and a second name stay.
  const fs::path folder = dir_ / TemporaryOf("e.slv");
  fs::create_directory(folder);
  WriteRaw(dir_ / "real.slv", full);
  const fs::path link = dir_ / TemporaryOf("f.slv");
  fs::create_symlink(dir_ / "real.slv", link);
  const fs::path pipe = dir_ / TemporaryOf("g.slv");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const fs::path second = dir_ / TemporaryOf("h.slv");
  fs::create_hard_link(dir_ / "real.slv", second);
  // A live saver's, locked by another process.
  const fs::path live = dir_ / TemporaryOf("i.slv");
  WriteRaw(live, full);
  LockHolder saver(live, geteuid() == 0);
  ASSERT_NE(saver.State(), 'x');

  EXPECT_EQ(RemoveStaleTemporaries(dir_, kSize), 1);
  for (const Case& c : cases)
    EXPECT_EQ(fs::exists(dir_ / c.name), !c.removed) << c.name;
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadRaw(dir_ / "real.slv"), full);
  EXPECT_TRUE(fs::is_fifo(pipe));
  EXPECT_TRUE(fs::exists(second));
  EXPECT_TRUE(fs::exists(live)) << "a live saver's temporary was removed";

  // Once its saver is gone, the next save into the folder removes it.
  saver.End();
  ASSERT_TRUE(Save(dir_ / "j.slv").Ok());
  EXPECT_FALSE(fs::exists(live));
  EXPECT_EQ(RemoveStaleTemporaries(dir_, kSize), 0);
}

// Another user's look-alikes stay wherever they are, also for root; a second user removes its
// own only in a folder where it may delete files.
TEST_F(AtomicSave, CleanupLeavesOtherUsersTemporaries) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make another user's files";
  constexpr uid_t kOther = 65534;
  ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
  const std::vector<uint8_t> full(kSize, 1);
  struct Case {
    const char* name;
    mode_t mode;
    bool removedByRoot;   // of root's own temporary, by root
    bool removedByOther;  // of the other user's temporary, by that user
  } const cases[] = {
      {"sticky, for all", 01777, true, true},
      {"for all", 0777, true, true},
      {"the other user may not write", 0755, true, false},
  };
  for (const Case& c : cases) {
    const fs::path shared = dir_ / "shared";
    fs::create_directory(shared);
    ASSERT_EQ(chmod(shared.c_str(), c.mode), 0);
    const fs::path mine = shared / TemporaryOf("root.slv");
    const fs::path theirs = shared / TemporaryOf("theirs.slv");
    WriteRaw(mine, full);
    WriteRaw(theirs, full);
    ASSERT_EQ(chown(theirs.c_str(), kOther, kOther), 0);

    // The other user first: root's temporary is not its own.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (setgid(kOther) != 0 || setuid(kOther) != 0) _exit(100);
      _exit(RemoveStaleTemporaries(shared, kSize));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << c.name;
    EXPECT_EQ(WEXITSTATUS(status), c.removedByOther ? 1 : 0) << c.name;
    EXPECT_TRUE(fs::exists(mine)) << c.name;
    EXPECT_EQ(fs::exists(theirs), !c.removedByOther) << c.name;

    WriteRaw(theirs, full);
    ASSERT_EQ(chown(theirs.c_str(), kOther, kOther), 0);
    EXPECT_EQ(RemoveStaleTemporaries(shared, kSize), c.removedByRoot ? 1 : 0) << c.name;
    EXPECT_EQ(fs::exists(mine), !c.removedByRoot) << c.name;
    EXPECT_TRUE(fs::exists(theirs)) << c.name;
    fs::remove_all(shared);
  }
}

TEST_F(AtomicSave, SaveRefusesAFileTheSaverMayNotWrite) {
  struct Case {
    const char* name;
    mode_t mode;
    bool otherOwner;  // only root can make one
  } cases[] = {
      {"read-only", 0444, false},
      {"owned by another user", 0644, true},
  };
  for (const Case& c : cases) {
    const fs::path path = dir_ / "theirs.slv";
    const std::vector<uint8_t> old = {4, 5, 6};
    WriteRaw(path, old);
    if (c.otherOwner) {
      if (geteuid() != 0) continue;
      ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    }
    ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);

    const files::FileResult result = Save(path);
    EXPECT_EQ(result.status, files::FileStatus::kNotWritable) << c.name;
    EXPECT_EQ(result.systemError, EACCES) << c.name;
    struct stat after {};
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << c.name;
    EXPECT_EQ(after.st_uid, before.st_uid) << c.name;
    EXPECT_EQ(ReadRaw(path), old) << c.name;
    EXPECT_EQ(FilesInDir(), 1u) << c.name;
    fs::remove(path);
  }
}

TEST_F(AtomicSave, SaveWritesThroughSymlinksToTheirTarget) {
  struct Case {
    const char* name;
    bool targetExists;
    bool relative;
    bool chain;  // a link to a link
  } cases[] = {
      {"to an existing file", true, false, false},
      {"to a file not there yet", false, false, false},
      {"relative, not there yet", false, true, false},
      {"through a second link", false, true, true},
  };
  for (const Case& c : cases) {
    const fs::path sub = dir_ / "files";
    fs::create_directory(sub);
    const fs::path target = sub / "real.slv";
    if (c.targetExists) WriteRaw(target, {7, 8, 9});
    fs::path link = dir_ / "link.slv";
    fs::create_symlink(c.relative ? fs::path("files/real.slv") : target, link);
    if (c.chain) {
      fs::create_symlink("link.slv", dir_ / "outer.slv");
      link = dir_ / "outer.slv";
    }

    ASSERT_TRUE(Save(link).Ok()) << c.name;
    EXPECT_TRUE(fs::is_symlink(link)) << c.name;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target))) << c.name;
    EXPECT_EQ(ReadRaw(target), bytes_) << c.name;
    EXPECT_EQ(std::distance(fs::directory_iterator(sub), {}), 1) << c.name;
    fs::remove_all(sub);
    fs::remove(dir_ / "link.slv");
    fs::remove(dir_ / "outer.slv");
  }
}

// A link planted by another user in a shared folder such as /tmp must not make a save replace
// a file the link points to; the kernel's protected_symlinks rule decides which links are
// followed.
TEST_F(AtomicSave, SaveFollowsLinksOnlyWhereTheKernelWould) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make another user's link";
  constexpr uid_t kOther = 65534;
  struct Case {
    const char* name;
    mode_t folderMode;
    uid_t folderOwner;
    uid_t linkOwner;
    bool throughOwnLink;  // the planted link is reached through a link of the saver's own
    bool followed;
  } cases[] = {
      {"another user's link in a sticky folder for all", 01777, 0, kOther, false, false},
      {"the same behind a link of one's own", 01777, 0, kOther, true, false},
      {"one's own link there", 01777, 0, 0, false, true},
      {"the folder owner's link there", 01777, kOther, kOther, false, true},
      {"another user's link in a folder without the sticky bit", 0777, 0, kOther, false, true},
      {"in a sticky folder not everyone may write", 01775, 0, kOther, false, true},
  };
  const fs::path target = dir_ / "real.slv";
  const std::vector<uint8_t> old = {7, 8, 9};
  for (const Case& c : cases) {
    WriteRaw(target, old);
    const fs::path shared = dir_ / "shared";
    fs::create_directory(shared);
    const fs::path planted = shared / "x.slv";
    fs::create_symlink(target, planted);
    ASSERT_EQ(lchown(planted.c_str(), c.linkOwner, c.linkOwner), 0) << c.name;
    ASSERT_EQ(chown(shared.c_str(), c.folderOwner, c.folderOwner), 0) << c.name;
    ASSERT_EQ(chmod(shared.c_str(), c.folderMode), 0) << c.name;
    fs::path saved = planted;
    if (c.throughOwnLink) {
      saved = dir_ / "mine.slv";
      fs::create_symlink(planted, saved);
    }

    const files::FileResult result = Save(saved);
    if (c.followed) {
      EXPECT_TRUE(result.Ok()) << c.name;
      EXPECT_EQ(ReadRaw(target), bytes_) << c.name;
    } else {
      EXPECT_EQ(result.status, files::FileStatus::kUnsafeLink) << c.name;
      EXPECT_EQ(ReadRaw(target), old) << c.name;
    }
    EXPECT_TRUE(fs::is_symlink(planted)) << c.name;
    EXPECT_EQ(std::distance(fs::directory_iterator(shared), {}), 1) << c.name;
    fs::remove_all(shared);
    fs::remove(dir_ / "mine.slv");
  }
}

}  // namespace
}  // namespace files
