#include "app/connection.h"

#include "link/link_owner.h"

namespace app {

namespace {

QString StatusMessage(int port, int status) {
  switch (status) {
    case devlink::kStatusTrying:
      return Connection::tr("尝试串口%1连接到效果器").arg(port);
    case devlink::kStatusOpenFailed:
      return Connection::tr("打开串口%1失败").arg(port);
    case devlink::kStatusHandshakeWriteFailed:
      return Connection::tr("串口%1发送握手信息失败").arg(port);
    case devlink::kStatusBadReply:
      return Connection::tr("串口%1握手数据不正确").arg(port);
    default:
      return {};
  }
}

}  // namespace

void Connection::SetOnlineState(bool online) {
  online_ = online;
  host_.ShowOnline(online, waiting_);
  host_.ShowStatus(online ? tr("联机成功") : tr("没有联机"));
}

void Connection::StartScan(int firstPort) {
  firstBusyPort_ = 0;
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

void Connection::OnStatus(int port, int status) {
  switch (status) {
    case devlink::kStatusTrying:
    case devlink::kStatusOpenFailed:
    case devlink::kStatusHandshakeWriteFailed:
    case devlink::kStatusBadReply: {
      online_ = false;
      QString text = StatusMessage(port, status);
      if (status == devlink::kStatusOpenFailed && deniedPort_ == port) {
        text += tr(" (没有访问权限: 请把当前用户加入 dialout 组后重新登录)");
      }
      if (status == devlink::kStatusOpenFailed && busyPort_ == port) {
        text += tr(" (串口已被其他程序占用)");
        if (firstBusyPort_ == 0) firstBusyPort_ = port;
      }
      deniedPort_ = 0;
      busyPort_ = 0;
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
      } else if (firstBusyPort_ != 0) {
        // The lock tells why: say so rather than leave a bare "没有联机".
        host_.ShowStatus(tr("没有联机 (串口%1已被其他程序占用)").arg(firstBusyPort_));
      }
      break;
  }
}

}  // namespace app
