#include <nlohmann/json.hpp>

#include <iostream>

#include "tools/tune_command.h"
#include "tools/tune_commands.h"
#include "tools/tune_common.h"

namespace tune {

CLI::App* AddDiffCommand(CLI::App& app, DiffOptions& o) {
  CLI::App* c = app.add_subcommand(
      "diff", Help(QT_TRANSLATE_NOOP("veltrano", "列出数值不同的参数；有不同时退出状态为 1")));
  c->add_option("A", o.a, Help(QT_TRANSLATE_NOOP("veltrano", "第一个调音数据文件")))->required();
  c->add_option("B", o.b, Help(QT_TRANSLATE_NOOP("veltrano", "第二个调音数据文件")))->required();
  AddJsonFlag(*c, o.json);
  return c;
}

int Diff(const DiffOptions& o) {
  const devlink::FullStateBlock first = ReadBlock(o.a);
  const devlink::FullStateBlock second = ReadBlock(o.b);
  nlohmann::json out = nlohmann::json::array();
  bool differ = false;
  for (const params::NamedParameter& p : params::ParameterNames()) {
    const double x = Value(first, p);
    const double y = Value(second, p);
    if (x == y) continue;
    differ = true;
    if (o.json) {
      nlohmann::json row = Describe(p);
      row["a"] = Rounded(p, x);
      row["b"] = Rounded(p, y);
      out.push_back(std::move(row));
    } else {
      std::cout << p.name << '\t' << Format(p, x) << '\t' << Format(p, y) << '\t' << Row(p) << '\n';
    }
  }
  if (o.json) std::cout << out.dump(2) << '\n';
  return differ ? 1 : 0;
}

}  // namespace tune
