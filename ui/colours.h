#pragma once
#include <QColor>

namespace ui {

// Window and control faces.
inline const QColor kFaceColour{236, 233, 216};
// Buttons: the chosen one and the others.
inline const QColor kSelectedColour{143, 200, 0};
inline const QColor kNormalColour{175, 116, 0};

}  // namespace ui
