#pragma once
// The connection's state: the link's reports and the user's commands go in, the status texts
// and what the link and the window must do come out. No window, no timer: the host does both.
#include <QCoreApplication>
#include <QString>
#include <cstdint>

namespace app {

// What the connection asks of the link and the window.
class ConnectionHost {
 public:
  virtual ~ConnectionHost() = default;
  // The link: a new attempt that scans from firstPort (its number, 0 when none started, e.g.
  // while a scan runs), the receive and transmit workers on the found port, and the stop of
  // every worker with the port closed.
  virtual uint64_t StartScan(int firstPort) = 0;
  virtual void StartWorkers() = 0;
  virtual void StopLink() = 0;
  // The window: the menu items of an online or offline window (canEndWait: "断开" stays
  // usable to end the wait for a lost device), the status text, the port pane.
  virtual void ShowOnline(bool online, bool canEndWait) = 0;
  virtual void ShowStatus(const QString& text) = 0;
  virtual void ShowPort(int port) = 0;
  // The quiet retries after a lost link, every kRetryPeriodMs while on.
  virtual void SetRetrying(bool on) = 0;
  // Just before an online link is stopped, and just after the device was found.
  virtual void LinkGoingDown() = 0;
  virtual void LinkUp() = 0;
};

class Connection {
  Q_DECLARE_TR_FUNCTIONS(Connection)

 public:
  static constexpr int kRetryPeriodMs = 2000;

  Connection(ConnectionHost& host, int firstPort) : host_(host), lastPort_(firstPort) {}

  // The scan at start (from the first port), the user's "连接" and "断开", the end of the
  // program, and a tick of the retry timer.
  void Start() { StartScan(lastPort_); }
  void Connect();
  void Disconnect();
  void Stop();
  void RetryTick();
  // Shows the window online or offline, with the texts that go with it.
  void SetOnlineState(bool online);

  // What the link reported, for the attempt that is current.
  void OnStatus(int port, int status);
  void OnAccessDenied(int port) { deniedPort_ = port; }
  void OnPortInUse(int port) { busyPort_ = port; }
  void OnOutputStalled() { stalled_ = true; }
  void OnUndelivered(int count);
  void OnLinkLost();

  bool IsOnline() const { return online_; }
  bool IsWaiting() const { return waiting_; }
  // A report of any other attempt belongs to a connection that has ended.
  bool IsCurrent(uint64_t attempt) const { return attempt == attempt_; }

 private:
  void StartScan(int firstPort);
  void StopWaiting();
  // The one way down: the attempt ends, the workers stop, the port closes.
  void EndAttempt();

  ConnectionHost& host_;
  bool online_ = false;
  // The connection attempt whose reports are current; 0 when none is.
  uint64_t attempt_ = 0;
  // Port whose open was refused for lack of permission, or that another program holds,
  // until its status arrives; and the first held one of the current scan, for its end.
  int deniedPort_ = 0;
  int busyPort_ = 0;
  int firstBusyPort_ = 0;
  // The device stopped taking data, until the loss that follows.
  bool stalled_ = false;
  // The link was lost and the device is looked for again, quietly.
  bool waiting_ = false;
  QString waitingText_;
  QString undeliveredText_;
  int lastPort_;
};

}  // namespace app
