/*
 * Handles what comes before the window: it parses the command line and words the messages for a
 * missing or unreachable display. ParseCommandLine returns an exit status when the program should
 * end, and otherwise nothing, with options filled. Messages are marked in Chinese and looked up in
 * the chosen language, so the language is settled before the parser is built.
 */
#include "app/start_up.h"

#include <CLI/CLI.hpp>
#include <QCoreApplication>
#include <cstdlib>

#include "link/port_names.h"
#include "params/text.h"
#include "translations/command_line.h"

namespace startup {

namespace {

constexpr int kExitMisuse = 2;
// The marked texts repeat the literal "startup" because Qt's translation tools read the source and
// cannot follow a constant; both must stay the same for the lookup to match.
constexpr char kContext[] = "startup";

// A variable that is set but empty counts as not set.
bool Set(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

}  // namespace

std::optional<int> ParseCommandLine(int argc, const char* const* argv, Options& options,
                                    std::ostream& out, std::ostream& err) {
  options.language = lang::ChooseLanguage(argc, argv);
  const lang::Lookup texts(options.language);
  // words holds texts by reference, so texts must outlive it; both last until the function
  // returns.
  const params::Translator words = [&texts](std::string_view source) {
    return texts(params::kTextContext, source);
  };
  CLI::App app{
      texts(kContext, QT_TRANSLATE_NOOP(
                          "startup", "Veltrano 调音软件: 通过串口调节卡拉OK与家庭影院音效处理器")),
      "veltrano"};
  app.set_version_flag("--version", "veltrano " VELTRANO_VERSION);
  app.add_option("--port", options.port,
                 texts(kContext, QT_TRANSLATE_NOOP("startup",
                                                   "先尝试这个串口: COMn (n = 1..10) "
                                                   "或设备文件, 例如 /dev/ttyUSB0; "
                                                   "或网络上的串口: socket://主机:端口, "
                                                   "rfc2217://主机:端口")));
  app.add_flag(
      "--verbose", options.verbose,
      texts(kContext, QT_TRANSLATE_NOOP("startup", "在标准错误输出上记录被拒收的设备数据")));
  // Read before the parser was built, so that its help speaks the language; here it is checked.
  std::string language;
  cli::AddLangOption(app, language,
                     texts(kContext, QT_TRANSLATE_NOOP("startup",
                                                       "界面语言: zh (中文) 或 en (英文); "
                                                       "默认按照系统的语言设置")));
  cli::SpeakTheLanguage(app, words);
  // CLI::Success derives from CLI::ParseError, so its handler has to come first; otherwise --help
  // would end as a misuse.
  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& e) {
    app.exit(e, out, err);  // --help, --version
    return 0;
  } catch (const CLI::ParseError& e) {
    // The last argument goes along for the message; with no arguments it would be the program's
    // own name, so an empty string is passed.
    err << params::Render(cli::MisuseMessage(app, e, argc > 1 ? argv[argc - 1] : ""), words)
        << '\n';
    return kExitMisuse;
  }
  if (!options.port.empty()) {
    // The parser accepts any text for --port, so the name is checked here. An empty port means
    // none was given and is left alone.
    if (const char* why = PortProblem(options.port); why != nullptr) {
      err << "veltrano: --port " << options.port << ": " << texts(kContext, why) << '\n';
      return kExitMisuse;
    }
  }
  return std::nullopt;
}

// The reason is an untranslated literal: the caller looks it up under kContext, as
// ParseCommandLine does, and has nothing to free.
const char* PortProblem(const std::string& port) {
  if (devlink::IsUsablePortName(port)) return nullptr;
  if (devlink::IsNetworkPortName(port)) {
    return QT_TRANSLATE_NOOP("startup",
                             "不是有效的网络地址 (socket://主机:端口 或 rfc2217://主机:端口, "
                             "端口为 1～65535, IPv6 地址放在方括号中)");
  }
  return QT_TRANSLATE_NOOP("startup",
                           "不是串口 (COM1～COM10, 或 /dev 下的串口设备文件), "
                           "也不是网络地址 (socket://主机:端口 或 rfc2217://主机:端口)");
}

std::string MissingDisplay(lang::Language language) {
  // A platform chosen by hand (offscreen, vnc, ...) is the user's business.
  if (Set("QT_QPA_PLATFORM")) return {};
  // Either one is enough: X11 uses DISPLAY, Wayland WAYLAND_DISPLAY.
  if (Set("DISPLAY") || Set("WAYLAND_DISPLAY")) return {};
  return lang::Lookup(language)(
      kContext, QT_TRANSLATE_NOOP("startup",
                                  "veltrano: 没有图形显示 (DISPLAY 和 WAYLAND_DISPLAY "
                                  "都没有设置); 请在桌面中启动, 或者用 xvfb-run veltrano"));
}

std::string DisplayUnreachable(lang::Language language, const char* display) {
  const std::string text = lang::Lookup(language)(
      kContext,
      QT_TRANSLATE_NOOP("startup",
                        "veltrano: 无法连接图形显示 %1; 请在桌面中启动, 或者用 xvfb-run veltrano"));
  // Goes through QString to fill in %1; display is taken in the local 8-bit encoding, the text as
  // UTF-8.
  return QString::fromStdString(text).arg(QString::fromLocal8Bit(display)).toStdString();
}

}  // namespace startup
