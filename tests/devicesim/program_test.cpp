// The veltrano-devicesim program as the demo starts it.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "link/protocol.h"
#include "tests/devicesim/port_client.h"
#include "tests/support/temp_folder.h"

// POSIX leaves this declaration to the program; it hands the child the test's own environment.
extern char** environ;

namespace devicesim {
namespace {

namespace fs = std::filesystem;
using testing::PortClient;

TEST(DevicesimProgram, AnswersOnItsPortAndStopsCleanlyOnSigterm) {
  const testsupport::TempFolder folder("veltrano-simprog");
  ASSERT_TRUE(folder.ok());
  const fs::path& dir = folder.path();
  const fs::path port = dir / "COM4";
  const std::string dirText = dir.string();
  const std::string logText = (dir / "device.log").string();
  std::vector<std::string> args = {VELTRANO_DEVICESIM_PROGRAM,
                                   "--port-dir",
                                   dirText,
                                   "--com",
                                   "4",
                                   "--log",
                                   logText,
                                   "--stray-byte",
                                   "0E"};
  std::vector<char*> argv;
  // argv points into the strings of args, so args must not change between here and the spawn. The
  // list has to end with a null pointer.
  for (std::string& a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);

  // Waits up to 500 times 10 ms for the child to create its port, and goes on as soon as it
  // exists.
  for (int i = 0; i < 500 && !fs::exists(port); ++i)
    poll(nullptr, 0, 10);
  {
    PortClient client(port);
    ASSERT_TRUE(client.IsOpen());
    ASSERT_TRUE(client.Write(devlink::kHandshakeFrame));
    // The 0E from --stray-byte comes first, then the four reply bytes.
    EXPECT_EQ(client.Read(5), (std::vector<uint8_t>{0x0E, 0xA5, 0x5A, 0xC9, 0x36}));
  }
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // True only if the program ended by itself: dying of the signal would fail here, so it has to
  // handle SIGTERM and exit with 0.
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // symlink_status does not follow the link, so a leftover link whose target is gone still counts
  // as existing.
  EXPECT_FALSE(fs::exists(fs::symlink_status(port)));
  std::ifstream log(logText);
  std::string line;
  ASSERT_TRUE(std::getline(log, line));
  EXPECT_NE(line.find(" FF 5A C9 00 00 00 C9"), std::string::npos) << line;
}

}  // namespace
}  // namespace devicesim
