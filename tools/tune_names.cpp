/*
 * Walks params::ParameterNames() once and describes each parameter, either as a tab-separated line
 * printed straight away or as an element of one JSON array printed at the end.
 */
#include <nlohmann/json.hpp>

#include <iostream>

#include "tools/tune_command.h"
#include "tools/tune_commands.h"
#include "tools/tune_common.h"

namespace tune {

CLI::App* AddNamesCommand(CLI::App& app, NamesOptions& o) {
  CLI::App* c = app.add_subcommand(
      "names", Help(QT_TRANSLATE_NOOP("veltrano", "列出每个参数名及其单位、范围和页面")));
  AddJsonFlag(*c, o.json);
  return c;
}

// Every name with its unit, range and where the program shows it.
int Names(const NamesOptions& o) {
  // Filled only for JSON, where an empty parameter list would still print as a valid empty array.
  nlohmann::json out = nlohmann::json::array();
  for (const params::NamedParameter& p : params::ParameterNames()) {
    if (o.json) {
      out.push_back(Describe(p));
    } else {
      std::cout << p.name << '\t' << Format(p, p.minimum) << '\t' << Format(p, p.maximum) << '\t'
                << Row(p) << '\n';
    }
  }
  if (o.json) std::cout << out.dump(2) << '\n';
  return 0;
}

}  // namespace tune
