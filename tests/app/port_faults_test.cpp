// What the window says about a port it cannot have, with the port made to fail for real.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <memory>

#include "app/main_window.h"
#include "link/device_link.h"
#include "tests/app/simulated_device.h"
#include "tests/support/port_faults.h"
#include "tests/support/pty_port.h"
#include "tests/support/tcp_server.h"
#include "tests/support/test_dialogs.h"

namespace {

using testsupport::FaultyPort;
using testsupport::PortFaultCase;
using testsupport::PumpUntil;

TEST(PortFaults, TheScanEndsSayingWhyThePortCouldNotBeHad) {
  struct Case {
    const char* name;
    PortFaultCase fault;
    QString ending;  // the whole text, or its start when it goes on with a hint
    bool whole;
  };
  const Case cases[] = {
      {"no permission", PortFaultCase::kNoPermission,
       QStringLiteral("没有联机 (串口1没有访问权限: 请"), false},
      {"held by another program", PortFaultCase::kHeldByAnother,
       QStringLiteral("没有联机 (串口1已被其他程序占用)"), true},
      {"missing", PortFaultCase::kMissing, QStringLiteral("没有联机"), true},
      {"a folder", PortFaultCase::kFolder, QStringLiteral("没有联机 (串口1不是串口设备)"), true},
  };
  for (const Case& c : cases) {
    devlink::testing::PortDir dir;
    FaultyPort port(dir.path(), c.fault);
    devlink::DeviceLink link;
    testsupport::TestDialogs dialogs;
    std::unique_ptr<RingWnd_window> window;
    {
      // The scan's thread starts here and keeps what it started with.
      testsupport::WithoutFileOverride asAUser;
      window = std::make_unique<RingWnd_window>(link, dialogs);
    }
    ASSERT_TRUE(PumpUntil([&] { return !link.IsScanning(); })) << c.name;
    QCoreApplication::processEvents();
    const QString text = window->StatusText(0);
    if (c.whole) {
      EXPECT_EQ(text, c.ending) << c.name;
    } else {
      EXPECT_TRUE(text.startsWith(c.ending)) << c.name << ": " << text.toStdString();
      EXPECT_TRUE(text.contains(QStringLiteral("dialout"))) << c.name;
    }
    EXPECT_FALSE(window->IsOnline()) << c.name;
  }
}

// Across the network the scan tries the address alone and its end says why it found nothing.
TEST(PortFaults, ANetworkPortThatRefusesOrSaysNothingIsNamedWithWhy) {
  testsupport::TcpListener silent;
  const QString refusing = QStringLiteral("socket://127.0.0.1:%1").arg(testsupport::RefusingPort());
  struct Case {
    QString port;
    QString ending;
  };
  const Case cases[] = {
      {refusing,
       QStringLiteral("没有联机 (%1 拒绝连接: 请检查地址和端口, 以及串口服务器是否在运行)")
           .arg(refusing)},
      {QString::fromStdString(silent.Address("socket")),
       QStringLiteral("没有联机 (%1 的握手数据不正确 (请检查串口服务器的串口设置: 57600 8N1))")
           .arg(QString::fromStdString(silent.Address("socket")))},
      {QString::fromStdString(silent.Address("rfc2217")),
       QStringLiteral("没有联机 (%1 没有按 RFC 2217 应答: 请确认串口服务器支持 RFC 2217, 或改用 "
                      "socket://)")
           .arg(QString::fromStdString(silent.Address("rfc2217")))},
  };
  for (const Case& c : cases) {
    devlink::DeviceLink link;
    testsupport::TestDialogs dialogs;
    RingWnd_window window(link, dialogs, true, c.port);
    ASSERT_TRUE(PumpUntil([&] { return !link.IsScanning(); })) << c.port.toStdString();
    QCoreApplication::processEvents();
    EXPECT_EQ(window.StatusText(0), c.ending);
    EXPECT_FALSE(window.IsOnline());
  }
}

}  // namespace
