// The connection's state machine on its own: the link's reports in, the host's actions out.
#include "app/connection.h"

#include <gtest/gtest.h>

#include <algorithm>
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

  uint64_t StartScan(const QString& firstPort, bool namedAlone) override {
    calls.push_back("scan " + firstPort.toStdString() + (namedAlone ? " alone" : ""));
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
  void ShowPort(const QString& port, bool online) override {
    calls.push_back(port.isEmpty() ? "port none"
                                   : "port " + port.toStdString() + (online ? "" : " gone"));
  }
  void RememberPort(const QString& port) override {
    calls.push_back("remember " + port.toStdString());
  }
  void SetRetrying(bool on) override { calls.push_back(on ? "retry on" : "retry off"); }
  void LinkGoingDown() override { calls.push_back("going down"); }
  void LinkUp() override { calls.push_back("up"); }
  std::vector<std::string> Take() { return std::exchange(calls, {}); }
};

using Calls = std::vector<std::string>;
using devlink::LinkLoss;
using devlink::PortResult;

// The last of the window's online states among calls, or "" when none was shown.
std::string LastShown(const Calls& calls) {
  for (auto c = calls.rbegin(); c != calls.rend(); ++c) {
    if (c->starts_with("online") || c->starts_with("offline")) return *c;
  }
  return {};
}

bool Has(const Calls& calls, const std::string& call) {
  return std::find(calls.begin(), calls.end(), call) != calls.end();
}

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

  // A full device: the loss says what the device missed; it is looked for again quietly.
  c.OnLinkLost({.cause = devlink::LinkLoss::Cause::kStalled, .undelivered = 2});
  EXPECT_EQ(host.Take(),
            Calls({"going down", "stop", "offline waiting", "port COM3 gone", "retry on"}));
  EXPECT_EQ(host.status, QStringLiteral("设备不再接收数据，正在等待设备重新连接；"
                                        "有2条修改没有送到设备，设备中的数值可能不是最新的"));
  EXPECT_FALSE(c.IsCurrent(1)) << "a late report of the lost connection must be dropped";
  EXPECT_TRUE(c.IsWaiting());
  c.RetryTick();
  EXPECT_EQ(host.Take(), Calls({"scan COM3 alone"}));
  c.OnStatus(1, devlink::kStatusOpenFailed, PortResult::System(ENOENT));
  EXPECT_EQ(host.status, QStringLiteral("设备不再接收数据，正在等待设备重新连接；"
                                        "有2条修改没有送到设备，设备中的数值可能不是最新的"));

  // "断开" ends the wait: no more retries, the link stopped, the window offline for good.
  c.Disconnect();
  const Calls calls = host.Take();
  EXPECT_TRUE(Has(calls, "retry off"));
  EXPECT_TRUE(Has(calls, "stop"));
  EXPECT_EQ(LastShown(calls), "offline");
  EXPECT_EQ(host.status, QStringLiteral("没有联机"));
  EXPECT_FALSE(c.IsWaiting());
  EXPECT_FALSE(c.IsCurrent(2));
}

TEST(Connection, TheScanSaysEachStepOfASerialPort) {
  struct Case {
    int port;
    devlink::LinkStatus status;
    QString text;
  } cases[] = {
      {1, devlink::kStatusTrying, QStringLiteral("尝试串口1连接到效果器")},
      {2, devlink::kStatusOpenFailed, QStringLiteral("打开串口2失败")},
      {3, devlink::kStatusHandshakeWriteFailed, QStringLiteral("串口3发送握手信息失败")},
      {4, devlink::kStatusBadReply, QStringLiteral("串口4握手数据不正确")},
      {10, devlink::kStatusScanOver, QStringLiteral("没有联机")},
  };
  RecordingHost host;
  app::Connection c(host, QStringLiteral("COM1"));
  c.Start();
  for (const Case& s : cases) {
    c.OnStatus(s.port, s.status);
    EXPECT_EQ(host.status, s.text) << s.status;
    EXPECT_FALSE(c.IsOnline()) << s.status;
  }
}

TEST(Connection, ALostLinkSaysWhyAndWhatTheDeviceMissed) {
  const QString gone = QStringLiteral("与设备的连接已断开，正在等待设备重新连接");
  const QString missed = QStringLiteral("；有1条修改没有送到设备，设备中的数值可能不是最新的");
  struct Case {
    const char* name;
    LinkLoss loss;
    QString text;
  } cases[] = {
      {"hang-up", {}, gone},
      {"hang-up with an edit queued", {.undelivered = 1}, gone + missed},
      {"stalled output",
       {.cause = devlink::LinkLoss::Cause::kStalled, .undelivered = 0},
       QStringLiteral("设备不再接收数据，正在等待设备重新连接")},
      {"a device that stopped answering",
       {.cause = devlink::LinkLoss::Cause::kSilent},
       QStringLiteral("设备没有应答，正在等待设备重新连接")},
      {"a flood",
       {.cause = devlink::LinkLoss::Cause::kFlooded},
       QStringLiteral("设备或串口服务器发送的数据过多，正在等待设备重新连接")},
      {"a negotiation without end",
       {.cause = devlink::LinkLoss::Cause::kNegotiationLoop},
       QStringLiteral("串口服务器不停地要求 telnet 协商，正在等待设备重新连接")},
  };
  for (const Case& l : cases) {
    RecordingHost host;
    app::Connection c(host, QStringLiteral("COM2"));
    c.Start();
    c.OnStatus(2, devlink::kStatusFound);
    c.OnLinkLost(l.loss);
    EXPECT_EQ(host.status, l.text) << l.name;
    EXPECT_TRUE(c.IsWaiting()) << l.name;
    // A retry's whole scan stays quiet, and the wait goes on.
    c.RetryTick();
    c.OnStatus(1, devlink::kStatusTrying);
    c.OnStatus(1, devlink::kStatusOpenFailed, PortResult::System(EBUSY));
    c.OnStatus(10, devlink::kStatusScanOver);
    EXPECT_EQ(host.status, l.text) << l.name;
    EXPECT_TRUE(c.IsWaiting()) << l.name;
    host.Take();
    // "连接" ends the wait too, with a scan of the user's own.
    c.Connect();
    const Calls calls = host.Take();
    EXPECT_FALSE(c.IsWaiting()) << l.name;
    EXPECT_TRUE(Has(calls, "retry off")) << l.name;
    EXPECT_EQ(calls.back(), "scan COM2") << l.name;
    EXPECT_EQ(LastShown(calls), "offline") << l.name;
  }
}

TEST(Connection, ASecondConnectWhileScanningKeepsTheScanAndItsAttempt) {
  RecordingHost host;
  app::Connection c(host, QStringLiteral("COM1"));
  c.Connect();
  c.Connect();
  EXPECT_EQ(host.Take(), Calls({"scan COM1", "scan COM1"}));
  EXPECT_TRUE(c.IsCurrent(1));
  // The scan's end names a port another program holds, and a port the user may not open.
  c.OnStatus(2, devlink::kStatusOpenFailed, PortResult::System(EACCES));
  const QString denied = host.status;
  EXPECT_TRUE(denied.startsWith(QStringLiteral("串口2没有访问权限: 请"))) << denied.toStdString();
  EXPECT_TRUE(denied.contains(QStringLiteral("dialout"))) << denied.toStdString();
  c.OnStatus(3, devlink::kStatusOpenFailed, PortResult::System(ENOENT));
  EXPECT_EQ(host.status, QStringLiteral("打开串口3失败"));
  c.OnStatus(4, devlink::kStatusOpenFailed, PortResult::System(EBUSY));
  EXPECT_EQ(host.status, QStringLiteral("串口4已被其他程序占用"));
  // The end names the first port that could not be had.
  c.OnStatus(5, devlink::kStatusOpenFailed, PortResult::System(EWOULDBLOCK));
  c.OnStatus(10, devlink::kStatusScanOver);
  EXPECT_EQ(host.status, QStringLiteral("没有联机 (%1)").arg(denied));
  EXPECT_EQ(host.Take(), Calls({"stop", "offline", "port none"}));
}

// A port across the network is named by its address, from the first try to the port pane, and
// the scan's end keeps why it did not answer.
TEST(Connection, ANetworkPortIsNamedByItsAddress) {
  RecordingHost host;
  const QString address = QStringLiteral("rfc2217://10.0.0.7:4001");
  app::Connection c(host, QStringLiteral("COM2"));
  c.ConnectTo(address);
  EXPECT_EQ(host.Take(), Calls({"scan rfc2217://10.0.0.7:4001 alone"}));
  EXPECT_EQ(c.ChosenPort(), address);
  c.OnStatus(devlink::kNetworkPort, devlink::kStatusTrying);
  EXPECT_EQ(host.status, QStringLiteral("尝试通过 rfc2217://10.0.0.7:4001 连接到效果器"));
  c.OnStatus(devlink::kNetworkPort, devlink::kStatusOpenFailed, PortResult::System(ECONNREFUSED));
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
  EXPECT_EQ(host.Take(), Calls({"scan rfc2217://10.0.0.7:4001", "stop", "offline", "port none",
                                "scan rfc2217://10.0.0.7:4001", "workers",
                                "port rfc2217://10.0.0.7:4001", "online", "up"}));
  // Lost and looked for again where it was.
  c.OnLinkLost({});
  c.RetryTick();
  EXPECT_EQ(host.Take().back(), "scan rfc2217://10.0.0.7:4001 alone");
}

// A server that does not confirm the line is told apart from one that does not answer.
TEST(Connection, AServerThatDoesNotConfirmTheLineIsNamedWithWhat) {
  RecordingHost host;
  app::Connection c(host, QStringLiteral("rfc2217://10.0.0.7:4001"));
  c.Start();
  c.OnStatus(devlink::kNetworkPort, devlink::kStatusOpenFailed,
             PortResult::NotConfirmed(devlink::kSettingFlowControl));
  const QString refused = QStringLiteral("rfc2217://10.0.0.7:4001 没有确认串口设置: 流控制");
  EXPECT_EQ(host.status, refused);
  c.OnStatus(devlink::kNetworkPort, devlink::kStatusScanOver);
  EXPECT_EQ(host.status, QStringLiteral("没有联机 (%1)").arg(refused));
}

// "连接到..." while another port is being tried ends that try first.
TEST(Connection, ConnectingToAnotherPortEndsTheScanThatRuns) {
  RecordingHost host;
  app::Connection c(host, QStringLiteral("COM1"));
  c.Start();
  c.ConnectTo(QStringLiteral("socket://192.168.1.20:2000"));
  EXPECT_EQ(host.Take(), Calls({"scan COM1", "stop", "scan socket://192.168.1.20:2000 alone"}));
  EXPECT_TRUE(c.IsCurrent(2));
}

}  // namespace

namespace {

// What the user names in "连接到..." is remembered once the device answered there, not before;
// a start or "连接" from a remembered name goes on to COM1..COM9 when it fails.
TEST(Connection, ANamedPortIsRememberedOnlyOnceTheDeviceAnsweredThere) {
  RecordingHost host;
  app::Connection c(host, QStringLiteral("rfc2217://box:4001"));
  c.Start();
  EXPECT_EQ(host.Take(), Calls({"scan rfc2217://box:4001"}));
  c.OnStatus(1, devlink::kStatusFound);
  EXPECT_EQ(host.Take(), Calls({"workers", "port COM1", "online", "up"}));

  // Online, "连接到..." leaves the device for the port named.
  const QString typo = QStringLiteral("rfc2217://localhost:2000");
  c.ConnectTo(typo);
  EXPECT_EQ(host.Take(),
            Calls({"going down", "stop", "offline", "scan " + typo.toStdString() + " alone"}));
  c.OnStatus(devlink::kNetworkPort, devlink::kStatusBadReply);
  c.OnStatus(devlink::kNetworkPort, devlink::kStatusScanOver);
  EXPECT_EQ(host.Take(), Calls({"stop", "offline", "port none"}));

  struct Case {
    const char* name;
    int foundOn;
    bool remembered;
  } const cases[] = {
      {"socket://10.0.0.7:4001", devlink::kNetworkPort, true},
      {"/dev/ttyAMA0", devlink::kNetworkPort, true},
      {"COM4", 4, true},
      // The device was elsewhere: the name did not work.
      {"COM4", 2, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.name) + " found on " + std::to_string(k.foundOn));
    c.ConnectTo(QString::fromUtf8(k.name));
    host.Take();
    c.OnStatus(k.foundOn, devlink::kStatusFound);
    EXPECT_EQ(Has(host.Take(), std::string("remember ") + k.name), k.remembered);
    // "断开" says where it was connected, and that it no longer is.
    c.Disconnect();
    const Calls calls = host.Take();
    EXPECT_EQ(calls.back(), k.foundOn == devlink::kNetworkPort
                                ? std::string("port ") + k.name + " gone"
                                : "port COM" + std::to_string(k.foundOn) + " gone");
  }
  // "连接" from the name chosen follows it with the COM ports, and remembers nothing new.
  c.Connect();
  c.OnStatus(devlink::kNetworkPort, devlink::kStatusFound);
  EXPECT_FALSE(Has(host.Take(), "remember COM4"));
}

}  // namespace
