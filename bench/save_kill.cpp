// Kills saves at random moments and counts what they leave behind. For each folder given
// (one per file system to try), a child saves a tuning file over and over until the parent
// kills it with SIGKILL after a random delay; after every kill the target must still be a
// valid tuning file, and the temporaries in the folder are counted. At the end the stale ones
// are removed as the next save would do, and what remains is counted again.
//
//   build/bin/save_kill [--kills N] FOLDER...
//
// Exit status 1 when a target was not valid after a kill, a kill left more than one temporary,
// or one was left after the cleanup.
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <linux/magic.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "files/atomic_save.h"
#include "link/full_state.h"
#include "link/tuning_file.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

const char* FileSystemName(const fs::path& folder) {
  struct statfs info {};
  if (statfs(folder.c_str(), &info) != 0) return "?";
  switch (info.f_type) {
    case EXT4_SUPER_MAGIC:
      return "ext4";
    case TMPFS_MAGIC:
      return "tmpfs";
    case BTRFS_SUPER_MAGIC:
      return "btrfs";
    case XFS_SUPER_MAGIC:
      return "xfs";
    default:
      return "other";
  }
}

std::set<std::string> Temporaries(const fs::path& folder) {
  std::set<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (name.find(".veltrano-save-") != std::string::npos) names.insert(name);
  }
  return names;
}

devlink::FullStateBlock SomeBlock(int variant) {
  devlink::FullStateBlock block{};
  for (size_t i = 0; i < block.size(); ++i)
    block[i] = static_cast<uint8_t>(i * 7 + static_cast<size_t>(variant));
  devlink::SealFullStateBlock(block.data());
  return block;
}

std::chrono::microseconds MeanSave(const fs::path& target) {
  constexpr int kSaves = 50;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kSaves; ++i)
    devlink::WriteTuningFile(target, SomeBlock(i));
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                               start) /
         kSaves;
}

bool Run(const fs::path& base, int kills) {
  const testsupport::TempFolder kept("veltrano-kill", base);
  if (!kept.ok()) {
    std::perror(base.c_str());
    return false;
  }
  const fs::path& folder = kept.path();
  const fs::path target = folder / "tuning.slv";
  const std::chrono::microseconds save = MeanSave(target);
  // Long enough for several saves after the fork, so that the kill lands anywhere in one.
  const auto longest = std::max(save * 8, std::chrono::microseconds(300));
  std::mt19937 random(12345);
  std::uniform_int_distribution<long> delay(0, longest.count());

  int invalid = 0, leaving = 0;
  size_t most = 0;
  std::set<std::string> seen;
  for (int k = 0; k < kills; ++k) {
    const pid_t child = fork();
    if (child < 0) {
      std::perror("fork");
      return false;
    }
    if (child == 0) {
      for (int i = 0;; ++i)
        devlink::WriteTuningFile(target, SomeBlock(i));
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    devlink::FullStateBlock read{};
    if (!devlink::ReadTuningFile(target, read).Ok()) ++invalid;
    const std::set<std::string> now = Temporaries(folder);
    most = std::max(most, now.size());
    bool left = false;
    for (const std::string& name : now)
      left |= seen.insert(name).second;
    leaving += left ? 1 : 0;
  }
  const size_t before = Temporaries(folder).size();
  const int removed = files::RemoveStaleTemporaries(folder, devlink::kFullStateSize);
  const size_t after = Temporaries(folder).size();
  std::printf(
      "%s (%s): %d kills, save %lld us; %d left a temporary, at most %zu at a time; %zu there "
      "before the cleanup, %d removed, %zu after; target invalid after %d kills\n",
      FileSystemName(folder), base.c_str(), kills, static_cast<long long>(save.count()), leaving,
      most, before, removed, after, invalid);
  return invalid == 0 && most <= 1 && after == 0;
}

}  // namespace

int main(int argc, char** argv) {
  int kills = 1000;
  std::vector<fs::path> folders;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--kills" && i + 1 < argc) {
      kills = std::atoi(argv[++i]);
    } else {
      folders.emplace_back(arg);
    }
  }
  if (folders.empty() || kills <= 0) {
    std::fprintf(stderr, "usage: save_kill [--kills N] FOLDER...\n");
    return 2;
  }
  bool ok = true;
  for (const fs::path& f : folders)
    ok = Run(f, kills) && ok;
  return ok ? 0 : 1;
}
