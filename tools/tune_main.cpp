// veltrano-tune: tuning files on the command line. Lists, compares and changes the values of a
// tuning file by the parameters' names, imports filter files into one channel and exports a
// channel's bands as one, fits a channel's bands to a room measurement, and sends a file to the
// device. Its messages and help speak the program's language by the program's rule
// (translations/language.h): Chinese, or English with --lang en or an English locale; the
// option parser's complaints are put in the same words, and JSON names and values never change.
//
// Exit status: 0 done (diff: the files are the same), 1 refused input with nothing written
// (diff: the files differ), 2 misuse.
#include <CLI/CLI.hpp>

#include <string>

#include "params/text.h"
#include "tools/tune_audio.h"
#include "tools/tune_average.h"
#include "tools/tune_calibrate.h"
#include "tools/tune_command.h"
#include "tools/tune_commands.h"
#include "tools/tune_common.h"
#include "tools/tune_filters.h"
#include "tools/tune_flatten.h"
#include "tools/tune_measure.h"
#include "tools/tune_report.h"
#include "translations/language.h"

int main(int argc, char** argv) {
  using tune::Help;
  using tune::Say;
  const lang::Lookup lookup(lang::ChooseLanguage(argc, argv));
  tune::SetTranslator(
      [&lookup](std::string_view source) { return lookup(params::kTextContext, source); });
  if (!lookup.Missing().empty()) std::cerr << "veltrano-tune: " << lookup.Missing() << '\n';

  CLI::App app{
      Help(QT_TRANSLATE_NOOP("veltrano",
                             "列出、比较和修改 Veltrano 调音数据文件；导入和导出均衡滤波器；"
                             "按房间测量结果拟合一个声道；把调音数据文件发送到设备。"))};
  app.name("veltrano-tune");
  app.require_subcommand(1);
  app.set_version_flag("--version", "veltrano-tune " VELTRANO_VERSION);
  std::string language;
  tune::AddLangOption(app, language);

  // In the order the help lists them.
  const tune::Command commands[] = {
      tune::Register(app, tune::AddShowCommand, tune::Show),
      tune::Register(app, tune::AddDiffCommand, tune::Diff),
      tune::Register(app, tune::AddSetCommand, tune::Set),
      tune::Register(app, tune::AddNamesCommand, tune::Names),
      tune::Register(app, tune::AddChannelsCommand, tune::Channels),
      tune::Register(app, tune::AddImportCommand, tune::Import),
      tune::Register(app, tune::AddExportCommand, tune::Export),
      tune::Register(app, tune::AddAutoEqCommand, tune::AutoEq),
      tune::Register(app, tune::AddFlattenCommand, tune::Flatten),
      tune::Register(app, tune::AddSendCommand, tune::Send),
      tune::Register(app, tune::AddMeasureCommand, tune::RunMeasure),
      tune::Register(app, tune::AddAudioCommand, tune::RunAudio),
      tune::Register(app, tune::AddAverageCommand, tune::RunAverage),
      tune::Register(app, tune::AddCalibrateCommand, tune::RunCalibrate),
      tune::Register(app, tune::AddReportCommand, tune::Report),
  };

  return tune::RunCommandLine(app, commands, argc, argv, {tune::kExitRefused, tune::kExitMisuse});
}
