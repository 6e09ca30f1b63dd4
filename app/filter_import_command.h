#pragma once
// "导入滤波器..." and "导出滤波器...": a filter file (REW, Equalizer APO, AutoEq) into one
// equaliser channel as one user edit, and a channel's bands out as such a file.
#include <QString>

class QWidget;
class RingWnd_WndTabs;
namespace params {
class EditHistory;
}
namespace ui {
class Dialogs;
}

// Asks for a file and a channel (at first the one of the page on show), showing what they
// would set: the bands old → new, the file's and the channel's new response on two charts and
// every warning. Then shows and sends every band in order as the band editors do; one step of
// undo. The status text, empty when nothing was imported.
QString RunFilterImport(QWidget* parent, ui::Dialogs& dialogs, RingWnd_WndTabs& host,
                        params::EditHistory& history);

// Asks for a channel, a format and a file, and writes the channel's bands there. The status
// text, empty when nothing was written.
QString RunFilterExport(QWidget* parent, ui::Dialogs& dialogs, RingWnd_WndTabs& host);
