#include "tools/tune_command.h"

#include "tools/tune_common.h"

namespace tune {

void AddJsonFlag(CLI::App& command, bool& json) {
  command.add_flag("--json", json,
                   Help(QT_TRANSLATE_NOOP("veltrano", "输出 JSON，而不是以制表符分隔的行")));
}

void AddStartAndChannel(CLI::App& command, std::string& file, std::string& channel) {
  command.add_option("FILE", file, Help(QT_TRANSLATE_NOOP("veltrano", "作为起点的调音数据文件")))
      ->required();
  command
      .add_option("--channel", channel,
                  Help(QT_TRANSLATE_NOOP("veltrano", "均衡声道，例如 front-left、movie.centre")))
      ->required();
}

void AddOutput(CLI::App& command, std::string& output) {
  command
      .add_option("-o,--output", output, Help(QT_TRANSLATE_NOOP("veltrano", "新的调音数据文件")))
      ->required();
}

}  // namespace tune
