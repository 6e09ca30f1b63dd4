#include "app/connection.h"

#include <string>

#include "link/link_owner.h"
#include "ui/texts.h"

namespace app {

namespace {

// The scan's texts for a serial port (with its number) and for a network port (its address).
struct StatusText {
  int status;
  const char* serial;
  const char* network;
};
constexpr StatusText kStatusTexts[] = {
    {devlink::kStatusTrying, QT_TRANSLATE_NOOP("Connection", "尝试串口%1连接到效果器"),
     QT_TRANSLATE_NOOP("Connection", "尝试通过 %1 连接到效果器")},
    {devlink::kStatusOpenFailed, QT_TRANSLATE_NOOP("Connection", "打开串口%1失败"),
     QT_TRANSLATE_NOOP("Connection", "连接 %1 失败")},
    {devlink::kStatusHandshakeWriteFailed,
     QT_TRANSLATE_NOOP("Connection", "串口%1发送握手信息失败"),
     QT_TRANSLATE_NOOP("Connection", "向 %1 发送握手信息失败")},
    {devlink::kStatusBadReply, QT_TRANSLATE_NOOP("Connection", "串口%1握手数据不正确"),
     QT_TRANSLATE_NOOP("Connection",
                       "%1 的握手数据不正确 (请检查串口服务器的串口设置: 57600 8N1)")},
};

QString StatusMessage(int port, const QString& name, int status) {
  for (const StatusText& t : kStatusTexts) {
    if (t.status != status) continue;
    return port == devlink::kNetworkPort ? Connection::tr(t.network).arg(name)
                                         : Connection::tr(t.serial).arg(port);
  }
  return {};
}

}  // namespace

void Connection::SetOnlineState(bool online) {
  online_ = online;
  host_.ShowOnline(online, waiting_);
  host_.ShowStatus(online ? tr("联机成功") : tr("没有联机"));
}

void Connection::StartScan(const QString& firstPort) {
  // A scan that is already running goes on; a second one never runs beside it.
  const uint64_t attempt = host_.StartScan(firstPort);
  if (attempt == 0) return;
  attempt_ = attempt;
  scanPort_ = firstPort;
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
  // Whatever runs was looking elsewhere.
  if (attempt_ != 0) {
    const bool wasOnline = online_;
    EndAttempt();
    if (wasOnline) SetOnlineState(false);
  }
  StartScan(port);
}

void Connection::Disconnect() {
  StopWaiting();
  EndAttempt();
  SetOnlineState(false);
}

void Connection::Stop() {
  StopWaiting();
  EndAttempt();
}

void Connection::RetryTick() {
  if (waiting_) StartScan(lastPort_);
}

void Connection::OnLinkLost() {
  const bool stalled = stalled_;
  stalled_ = false;
  EndAttempt();
  waiting_ = true;
  SetOnlineState(false);
  waitingText_ = stalled ? tr("设备不再接收数据，正在等待设备重新连接")
                         : tr("与设备的连接已断开，正在等待设备重新连接");
  // The edits the device never got stay in view while it is waited for.
  if (!undeliveredText_.isEmpty()) waitingText_ = tr("%1；%2").arg(waitingText_, undeliveredText_);
  undeliveredText_.clear();
  host_.ShowStatus(waitingText_);
  host_.SetRetrying(true);
}

void Connection::OnUndelivered(int count) {
  undeliveredText_ = tr("有%1条修改没有送到设备，设备中的数值可能不是最新的").arg(count);
  host_.ShowStatus(undeliveredText_);
}

void Connection::NoteOpenFailure(int port, QString& text) {
  const std::string name = PortName(port).toStdString();
  const devlink::PortFault fault = devlink::PortFaultOf(name, openError_);
  // Serial ports that do not exist are the scan's daily bread.
  if (fault == devlink::PortFault::kNone || fault == devlink::PortFault::kMissing) {
    if (port == devlink::kNetworkPort) NoteForScanEnd(text);
    return;
  }
  text =
      ui::Translate(devlink::DescribeOpenFailure(name, openError_, devlink::UdevRuleInstalled()));
  NoteForScanEnd(text);
}

void Connection::NoteForScanEnd(const QString& text) {
  if (scanEndText_.isEmpty()) scanEndText_ = text;
}

void Connection::OnStatus(int port, int status) {
  switch (status) {
    case devlink::kStatusTrying:
    case devlink::kStatusOpenFailed:
    case devlink::kStatusHandshakeWriteFailed:
    case devlink::kStatusBadReply: {
      online_ = false;
      QString text = StatusMessage(port, PortName(port), status);
      if (status == devlink::kStatusOpenFailed && failedPort_ == port) {
        NoteOpenFailure(port, text);
      } else if (port == devlink::kNetworkPort && status != devlink::kStatusTrying) {
        // The one port of a network scan: its end keeps why the device did not answer.
        NoteForScanEnd(text);
      }
      failedPort_ = kNoPort;
      // While waiting for the device after a loss, the tries are quiet.
      host_.ShowStatus(waiting_ ? waitingText_ : text);
      break;
    }
    case devlink::kStatusFound:
      StopWaiting();
      lastPort_ = PortName(port);
      host_.StartWorkers();
      host_.ShowPort(lastPort_);
      SetOnlineState(true);
      host_.LinkUp();
      break;
    default:
      EndAttempt();
      SetOnlineState(false);
      if (waiting_) {
        host_.ShowStatus(waitingText_);
      } else if (!scanEndText_.isEmpty()) {
        // Ports that are there but could not be had tell why: say so rather than leave a bare
        // "没有联机".
        host_.ShowStatus(tr("没有联机 (%1)").arg(scanEndText_));
      }
      break;
  }
}

}  // namespace app
