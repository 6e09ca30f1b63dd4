/*
 * Starts the fleet program with posix_spawn, sends its two output streams to files in the scratch
 * folder, waits for it to end and reads the files back into a FleetRun. The file names are fixed
 * and each run truncates them, so runs that share a scratch folder must not overlap.
 */
#pragma once
// Running veltrano-fleet as a child process in the tool's own language, Chinese, with what it
// writes to stdout and stderr.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace fleettest {

struct FleetRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

inline std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// scratch holds the two output files.
inline FleetRun RunFleet(const std::vector<std::string>& args,
                         const std::filesystem::path& scratch) {
  const std::string program = VELTRANO_FLEET_PROGRAM;
  const std::string out = (scratch / "fleet.out").string();
  const std::string err = (scratch / "fleet.err").string();
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    // LC_ALL and LC_MESSAGES outrank LANG, so an inherited value would defeat the LANG added
    // below.
    if (entry.rfind("LANG=", 0) == 0 || entry.rfind("LANGUAGE=", 0) == 0 ||
        entry.rfind("LC_ALL=", 0) == 0 || entry.rfind("LC_MESSAGES=", 0) == 0)
      continue;
    env.push_back(entry);
  }
  env.push_back("LANG=C.UTF-8");
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args)
    argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  // The pointers refer into env's strings, so env must not change from here until the spawn.
  for (std::string& e : env)
    envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&files, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  pid_t pid = -1;
  FleetRun run;
  const int rc = posix_spawn(&pid, program.c_str(), &files, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&files);
  // A child that did not start leaves exitCode at -1 and both texts empty.
  if (rc != 0) return run;
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child ended by a signal also keeps -1, but its output is still read.
  if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  run.out = ReadAll(out);
  run.err = ReadAll(err);
  return run;
}

}  // namespace fleettest
