// What the start does with a settings file it cannot use and without the translation files:
// it gets past both, uses the defaults, and says so once on standard error and in the window.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

#include "app/main_window.h"
#include "app/port_choice.h"
#include "link/device_link.h"
#include "tests/support/pty_port.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_dialogs.h"
#include "ui/settings.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Should the start read the file after all and hang on it, unblock gives the reader its end of
// file: the test then fails instead of hanging.
class Watchdog {
 public:
  explicit Watchdog(std::function<void()> unblock)
      : thread_([this, unblock = std::move(unblock)] {
          std::unique_lock lock(mutex_);
          if (changed_.wait_for(lock, 20s, [this] { return done_; })) return;
          blocked_ = true;
          while (!done_) {
            unblock();
            changed_.wait_for(lock, 10ms);
          }
        }) {}
  ~Watchdog() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  bool Blocked() {
    std::lock_guard lock(mutex_);
    return blocked_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool done_ = false;
  bool blocked_ = false;
  std::thread thread_;
};

// A writer that comes and goes.
std::function<void()> EndOfPipe(const fs::path& pipe) {
  return [pipe] {
    const int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
  };
}

TEST(StartNotices, ASettingsFileThatIsNoRegularFileIsLeftAlone) {
  const fs::path file = ui::SettingsFile().toStdString();
  // What the tests before wrote (the run's own settings) comes back at the end.
  fs::create_directories(file.parent_path());
  const fs::path kept = file.string() + ".kept";
  const bool had = fs::exists(file);
  if (had) fs::rename(file, kept);
  // The device is a pty of the test's own, a link to its side that reads block on: a file
  // system where nothing can be made, should the settings be written through the link.
  devlink::testing::PtyPort pty;
  ASSERT_TRUE(pty.ok());
  const struct {
    const char* name;
    std::function<bool()> make;
    fs::file_type type;
    std::function<void()> unblock;
  } cases[] = {
      {"pipe", [&] { return ::mkfifo(file.c_str(), 0600) == 0; }, fs::file_type::fifo,
       EndOfPipe(file)},
      {"folder", [&] { return fs::create_directory(file); }, fs::file_type::directory, [] {}},
      {"device",
       [&] {
         fs::create_symlink(pty.slavePath(), file);
         return true;
       },
       fs::file_type::character, [&] { pty.CloseMaster(); }},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(c.make()) << c.name;
    Watchdog watch(c.unblock);
    const QString notice = ui::SetUpSettings();
    EXPECT_TRUE(notice.contains(ui::SettingsFile())) << c.name << ": " << notice.toStdString();
    EXPECT_EQ(app::StartPort(""), QStringLiteral("COM1")) << c.name;
    {
      QSettings settings;
      settings.setValue(QStringLiteral("files/folder"), QStringLiteral("/srv"));
      settings.sync();
      EXPECT_EQ(settings.status(), QSettings::NoError) << c.name;
    }
    EXPECT_EQ(fs::status(file).type(), c.type) << c.name;
    if (c.type == fs::file_type::directory) {
      EXPECT_TRUE(fs::is_empty(file)) << c.name;
    }

    devlink::DeviceLink link;
    testsupport::TestDialogs dialogs;
    RingWnd_window window(link, dialogs, /*startScan=*/false, app::StartPort(""));
    window.ShowStartNotice(notice);
    EXPECT_EQ(window.StartNotice(), notice) << c.name;
    EXPECT_FALSE(watch.Blocked()) << c.name;
    fs::remove(file);
  }
  // Once the file is fine again, it is the one used.
  if (had) fs::rename(kept, file);
  EXPECT_TRUE(ui::SetUpSettings().isEmpty());
  EXPECT_EQ(QSettings().fileName(), ui::SettingsFile());
}

// A copy of a program in a folder of its own, without the share/ folder it finds its
// translations in.
fs::path CopyAlone(const fs::path& program, const testsupport::TempFolder& folder) {
  fs::create_directories(folder / "bin");
  const fs::path copy = folder / "bin" / program.filename();
  fs::copy_file(program, copy);
  return copy;
}

QProcessEnvironment Environment(const testsupport::TempFolder& folder, const char* lang) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "DISPLAY", "WAYLAND_DISPLAY"})
    env.remove(QString::fromLatin1(name));
  env.insert(QStringLiteral("LANG"), QString::fromLatin1(lang));
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(folder / "config"));
  env.insert(QStringLiteral("VELTRANO_PORT_DIR"), QString::fromStdString(folder / "ports"));
  // What a killed program leaves in its temporary folder stays in the test's.
  fs::create_directories(folder / "tmp");
  env.insert(QStringLiteral("TMPDIR"), QString::fromStdString(folder / "tmp"));
  return env;
}

std::string Missing(const testsupport::TempFolder& folder) {
  return "English texts not found: " +
         (folder / "share" / "veltrano" / "translations" / "veltrano_en.qm").string();
}

// The window program with English asked for, no translations beside it and a pipe for its
// settings file: both lines on standard error, written once its window is there.
TEST(StartNotices, TheProgramStartsPastAPipeAndWithoutItsTranslations) {
  const testsupport::TempFolder folder("veltrano-start");
  ASSERT_TRUE(folder.ok());
  const fs::path program = CopyAlone(VELTRANO_PROGRAM, folder);
  fs::create_directories(folder / "config" / "Veltrano");
  fs::create_directories(folder / "ports");
  const fs::path pipe = folder / "config" / "Veltrano" / "veltrano.conf";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  Watchdog watch(EndOfPipe(pipe));

  QProcess run;
  run.setProcessEnvironment(Environment(folder, "C.UTF-8"));
  run.start(QString::fromStdString(program), {QStringLiteral("--lang"), QStringLiteral("en")});
  ASSERT_TRUE(run.waitForStarted());
  QByteArray err;
  while (err.count('\n') < 2 && run.state() == QProcess::Running && !watch.Blocked()) {
    run.waitForReadyRead(1000);
    err += run.readAllStandardError();
  }
  run.kill();
  run.waitForFinished();
  err += run.readAllStandardError();
  EXPECT_FALSE(watch.Blocked());
  const QList<QByteArray> lines = err.trimmed().split('\n');
  ASSERT_EQ(lines.size(), 2) << err.toStdString();
  EXPECT_TRUE(lines[0].startsWith("veltrano: ")) << lines[0].toStdString();
  EXPECT_TRUE(lines[0].contains(pipe.c_str())) << lines[0].toStdString();
  EXPECT_EQ(lines[1].toStdString(), "veltrano: " + Missing(folder));
  EXPECT_EQ(fs::status(pipe).type(), fs::file_type::fifo);
}

// veltrano-tune says it once, before its own output, whichever way English was asked for.
TEST(StartNotices, TheToolSaysItsEnglishTextsAreMissing) {
  const testsupport::TempFolder folder("veltrano-tune-alone");
  ASSERT_TRUE(folder.ok());
  const fs::path tool = CopyAlone(VELTRANO_TUNE_PROGRAM, folder);
  const struct {
    const char* lang;
    QStringList args;
    bool told;
  } cases[] = {
      {"C.UTF-8",
       {QStringLiteral("--lang"), QStringLiteral("en"), QStringLiteral("channels")},
       true},
      {"en_US.UTF-8", {QStringLiteral("channels")}, true},
      {"C.UTF-8", {QStringLiteral("channels")}, false},
  };
  for (const auto& c : cases) {
    QProcess run;
    run.setProcessEnvironment(Environment(folder, c.lang));
    run.start(QString::fromStdString(tool), c.args);
    ASSERT_TRUE(run.waitForFinished());
    EXPECT_EQ(run.exitCode(), 0) << c.lang;
    EXPECT_FALSE(run.readAllStandardOutput().isEmpty()) << c.lang;
    EXPECT_EQ(run.readAllStandardError().toStdString(),
              c.told ? "veltrano-tune: " + Missing(folder) + "\n" : std::string())
        << c.lang;
  }
}

}  // namespace
