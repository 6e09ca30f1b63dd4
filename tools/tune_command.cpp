/*
 * Holds the options that several commands share and the path from argv to an exit status.
 * RunCommandLine parses, then runs the first command whose parser was matched; a Refusal thrown
 * inside it ends up on stderr with the refused status.
 */
#include "tools/tune_command.h"

#include <iostream>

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

void AddLangOption(CLI::App& app, std::string& language) {
  cli::AddLangOption(app, language,
                     Help(QT_TRANSLATE_NOOP("veltrano",
                                            "信息的语言: zh (中文) 或 en (英文)；"
                                            "默认按照系统的语言设置")));
  // Hands options a command does not know up to the main parser. CLI11 subcommands copy this
  // setting when they are created, so it has to be made before the commands are added.
  app.fallthrough();
}

int RunCommandLine(CLI::App& app, std::span<const Command> commands, int argc, char** argv,
                   ExitCodes codes) {
  cli::SpeakTheLanguage(app, Translator());
  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& e) {
    return app.exit(e);  // --help, --help-all, --version
  } catch (const CLI::ParseError& e) {
    std::cerr << Say(MisuseMessage(app, e, argc > 1 ? argv[argc - 1] : "")) << '\n';
    return codes.misuse;
  }
  try {
    for (const Command& c : commands) {
      if (*c.parser) return c.run();
    }
  } catch (const Refusal& r) {
    std::cerr << app.get_name() << ": " << Say(r.message) << '\n';
    return codes.refused;
  }
  // Reached when the line parsed but named no command.
  return codes.misuse;
}

}  // namespace tune
