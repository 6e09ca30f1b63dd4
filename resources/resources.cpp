/*
 * Builds Qt resource paths from ids: 111 is the one icon, and 105 gives ":/bitmap_105.png".
 */
#include "resources/resources.h"

namespace resources {

QString ImagePath(int id) {
  return id == 111 ? QStringLiteral(":/icon_111.png") : QStringLiteral(":/bitmap_%1.png").arg(id);
}

}  // namespace resources
