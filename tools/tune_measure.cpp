/*
 * Turns the command line into a measure::MeasureOptions, measures once per seat, and saves one
 * response as REW text, with optional JSON figures on standard output. Several seats are reduced
 * to a power average before the header is built. Failures are thrown as a Refusal, and the output
 * file is written only after the last seat has succeeded, so a failed or cancelled run writes no
 * measurement.
 */
#include "tools/tune_measure.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <iostream>

#include "files/atomic_save.h"
#include "files/file_result.h"
#include "measure/average.h"
#include "measure/calibration.h"
#include "measure/rew_text.h"
#include "tools/tune_common.h"
#include "tools/tune_filters.h"

namespace tune {

namespace {

using params::Literal;
using params::Tr;

// Keeps JSON figures short: 3.14159 becomes 314.159, rounds to 314 and comes back as 3.14.
double Hundredths(double value) {
  return std::round(value * 100) / 100;
}

}  // namespace

CLI::App* AddMeasureCommand(CLI::App& app, MeasureOptions& o) {
  CLI::App* c = app.add_subcommand(
      "measure",
      Help(QT_TRANSLATE_NOOP("veltrano", "用扫频测量房间，写出 REW 的文本导出格式的测量数据")));
  c->add_option(
       "--playback", o.playback,
       Help(QT_TRANSLATE_NOOP("veltrano", "播放设备的 node.name（veltrano-tune audio 列出）")))
      ->required();
  c->add_option(
       "--capture", o.capture,
       Help(QT_TRANSLATE_NOOP("veltrano", "录音设备的 node.name（veltrano-tune audio 列出）")))
      ->required();
  c->add_option("--output-channel", o.outputChannel,
                Help(QT_TRANSLATE_NOOP("veltrano", "播放扫频的声道，从 1 数起")))
      ->check(Between(1, 64))
      ->capture_default_str();
  c->add_option("--input-channel", o.inputChannel,
                Help(QT_TRANSLATE_NOOP("veltrano", "接话筒的录音声道，从 1 数起")))
      ->check(Between(1, 64))
      ->capture_default_str();
  // The loopback channels default to 0, which the range check does not accept from the user, so 0
  // can only mean that the option was not given.
  CLI::Option* loopOut =
      c->add_option("--loopback-output", o.loopbackOutput,
                    Help(QT_TRANSLATE_NOOP("veltrano", "接回环线的播放声道（计时基准）")))
          ->check(Between(1, 64));
  CLI::Option* loopIn =
      c->add_option("--loopback-input", o.loopbackInput,
                    Help(QT_TRANSLATE_NOOP("veltrano", "接回环线的录音声道（计时基准）")))
          ->check(Between(1, 64));
  // Each end needs the other, so a run with only one of the two loopback channels is rejected
  // while parsing.
  loopOut->needs(loopIn);
  loopIn->needs(loopOut);
  // There is one timing reference per run, so this option cannot be combined with either loopback
  // option.
  c->add_option(
       "--timing-reference", o.timingReference,
       Help(QT_TRANSLATE_NOOP("veltrano", "没有回环线时，参考扬声器的播放声道（声学计时基准）")))
      ->check(Between(1, 64))
      ->excludes(loopOut)
      ->excludes(loopIn);
  c->add_option("--cal", o.calibration,
                Help(QT_TRANSLATE_NOOP("veltrano", "话筒的校准文件（REW 和 USB 测量话筒的格式）")));
  c->add_option("--sensitivity", o.sensitivity,
                Help(QT_TRANSLATE_NOOP(
                    "veltrano", "话筒在 94 dB SPL 时的读数，单位 dBFS；给出时结果以 dB SPL 表示")))
      ->check(Between(-140, 0));
  c->add_option("--level", o.level,
                Help(QT_TRANSLATE_NOOP("veltrano", "扫频的电平，单位 dBFS，最高 -3")))
      ->check(Between(-60, measure::kMaxLevelDbfs))
      ->capture_default_str();
  c->add_option("--length", o.length, Help(QT_TRANSLATE_NOOP("veltrano", "扫频的长度，单位秒")))
      ->check(Between(0.5, 30))
      ->capture_default_str();
  c->add_option(
       "--seats", o.seats,
       Help(QT_TRANSLATE_NOOP("veltrano", "测量几个座位，每两个之间提示移动话筒，结果取功率平均")))
      ->check(Between(1, 16))
      ->capture_default_str();
  c->add_option("-o,--output", o.output,
                Help(QT_TRANSLATE_NOOP("veltrano", "要写出的测量数据文件（REW 的文本导出格式）")))
      ->required();
  c->add_flag("--json", o.json,
              Help(QT_TRANSLATE_NOOP("veltrano", "以 JSON 输出到达时间、信噪比和峰值")));
  return c;
}

int RunMeasure(const MeasureOptions& o) {
  measure::MeasureOptions m;
  m.playback = o.playback;
  m.capture = o.capture;
  m.outputChannel = o.outputChannel;
  m.inputChannel = o.inputChannel;
  m.loopbackOutput = o.loopbackOutput;
  m.loopbackInput = o.loopbackInput;
  m.timingReference = o.timingReference;
  m.levelDbfs = o.level;
  m.sweep.seconds = o.length;
  // Declared at function level because m keeps only a pointer to it, which must stay valid for the
  // measurements in the loop below.
  measure::Calibration calibration;
  if (!o.calibration.empty()) {
    const files::CalibrationRead read = files::ReadCalibrationFile(o.calibration);
    if (!read.Ok()) throw Refusal{files::DescribeFileFailure(o.calibration, read.error->message)};
    calibration = measure::Calibration::Of(read.calibration);
  }
  // Must come after the file is read: the assignment above replaces the whole object and would
  // discard a sensitivity stored earlier.
  calibration.sensitivity = o.sensitivity;
  // Either option alone is enough to hand over the calibration; with neither, the pointer in m is
  // left as it was.
  if (!o.calibration.empty() || o.sensitivity) m.calibration = &calibration;
  std::vector<measure::Measurement> seats;
  for (int seat = 1; seat <= o.seats; ++seat) {
    // The first seat starts without a prompt, so three seats give two prompts, before seats 2 and
    // 3. They go to standard error, which keeps standard output clean for the JSON.
    if (seat > 1) {
      std::cerr << Say(Tr(QT_TRANSLATE_NOOP("veltrano",
                                            "请把话筒移到第 %1 个座位（共 %2 个），然后按回车键"),
                          {Literal(std::to_string(seat)), Literal(std::to_string(o.seats))}))
                << std::endl;
      std::string line;
      // End of input counts as cancelling, and the seats measured so far are dropped.
      if (!std::getline(std::cin, line))
        throw Refusal{Tr(QT_TRANSLATE_NOOP("veltrano", "没有等到回车，测量已取消"))};
    }
    measure::Measurement result = measure::Measure(m);
    // A single-seat run passes the error on unchanged; with several, the seat number is put in
    // front so the user knows which position failed.
    if (!result.Ok()) {
      if (o.seats == 1) throw Refusal{*result.error};
      throw Refusal{Tr(QT_TRANSLATE_NOOP("veltrano", "第 %1 个座位: %2"),
                       {Literal(std::to_string(seat)), *result.error})};
    }
    seats.push_back(std::move(result));
  }

  // One seat as measured; several as their power average, which has no phase.
  measure::Measurement result = seats.front();
  if (seats.size() > 1) {
    std::vector<eqmath::Curve> curves;
    for (const measure::Measurement& s : seats)
      curves.push_back({s.response.hz, s.response.db});
    const eqmath::Curve mean = measure::PowerAverage(curves);
    // The empty third member is the phase. Only the response is replaced, so the arrival time and
    // level in result are still the first seat's.
    result.response = {mean.hz, mean.db, {}};
    // The combined figures are the worst case over the seats: signal-to-noise ratios of 48, 42 and
    // 45 dB give 42, and peaks of -12, -9 and -10 dBFS give -9.
    for (const measure::Measurement& s : seats) {
      result.snrDb = std::min(result.snrDb, s.snrDb);
      result.peakDbfs = std::max(result.peakDbfs, s.peakDbfs);
    }
  }
  measure::RewHeader header =
      measure::DescribeMeasurement(m, result, "veltrano-tune 1.2", o.calibration);
  if (seats.size() > 1) {
    header.lines.push_back("Seats: " + std::to_string(seats.size()) +
                           ", power average; the timing and the phase are the first seat's, "
                           "the phase left out");
  }
  // Saving comes before the JSON, so figures are printed only for a file that was written.
  WriteMeasurement(o.output, result.response, header);

  if (o.json) {
    // The arrival time starts as null and is filled in only when one was found, so the key is
    // present either way.
    auto figures = [](const measure::Measurement& r) {
      nlohmann::json out = {{"arrival_ms", nullptr},
                            {"snr_db", Hundredths(r.snrDb)},
                            {"peak_dbfs", Hundredths(r.peakDbfs)}};
      if (r.arrivalMs) out["arrival_ms"] = Hundredths(*r.arrivalMs);
      return out;
    };
    nlohmann::json out = figures(result);
    out["level_dbfs"] = Hundredths(result.levelDbfs);
    out["output"] = o.output;
    // result is a copy, so the entries here still show each seat's own figures, while the top
    // level shows the combined ones.
    if (seats.size() > 1) {
      out["seats"] = nlohmann::json::array();
      for (const measure::Measurement& s : seats)
        out["seats"].push_back(figures(s));
    }
    std::cout << out.dump(2) << '\n';
  }
  return 0;
}

void WriteMeasurement(const std::string& path, const measure::Response& response,
                      const measure::RewHeader& header) {
  // The bytes passed to the save point into this string, so it has to live until the save returns.
  const std::string text = measure::WriteRewText(response, header);
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const files::FileResult saved = files::SaveAtomically(path, {bytes, text.size()});
  if (!saved.Ok()) throw Refusal{files::DescribeFileFailure(path, saved)};
}

}  // namespace tune
