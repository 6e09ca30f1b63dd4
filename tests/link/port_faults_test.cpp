#include "link/port_faults.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace devlink {
namespace {

// The sentences the window and veltrano-tune show; the first is the one the README promises.
TEST(PortFaults, EachFailedOpenIsToldWithThePortAndWhatToDo) {
  struct Case {
    int error;
    bool udevRule;
    PortFault fault;
    const char* text;
  };
  const Case cases[] = {
      {EACCES, false, PortFault::kNoAccess,
       "串口2没有访问权限: 请把当前用户加入 dialout 组后重新登录"},
      {EPERM, true, PortFault::kNoAccess,
       "串口2没有访问权限: 请拔下USB串口适配器再重新插上; 其他串口请把当前用户加入 dialout "
       "组后重新登录"},
      {EWOULDBLOCK, false, PortFault::kInUse, "串口2已被其他程序占用"},
      {EBUSY, true, PortFault::kInUse, "串口2已被其他程序占用"},
      {ENOENT, false, PortFault::kMissing, "串口2不存在"},
      {EISDIR, false, PortFault::kNotASerialPort, "串口2不是串口设备"},
      {ENOTTY, false, PortFault::kNotASerialPort, "串口2不是串口设备"},
      {EIO, false, PortFault::kOther, "打开串口2失败: Input/output error"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PortFaultOf(c.error), c.fault) << c.error;
    EXPECT_EQ(DescribeOpenFailure("COM2", c.error, c.udevRule), c.text) << c.error;
  }
}

}  // namespace
}  // namespace devlink
