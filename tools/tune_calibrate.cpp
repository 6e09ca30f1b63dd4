/*
 * Calibrates loudspeakers through a connected device and saves the resulting tuning. RunCalibrate
 * turns the options into a calibrate::CalibrateOptions, opens the link, lets Calibrate do the
 * measuring and then writes the tuning file before it reports on each speaker. Prompts, progress
 * and warnings go to stderr, so stdout holds just the table or the JSON. A signal reaches the run
 * through the file's atomic flag, which is cleared before the handlers are installed.
 */
#include "tools/tune_calibrate.h"

#include <signal.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <cmath>
#include <iostream>

#include "calibrate/device.h"
#include "calibrate/run.h"
#include "files/calibration_file.h"
#include "files/file_result.h"
#include "files/response_file.h"
#include "link/tuning_file.h"
#include "measure/calibration.h"
#include "tools/tune_common.h"
#include "tools/tune_filters.h"

namespace tune {

namespace {

using params::Literal;
using params::Tr;

// Set by SIGINT and SIGTERM: the run stops and puts the device back as it was.
std::atomic<bool> cancelled{false};

// Just stores a flag, since very little else is allowed inside a signal handler; Calibrate gets
// the flag's address through c.cancel.
void OnStop(int) {
  cancelled.store(true);
}

// Two decimals for the report: 3.14159 becomes 314.159, rounds to 314 and comes back as 3.14.
double Hundredths(double value) {
  return std::round(value * 100) / 100;
}

calibrate::What Parse(const std::vector<std::string>& set) {
  // Without --set the defaults of calibrate::What apply, not the all-false value below.
  if (set.empty()) return {};
  // Starts with everything off, so naming one item leaves the rest off: "--set eq" yields eq
  // alone. A name given twice changes nothing, because each flag is or-ed with its former value.
  calibrate::What w{false, false, false, false};
  for (const std::string& s : set) {
    w.levels = w.levels || s == "levels";
    w.delays = w.delays || s == "delays";
    w.crossovers = w.crossovers || s == "crossovers";
    w.eq = w.eq || s == "eq";
  }
  return w;
}

}  // namespace

// The parser writes into the fields of o, so o has to outlive parsing; Register keeps it alive in
// a shared pointer.
CLI::App* AddCalibrateCommand(CLI::App& app, CalibrateOptions& o) {
  CLI::App* c = app.add_subcommand(
      "calibrate", Help(QT_TRANSLATE_NOOP("veltrano",
                                          "通过设备校准房间：逐个测量扬声器，设置电平、延时和"
                                          "均衡，再测量一次验证，没有改善的声道恢复原值")));
  c->add_option("--port", o.port,
                Help(QT_TRANSLATE_NOOP("veltrano", "设备的端口：COMn、设备文件或网络地址")))
      ->required();
  c->add_option(
       "--playback", o.playback,
       Help(QT_TRANSLATE_NOOP("veltrano", "播放设备的 node.name（veltrano-tune audio 列出）")))
      ->required();
  c->add_option(
       "--capture", o.capture,
       Help(QT_TRANSLATE_NOOP("veltrano", "录音设备的 node.name（veltrano-tune audio 列出）")))
      ->required();
  // Playback channels start at 3 because RunCalibrate sends the sweep on 1 and 2, and recording
  // channels start at 2 because input 1 is the one it measures from. The ranges are checked for
  // options that are given, so the default 0 can stand for no loopback.
  CLI::Option* loopOut =
      c->add_option("--loopback-output", o.loopbackOutput,
                    Help(QT_TRANSLATE_NOOP("veltrano", "接回环线的播放声道（计时基准）")))
          ->check(Between(3, 64));
  CLI::Option* loopIn =
      c->add_option("--loopback-input", o.loopbackInput,
                    Help(QT_TRANSLATE_NOOP("veltrano", "接回环线的录音声道（计时基准）")))
          ->check(Between(2, 64));
  // Each option requires the other: a loopback with one end named is refused by the parser.
  loopOut->needs(loopIn);
  loopIn->needs(loopOut);
  c->add_option("--cal", o.calibration,
                Help(QT_TRANSLATE_NOOP("veltrano", "话筒的校准文件（REW 和 USB 测量话筒的格式）")));
  c->add_option("--target", o.target,
                Help(QT_TRANSLATE_NOOP("veltrano", "目标曲线文件；不指定时为平直")));
  // Taken from the table of speakers, so a speaker added there is accepted here without a second
  // list.
  std::vector<std::string> names;
  for (const calibrate::SpeakerInfo& s : calibrate::Speakers())
    names.emplace_back(s.name);
  c->add_option("--speakers", o.speakers,
                Help(QT_TRANSLATE_NOOP("veltrano", "要校准的扬声器，用逗号分开；不指定时为全部")))
      ->delimiter(',')
      ->check(CLI::IsMember(names));
  c->add_option("--seats", o.seats,
                Help(QT_TRANSLATE_NOOP("veltrano", "测量几个座位，每两个之间提示移动话筒")))
      ->check(Between(1, 16))
      ->capture_default_str();
  c->add_option("--set", o.set,
                Help(QT_TRANSLATE_NOOP("veltrano",
                                       "要设置的内容：levels、delays、crossovers、eq，用逗号"
                                       "分开；不指定时为 levels,delays,eq（分频点只作建议）")))
      ->delimiter(',')
      ->check(CLI::IsMember({"levels", "delays", "crossovers", "eq"}));
  c->add_option("--level", o.level,
                Help(QT_TRANSLATE_NOOP("veltrano", "扫频的电平，单位 dBFS，最高 -3")))
      ->check(Between(-60, measure::kMaxLevelDbfs))
      ->capture_default_str();
  c->add_option("--length", o.length, Help(QT_TRANSLATE_NOOP("veltrano", "扫频的长度，单位秒")))
      ->check(Between(0.5, 30))
      ->capture_default_str();
  c->add_option("-o,--output", o.output,
                Help(QT_TRANSLATE_NOOP("veltrano", "校准后的调音数据文件")))
      ->required();
  c->add_flag("--json", o.json,
              Help(QT_TRANSLATE_NOOP("veltrano", "以 JSON 输出每个扬声器的结果")));
  return c;
}

int RunCalibrate(const CalibrateOptions& o) {
  calibrate::CalibrateOptions c;
  c.measure.playback = o.playback;
  c.measure.capture = o.capture;
  // The device's music input: both channels carry the sweep.
  c.measure.outputChannel = 1;
  c.measure.moreOutputs = {2};
  c.measure.inputChannel = 1;
  c.measure.loopbackOutput = o.loopbackOutput;
  c.measure.loopbackInput = o.loopbackInput;
  c.measure.levelDbfs = o.level;
  c.measure.sweep.seconds = o.length;
  // Declared outside the if because c.measure.calibration holds its address: it must live until
  // Calibrate returns. Without --cal the pointer is left at its default.
  measure::Calibration calibration;
  if (!o.calibration.empty()) {
    const files::CalibrationRead read = files::ReadCalibrationFile(o.calibration);
    if (!read.Ok()) throw Refusal{files::DescribeFileFailure(o.calibration, read.error->message)};
    calibration = measure::Calibration::Of(read.calibration);
    c.measure.calibration = &calibration;
  }
  if (!o.target.empty()) {
    const files::CurveRead r = files::ReadTargetFile(o.target);
    if (!r.Ok()) throw Refusal{files::DescribeFileFailure(o.target, r.error->message)};
    c.target = {r.curve.hz, r.curve.db};
  }
  c.speakers = o.speakers;
  c.seats = o.seats;
  c.set = Parse(o.set);
  // Asks for the microphone to be moved and waits for a line on stdin. Whatever is typed counts as
  // ready, an empty line included; end of input makes getline fail and returns false.
  c.nextSeat = [&o](int seat) {
    std::cerr << Say(Tr(QT_TRANSLATE_NOOP("veltrano",
                                          "请把话筒移到第 %1 个座位（共 %2 个），然后按回车键"),
                        {Literal(std::to_string(seat)), Literal(std::to_string(o.seats))}))
              << std::endl;
    std::string line;
    return static_cast<bool>(std::getline(std::cin, line));
  };
  c.progress = [&o](const std::string& speaker, int pass, double) {
    // With --json the progress is silent, though the seat prompts above still appear, because the
    // run waits for an answer to them.
    if (o.json) return;
    std::cerr << Say(Tr(pass == 1 ? QT_TRANSLATE_NOOP("veltrano", "测量 %1")
                                  : QT_TRANSLATE_NOOP("veltrano", "验证 %1"),
                        {Literal(speaker)}))
              << std::endl;
  };
  // Cleared before the handlers go in; clearing it afterwards could wipe out a stop that had just
  // been requested.
  cancelled.store(false);
  c.cancel = &cancelled;
  // From here Ctrl+C no longer ends the process at once, which would leave the device with
  // half-made changes; it sets the flag instead.
  signal(SIGINT, OnStop);
  signal(SIGTERM, OnStop);

  calibrate::LinkDevice device;
  if (auto why = device.Open(o.port)) throw Refusal{*why};
  const calibrate::CalibrateResult result = calibrate::Calibrate(c, device);
  // Closed before the result is looked at, so a failed run releases the link too.
  device.Close();
  // With the device closed, a signal may end the program in the default way again.
  signal(SIGINT, SIG_DFL);
  signal(SIGTERM, SIG_DFL);
  // A failed run writes no tuning file. The message differs by whether the earlier settings were
  // confirmed back on the device, since the user has to send a backup if they were not.
  if (!result.Ok()) {
    const params::Text restored =
        result.restored
            ? Tr(QT_TRANSLATE_NOOP("veltrano", "%1；设备已恢复到校准前的设置"), {*result.error})
            : Tr(QT_TRANSLATE_NOOP("veltrano",
                                   "%1；没能确认设备恢复到了校准前的设置，"
                                   "请用 veltrano-tune send 发送备份"),
                 {*result.error});
    throw Refusal{restored};
  }
  // Saved ahead of the report, so a failed save is refused while stdout is still empty.
  const files::FileResult saved = devlink::WriteTuningFile(o.output, result.after);
  if (!saved.Ok()) throw Refusal{files::DescribeFileFailure(o.output, saved)};

  nlohmann::json rows = nlohmann::json::array();
  for (const calibrate::SpeakerResult& s : result.speakers) {
    // A speaker that was not heard does not fail the run: it gets a warning and a row of its own.
    // This relies on s.problem being set whenever heard is false.
    if (!s.heard) {
      PrintWarning(Tr(QT_TRANSLATE_NOOP("veltrano", "没有听到 %1，已跳过：%2"),
                      {Literal(s.speaker), *s.problem}));
    }
    // The measured values start as null so that each row has the same keys whatever was found, and
    // the table below can read them without checking.
    nlohmann::json row = {{"speaker", s.speaker},         {"heard", s.heard},
                          {"level_db", nullptr},          {"arrival_ms", nullptr},
                          {"delay_ms", nullptr},          {"residual_before_db", nullptr},
                          {"residual_after_db", nullptr}, {"kept", s.kept},
                          {"volume_db", s.volumeAfter},   {"crossover_hz", nullptr}};
    if (s.heard) {
      row["level_db"] = Hundredths(s.levelDb);
      row["residual_before_db"] = Hundredths(s.residualBeforeDb);
      row["residual_after_db"] = Hundredths(s.residualAfterDb);
    }
    // These three depend on their own optionals rather than on heard: a speaker can be heard and
    // still have no arrival time, and its row then keeps the null.
    if (s.arrivalMs) row["arrival_ms"] = Hundredths(*s.arrivalMs);
    if (s.delayMs) row["delay_ms"] = *s.delayMs;
    if (s.crossoverHz) row["crossover_hz"] = *s.crossoverHz;
    rows.push_back(std::move(row));
  }
  if (o.json) {
    std::cout << nlohmann::json{{"speakers", rows},
                                {"floor_db", Hundredths(result.floorDb)},
                                {"output", o.output}}
                     .dump(2)
              << '\n';
  } else {
    // The table is read back from the JSON rows, so both forms share one rounding. dump() writes a
    // missing value as null; the name goes through get because dump() would put quotes round it.
    // The volume and the crossover appear in the JSON alone.
    for (const nlohmann::json& r : rows) {
      std::cout << r["speaker"].get<std::string>() << '\t' << r["level_db"].dump() << '\t'
                << r["arrival_ms"].dump() << '\t' << r["delay_ms"].dump() << '\t'
                << r["residual_before_db"].dump() << '\t' << r["residual_after_db"].dump() << '\t'
                << (r["kept"].get<bool>() ? "kept" : "restored") << '\n';
    }
  }
  return 0;
}

}  // namespace tune
