/*
 * Saves the tuning to a file the user names, reads one back, and words the result for the status
 * bar. Saving and reading take the same path: dialog, remembered folder, file, then a FileOutcome.
 * LoadTuningFile builds on ReadTuningFileAsked and applies the block through access. A failed
 * write, a failed read and a value out of range go through Refused, which shows the box and
 * returns the status text; a cancelled dialog gives an empty outcome without a box.
 */
#include "app/tuning_file_commands.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <filesystem>

#include "files/file_result.h"
#include "link/tuning_file.h"
#include "params/names.h"
#include "ui/dialogs.h"
#include "ui/texts.h"

namespace app {

namespace {

// Gives the free functions here a tr with the context "TuningFiles".
struct Texts {
  Q_DECLARE_TR_FUNCTIONS(TuningFiles)
};

// Pairs of label and patterns, separated by '|' and ended by '||'. It is one translated string, so
// a translation must keep the bars and the patterns.
QString TuningFilter() {
  return Texts::tr("调音数据|*.slv;*.dat|所有文件|*.*||");
}

// Where the file dialogs opened last, kept in the user's config folder.
const QString kFolderKey = QStringLiteral("files/folder");

void RememberFolder(const QString& path) {
  QSettings().setValue(kFolderKey, QFileInfo(path).absolutePath());
}

std::filesystem::path FilePath(const QString& path) {
  return QFile::encodeName(path).toStdString();
}

// A parameter without a name is shown by its number, "参数12" for 12.
QString OutOfRangeText(const devlink::ValueOutOfRange& bad) {
  const params::NamedParameter* named = params::FindParameterName(bad.number, bad.sub);
  const QString caption =
      named ? ui::Translate(named->labelText) : Texts::tr("参数%1").arg(bad.number);
  return Texts::tr("文件中的数值超出范围: %1 (%2)").arg(caption).arg(bad.value);
}

// The status text and the box of a refusal: the box names the file as veltrano-tune does,
// the status bar says what did not happen to it.
FileOutcome Refused(QWidget* parent, ui::Dialogs& dialogs, const QString& path, const QString& what,
                    const params::Text& why) {
  const params::Text sentence = files::DescribeFileFailure(path.toStdString(), why);
  dialogs.ShowWarning(parent, Texts::tr("错误"), ui::Translate(sentence));
  // what holds %1 for the file's name and %2 for the reason. One arg call fills both, so a "%2" in
  // the file's name stays as it is.
  return {path, false, what.arg(QFileInfo(path).fileName(), ui::Translate(why))};
}

}  // namespace

QString TuningFileFolder() {
  const QString folder = QSettings().value(kFolderKey).toString();
  // The remembered folder may have been deleted or unmounted since, so it is checked at each call;
  // the home folder is the last resort.
  if (!folder.isEmpty() && QFileInfo(folder).isDir()) return folder;
  // A folder that is not there would be taken for the name of the file.
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

QString TitleForFile(const QString& path) {
  return Texts::tr("%1[*] - Veltrano 调音软件").arg(QFileInfo(path).fileName());
}

FileOutcome SaveTuningFile(QWidget* parent, ui::Dialogs& dialogs,
                           devlink::ParameterAccess& access) {
  QString path = dialogs.GetSaveFileName(parent, {Texts::tr("保存调音数据文件"), TuningFilter(),
                                                  TuningFileFolder(), QStringLiteral("slv")});
  if (path.isEmpty()) return {};
  // A name typed without a suffix gets the one the open dialog looks for.
  if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".slv");
  // Stored before the write, so the next dialog opens here even when the save fails.
  RememberFolder(path);
  const files::FileResult result =
      devlink::WriteTuningFile(FilePath(path), devlink::BuildFullStateBlock(access));
  if (!result.Ok()) {
    return Refused(parent, dialogs, path, Texts::tr("没有保存: %1 (%2)"),
                   files::FileFailureReason(result));
  }
  return {path, true, Texts::tr("已保存到 %1").arg(QFileInfo(path).fileName())};
}

FileOutcome ReadTuningFileAsked(QWidget* parent, ui::Dialogs& dialogs, const QString& title,
                                devlink::FullStateBlock& block) {
  const QString path =
      dialogs.GetOpenFileName(parent, {title, TuningFilter(), TuningFileFolder(), QString()});
  if (path.isEmpty()) return {};
  RememberFolder(path);
  const QString what = Texts::tr("没有调出: %1 (%2)");
  // The file is read into a local block, and block is assigned only after the read and the range
  // check have passed, so a refusal leaves the caller's tuning alone.
  devlink::FullStateBlock read{};
  const devlink::TuningFileResult result = devlink::ReadTuningFile(FilePath(path), read);
  if (!result.Ok())
    return Refused(parent, dialogs, path, what, devlink::TuningFileFailureReason(result));
  if (const auto outOfRange = devlink::FindValueOutOfRange(read.data())) {
    return Refused(parent, dialogs, path, what,
                   params::Literal(OutOfRangeText(*outOfRange).toStdString()));
  }
  block = read;
  // The status stays empty on success, since only the caller knows what it does with the tuning;
  // LoadTuningFile puts in its own.
  return {path, true, {}};
}

FileOutcome LoadTuningFile(QWidget* parent, ui::Dialogs& dialogs, devlink::ParameterAccess& access,
                           devlink::FullStateBlock& block) {
  FileOutcome read = ReadTuningFileAsked(parent, dialogs, Texts::tr("打开调音数据文件"), block);
  // Cancelled or refused: the outcome is passed on as it is, and a refusal has already shown its
  // box.
  if (!read.ok) return read;
  if (devlink::ApplyFullStateBlock(block.data(), block.size(), access) != 0) return {};
  return {read.path, true, Texts::tr("已调出 %1").arg(QFileInfo(read.path).fileName())};
}

}  // namespace app
