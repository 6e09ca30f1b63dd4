#include "app/connection.h"

#include <algorithm>
#include <string>

#include "link/link_owner.h"

namespace app {

namespace {

QString StatusMessage(int port, int status) {
  switch (status) {
    case devlink::kStatusTrying:
      return QStringLiteral("尝试串口%1连接到效果器").arg(port);
    case devlink::kStatusOpenFailed:
      return QStringLiteral("打开串口%1失败").arg(port);
    case devlink::kStatusHandshakeWriteFailed:
      return QStringLiteral("串口%1发送握手信息失败").arg(port);
    case devlink::kStatusBadReply:
      return QStringLiteral("串口%1握手数据不正确").arg(port);
    default:
      return {};
  }
}

}  // namespace

void Connection::SetOnlineState(bool online) {
  online_ = online;
  host_.ShowOnline(online, waiting_);
  host_.ShowStatus(online ? QStringLiteral("联机成功") : QStringLiteral("没有联机"));
}

void Connection::StartScan(int firstPort) {
  scanFaults_.clear();
  scanFaultTexts_.clear();
  // A scan that is already running goes on; a second one never runs beside it.
  if (const uint64_t attempt = host_.StartScan(firstPort); attempt != 0) attempt_ = attempt;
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
  StartScan(1);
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
  waitingText_ = stalled ? QStringLiteral("设备不再接收数据，正在等待设备重新连接")
                         : QStringLiteral("与设备的连接已断开，正在等待设备重新连接");
  // The edits the device never got stay in view while it is waited for.
  if (!undeliveredText_.isEmpty()) waitingText_ += QStringLiteral("；") + undeliveredText_;
  undeliveredText_.clear();
  host_.ShowStatus(waitingText_);
  host_.SetRetrying(true);
}

void Connection::OnUndelivered(int count) {
  undeliveredText_ =
      QStringLiteral("有%1条修改没有送到设备，设备中的数值可能不是最新的").arg(count);
  host_.ShowStatus(undeliveredText_);
}

void Connection::NoteOpenFailure(int port, QString& text) {
  const devlink::PortFault fault = devlink::PortFaultOf(openError_);
  // Ports that do not exist are the scan's daily bread.
  if (fault == devlink::PortFault::kNone || fault == devlink::PortFault::kMissing) return;
  text = QString::fromStdString(devlink::DescribeOpenFailure(
      "COM" + std::to_string(port), openError_, devlink::UdevRuleInstalled()));
  if (std::find(scanFaults_.begin(), scanFaults_.end(), fault) != scanFaults_.end()) return;
  scanFaults_.push_back(fault);
  scanFaultTexts_ << text;
}

void Connection::OnStatus(int port, int status) {
  switch (status) {
    case devlink::kStatusTrying:
    case devlink::kStatusOpenFailed:
    case devlink::kStatusHandshakeWriteFailed:
    case devlink::kStatusBadReply: {
      online_ = false;
      QString text = StatusMessage(port, status);
      if (status == devlink::kStatusOpenFailed && failedPort_ == port) NoteOpenFailure(port, text);
      failedPort_ = 0;
      // While waiting for the device after a loss, the tries are quiet.
      host_.ShowStatus(waiting_ ? waitingText_ : text);
      break;
    }
    case devlink::kStatusFound:
      StopWaiting();
      lastPort_ = port;
      host_.StartWorkers();
      host_.ShowPort(port);
      SetOnlineState(true);
      host_.LinkUp();
      break;
    default:
      EndAttempt();
      SetOnlineState(false);
      if (waiting_) {
        host_.ShowStatus(waitingText_);
      } else if (!scanFaultTexts_.isEmpty()) {
        // Ports that are there but could not be had tell why: say so rather than leave a bare
        // "没有联机".
        host_.ShowStatus(
            QStringLiteral("没有联机 (%1)").arg(scanFaultTexts_.join(QStringLiteral("; "))));
      }
      break;
  }
}

}  // namespace app
