// The connection's state machine on its own: the link's reports in, the host's actions out.
#include "app/connection.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "link/link_owner.h"

namespace {

class RecordingHost : public app::ConnectionHost {
 public:
  std::vector<std::string> calls;
  QString status;
  uint64_t nextAttempt = 1;
  bool scanning = false;

  uint64_t StartScan(const QString& firstPort) override {
    calls.push_back("scan " + firstPort.toStdString());
    if (scanning) return 0;
    scanning = true;
    return nextAttempt++;
  }
  void StartWorkers() override {
    scanning = false;
    calls.push_back("workers");
  }
  void StopLink() override {
    scanning = false;
    calls.push_back("stop");
  }
  void ShowOnline(bool online, bool canEndWait) override {
    calls.push_back(std::string(online ? "online" : "offline") + (canEndWait ? " waiting" : ""));
  }
  void ShowStatus(const QString& text) override { status = text; }
  void ShowPort(const QString& port) override { calls.push_back("port " + port.toStdString()); }
  void SetRetrying(bool on) override { calls.push_back(on ? "retry on" : "retry off"); }
  void LinkGoingDown() override { calls.push_back("going down"); }
  void LinkUp() override { calls.push_back("up"); }
  std::vector<std::string> Take() { return std::exchange(calls, {}); }
};

using Calls = std::vector<std::string>;

TEST(Connection, FindsTheDeviceLosesItWaitsAndEndsTheWaitOnTheUsersWord) {
  RecordingHost host;
  app::Connection c(host, QStringLiteral("COM3"));
  c.Start();
  EXPECT_EQ(host.Take(), Calls({"scan COM3"}));
  EXPECT_TRUE(c.IsCurrent(1));
  c.OnStatus(3, devlink::kStatusTrying);
  EXPECT_EQ(host.status, QStringLiteral("尝试串口3连接到效果器"));
  c.OnStatus(3, devlink::kStatusFound);
  EXPECT_EQ(host.Take(), Calls({"workers", "port COM3", "online", "up"}));
  EXPECT_EQ(host.status, QStringLiteral("联机成功"));
  EXPECT_TRUE(c.IsOnline());

  // A full device: what it missed, then the loss; the device is looked for again quietly.
  c.OnOutputStalled();
  c.OnUndelivered(2);
  c.OnLinkLost();
  EXPECT_EQ(host.Take(), Calls({"going down", "stop", "offline waiting", "retry on"}));
  EXPECT_EQ(host.status, QStringLiteral("设备不再接收数据，正在等待设备重新连接；"
                                        "有2条修改没有送到设备，设备中的数值可能不是最新的"));
  EXPECT_FALSE(c.IsCurrent(1)) << "a late report of the lost connection must be dropped";
  EXPECT_TRUE(c.IsWaiting());
  c.RetryTick();
  EXPECT_EQ(host.Take(), Calls({"scan COM3"}));
  c.OnStatus(1, devlink::kStatusOpenFailed);
  EXPECT_EQ(host.status, QStringLiteral("设备不再接收数据，正在等待设备重新连接；"
                                        "有2条修改没有送到设备，设备中的数值可能不是最新的"));

  c.Disconnect();
  EXPECT_EQ(host.Take(), Calls({"retry off", "offline", "stop", "offline"}));
  EXPECT_EQ(host.status, QStringLiteral("没有联机"));
  EXPECT_FALSE(c.IsWaiting());
  EXPECT_FALSE(c.IsCurrent(2));
}

TEST(Connection, ASecondConnectWhileScanningKeepsTheScanAndItsAttempt) {
  RecordingHost host;
  app::Connection c(host, QStringLiteral("COM1"));
  c.Connect();
  c.Connect();
  EXPECT_EQ(host.Take(), Calls({"scan COM1", "scan COM1"}));
  EXPECT_TRUE(c.IsCurrent(1));
  // The scan's end names a port another program holds, and a port the user may not open.
  c.OnOpenError(2, EACCES);
  c.OnStatus(2, devlink::kStatusOpenFailed);
  const QString denied = host.status;
  EXPECT_TRUE(denied.startsWith(QStringLiteral("串口2没有访问权限: 请"))) << denied.toStdString();
  EXPECT_TRUE(denied.contains(QStringLiteral("dialout"))) << denied.toStdString();
  c.OnOpenError(3, ENOENT);
  c.OnStatus(3, devlink::kStatusOpenFailed);
  EXPECT_EQ(host.status, QStringLiteral("打开串口3失败"));
  c.OnOpenError(4, EBUSY);
  c.OnStatus(4, devlink::kStatusOpenFailed);
  EXPECT_EQ(host.status, QStringLiteral("串口4已被其他程序占用"));
  // The end names the first port that could not be had.
  c.OnOpenError(5, EWOULDBLOCK);
  c.OnStatus(5, devlink::kStatusOpenFailed);
  c.OnStatus(10, devlink::kStatusScanOver);
  EXPECT_EQ(host.status, QStringLiteral("没有联机 (%1)").arg(denied));
  EXPECT_EQ(host.Take(), Calls({"stop", "offline"}));
}

// A port across the network is named by its address, from the first try to the port pane, and
// the scan's end keeps why it did not answer.
TEST(Connection, ANetworkPortIsNamedByItsAddress) {
  RecordingHost host;
  const QString address = QStringLiteral("rfc2217://10.0.0.7:4001");
  app::Connection c(host, QStringLiteral("COM2"));
  c.ConnectTo(address);
  EXPECT_EQ(host.Take(), Calls({"scan rfc2217://10.0.0.7:4001"}));
  EXPECT_EQ(c.ChosenPort(), address);
  c.OnStatus(devlink::kNetworkPort, devlink::kStatusTrying);
  EXPECT_EQ(host.status, QStringLiteral("尝试通过 rfc2217://10.0.0.7:4001 连接到效果器"));
  c.OnOpenError(devlink::kNetworkPort, ECONNREFUSED);
  c.OnStatus(devlink::kNetworkPort, devlink::kStatusOpenFailed);
  const QString refused = QStringLiteral(
      "rfc2217://10.0.0.7:4001 拒绝连接: 请检查地址和端口, 以及串口服务器是否在运行");
  EXPECT_EQ(host.status, refused);
  c.OnStatus(devlink::kNetworkPort, devlink::kStatusScanOver);
  EXPECT_EQ(host.status, QStringLiteral("没有联机 (%1)").arg(refused));
  host.Take();

  // "连接" tries the chosen port again; this time it answers, but not as the device does.
  c.Connect();
  c.OnStatus(devlink::kNetworkPort, devlink::kStatusBadReply);
  c.OnStatus(devlink::kNetworkPort, devlink::kStatusScanOver);
  EXPECT_EQ(host.status, QStringLiteral("没有联机 (rfc2217://10.0.0.7:4001 的握手数据不正确 "
                                        "(请检查串口服务器的串口设置: 57600 8N1))"));
  c.Connect();
  c.OnStatus(devlink::kNetworkPort, devlink::kStatusFound);
  EXPECT_EQ(host.Take(), Calls({"scan rfc2217://10.0.0.7:4001", "stop", "offline",
                                "scan rfc2217://10.0.0.7:4001", "workers",
                                "port rfc2217://10.0.0.7:4001", "online", "up"}));
  // Lost and looked for again where it was.
  c.OnLinkLost();
  c.RetryTick();
  EXPECT_EQ(host.Take().back(), "scan rfc2217://10.0.0.7:4001");
}

// "连接到..." while another port is being tried ends that try first.
TEST(Connection, ConnectingToAnotherPortEndsTheScanThatRuns) {
  RecordingHost host;
  app::Connection c(host, QStringLiteral("COM1"));
  c.Start();
  c.ConnectTo(QStringLiteral("socket://192.168.1.20:2000"));
  EXPECT_EQ(host.Take(), Calls({"scan COM1", "stop", "scan socket://192.168.1.20:2000"}));
  EXPECT_TRUE(c.IsCurrent(2));
}

}  // namespace
