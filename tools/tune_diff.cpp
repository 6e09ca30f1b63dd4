/*
 * Compares two tuning files and lists the parameters that differ. Both go through ReadBlock first,
 * so an unusable file is refused before any row appears. Text rows are printed as they come, while
 * JSON rows are gathered and written once at the end; equal files therefore print nothing as text
 * and [] as JSON.
 */
#include <nlohmann/json.hpp>

#include <iostream>

#include "link/tuning_diff.h"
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
  const std::vector<devlink::TuningDifference> differences =
      devlink::DiffTunings(ReadBlock(o.a), ReadBlock(o.b));
  nlohmann::json out = nlohmann::json::array();
  for (const devlink::TuningDifference& d : differences) {
    const params::NamedParameter& p = *d.parameter;
    if (o.json) {
      // Starts with the parameter's description and adds both values, rounded to that parameter's
      // decimals.
      nlohmann::json row = Describe(p);
      row["a"] = Rounded(p, d.a);
      row["b"] = Rounded(p, d.b);
      out.push_back(std::move(row));
    } else {
      std::cout << p.name << '\t' << Format(p, d.a) << '\t' << Format(p, d.b) << '\t' << Row(p)
                << '\n';
    }
  }
  if (o.json) std::cout << out.dump(2) << '\n';
  return differences.empty() ? 0 : 1;
}

}  // namespace tune
