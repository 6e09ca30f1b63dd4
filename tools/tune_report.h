#pragma once
// veltrano-tune report: the commissioning report of a tuning file as a PDF, as the window's
// "报告..." writes it.
#include <CLI/CLI.hpp>

#include <string>
#include <vector>

namespace tune {

struct ReportOptions {
  std::string file, output, reference, port;
  std::vector<std::string> measurements;  // CHANNEL=FILE
  const CLI::Option* language = nullptr;  // the tool's --lang
};
CLI::App* AddReportCommand(CLI::App& app, ReportOptions& o);
int Report(const ReportOptions& o);

}  // namespace tune
