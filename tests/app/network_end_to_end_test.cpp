// The main window against the simulated device behind Debian's ser2net on a loopback port, raw
// and with RFC 2217: the same link code as on a local port, across the network.
#include <gtest/gtest.h>

#include <QTest>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "app/main_window.h"
#include "devicesim/simulator.h"
#include "link/device_link.h"
#include "params/shared_flags.h"
#include "shell/tab_buttons.h"
#include "tests/app/simulated_device.h"
#include "tests/support/pty_port.h"
#include "tests/support/ser2net.h"
#include "tests/support/test_dialogs.h"
#include "ui/menu_bar.h"

namespace {

using namespace std::chrono_literals;
using testsupport::PumpUntil;

bool IsCommand(const devicesim::ReceivedFrame& f, uint8_t code) {
  return f.kind == devicesim::FrameKind::kCommand && f.bytes.size() == 7 && f.bytes[2] == code;
}

class NetworkEndToEnd : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    params::ResetSharedFlags();
    devicesim::SimulatorOptions options;
    options.portDir = dir_.path();
    sim_ = std::make_unique<devicesim::Simulator>(options);
    std::string error;
    ASSERT_TRUE(sim_->Start(&error)) << error;
    server_ = std::make_unique<testsupport::Ser2net>(sim_->SlaveName(), GetParam(), dir_.path());
    ASSERT_TRUE(server_->Start(&error)) << error;
    // Only ser2net opens the device's port: the window is given the address.
    window_ = std::make_unique<RingWnd_window>(link_, dialogs_, /*startScan=*/false);
    window_->show();
  }
  void TearDown() override {
    window_.reset();
    server_.reset();
    sim_.reset();
    params::ResetSharedFlags();
  }
  void Choose(unsigned id) { window_->Menu()->Action(id)->trigger(); }

  devlink::testing::PortDir dir_;
  std::unique_ptr<devicesim::Simulator> sim_;
  std::unique_ptr<testsupport::Ser2net> server_;
  devlink::DeviceLink link_;
  testsupport::TestDialogs dialogs_;
  std::unique_ptr<RingWnd_window> window_;
};

TEST_P(NetworkEndToEnd, ConnectsPollsSendsEditsAndFilesAndComesBackAfterTheServer) {
  const QString address = QString::fromStdString(server_->Address());
  dialogs_.textAnswer = address;
  Choose(cmd::kConnectTo);
  ASSERT_TRUE(PumpUntil([this] { return window_->IsOnline(); }))
      << window_->StatusText(0).toStdString() << "\n"
      << server_->Log();
  EXPECT_EQ(window_->StatusText(1), QStringLiteral("通讯端口:") + address);
  // The device's state arrived, and the polls go out.
  ASSERT_TRUE(PumpUntil([this] { return window_->GetParameter(172, 0) == 24.0; }));
  ASSERT_TRUE(PumpUntil([this] {
    int polls = 0;
    for (const auto& f : sim_->Frames())
      polls += IsCommand(f, 210);
    return polls >= 2;
  }));

  // A page edit: its frame begins with 0xFF, which RFC 2217 doubles on the way.
  QTest::mouseClick(window_->PageButtons()->MuteButton(0), Qt::LeftButton);
  ASSERT_TRUE(sim_->WaitForFrame(
      [](const devicesim::ReceivedFrame& f) { return IsCommand(f, 29) && f.bytes[3] == 0x01; },
      5s));
  EXPECT_EQ(sim_->GetParameter(30, 0), 1.0);

  // A tuning file: the whole block, 0xFF bytes and all, arrives as it is in the file.
  const std::filesystem::path file = std::filesystem::path(dir_.path()) / "tuning.slv";
  window_->SetParameter(1, 0, 21);
  dialogs_.savePath = QString::fromStdString(file.string());
  Choose(cmd::kSaveToComputer);
  std::ifstream in(file, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  ASSERT_EQ(bytes.size(), 526u);
  ASSERT_NE(std::count(bytes.begin(), bytes.end(), uint8_t{0xFF}), 0);
  dialogs_.openPath = dialogs_.savePath;
  Choose(cmd::kLoadFromComputer);
  const auto block = sim_->WaitForFrame(
      [](const devicesim::ReceivedFrame& f) { return f.kind == devicesim::FrameKind::kFullState; },
      5s);
  ASSERT_TRUE(block);
  EXPECT_EQ(block->bytes, bytes);
  EXPECT_FALSE(block->bad);
  for (const auto& f : sim_->Frames())
    EXPECT_FALSE(f.bad);

  // The server goes away: the link is lost and the device waited for at the same address.
  server_->Stop();
  ASSERT_TRUE(PumpUntil([this] { return !window_->IsOnline(); }));
  EXPECT_EQ(window_->StatusText(0), QStringLiteral("与设备的连接已断开，正在等待设备重新连接"));
  EXPECT_TRUE(window_->IsWaitingForDevice());
  std::string error;
  ASSERT_TRUE(server_->Start(&error)) << error;
  ASSERT_TRUE(PumpUntil([this] { return window_->IsOnline(); }))
      << window_->StatusText(0).toStdString();
  EXPECT_EQ(window_->StatusText(1), QStringLiteral("通讯端口:") + address);
}

INSTANTIATE_TEST_SUITE_P(Server, NetworkEndToEnd, ::testing::Bool(),
                         [](const auto& row) { return row.param ? "Rfc2217" : "RawTcp"; });

}  // namespace
