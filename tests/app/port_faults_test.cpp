// What the window says about a port it cannot have, with the port made to fail for real.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <memory>

#include "app/main_window.h"
#include "link/device_link.h"
#include "tests/app/simulated_device.h"
#include "tests/support/port_faults.h"
#include "tests/support/pty_port.h"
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

}  // namespace
