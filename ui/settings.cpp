#include "ui/settings.h"

#include <QCoreApplication>
#include <QString>

namespace ui {

void SetUpSettings() {
  QCoreApplication::setOrganizationName(QStringLiteral("Veltrano"));
  QCoreApplication::setApplicationName(QStringLiteral("veltrano"));
}

}  // namespace ui
