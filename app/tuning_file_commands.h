#pragma once
// "保存到电脑" and "从电脑调出": the file dialogs (opening where the last file was), the file
// itself, and what the user is told of it.
#include <QString>
#include <optional>

#include "link/full_state.h"
#include "link/tuning_file.h"

class QWidget;
namespace ui {
class Dialogs;
}

namespace app {

// What a command did: the path chosen (empty when the user cancelled) and whether the file was
// written or read; status is the text for the status bar either way.
struct FileOutcome {
  QString path;
  bool ok = false;
  QString status;
};

// Asks for a name (given .slv when it has none) and writes the tuning access reads.
FileOutcome SaveTuningFile(QWidget* parent, ui::Dialogs& dialogs, devlink::ParameterAccess& access);

// Asks for a file and shows it through access, or refuses it with a box and changes nothing.
// The caller refreshes, sends and says it is loaded.
FileOutcome LoadTuningFile(QWidget* parent, ui::Dialogs& dialogs, devlink::ParameterAccess& access,
                           devlink::FullStateBlock& block);

// Asks for a file under title and reads it into block without showing it, or refuses it with
// a box (also for a value no control can hold) and leaves block as it was.
FileOutcome ReadTuningFileAsked(QWidget* parent, ui::Dialogs& dialogs, const QString& title,
                                devlink::FullStateBlock& block);

// The folder the dialogs open in: the last one used, else the documents folder.
QString TuningFileFolder();

// The window's title for a file's name, with Qt's modified mark.
QString TitleForFile(const QString& path);

}  // namespace app
