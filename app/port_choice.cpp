/*
 * Picks the port to start with, asks for another and stores the choice. An explicit option wins
 * over the remembered port, and COM1 is the fallback; remembered and typed ports both go through
 * startup::PortProblem.
 */
#include "app/port_choice.h"

#include <QCoreApplication>
#include <QSettings>

#include "app/start_up.h"
#include "ui/dialogs.h"

namespace app {

namespace {

const QString kPortKey = QStringLiteral("connection/port");

}  // namespace

// The option is returned unchecked; only the stored setting is trimmed and tested here.
QString StartPort(const std::string& option) {
  if (!option.empty()) return QString::fromStdString(option);
  const QString remembered = QSettings().value(kPortKey).toString().trimmed();
  // A device file whose adapter is gone is still tried first: the scan goes on to COM1..COM9.
  if (!remembered.isEmpty() && startup::PortProblem(remembered.toStdString()) == nullptr) {
    return remembered;
  }
  return QStringLiteral("COM1");
}

// Cancelled, blank and rejected input all return nothing, the last after a warning. Nothing is
// stored here; that takes a call to RememberPort.
std::optional<QString> AskPortToConnect(QWidget* parent, ui::Dialogs& dialogs,
                                        const QString& current) {
  const QString title = QCoreApplication::translate("PortChoice", "连接到");
  const std::optional<QString> answer = dialogs.AskText(
      parent, title,
      QCoreApplication::translate("PortChoice",
                                  "串口 (COM1～COM10, 或 /dev 下的串口设备文件),\n"
                                  "或网络上的串口 (socket://主机:端口 或 rfc2217://主机:端口):"),
      current);
  if (!answer) return std::nullopt;
  const QString port = answer->trimmed();
  if (port.isEmpty()) return std::nullopt;
  if (const char* why = startup::PortProblem(port.toStdString()); why != nullptr) {
    dialogs.ShowWarning(parent, title,
                        port + QStringLiteral(": ") + QCoreApplication::translate("startup", why));
    return std::nullopt;
  }
  return port;
}

void RememberPort(const QString& port) {
  QSettings().setValue(kPortKey, port);
}

}  // namespace app
