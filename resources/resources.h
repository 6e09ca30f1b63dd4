#pragma once
#include <QString>

namespace resources {

// Resource path of bitmap or icon n (103 slider thumb, 105 fader thumb, 106/107 arrows,
// 111 program icon).
QString ImagePath(int id);

}  // namespace resources
