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
       "串口2没有访问权限: 请重新插拔USB串口适配器, 或把当前用户加入 dialout 组后重新登录"},
      {EWOULDBLOCK, false, PortFault::kInUse, "串口2已被其他程序占用"},
      {EBUSY, true, PortFault::kInUse, "串口2已被其他程序占用"},
      {ENOENT, false, PortFault::kMissing, "串口2不存在"},
      {EISDIR, false, PortFault::kNotASerialPort, "串口2不是串口设备"},
      {ENOTTY, false, PortFault::kNotASerialPort, "串口2不是串口设备"},
      {EIO, false, PortFault::kOther, "打开串口2失败: Input/output error"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PortFaultOf(c.error), c.fault) << c.error;
    EXPECT_EQ(params::Render(DescribeOpenFailure("COM2", c.error, c.udevRule)), c.text) << c.error;
  }
}

TEST(PortFaults, ANetworkPortIsNamedByItsAddress) {
  struct Case {
    int error;
    PortFault fault;
    const char* text;
  };
  const Case cases[] = {
      {ENOENT, PortFault::kUnknownHost, "无法解析 rfc2217://rack:4001 中的主机名: 请检查地址"},
      {ECONNREFUSED, PortFault::kRefused,
       "rfc2217://rack:4001 拒绝连接: 请检查地址和端口, 以及串口服务器是否在运行"},
      {EHOSTUNREACH, PortFault::kUnreachable, "无法到达 rfc2217://rack:4001: 请检查网络连接"},
      {ETIMEDOUT, PortFault::kTimedOut, "连接 rfc2217://rack:4001 超时: 请检查地址和网络连接"},
      {EPROTO, PortFault::kNotRfc2217,
       "rfc2217://rack:4001 没有按 RFC 2217 应答: 请确认串口服务器支持 RFC 2217, 或改用 "
       "socket://"},
      {ECONNRESET, PortFault::kClosedByServer,
       "rfc2217://rack:4001 断开了连接: 串口服务器上的串口可能正被其他程序使用"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PortFaultOf("rfc2217://rack:4001", c.error), c.fault) << c.error;
    EXPECT_EQ(params::Render(DescribeOpenFailure("rfc2217://rack:4001", c.error, false)), c.text)
        << c.error;
  }
  // A server that did not confirm the line says which settings.
  EXPECT_EQ(params::Render(DescribeOpenFailure(
                "rfc2217://rack:4001",
                PortResult::NotConfirmed(kSettingBaudRate | kSettingStopSize), false)),
            "rfc2217://rack:4001 没有确认串口设置: 波特率、停止位");
  EXPECT_EQ(params::Render(DescribeOpenFailure("COM2", PortResult::System(EBUSY), false)),
            "串口2已被其他程序占用");
  EXPECT_EQ(params::Render(
                DescribeOpenFailure("rfc2217://rack:4001", PortError::kNegotiationLoop, false)),
            "rfc2217://rack:4001 不停地要求 telnet 协商");
  EXPECT_EQ(params::Render(DescribeOpenFailure("socket://rack:4001", PortError::kFlooded, false)),
            "socket://rack:4001 发送的数据过多");
}

}  // namespace
}  // namespace devlink
