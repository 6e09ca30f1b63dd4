/*
 * Runs a program to its end and hands back its exit code and the text it wrote. RunTool writes the
 * input to a file, starts the child with its three standard streams on files, waits, then reads
 * the two output files through ReadText. The file names are fixed, so runs sharing a folder
 * overwrite one another and must not overlap.
 */
#pragma once
// veltrano-tune as a child process, its input and output in files of folder.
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

namespace testsupport {

struct ToolResult {
  // Stays -1 when the child could not be started or was ended by a signal.
  int exitCode = -1;
  std::string out, err;
};

inline std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// input is what the tool reads on standard input, then end of file.
inline ToolResult RunTool(const std::string& program, const std::vector<std::string>& args,
                          const std::filesystem::path& folder, const std::string& input = {}) {
  const std::string out = (folder / "tool.out").string(), err = (folder / "tool.err").string();
  const std::string in = (folder / "tool.in").string();
  // The temporary stream closes at the end of this statement, so the input is written out before
  // the child opens it.
  std::ofstream(in, std::ios::binary) << input;
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, STDIN_FILENO, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&files, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  std::vector<std::string> all{program, "--lang", "zh"};
  all.insert(all.end(), args.begin(), args.end());
  // Points into the strings of all, which must stay unchanged until the spawn.
  std::vector<char*> argv;
  for (std::string& a : all)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  ToolResult r;
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, program.c_str(), &files, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  if (rc != 0) return r;
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
  r.out = ReadText(out);
  r.err = ReadText(err);
  return r;
}

}  // namespace testsupport
