// The program's command line, its start without a display, and Qt's own texts in its language.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "app/start_up.h"
#include "tests/support/pty_port.h"

namespace {

struct Parsed {
  std::optional<int> exit;
  startup::Options options;
  std::string out, err;
};

Parsed Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "veltrano");
  Parsed p;
  std::ostringstream out, err;
  p.exit =
      startup::ParseCommandLine(static_cast<int>(args.size()), args.data(), p.options, out, err);
  p.out = out.str();
  p.err = err.str();
  return p;
}

TEST(CommandLine, HelpVersionPortAndMistakes) {
  const Parsed help = Parse({"--help"});
  EXPECT_EQ(help.exit, 0);
  EXPECT_NE(help.out.find("--port"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("--version"), std::string::npos) << help.out;

  const Parsed version = Parse({"--version"});
  EXPECT_EQ(version.exit, 0);
  EXPECT_NE(version.out.find("veltrano 1.2"), std::string::npos) << version.out;

  const Parsed none = Parse({});
  EXPECT_FALSE(none.exit);
  EXPECT_TRUE(none.options.port.empty());

  const Parsed port = Parse({"--port", "COM3", "--verbose"});
  EXPECT_FALSE(port.exit);
  EXPECT_EQ(port.options.port, "COM3");
  EXPECT_TRUE(port.options.verbose);
  EXPECT_FALSE(none.options.verbose);

  for (const std::vector<const char*>& wrong : std::vector<std::vector<const char*>>{
           {"--port", "COM11"}, {"--port", "/no/such/tty"}, {"--port"}, {"--colour"}, {"x"}}) {
    const Parsed p = Parse(wrong);
    EXPECT_EQ(p.exit, 2) << wrong[0];
    EXPECT_FALSE(p.err.empty()) << wrong[0];
  }
}

TEST(CommandLine, APortIsACOMnNameTheDeviceFileItResolvesToOrANetworkAddress) {
  QTemporaryDir dir;
  const std::filesystem::path ports = dir.path().toStdString();
  std::ofstream(ports / "COM4").put('\0');
  std::filesystem::create_symlink(ports / "COM4", ports / "by-id-adapter");
  setenv("VELTRANO_PORT_DIR", ports.c_str(), 1);
  const devlink::testing::PtyPort pty;
  ASSERT_TRUE(pty.ok());
  struct Case {
    std::string port;
    bool usable;
  } const cases[] = {
      {"COM1", true},
      {"com10", true},
      {"COM0", false},
      {"COM11", false},
      {"COMx", false},
      {(ports / "COM4").string(), true},
      {(ports / "by-id-adapter").string(), true},
      {(ports / "COM5").string(), false},
      // Any serial device file, also one not plugged in yet; no other device, file or folder.
      {"/dev/ttyUSB10", true},
      {"/dev/rfcomm0", true},
      {"/dev/serial/by-id/usb-FTDI_FT232R-if00-port0", true},
      {pty.slavePath(), true},
      {"/dev/zero", false},
      {"/dev/", false},
      {"ttyUSB0", false},
      {"/dev/../tmp/x", false},
      {"socket://192.168.1.20:2000", true},
      {"rfc2217://[fe80::1]:4001", true},
      {"rfc2217://box:99999", false},
      {"telnet://box:23", false},
  };
  for (const Case& c : cases) {
    const char* why = startup::PortProblem(c.port);
    EXPECT_EQ(why == nullptr, c.usable) << c.port;
    // A refusal never offers the very name refused as an example of what is accepted.
    if (why != nullptr) {
      EXPECT_EQ(std::string(why).find(c.port), std::string::npos) << why;
    }
    EXPECT_EQ(Parse({"--port", c.port.c_str()}).exit.has_value(), !c.usable) << c.port;
  }
  unsetenv("VELTRANO_PORT_DIR");
}

struct ProgramRun {
  int status;
  std::string output;
};

// The real program with the environment's display settings replaced by display, in a locale of
// no language but the program's own unless settings name one.
ProgramRun RunProgram(const std::string& display, const std::string& args,
                      const std::string& settings = {}) {
  const std::string command =
      "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u LANGUAGE -u LC_ALL -u LC_MESSAGES "
      "LANG=C.UTF-8 " +
      settings + " " + display + " " VELTRANO_PROGRAM " " + args + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ProgramRun run{-1, {}};
  if (!pipe) return run;
  std::array<char, 512> buffer{};
  while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe))
    run.output.append(buffer.data(), n);
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

TEST(CommandLine, TheProgramAnswersWithoutADisplayAndSaysWhyItCannotStart) {
  const ProgramRun help = RunProgram("", "--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.output.find("--port"), std::string::npos) << help.output;
  const ProgramRun version = RunProgram("", "--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.output, "veltrano 1.2\n");

  // No display at all, or one nobody answers on: one line, exit status 1, no abort.
  for (const char* display : {"", "DISPLAY=:87"}) {
    const ProgramRun start = RunProgram(display, "");
    EXPECT_EQ(start.status, 1) << display << ": " << start.output;
    EXPECT_EQ(std::count(start.output.begin(), start.output.end(), '\n'), 1) << start.output;
    EXPECT_EQ(start.output.rfind("veltrano: ", 0), 0u) << start.output;
  }
}

// The locale picks the language of what the program says before its window is there; --lang
// overrides it.
TEST(CommandLine, SpeaksTheLanguageOfTheLocaleOrOfLang) {
  constexpr char kEnglish[] = "Try this serial port first";
  constexpr char kChinese[] = "先尝试这个串口";
  struct Case {
    const char* settings;
    const char* args;
    const char* text;
  } const cases[] = {
      {"LANG=en_US.UTF-8", "--help", kEnglish},
      {"LANG=en_GB.UTF-8", "--help", kEnglish},
      {"LANG=zh_CN.UTF-8", "--help", kChinese},
      {"LANG=de_DE.UTF-8", "--help", kChinese},
      {"LANG=C.UTF-8", "--help", kChinese},
      {"LANG=de_DE.UTF-8 LANGUAGE=de:en", "--help", kEnglish},
      {"LANG=zh_CN.UTF-8", "--lang en --help", kEnglish},
      {"LANG=en_US.UTF-8", "--lang=zh --help", kChinese},
      // No display: the one line of refusal is in the language too.
      {"LANG=en_US.UTF-8", "", "no graphical display"},
      {"LANG=en_US.UTF-8", "--port COM11", "neither a serial port (COM1 to COM10"},
      // The parser's own texts and complaints too, as veltrano-tune says them.
      {"LANG=C.UTF-8", "--help", "显示这份帮助并退出"},
      {"LANG=C.UTF-8", "--help", "用法: veltrano [选项]"},
      {"LANG=en_US.UTF-8", "--help", "Show this help and exit"},
      {"LANG=C.UTF-8", "--lang fr", "veltrano: --lang: fr 只能是 zh 或 en\n运行 veltrano --help"},
      {"LANG=C.UTF-8", "--bogus", "veltrano: 未知的选项 --bogus\n运行 veltrano --help 查看用法"},
      {"LANG=en_US.UTF-8", "--bogus", "veltrano: Unknown option --bogus"},
      {"LANG=en_US.UTF-8", "--port", "veltrano: --port needs a value"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = RunProgram("", c.args, c.settings);
    EXPECT_NE(run.output.find(c.text), std::string::npos)
        << c.settings << " " << c.args << ": " << run.output;
    // Nothing left in the parser's English.
    for (const char* english : {"Print this help", "Run with --help", "not expected", "not in {"})
      EXPECT_EQ(run.output.find(english), std::string::npos) << c.args << ": " << run.output;
  }
  const ProgramRun wrong = RunProgram("", "--lang fr --help");
  EXPECT_EQ(wrong.status, 2) << wrong.output;
}

TEST(QtTexts, FileDialogsAndStandardButtonsSpeakTheProgramsLanguage) {
  struct Case {
    lang::Language language;
    const char* cancel;
    const char* open;
  } const cases[] = {
      {lang::Language::kChinese, "取消", "打开"},
      {lang::Language::kEnglish, "Cancel", "Open"},
  };
  for (const Case& c : cases) {
    const lang::Translations translations(c.language);
    EXPECT_TRUE(translations.Complete()) << c.open;
    QDialogButtonBox box(QDialogButtonBox::Cancel | QDialogButtonBox::Open);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), QString::fromUtf8(c.cancel));
    EXPECT_EQ(box.button(QDialogButtonBox::Open)->text(), QString::fromUtf8(c.open));
  }
}

}  // namespace
