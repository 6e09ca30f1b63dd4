#include "ui/settings.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace ui {

namespace {

const QString kOrganisation = QStringLiteral("Veltrano");
const QString kApplication = QStringLiteral("veltrano");

QString SettingsFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

// There and not a regular file; a link counts as what it leads to.
bool Unusable(const QString& file) {
  struct stat info {};
  return ::stat(QFile::encodeName(file).constData(), &info) == 0 && !S_ISREG(info.st_mode);
}

}  // namespace

QString SettingsFile() {
  return SettingsFolder() + QLatin1Char('/') + kOrganisation + QLatin1Char('/') + kApplication +
         QStringLiteral(".conf");
}

QString SetUpSettings() {
  QCoreApplication::setOrganizationName(kOrganisation);
  QCoreApplication::setApplicationName(kApplication);
  const QString file = SettingsFile();
  if (!Unusable(file)) {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, SettingsFolder());
    return {};
  }
  // Removed when the program ends: nothing of this run is kept. Without one, a folder under
  // /dev/null, where nothing can be read or made.
  static const QTemporaryDir scratch;
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                     scratch.isValid() ? scratch.path() : QStringLiteral("/dev/null"));
  return QCoreApplication::translate(
             "Settings", "设置文件 %1 不是普通文件，没有读取也不会写入，本次使用默认设置")
      .arg(file);
}

}  // namespace ui
