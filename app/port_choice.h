#pragma once
// The port the window connects to: the one chosen on the command line or with "连接到...",
// remembered for the next start.
#include <QString>
#include <optional>
#include <string>

class QWidget;
namespace ui {
class Dialogs;
}

namespace app {

// --port when it is given, else the port chosen with "连接到..." last time, else COM1.
QString StartPort(const std::string& option);

// "连接到...": asks for a port, starting from current. The port, or none when the user
// cancelled or named none (then a box says why).
std::optional<QString> AskPortToConnect(QWidget* parent, ui::Dialogs& dialogs,
                                        const QString& current);

// The port the device answered on after the user named it: the next start tries it first.
void RememberPort(const QString& port);

}  // namespace app
