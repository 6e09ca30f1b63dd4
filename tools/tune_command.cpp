#include "tools/tune_command.h"

#include "tools/tune_common.h"

namespace tune {

void AddJsonFlag(CLI::App& command, bool& json) {
  command.add_flag("--json", json,
                   Help(QT_TRANSLATE_NOOP("veltrano", "输出 JSON，而不是以制表符分隔的行")));
}

}  // namespace tune
