#pragma once
// veltrano-tune average: measurements of several seats as one.
#include <CLI/CLI.hpp>

#include <string>
#include <vector>

namespace tune {

struct AverageOptions {
  std::vector<std::string> files;
  std::string output;
};
CLI::App* AddAverageCommand(CLI::App& app, AverageOptions& o);
int RunAverage(const AverageOptions& o);

}  // namespace tune
