#include "app/start_up.h"

#include <CLI/CLI.hpp>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdlib>

#include "link/port_names.h"

namespace startup {

namespace {

constexpr int kExitMisuse = 2;

bool Set(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

}  // namespace

std::optional<int> ParseCommandLine(int argc, const char* const* argv, Options& options,
                                    std::ostream& out, std::ostream& err) {
  CLI::App app{"Veltrano 调音软件: 通过串口调节卡拉OK与家庭影院音效处理器", "veltrano"};
  app.set_version_flag("--version", "veltrano " VELTRANO_VERSION);
  app.add_option("--port", options.port,
                 "先尝试这个串口: COMn (n = 1..10) 或设备文件, 例如 /dev/ttyUSB0");
  app.add_flag("--verbose", options.verbose, "在标准错误输出上记录被拒收的设备数据");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int status = app.exit(e, out, err);
    return status == 0 ? 0 : kExitMisuse;
  }
  if (!options.port.empty()) {
    std::string why;
    if (PortNumberOf(options.port, &why) == 0) {
      err << "veltrano: --port " << options.port << ": " << why << '\n';
      return kExitMisuse;
    }
  }
  return std::nullopt;
}

int PortNumberOf(const std::string& port, std::string* error) {
  const int n = devlink::ComNumberOf(port);
  if (n > 0) return n;
  if (error) *error = "不是 COM1～COM10 中的串口 (COMn 或 /dev/ttyUSB0 这样的设备文件)";
  return 0;
}

std::string MissingDisplay() {
  // A platform chosen by hand (offscreen, vnc, ...) is the user's business.
  if (Set("QT_QPA_PLATFORM")) return {};
  if (Set("DISPLAY") || Set("WAYLAND_DISPLAY")) return {};
  return "veltrano: 没有图形显示 (DISPLAY 和 WAYLAND_DISPLAY 都没有设置); 请在桌面中启动, "
         "或者用 xvfb-run veltrano";
}

bool InstallQtTranslations(QCoreApplication& app) {
  // The program speaks simplified Chinese whatever the machine's locale is.
  const QLocale chinese(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
  QLocale::setDefault(chinese);
  auto* translator = new QTranslator(&app);
  if (!translator->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  QCoreApplication::installTranslator(translator);
  return true;
}

}  // namespace startup
