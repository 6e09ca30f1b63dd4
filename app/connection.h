#pragma once
// The connection's state: the link's reports and the user's commands go in, the status texts
// and what the link and the window must do come out. No window, no timer: the host does both.
#include <QCoreApplication>
#include <QString>
#include <cstdint>
#include <utility>

#include "link/link_owner.h"
#include "link/port_faults.h"

namespace app {

// What the connection asks of the link and the window.
class ConnectionHost {
 public:
  virtual ~ConnectionHost() = default;
  // The link: a new attempt that scans from firstPort (with namedAlone a network address is
  // tried alone) and gives its number (0 when none started, e.g. while a scan runs), the
  // receive and transmit workers on the found port, and the stop of every worker with the
  // port closed.
  virtual uint64_t StartScan(const QString& firstPort, bool namedAlone) = 0;
  virtual void StartWorkers() = 0;
  virtual void StopLink() = 0;
  // The window: the menu items of an online or offline window (canEndWait: "断开" stays
  // usable to end the wait for a lost device), the status text, the port pane.
  virtual void ShowOnline(bool online, bool canEndWait) = 0;
  virtual void ShowStatus(const QString& text) = 0;
  // The port pane: "COM3" or a name as it was given, online or no longer; empty: none.
  virtual void ShowPort(const QString& port, bool online) = 0;
  // A port the user named answered: the next start tries it first.
  virtual void RememberPort(const QString& port) = 0;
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

  // firstPort: the port the user chose (COMn, a device file or a network address), tried first.
  Connection(ConnectionHost& host, QString firstPort)
      : host_(host), chosenPort_(firstPort), lastPort_(std::move(firstPort)) {}

  // The scan at start (from the first port), the user's "连接" (from the chosen port) and
  // "断开", the end of the program, and a tick of the retry timer.
  void Start() { StartScan(lastPort_); }
  void Connect();
  // "连接到...": port becomes the chosen one, and a scan that is running gives way to it.
  void ConnectTo(const QString& port);
  const QString& ChosenPort() const { return chosenPort_; }
  void Disconnect();
  void Stop();
  void RetryTick();
  // Shows the window online or offline, with the texts that go with it.
  void SetOnlineState(bool online);

  // What the link reported, for the attempt that is current.
  void OnStatus(int port, devlink::LinkStatus status, devlink::PortResult why = {});
  void OnLinkLost(devlink::LinkLoss loss);

  bool IsOnline() const { return online_; }
  bool IsWaiting() const { return waiting_; }
  // A report of any other attempt belongs to a connection that has ended.
  bool IsCurrent(uint64_t attempt) const { return attempt == attempt_; }

 private:
  // remember: the user named firstPort, and it is remembered once the device answers there.
  void StartScan(const QString& firstPort, bool namedAlone = false, bool remember = false);
  // The name of the port a report is about.
  QString PortName(int port) const;
  void StopWaiting();
  // A failed open that is worth telling replaces the status text with why, and is kept for
  // the scan's end.
  void NoteOpenFailure(int port, const devlink::PortResult& why, QString& text);
  // A scan's end tells why it found nothing with the first of these.
  void NoteForScanEnd(const QString& text);
  // The one way down: the attempt ends, the workers stop, the port closes.
  void EndAttempt();

  ConnectionHost& host_;
  bool online_ = false;
  // The connection attempt whose reports are current; 0 when none is.
  uint64_t attempt_ = 0;
  // For the scan's end: why its first port that could be found but not had failed (the status
  // bar has room for one).
  QString scanEndText_;
  // The link was lost and the device is looked for again, quietly.
  bool waiting_ = false;
  QString waitingText_;
  QString chosenPort_;
  // Where the device answered last, and where the running scan began.
  QString lastPort_;
  QString scanPort_;
  bool rememberScanPort_ = false;
};

}  // namespace app
