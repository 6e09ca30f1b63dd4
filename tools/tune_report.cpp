/*
 * Produces the PDF by loading a tuning file into the program's main window, off screen unless a Qt
 * platform is already chosen, and letting the report writer work from that window. Input files are
 * read and checked first, so a bad argument is refused before Qt starts. The block must then be
 * applied and the charts refreshed before the report is written.
 */
#include "tools/tune_report.h"

#include <QApplication>
#include <QFileInfo>
#include <cstdlib>
#include <iostream>

#include "app/main_window.h"
#include "app/tuning_report.h"
#include "files/response_file.h"
#include "link/device_link.h"
#include "shell/page_host.h"
#include "tools/tune_common.h"
#include "translations/language.h"
#include "ui/dialogs.h"
#include "ui/paint.h"

namespace tune {

namespace {

using params::Tr;

// Uses --lang only if it was given and names a known language; otherwise falls back to the choice
// made without arguments.
lang::Language LanguageOf(const ReportOptions& o) {
  if (o.language && o.language->count() > 0) {
    if (const auto named = lang::LanguageNamed(o.language->as<std::string>())) return *named;
  }
  return lang::ChooseLanguage(0, nullptr);
}

}  // namespace

CLI::App* AddReportCommand(CLI::App& app, ReportOptions& o) {
  CLI::App* c = app.add_subcommand(
      "report", Help(QT_TRANSLATE_NOOP("veltrano", "把调音数据文件写成调试报告 (PDF)")));
  c->add_option("FILE", o.file, Help(QT_TRANSLATE_NOOP("veltrano", "调音数据文件")))->required();
  c->add_option("--measurement", o.measurements,
                Help(QT_TRANSLATE_NOOP("veltrano",
                                       "声道=测量数据文件: 画在这个声道的图上，并算出残差；"
                                       "可以给出多次")));
  c->add_option("--reference", o.reference,
                Help(QT_TRANSLATE_NOOP("veltrano", "列出与这个调音数据文件的不同")));
  c->add_option("--port", o.port, Help(QT_TRANSLATE_NOOP("veltrano", "写在报告中的设备端口")));
  c->add_option("-o,--output", o.output, Help(QT_TRANSLATE_NOOP("veltrano", "报告的 PDF 文件")))
      ->required();
  // Keeps the option itself, since its value is not parsed yet. --lang must already be on the app;
  // otherwise this is null and LanguageOf falls back.
  o.language = app.get_option_no_throw("--lang");
  return c;
}

int Report(const ReportOptions& o) {
  const devlink::FullStateBlock block = ReadBlock(o.file);
  std::optional<devlink::FullStateBlock> reference;
  if (!o.reference.empty()) reference = ReadBlock(o.reference);
  std::vector<app::ReportMeasurement> measurements;
  for (const std::string& m : o.measurements) {
    // Splits at the first equals sign, so a path may contain more: "L=a=b.txt" gives channel "L"
    // and path "a=b.txt". An empty channel is refused.
    const size_t eq = m.find('=');
    if (eq == std::string::npos || eq == 0) {
      throw Refusal{Tr(QT_TRANSLATE_NOOP("veltrano", "%1 应写成 声道=文件"), {Word(m)})};
    }
    const params::EqChannel& channel = FindChannel(m.substr(0, eq));
    const std::string path = m.substr(eq + 1);
    const files::CurveRead read = files::ReadMeasurementFile(path);
    if (!read.Ok()) throw Refusal{params::Format("%1: %2", {Word(path), read.error->message})};
    measurements.push_back({&channel, eqmath::Curve{read.curve.hz, read.curve.db}});
  }

  // The window's own painting, without a screen.
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // QApplication keeps references to argc and argv, so they are named locals that outlive it.
  int argc = 1;
  char name[] = "veltrano-tune";
  char* argv[] = {name, nullptr};
  QApplication application(argc, argv);
  const lang::Translations translations(LanguageOf(o));
  ui::InstallFontSubstitutions();
  // The link and dialogs are declared before the window that uses them, so they are destroyed
  // after it.
  devlink::DeviceLink link;
  ui::SilentDialogs dialogs;
  RingWnd_window window(link, dialogs, /*startScan=*/false);
  if (devlink::ApplyFullStateBlock(block.data(), block.size(), window) != 0) {
    throw Refusal{Tr(QT_TRANSLATE_NOOP("veltrano", "%1: 不是有效的调音数据文件"), {Word(o.file)})};
  }
  window.PageHost()->RefreshCharts();

  app::ReportRequest request;
  request.tuning = QFileInfo(QString::fromStdString(o.file)).fileName();
  request.port = o.port.empty() ? QStringLiteral("-") : QString::fromStdString(o.port);
  request.when = QDateTime::currentDateTime();
  request.reference = reference;
  request.referenceName = QFileInfo(QString::fromStdString(o.reference)).fileName();
  request.measurements = std::move(measurements);
  const QString why =
      app::WriteTuningReport(QString::fromStdString(o.output), window, *window.PageHost(), request);
  // An empty string means the report was written; anything else is the reason it was not.
  if (!why.isEmpty()) {
    throw Refusal{params::Format("%1: %2", {Word(o.output), Word(why.toStdString())})};
  }
  return 0;
}

}  // namespace tune
