/*
 * Prints the value of each named parameter in a tuning data file, as tab-separated lines or as one
 * JSON array, from the options AddShowCommand binds.
 */
#include <nlohmann/json.hpp>

#include <iostream>

#include "tools/tune_command.h"
#include "tools/tune_commands.h"
#include "tools/tune_common.h"

namespace tune {

CLI::App* AddShowCommand(CLI::App& app, ShowOptions& o) {
  CLI::App* c =
      app.add_subcommand("show", Help(QT_TRANSLATE_NOOP("veltrano", "列出每个参数及其数值")));
  c->add_option("FILE", o.file, Help(QT_TRANSLATE_NOOP("veltrano", "调音数据文件")))->required();
  AddJsonFlag(*c, o.json);
  return c;
}

int Show(const ShowOptions& o) {
  const devlink::FullStateBlock block = ReadBlock(o.file);
  // An array from the start, so that without rows it prints [] and not null.
  nlohmann::json out = nlohmann::json::array();
  for (const params::NamedParameter& p : params::ParameterNames()) {
    const double v = Value(block, p);
    if (o.json) {
      nlohmann::json row = Describe(p);
      row["value"] = Rounded(p, v);
      out.push_back(std::move(row));
    } else {
      std::cout << p.name << '\t' << Format(p, v) << '\t' << Row(p) << '\n';
    }
  }
  // Printed after the loop, so the output is one JSON document.
  if (o.json) std::cout << out.dump(2) << '\n';
  return 0;
}

}  // namespace tune
