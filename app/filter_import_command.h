#pragma once
// "导入滤波器...": filters from a room measurement into one equaliser channel, as one user edit.
#include <QString>

class QWidget;
class RingWnd_WndTabs;
namespace params {
class EditHistory;
}
namespace ui {
class Dialogs;
}

// Asks for a file and a channel, showing what they would set, then shows and sends every band
// in order as the band editors do; one step of undo. The status text, empty when nothing was
// imported.
QString RunFilterImport(QWidget* parent, ui::Dialogs& dialogs, RingWnd_WndTabs& host,
                        params::EditHistory& history);
