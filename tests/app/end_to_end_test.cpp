// The main window against the simulated device on a pty, driven as a user would.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QProcess>
#include <QSettings>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include "app/difference_list.h"
#include "app/main_window.h"
#include "app/port_choice.h"
#include "devicesim/device_state.h"
#include "devicesim/simulator.h"
#include "link/device_link.h"
#include "link/tuning_file.h"
#include "params/names.h"
#include "params/shared_flags.h"
#include "shell/control_bar.h"
#include "shell/page_host.h"
#include "shell/tab_buttons.h"
#include "tests/app/simulated_device.h"
#include "tests/support/pty_port.h"
#include "tests/support/test_dialogs.h"
#include "ui/menu_bar.h"

namespace {

using namespace std::chrono_literals;

using testsupport::PumpUntil;

bool IsCommand(const devicesim::ReceivedFrame& f, uint8_t code) {
  return f.kind == devicesim::FrameKind::kCommand && f.bytes.size() == 7 && f.bytes[2] == code;
}

class EndToEnd : public testsupport::SimulatedDeviceTest {
 protected:
  std::optional<devicesim::ReceivedFrame> WaitFor(uint8_t code, uint8_t value) {
    return sim_->WaitForFrame(
        [code, value](const devicesim::ReceivedFrame& f) {
          return IsCommand(f, code) && f.bytes[3] == value;
        },
        5s);
  }
};

TEST_F(EndToEnd, GoesOnlineShowsTheDeviceAndPolls) {
  EXPECT_EQ(window_->StatusText(0), QStringLiteral("联机成功"));
  EXPECT_EQ(window_->StatusText(1), QStringLiteral("通讯端口:COM1"));
  EXPECT_FALSE(window_->Menu()->IsEnabled(cmd::kConnect));
  EXPECT_TRUE(window_->Menu()->IsEnabled(cmd::kDisconnect));
  // The device's own levels replace the start-up values.
  ASSERT_TRUE(PumpUntil([this] { return window_->GetParameter(172, 0) == 24.0; }));
  EXPECT_EQ(window_->GetParameter(36, 0), 2.0);

  ASSERT_TRUE(PumpUntil([this] {
    int polls = 0;
    for (const auto& f : sim_->Frames())
      polls += IsCommand(f, 210);
    return polls >= 3;
  }));
  std::vector<int64_t> times;
  for (const auto& f : sim_->Frames()) {
    if (IsCommand(f, 210)) times.push_back(f.ms);
  }
  for (size_t i = 1; i < times.size(); ++i)
    EXPECT_GE(times[i] - times[i - 1], 400) << i;
  // The handshake, then the start frame before anything else.
  const auto frames = sim_->Frames();
  ASSERT_GE(frames.size(), 2u);
  EXPECT_TRUE(IsCommand(frames[0], 201));
  EXPECT_TRUE(IsCommand(frames[1], 200));
}

TEST_F(EndToEnd, MuteClickReachesTheDevice) {
  QTest::mouseClick(window_->PageButtons()->MuteButton(0), Qt::LeftButton);
  ASSERT_TRUE(WaitFor(29, 0x01));
  EXPECT_EQ(sim_->GetParameter(30, 0), 1.0);
}

TEST_F(EndToEnd, ModeClickWaitsForTheDevice) {
  ASSERT_EQ(window_->PageButtons()->CurrentMode(), 1);
  QTest::mouseClick(window_->PageButtons()->ModeButton(false), Qt::LeftButton);
  // The screen stays until the device reports the new mode.
  EXPECT_EQ(window_->PageButtons()->CurrentMode(), 1);
  ASSERT_TRUE(WaitFor(22, 0));
  ASSERT_TRUE(PumpUntil([this] { return window_->PageButtons()->CurrentMode() == 0; }));
  EXPECT_EQ(window_->PageHost()->CurrentPage(), 6);
}

TEST_F(EndToEnd, DisconnectGoesOffline) {
  Choose(cmd::kDisconnect);
  EXPECT_EQ(window_->StatusText(0), QStringLiteral("没有联机"));
  EXPECT_FALSE(window_->IsOnline());
  EXPECT_FALSE(link_.IsPortOpen());
  EXPECT_TRUE(window_->Menu()->IsEnabled(cmd::kConnect));
  // Connecting again finds the device again.
  Choose(cmd::kConnect);
  ASSERT_TRUE(PumpUntil([this] { return window_->IsOnline(); }));
}

// veltrano-tune closes the port with the device's answers to its block unread; the window's
// next connect must not take them for the handshake reply.
TEST_F(EndToEnd, FirstConnectAfterTheToolSentAFileGoesOnline) {
  Choose(cmd::kDisconnect);
  const std::string file = dir_.path() + "/factory.slv";
  ASSERT_TRUE(devlink::WriteTuningFile(file, devicesim::DeviceState::FactoryBlock()).Ok());
  QProcess tool;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("VELTRANO_PORT_DIR"), QString::fromStdString(dir_.path()));
  tool.setProcessEnvironment(env);
  tool.start(QStringLiteral(VELTRANO_TUNE_PROGRAM),
             {QStringLiteral("send"), QString::fromStdString(file)});
  ASSERT_TRUE(tool.waitForFinished(-1));
  ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();

  QStringList shown;
  Choose(cmd::kConnect);
  ASSERT_TRUE(PumpUntil([&] {
    if (shown.isEmpty() || shown.last() != window_->StatusText(0)) shown << window_->StatusText(0);
    return window_->IsOnline();
  })) << shown.join(QLatin1Char('\n')).toStdString();
  EXPECT_FALSE(shown.contains(QStringLiteral("串口1握手数据不正确")));
}

// "连接到..." takes a port, checks it, connects to it and remembers it for the next start.
TEST_F(EndToEnd, ConnectToChecksThePortConnectsAndRemembersIt) {
  QSettings settings;
  settings.clear();
  // Online too: it leaves the device for the port named.
  EXPECT_TRUE(window_->Menu()->IsEnabled(cmd::kConnectTo));
  Choose(cmd::kDisconnect);
  ASSERT_TRUE(window_->Menu()->IsEnabled(cmd::kConnectTo));

  // Cancelled, or a name that is no port: nothing is tried and nothing remembered.
  dialogs_.textAnswer.reset();
  Choose(cmd::kConnectTo);
  EXPECT_EQ(dialogs_.textShown, QStringLiteral("COM1"));
  dialogs_.textAnswer = QStringLiteral("COM99");
  Choose(cmd::kConnectTo);
  ASSERT_FALSE(dialogs_.asked.isEmpty());
  EXPECT_TRUE(dialogs_.asked.last().startsWith(QStringLiteral("连接到|COM99: 不是")))
      << dialogs_.asked.last().toStdString();
  EXPECT_FALSE(link_.IsScanning());
  EXPECT_FALSE(settings.contains(QStringLiteral("connection/port")));

  // The simulator's port by its device file: the window shows it as its COMn.
  const QString device = QString::fromStdString(sim_->SlaveName());
  dialogs_.textAnswer = QStringLiteral(" %1 ").arg(device);
  Choose(cmd::kConnectTo);
  ASSERT_TRUE(PumpUntil([this] { return window_->IsOnline(); }));
  EXPECT_EQ(window_->StatusText(1), QStringLiteral("通讯端口:COM1"));
  settings.sync();
  EXPECT_EQ(settings.value(QStringLiteral("connection/port")).toString(), device);
  EXPECT_EQ(app::StartPort(""), device);
  EXPECT_EQ(app::StartPort("COM3"), QStringLiteral("COM3"));
  // The next "连接到..." starts from it.
  Choose(cmd::kDisconnect);
  Choose(cmd::kConnectTo);
  EXPECT_EQ(dialogs_.textShown, device);
  settings.clear();
}

TEST_F(EndToEnd, UnplugGoesOfflineWithoutFreezing) {
  sim_->HangUp();
  ASSERT_TRUE(PumpUntil([this] { return !window_->IsOnline(); }));
  EXPECT_EQ(window_->StatusText(0), QStringLiteral("与设备的连接已断开，正在等待设备重新连接"));
  EXPECT_TRUE(window_->IsWaitingForDevice());
  // The window goes on handling its own events: its retry timer starts a new scan. Only the
  // window moves the link's attempt count, by a scan start or a disconnect.
  const uint64_t offline = link_.CurrentAttempt();
  EXPECT_TRUE(PumpUntil([&] { return link_.CurrentAttempt() > offline; }));
}

TEST_F(EndToEnd, ADeviceThatStopsReadingIsNoticedWithTheEditsItMissed) {
  // Connected and settled: the device's own values are shown.
  ASSERT_TRUE(PumpUntil([this] { return window_->GetParameter(172, 0) == 24.0; }));
  sim_->StopReading();
  for (int k = 0; k < 3; ++k)
    QTest::mouseClick(window_->PageButtons()->MuteButton(k), Qt::LeftButton);
  // Three seconds without output moving lose the link; the test gives up after four.
  EXPECT_TRUE(PumpUntil([this] { return !window_->IsOnline(); }, 4s));
  EXPECT_EQ(window_->StatusText(0),
            QStringLiteral("设备不再接收数据，正在等待设备重新连接；"
                           "有3条修改没有送到设备，设备中的数值可能不是最新的"));
  EXPECT_TRUE(window_->IsWaitingForDevice());
  EXPECT_TRUE(window_->HasUnsentEdits());

  // The device back, without the edits: the window asks whose values stay, and sends its own.
  ASSERT_NO_FATAL_FAILURE(StartDevice());
  dialogs_.choice = app::OfflineEdits::kAnswerSendWindows;
  ASSERT_TRUE(PumpUntil([this] { return !dialogs_.asked.isEmpty(); }));
  EXPECT_TRUE(
      dialogs_.asked[0].startsWith(QStringLiteral("确认|") + app::OfflineEdits::Question()));
  EXPECT_TRUE(PumpUntil([this] { return sim_->GetParameter(30, 0) == 0x07; }));
}

TEST_F(EndToEnd, ComesBackOnlineByItselfWhenTheDeviceReturns) {
  sim_->HangUp();
  ASSERT_TRUE(PumpUntil([this] { return !window_->IsOnline(); }));
  ASSERT_NO_FATAL_FAILURE(StartDevice());
  const auto back = std::chrono::steady_clock::now();
  ASSERT_TRUE(PumpUntil([this] { return window_->IsOnline(); }))
      << window_->StatusText(0).toStdString();
  RecordProperty("online_again_ms",
                 static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                      std::chrono::steady_clock::now() - back)
                                      .count()));
  EXPECT_FALSE(window_->IsWaitingForDevice());
  EXPECT_EQ(window_->StatusText(0), QStringLiteral("联机成功"));
  // As after "连接": the handshake, then the device state is asked for again.
  ASSERT_TRUE(PumpUntil([this] { return sim_->Frames().size() >= 2; }));
  const auto frames = sim_->Frames();
  EXPECT_TRUE(IsCommand(frames[0], 201));
  EXPECT_TRUE(IsCommand(frames[1], 200));
}

TEST_F(EndToEnd, DisconnectEndsTheWaitForTheDevice) {
  sim_->HangUp();
  ASSERT_TRUE(PumpUntil([this] { return window_->IsWaitingForDevice(); }));
  Choose(cmd::kDisconnect);
  EXPECT_FALSE(window_->IsWaitingForDevice());
  EXPECT_FALSE(link_.IsScanning());
  EXPECT_EQ(window_->StatusText(0), QStringLiteral("没有联机"));
}

// Edits made offline meet the device's own state on the next connection: the user says whose
// values stay, and the device and the window then hold them.
TEST_F(EndToEnd, OfflineEditsAreAskedAboutWhenTheDeviceIsBack) {
  struct Case {
    const char* name;
    int answer;
  } const cases[] = {
      {"发送本机的", app::OfflineEdits::kAnswerSendWindows},
      {"使用设备的", app::OfflineEdits::kAnswerUseDevices},
  };
  auto windowMutes = [this] { return window_->PageButtons()->GetMuteBits(); };
  // The device's whole state first, so that the mutes are all that differs.
  ASSERT_TRUE(
      PumpUntil([this] { return window_->GetParameter(1, 0) == sim_->GetParameter(1, 0); }));
  for (const Case& c : cases) {
    Choose(cmd::kDisconnect);
    dialogs_.asked.clear();
    dialogs_.choice = c.answer;
    QTest::mouseClick(window_->PageButtons()->MuteButton(0), Qt::LeftButton);
    ASSERT_TRUE(window_->HasUnsentEdits()) << c.name;
    const double wanted = c.answer == app::OfflineEdits::kAnswerSendWindows
                              ? windowMutes()
                              : sim_->GetParameter(30, 0);
    ASSERT_NE(windowMutes(), sim_->GetParameter(30, 0)) << c.name;
    // The question names what differs: here the mutes, the window's and the device's.
    const params::NamedParameter& mutes = *params::FindParameterName(30, 0);
    const QString line =
        app::DifferenceLines({{&mutes, windowMutes(), sim_->GetParameter(30, 0)}}).join(QString());
    Choose(cmd::kConnect);
    ASSERT_TRUE(PumpUntil([this] { return !dialogs_.asked.isEmpty(); })) << c.name;
    EXPECT_EQ(dialogs_.asked[0].toStdString(),
              (QStringLiteral("确认|") + app::OfflineEdits::Question() +
               QStringLiteral("\n\n不同的参数（本机 → 设备）:\n") + line +
               QStringLiteral("|发送本机的/使用设备的"))
                  .toStdString());
    ASSERT_TRUE(PumpUntil([&] {
      return sim_->GetParameter(30, 0) == wanted && windowMutes() == wanted;
    })) << c.name;
    EXPECT_FALSE(window_->HasUnsentEdits()) << c.name;
    EXPECT_EQ(dialogs_.asked.size(), 1) << c.name;
  }
}

TEST_F(EndToEnd, WithoutOfflineEditsTheDevicesStateIsTakenWithoutAQuestion) {
  Choose(cmd::kDisconnect);
  // A value only the device reports, to see its report arrive.
  window_->SetParameter(36, 0, 5);
  Choose(cmd::kConnect);
  ASSERT_TRUE(PumpUntil([this] { return window_->GetParameter(36, 0) == 2.0; }));
  EXPECT_TRUE(dialogs_.asked.isEmpty());

  // Edits that end where the device is: nothing differs, nothing is asked.
  Choose(cmd::kDisconnect);
  QTest::mouseClick(window_->PageButtons()->MuteButton(2), Qt::LeftButton);
  QTest::mouseClick(window_->PageButtons()->MuteButton(2), Qt::LeftButton);
  ASSERT_TRUE(window_->HasUnsentEdits());
  window_->SetParameter(36, 0, 5);
  Choose(cmd::kConnect);
  ASSERT_TRUE(PumpUntil([this] { return window_->GetParameter(36, 0) == 2.0; }));
  EXPECT_TRUE(dialogs_.asked.isEmpty());
  EXPECT_FALSE(window_->HasUnsentEdits());
}

TEST_F(EndToEnd, SaveThenLoadRestoresAndSendsTheBlock) {
  const std::filesystem::path file = std::filesystem::path(dir_.path()) / "tuning.slv";
  window_->SetParameter(1, 0, 21);
  window_->SetParameter(26, 0, 3);
  window_->SetParameter(176, 0, 9);
  dialogs_.savePath = QString::fromStdString(file.string());
  Choose(cmd::kSaveToComputer);
  ASSERT_EQ(std::filesystem::file_size(file), 526u);
  std::ifstream in(file, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});

  window_->SetParameter(1, 0, 5);
  window_->SetParameter(26, 0, 0);
  window_->SetParameter(176, 0, 0);
  dialogs_.openPath = dialogs_.savePath;
  Choose(cmd::kLoadFromComputer);
  EXPECT_EQ(window_->GetParameter(1, 0), 21.0);
  EXPECT_EQ(window_->PresetSlot(), 3);
  EXPECT_EQ(window_->MicPhaseBits(), 9);
  const auto block = sim_->WaitForFrame(
      [](const devicesim::ReceivedFrame& f) { return f.kind == devicesim::FrameKind::kFullState; },
      5s);
  ASSERT_TRUE(block);
  EXPECT_EQ(block->bytes, bytes);
  EXPECT_FALSE(block->bad);
}

TEST_F(EndToEnd, AForeignFileIsRefusedWithAMessage) {
  const std::filesystem::path file = std::filesystem::path(dir_.path()) / "zeros.dat";
  std::ofstream(file, std::ios::binary).write("\0\0\0", 3);
  window_->SetParameter(1, 0, 17);
  dialogs_.openPath = QString::fromStdString(file.string());
  Choose(cmd::kLoadFromComputer);
  EXPECT_EQ(window_->GetParameter(1, 0), 17.0);
  ASSERT_FALSE(dialogs_.asked.isEmpty());
  EXPECT_TRUE(dialogs_.asked.last().startsWith(QStringLiteral("错误|")));
  // A marker frame queued now arrives after anything the load could have queued.
  const uint8_t marker[] = {0xFF, 0x5A, 0xEE, 0xEE, 0xEE, 0xEE, 0xB8};
  ASSERT_EQ(link_.EnqueueBytes(marker, sizeof marker), 0);
  ASSERT_TRUE(
      sim_->WaitForFrame([](const devicesim::ReceivedFrame& f) { return IsCommand(f, 0xEE); }, 5s));
  for (const auto& f : sim_->Frames())
    EXPECT_NE(f.kind, devicesim::FrameKind::kFullState);
}

}  // namespace

TEST(SecondInstance, IsToldThatAnotherProgramHoldsThePort) {
  devlink::testing::PortDir dir;
  devicesim::SimulatorOptions options;
  options.portDir = dir.path();
  devicesim::Simulator sim(options);
  ASSERT_TRUE(sim.Start());
  // The first instance holds the port.
  devlink::DeviceLink first;
  ASSERT_EQ(first.OpenLink(1), 0);
  devlink::DeviceLink link;
  testsupport::TestDialogs dialogs;
  RingWnd_window window(link, dialogs);
  ASSERT_TRUE(PumpUntil([&] { return !link.IsScanning(); }));
  QCoreApplication::processEvents();
  EXPECT_FALSE(window.IsOnline());
  EXPECT_EQ(window.StatusText(0), QStringLiteral("没有联机 (串口1已被其他程序占用)"));
}

TEST(NoDevice, ScanEndsOfflineAndASecondConnectIsIgnored) {
  devlink::testing::PortDir dir;  // no COMn at all
  devlink::DeviceLink link;
  testsupport::TestDialogs dialogs;
  RingWnd_window window(link, dialogs);
  ASSERT_TRUE(link.IsScanning() || window.StatusText(0) != QStringLiteral("没有联机"));
  const uint64_t attempt = link.CurrentAttempt();
  window.Menu()->Action(cmd::kConnect)->trigger();
  EXPECT_EQ(link.CurrentAttempt(), attempt);
  ASSERT_TRUE(PumpUntil(
      [&] { return !link.IsScanning() && window.StatusText(0) == QStringLiteral("没有联机"); }));
  EXPECT_FALSE(window.IsOnline());
  EXPECT_TRUE(window.Menu()->IsEnabled(cmd::kConnect));

  // Reports of the ended attempt that arrive late from a worker are dropped: a stale "found"
  // must not bring the window online, stale values must not show.
  std::thread late([&] {
    window.ReportStatus(attempt, 3, devlink::kStatusFound, {});
    window.ReportFrame(attempt, {{1, 0, 33.0}}, true);
  });
  late.join();
  // Posted reports are handled now; none may change anything.
  QCoreApplication::processEvents();
  EXPECT_FALSE(window.IsOnline());
  EXPECT_EQ(window.StatusText(0), QStringLiteral("没有联机"));
  // The scan found no port.
  EXPECT_EQ(window.StatusText(1), QStringLiteral("通讯端口:无"));
  EXPECT_EQ(window.GetParameter(1, 0), 0.0);
  EXPECT_FALSE(link.IsReceiving());
}
