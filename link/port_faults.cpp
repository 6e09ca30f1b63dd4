#include "link/port_faults.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "link/port_names.h"

namespace devlink {

PortFault PortFaultOf(int error) {
  switch (error) {
    case 0:
      return PortFault::kNone;
    case ENOENT:
    case ENXIO:
    case ENODEV:
    case ENOTDIR:  // a folder on the way is not one
      return PortFault::kMissing;
    case EACCES:
    case EPERM:
      return PortFault::kNoAccess;
    case EWOULDBLOCK:
    case EBUSY:
      return PortFault::kInUse;
    case EISDIR:
    case ENOTTY:
      return PortFault::kNotASerialPort;
    default:
      return PortFault::kOther;
  }
}

PortFault PortFaultOf(std::string_view name, int error) {
  if (!IsNetworkPortName(name)) return PortFaultOf(error);
  switch (error) {
    case 0:
      return PortFault::kNone;
    case ENOENT:
      return PortFault::kUnknownHost;
    case ECONNREFUSED:
      return PortFault::kRefused;
    case EHOSTUNREACH:
    case ENETUNREACH:
    case ENETDOWN:
    case EADDRNOTAVAIL:
      return PortFault::kUnreachable;
    case ETIMEDOUT:
      return PortFault::kTimedOut;
    case EPROTO:
      return PortFault::kNotRfc2217;
    case ECONNRESET:
      return PortFault::kClosedByServer;
    default:
      return PortFault::kOther;
  }
}

bool UdevRuleInstalled() {
  std::error_code ignored;
  for (const char* path :
       {"/usr/lib/udev/rules.d/70-veltrano.rules", "/etc/udev/rules.d/70-veltrano.rules"}) {
    if (std::filesystem::exists(path, ignored)) return true;
  }
  return false;
}

std::string PortLabel(std::string_view name) {
  if (const int n = ComNumberOf(name); n > 0) return "串口" + std::to_string(n);
  return std::string(name);
}

std::string DescribeOpenFailure(std::string_view name, int error, bool udevRule) {
  const std::string port = PortLabel(name);
  switch (PortFaultOf(name, error)) {
    case PortFault::kNone:
      return "打开" + port + "失败";
    case PortFault::kMissing:
      return port + "不存在";
    case PortFault::kNoAccess:
      return port + (udevRule ? "没有访问权限: 请拔下USB串口适配器再重新插上; 其他串口请把当前"
                                "用户加入 dialout 组后重新登录"
                              : "没有访问权限: 请把当前用户加入 dialout 组后重新登录");
    case PortFault::kInUse:
      return port + "已被其他程序占用";
    case PortFault::kNotASerialPort:
      return port + "不是串口设备";
    case PortFault::kUnknownHost:
      return "无法解析 " + port + " 中的主机名: 请检查地址";
    case PortFault::kRefused:
      return port + " 拒绝连接: 请检查地址和端口, 以及串口服务器是否在运行";
    case PortFault::kUnreachable:
      return "无法到达 " + port + ": 请检查网络连接";
    case PortFault::kTimedOut:
      return "连接 " + port + " 超时: 请检查地址和网络连接";
    case PortFault::kNotRfc2217:
      return port + " 没有按 RFC 2217 应答: 请确认串口服务器支持 RFC 2217, 或改用 socket://";
    case PortFault::kClosedByServer:
      return port + " 断开了连接: 串口服务器上的串口可能正被其他程序使用";
    case PortFault::kOther:
      break;
  }
  return "打开" + port + "失败: " + std::strerror(error);
}

}  // namespace devlink
