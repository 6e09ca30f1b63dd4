#include "app/tuning_file_commands.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <cstring>
#include <filesystem>

#include "link/tuning_file.h"
#include "params/names.h"
#include "ui/dialogs.h"
#include "ui/texts.h"

namespace app {

namespace {

struct Texts {
  Q_DECLARE_TR_FUNCTIONS(TuningFiles)
};

QString TuningFilter() {
  return Texts::tr("调音数据|*.slv;*.dat|所有文件|*.*||");
}

// Where the file dialogs opened last, kept in the user's config folder.
const QString kFolderKey = QStringLiteral("files/folder");
QSettings Settings() {
  return QSettings(QSettings::UserScope, QStringLiteral("Veltrano"), QStringLiteral("veltrano"));
}

void RememberFolder(const QString& path) {
  Settings().setValue(kFolderKey, QFileInfo(path).absolutePath());
}

std::filesystem::path FilePath(const QString& path) {
  return QFile::encodeName(path).toStdString();
}

QString OutOfRangeText(const devlink::ValueOutOfRange& bad) {
  const params::NamedParameter* named = params::FindParameterName(bad.number, bad.sub);
  const QString caption =
      named ? ui::Translate(named->labelText) : Texts::tr("参数%1").arg(bad.number);
  return Texts::tr("文件中的数值超出范围: %1 (%2)").arg(caption).arg(bad.value);
}

// The status text and the box of a refusal.
FileOutcome Refused(QWidget* parent, ui::Dialogs& dialogs, const QString& path, const QString& what,
                    const QString& why) {
  dialogs.ShowWarning(parent, Texts::tr("错误"), Texts::tr("%1\n%2").arg(path, why));
  return {path, false, what.arg(QFileInfo(path).fileName(), why)};
}

}  // namespace

QString TuningFileError(const devlink::TuningFileResult& result) {
  QString text;
  switch (result.status) {
    case devlink::TuningFileStatus::kOk:
      break;
    case devlink::TuningFileStatus::kCannotOpen:
      text = Texts::tr("无法打开文件");
      break;
    case devlink::TuningFileStatus::kReadError:
      text = Texts::tr("读取文件失败");
      break;
    case devlink::TuningFileStatus::kNotRegularFile:
      text = Texts::tr("不是普通文件，没有调出任何数据");
      break;
    case devlink::TuningFileStatus::kWrongSize:
    case devlink::TuningFileStatus::kBadFormat:
    case devlink::TuningFileStatus::kBadChecksum:
      text = Texts::tr("不是有效的调音数据文件，没有调出任何数据");
      break;
    case devlink::TuningFileStatus::kCannotCreate:
      text = Texts::tr("无法创建文件");
      break;
    case devlink::TuningFileStatus::kWriteError:
      text = Texts::tr("写入文件失败，原有文件保持不变");
      break;
    case devlink::TuningFileStatus::kNotWritable:
      text = Texts::tr("文件不允许写入，原有文件保持不变");
      break;
    case devlink::TuningFileStatus::kUnsafeLink:
      text = Texts::tr("这是其他用户在公共文件夹中建立的链接，为了安全没有保存");
      break;
  }
  if (result.systemError != 0) {
    text =
        Texts::tr("%1 (%2)").arg(text, QString::fromLocal8Bit(std::strerror(result.systemError)));
  }
  return text;
}

QString TuningFileFolder() {
  const QString folder = Settings().value(kFolderKey).toString();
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
  RememberFolder(path);
  const devlink::TuningFileResult result =
      devlink::WriteTuningFile(FilePath(path), devlink::BuildFullStateBlock(access));
  if (!result.Ok()) {
    return Refused(parent, dialogs, path, Texts::tr("没有保存: %1 (%2)"), TuningFileError(result));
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
  devlink::FullStateBlock read{};
  const devlink::TuningFileResult result = devlink::ReadTuningFile(FilePath(path), read);
  if (!result.Ok()) return Refused(parent, dialogs, path, what, TuningFileError(result));
  if (const auto outOfRange = devlink::FindValueOutOfRange(read.data()))
    return Refused(parent, dialogs, path, what, OutOfRangeText(*outOfRange));
  block = read;
  return {path, true, {}};
}

FileOutcome LoadTuningFile(QWidget* parent, ui::Dialogs& dialogs, devlink::ParameterAccess& access,
                           devlink::FullStateBlock& block) {
  FileOutcome read = ReadTuningFileAsked(parent, dialogs, Texts::tr("打开调音数据文件"), block);
  if (!read.ok) return read;
  if (devlink::ApplyFullStateBlock(block.data(), block.size(), access) != 0) return {};
  return {read.path, true, Texts::tr("已调出 %1").arg(QFileInfo(read.path).fileName())};
}

}  // namespace app
