/*
 * Reads measurement files in command-line order, hands their curves to PowerAverage and writes the
 * mean as a new measurement file. The curves and the header's list of sources grow in the same
 * loop, so both keep that order.
 */
#include "tools/tune_average.h"

#include "files/file_result.h"
#include "files/response_file.h"
#include "measure/average.h"
#include "tools/tune_common.h"
#include "tools/tune_measure.h"

namespace tune {

CLI::App* AddAverageCommand(CLI::App& app, AverageOptions& o) {
  CLI::App* c = app.add_subcommand(
      "average",
      Help(QT_TRANSLATE_NOOP("veltrano", "把几个座位的测量数据取功率平均，写成一个文件")));
  // At least two files, since one leaves nothing to average; the parser turns other counts away.
  c->add_option("FILES", o.files,
                Help(QT_TRANSLATE_NOOP("veltrano", "测量数据文件: REW 文本导出、.frd 或 CSV")))
      ->required()
      ->expected(2, 64);
  c->add_option("-o,--output", o.output,
                Help(QT_TRANSLATE_NOOP("veltrano", "要写出的测量数据文件（REW 的文本导出格式）")))
      ->required();
  return c;
}

int RunAverage(const AverageOptions& o) {
  std::vector<eqmath::Curve> curves;
  measure::RewHeader header;
  header.lines.push_back("Measurement data averaged by veltrano-tune 1.2");
  header.lines.push_back("Power average of " + std::to_string(o.files.size()) +
                         " measurements at the frequencies of the first; phase left out:");
  for (const std::string& file : o.files) {
    const files::CurveRead r = files::ReadMeasurementFile(file);
    // One unreadable file refuses the whole run before the output is written.
    if (!r.Ok()) throw Refusal{files::DescribeFileFailure(file, r.error->message)};
    curves.push_back({r.curve.hz, r.curve.db});
    header.lines.push_back("  " + file);
  }
  const eqmath::Curve mean = measure::PowerAverage(curves);
  // The empty third member is the phase, left out as the header line says.
  WriteMeasurement(o.output, {mean.hz, mean.db, {}}, header);
  return 0;
}

}  // namespace tune
