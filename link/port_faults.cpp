/*
 * Turns what a failed open returned into a fault, and the fault into one translatable sentence
 * that names the port. The name matters as much as the errno, since a network address gives some
 * errnos another meaning than a tty does. The PortResult form of DescribeOpenFailure settles the
 * failures that carry no errno of their own and hands the rest to the errno form, where
 * PortFaultOf picks the sentence.
 */
#include "link/port_faults.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include "link/port_names.h"

namespace devlink {

PortFault PortFaultOf(int error) {
  switch (error) {
    case 0:
      return PortFault::kNone;
    case ENOENT:
    // With ENXIO and ENODEV the node may exist, but no device is behind it.
    case ENXIO:
    case ENODEV:
    case ENOTDIR:  // a folder on the way is not one
      return PortFault::kMissing;
    case EACCES:
    case EPERM:
      return PortFault::kNoAccess;
    // flock with LOCK_NB reports a lock held elsewhere as EWOULDBLOCK, and OpenPortFile hands that
    // errno on.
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

bool WorthTelling(std::string_view name, PortResult why) {
  // These errors come without an errno: SystemError() is 0 for them, and the mapping below would
  // make them kNone and keep them quiet.
  if (why.Error() == PortError::kNotConfirmed || why.Error() == PortError::kFlooded ||
      why.Error() == PortError::kNegotiationLoop)
    return true;
  const PortFault fault = PortFaultOf(name, why.SystemError());
  return fault != PortFault::kNone && fault != PortFault::kMissing;
}

bool UdevRuleInstalled() {
  // The error_code overload keeps exists() from throwing; a path that cannot be examined counts as
  // absent.
  std::error_code ignored;
  for (const char* path :
       {"/usr/lib/udev/rules.d/70-veltrano.rules", "/etc/udev/rules.d/70-veltrano.rules"}) {
    if (std::filesystem::exists(path, ignored)) return true;
  }
  return false;
}

params::Text PortLabel(std::string_view name) {
  // A device file gets its number here too: /dev/ttyUSB0, when it is what COM1 resolves to, is
  // labelled 串口1. The label follows the nodes present at the call.
  if (const int n = ComNumberOf(name); n > 0) {
    return params::Tr(QT_TRANSLATE_NOOP("veltrano", "串口%1"),
                      {params::Literal(std::to_string(n))});
  }
  return params::Literal(std::string(name));
}

params::Text DescribeOpenFailure(std::string_view name, int error, bool udevRule) {
  // Each case but kOther sets this; kOther returns from the switch because its sentence takes a
  // second argument. A new PortFault needs a case here, or Tr gets a null sentence.
  const char* sentence = nullptr;
  switch (PortFaultOf(name, error)) {
    case PortFault::kNone:
      sentence = QT_TRANSLATE_NOOP("veltrano", "打开%1失败");
      break;
    case PortFault::kMissing:
      sentence = QT_TRANSLATE_NOOP("veltrano", "%1不存在");
      break;
    case PortFault::kNoAccess:
      sentence = udevRule
                     ? QT_TRANSLATE_NOOP("veltrano",
                                         "%1没有访问权限: 请重新插拔USB串口适配器, "
                                         "或把当前用户加入 dialout 组后重新登录")
                     : QT_TRANSLATE_NOOP("veltrano",
                                         "%1没有访问权限: 请把当前用户加入 dialout 组后重新登录");
      break;
    case PortFault::kInUse:
      sentence = QT_TRANSLATE_NOOP("veltrano", "%1已被其他程序占用");
      break;
    case PortFault::kNotASerialPort:
      sentence = QT_TRANSLATE_NOOP("veltrano", "%1不是串口设备");
      break;
    case PortFault::kUnknownHost:
      sentence = QT_TRANSLATE_NOOP("veltrano", "无法解析 %1 中的主机名: 请检查地址");
      break;
    case PortFault::kRefused:
      sentence =
          QT_TRANSLATE_NOOP("veltrano", "%1 拒绝连接: 请检查地址和端口, 以及串口服务器是否在运行");
      break;
    case PortFault::kUnreachable:
      sentence = QT_TRANSLATE_NOOP("veltrano", "无法到达 %1: 请检查网络连接");
      break;
    case PortFault::kTimedOut:
      sentence = QT_TRANSLATE_NOOP("veltrano", "连接 %1 超时: 请检查地址和网络连接");
      break;
    case PortFault::kNotRfc2217:
      sentence = QT_TRANSLATE_NOOP(
          "veltrano", "%1 没有按 RFC 2217 应答: 请确认串口服务器支持 RFC 2217, 或改用 socket://");
      break;
    case PortFault::kClosedByServer:
      sentence =
          QT_TRANSLATE_NOOP("veltrano", "%1 断开了连接: 串口服务器上的串口可能正被其他程序使用");
      break;
    case PortFault::kOther:
      return params::Tr(QT_TRANSLATE_NOOP("veltrano", "打开%1失败: %2"),
                        {PortLabel(name), params::Literal(std::strerror(error))});
  }
  return params::Tr(sentence, {PortLabel(name)});
}

params::Text DescribeOpenFailure(std::string_view name, PortResult why, bool udevRule) {
  if (why.Error() == PortError::kFlooded) {
    return params::Tr(QT_TRANSLATE_NOOP("veltrano", "%1 发送的数据过多"), {PortLabel(name)});
  }
  if (why.Error() == PortError::kNegotiationLoop) {
    return params::Tr(QT_TRANSLATE_NOOP("veltrano", "%1 不停地要求 telnet 协商"),
                      {PortLabel(name)});
  }
  // Other errors without an errno, such as kTimeout, pass 0 on and get the plain sentence of
  // kNone.
  if (why.Error() != PortError::kNotConfirmed) {
    return DescribeOpenFailure(name, why.SystemError(), udevRule);
  }
  struct Setting {
    int bit;
    const char* name;
  };
  // The order here is the order in which the settings appear in the sentence. The names are only
  // marked for translation and go through Tr in the loop.
  static constexpr Setting kSettings[] = {
      {kSettingBaudRate, QT_TRANSLATE_NOOP("veltrano", "波特率")},
      {kSettingDataSize, QT_TRANSLATE_NOOP("veltrano", "数据位")},
      {kSettingParity, QT_TRANSLATE_NOOP("veltrano", "校验位")},
      {kSettingStopSize, QT_TRANSLATE_NOOP("veltrano", "停止位")},
      {kSettingFlowControl, QT_TRANSLATE_NOOP("veltrano", "流控制")},
  };
  std::optional<params::Text> settings;
  for (const Setting& s : kSettings) {
    if ((why.Unconfirmed() & s.bit) == 0) continue;
    const params::Text setting = params::Tr(s.name, {});
    // The list grows by wrapping what is there as %1 and the new name as %2. For baud rate and
    // stop size (1 | 8 = 9) the first match gives 波特率, the next two bits are skipped, and the
    // fourth makes it 波特率、停止位.
    settings = settings ? params::Tr(QT_TRANSLATE_NOOP("veltrano", "%1、%2"), {*settings, setting})
                        : setting;
  }
  // No known bit was set, so there is nothing to list.
  if (!settings) return DescribeOpenFailure(name, 0, udevRule);
  return params::Tr(QT_TRANSLATE_NOOP("veltrano", "%1 没有确认串口设置: %2"),
                    {PortLabel(name), *settings});
}

}  // namespace devlink
