#include "app/connection.h"

#include <string>

#include "link/link_owner.h"
#include "link/port_names.h"
#include "ui/texts.h"

namespace app {

namespace {

// Everything the connection says, in one table: a serial port's text (COMn as %1) and, where
// it differs, a network port's (its address as %1).
enum class Say {
  kTrying,
  kOpenFailed,
  kHandshakeWriteFailed,
  kBadReply,
  kOnline,
  kOffline,
  kOfflineBecause,
  kLinkGone,
  kStalled,
  kSilent,
  kFlooded,
  kNegotiationLoop,
  kUndelivered,
  kAnd,
};
struct Said {
  Say say;
  const char* serial;
  const char* network;
};
constexpr Said kTexts[] = {
    {Say::kTrying, QT_TRANSLATE_NOOP("Connection", "尝试串口%1连接到效果器"),
     QT_TRANSLATE_NOOP("Connection", "尝试通过 %1 连接到效果器")},
    {Say::kOpenFailed, QT_TRANSLATE_NOOP("Connection", "打开串口%1失败"),
     QT_TRANSLATE_NOOP("Connection", "连接 %1 失败")},
    {Say::kHandshakeWriteFailed, QT_TRANSLATE_NOOP("Connection", "串口%1发送握手信息失败"),
     QT_TRANSLATE_NOOP("Connection", "向 %1 发送握手信息失败")},
    {Say::kBadReply, QT_TRANSLATE_NOOP("Connection", "串口%1握手数据不正确"),
     QT_TRANSLATE_NOOP("Connection",
                       "%1 的握手数据不正确 (请检查串口服务器的串口设置: 57600 8N1)")},
    {Say::kOnline, QT_TRANSLATE_NOOP("Connection", "联机成功"), nullptr},
    {Say::kOffline, QT_TRANSLATE_NOOP("Connection", "没有联机"), nullptr},
    // Why a scan found nothing.
    {Say::kOfflineBecause, QT_TRANSLATE_NOOP("Connection", "没有联机 (%1)"), nullptr},
    {Say::kLinkGone, QT_TRANSLATE_NOOP("Connection", "与设备的连接已断开，正在等待设备重新连接"),
     nullptr},
    {Say::kStalled, QT_TRANSLATE_NOOP("Connection", "设备不再接收数据，正在等待设备重新连接"),
     nullptr},
    {Say::kSilent, QT_TRANSLATE_NOOP("Connection", "设备没有应答，正在等待设备重新连接"), nullptr},
    {Say::kFlooded,
     QT_TRANSLATE_NOOP("Connection", "设备或串口服务器发送的数据过多，正在等待设备重新连接"),
     nullptr},
    {Say::kNegotiationLoop,
     QT_TRANSLATE_NOOP("Connection", "串口服务器不停地要求 telnet 协商，正在等待设备重新连接"),
     nullptr},
    {Say::kUndelivered,
     QT_TRANSLATE_NOOP("Connection", "有%1条修改没有送到设备，设备中的数值可能不是最新的"),
     nullptr},
    // Two of the above in one status text.
    {Say::kAnd, QT_TRANSLATE_NOOP("Connection", "%1；%2"), nullptr},
};

QString Text(Say say, bool network = false) {
  for (const Said& t : kTexts) {
    if (t.say == say) return Connection::tr(network && t.network ? t.network : t.serial);
  }
  return {};
}

Say LossText(devlink::LinkLoss::Cause cause) {
  switch (cause) {
    case devlink::LinkLoss::Cause::kGone:
      break;
    case devlink::LinkLoss::Cause::kStalled:
      return Say::kStalled;
    case devlink::LinkLoss::Cause::kSilent:
      return Say::kSilent;
    case devlink::LinkLoss::Cause::kFlooded:
      return Say::kFlooded;
    case devlink::LinkLoss::Cause::kNegotiationLoop:
      return Say::kNegotiationLoop;
  }
  return Say::kLinkGone;
}

// The text of a scan's step on a port, named by its number or by its address.
QString StepText(Say say, int port, const QString& name) {
  if (port != devlink::kNetworkPort) return Text(say).arg(port);
  // A device file is no server with serial settings of its own.
  const bool network = devlink::IsNetworkPortName(name.toStdString());
  return Text(say, network || say != Say::kBadReply).arg(name);
}

}  // namespace

void Connection::SetOnlineState(bool online) {
  online_ = online;
  host_.ShowOnline(online, waiting_);
  host_.ShowStatus(Text(online ? Say::kOnline : Say::kOffline));
}

void Connection::StartScan(const QString& firstPort, bool namedAlone, bool remember) {
  // A scan that is already running goes on; a second one never runs beside it.
  const uint64_t attempt = host_.StartScan(firstPort, namedAlone);
  if (attempt == 0) return;
  attempt_ = attempt;
  scanPort_ = firstPort;
  rememberScanPort_ = remember;
  scanEndText_.clear();
}

QString Connection::PortName(int port) const {
  return port == devlink::kNetworkPort ? scanPort_ : QStringLiteral("COM%1").arg(port);
}

void Connection::EndAttempt() {
  if (online_) host_.LinkGoingDown();
  attempt_ = 0;
  host_.StopLink();
}

void Connection::StopWaiting() {
  if (!waiting_) return;
  waiting_ = false;
  host_.SetRetrying(false);
  if (!online_) host_.ShowOnline(false, false);
}

void Connection::Connect() {
  // A quiet scan that is running goes on as the user's own.
  StopWaiting();
  StartScan(chosenPort_);
}

void Connection::ConnectTo(const QString& port) {
  chosenPort_ = lastPort_ = port;
  StopWaiting();
  // Whatever runs was looking elsewhere, or is online elsewhere.
  if (attempt_ != 0) {
    const bool wasOnline = online_;
    EndAttempt();
    if (wasOnline) SetOnlineState(false);
  }
  // The user waits to hear about this very port, so a network address is tried alone.
  StartScan(port, true, true);
}

void Connection::Disconnect() {
  const bool wasOnline = online_;
  StopWaiting();
  EndAttempt();
  SetOnlineState(false);
  if (wasOnline) host_.ShowPort(lastPort_, false);
}

void Connection::Stop() {
  StopWaiting();
  EndAttempt();
}

void Connection::RetryTick() {
  if (waiting_) StartScan(lastPort_, true);
}

void Connection::OnLinkLost(devlink::LinkLoss loss) {
  EndAttempt();
  waiting_ = true;
  SetOnlineState(false);
  waitingText_ = Text(LossText(loss.cause));
  // The edits the device never got stay in view while it is waited for.
  if (loss.undelivered > 0) {
    waitingText_ = Text(Say::kAnd).arg(waitingText_, Text(Say::kUndelivered).arg(loss.undelivered));
  }
  host_.ShowStatus(waitingText_);
  host_.ShowPort(lastPort_, false);
  host_.SetRetrying(true);
}

void Connection::NoteOpenFailure(int port, const devlink::PortResult& why, QString& text) {
  const std::string name = PortName(port).toStdString();
  // Serial ports that do not exist are the scan's daily bread.
  if (!devlink::WorthTelling(name, why)) {
    if (port == devlink::kNetworkPort) NoteForScanEnd(text);
    return;
  }
  text = ui::Translate(devlink::DescribeOpenFailure(name, why, devlink::UdevRuleInstalled()));
  NoteForScanEnd(text);
}

void Connection::NoteForScanEnd(const QString& text) {
  if (scanEndText_.isEmpty()) scanEndText_ = text;
}

void Connection::OnStatus(int port, devlink::LinkStatus status, devlink::PortResult why) {
  const auto step = [&](Say say) {
    online_ = false;
    QString text = StepText(say, port, PortName(port));
    if (status == devlink::kStatusOpenFailed) {
      NoteOpenFailure(port, why, text);
    } else if (port == devlink::kNetworkPort && status != devlink::kStatusTrying) {
      // The one port of a network scan: its end keeps why the device did not answer.
      NoteForScanEnd(text);
    }
    // While waiting for the device after a loss, the tries are quiet.
    host_.ShowStatus(waiting_ ? waitingText_ : text);
  };
  switch (status) {
    case devlink::kStatusTrying:
      step(Say::kTrying);
      break;
    case devlink::kStatusOpenFailed:
      step(Say::kOpenFailed);
      break;
    case devlink::kStatusHandshakeWriteFailed:
      step(Say::kHandshakeWriteFailed);
      break;
    case devlink::kStatusBadReply:
      step(Say::kBadReply);
      break;
    case devlink::kStatusFound:
      StopWaiting();
      lastPort_ = PortName(port);
      host_.StartWorkers();
      // Only a name that worked is worth trying first at the next start; the scan tries it
      // first, so the port found is that name unless it had to look further.
      if (rememberScanPort_ && (port == devlink::kNetworkPort ||
                                port == devlink::ComNumberOf(scanPort_.toStdString()))) {
        host_.RememberPort(scanPort_);
      }
      rememberScanPort_ = false;
      host_.ShowPort(lastPort_, true);
      SetOnlineState(true);
      host_.LinkUp();
      break;
    case devlink::kStatusScanOver:
      EndAttempt();
      SetOnlineState(false);
      if (!waiting_) host_.ShowPort({}, false);
      if (waiting_) {
        host_.ShowStatus(waitingText_);
      } else if (!scanEndText_.isEmpty()) {
        // Ports that are there but could not be had tell why: say so rather than leave a bare
        // "没有联机".
        host_.ShowStatus(Text(Say::kOfflineBecause).arg(scanEndText_));
      }
      break;
  }
}

}  // namespace app
