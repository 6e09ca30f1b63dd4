#pragma once
// What the program remembers between runs (the port, the last folder): one file,
// ~/.config/Veltrano/veltrano.conf. Its names are set once at the start, then a plain QSettings
// opens it anywhere.
#include <QString>

namespace ui {

// Where QSettings keeps the file: $XDG_CONFIG_HOME/Veltrano/veltrano.conf, ~/.config without it.
QString SettingsFile();

// Sets the names, and looks at the file before QSettings does: one that is there but is not a
// regular file (a pipe, a folder, a device) would block the start or take the writes, so it is
// left alone and the settings live in a folder of the run's own, starting from the defaults.
// Returns the status line that says so, else empty. Needs the QCoreApplication.
QString SetUpSettings();

}  // namespace ui
