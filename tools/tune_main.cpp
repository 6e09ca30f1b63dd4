// veltrano-tune: tuning files on the command line. Lists, compares and changes the values of a
// tuning file by the parameters' names, imports measured filters into one channel, fits a
// channel's bands to a room measurement, and sends a file to the device. Its messages and help
// speak the program's language by the program's rule (translations/language.h): Chinese, or
// English with --lang en or an English locale; the option parser's own words (Usage, usage
// errors) stay as CLI11 writes them, and JSON names and values never change.
//
// Exit status: 0 done, 1 refused input (nothing written), 2 misuse.
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iostream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "eqfit/channel_bands.h"
#include "eqfit/fitter.h"
#include "eqfit/response_file.h"
#include "link/device_link.h"
#include "link/full_state.h"
#include "link/port_faults.h"
#include "link/tuning_file.h"
#include "params/filter_import.h"
#include "params/names.h"
#include "params/text.h"
#include "translations/language.h"

namespace {

constexpr int kExitRefused = 1;
constexpr int kExitMisuse = 2;

using params::Format;
using params::Literal;
using params::NamedParameter;
using params::Tr;

// A refused input: the message goes to stderr and the tool exits with status 1.
struct Refusal {
  params::Text message;
};

params::Text Word(std::string_view text) {
  return Literal(std::string(text));
}

params::Text FileError(const std::string& path, const devlink::TuningFileResult& r) {
  const char* text = "";
  switch (r.status) {
    case devlink::TuningFileStatus::kCannotOpen:
      text = QT_TRANSLATE_NOOP("veltrano", "无法打开文件");
      break;
    case devlink::TuningFileStatus::kReadError:
      text = QT_TRANSLATE_NOOP("veltrano", "读取文件失败");
      break;
    case devlink::TuningFileStatus::kNotRegularFile:
      text = QT_TRANSLATE_NOOP("veltrano", "不是普通文件");
      break;
    case devlink::TuningFileStatus::kWrongSize:
    case devlink::TuningFileStatus::kBadFormat:
    case devlink::TuningFileStatus::kBadChecksum:
      text = QT_TRANSLATE_NOOP("veltrano", "不是有效的调音数据文件");
      break;
    case devlink::TuningFileStatus::kCannotCreate:
      text = QT_TRANSLATE_NOOP("veltrano", "无法创建文件");
      break;
    case devlink::TuningFileStatus::kWriteError:
      text = QT_TRANSLATE_NOOP("veltrano", "写入文件失败，原有文件保持不变");
      break;
    case devlink::TuningFileStatus::kNotWritable:
      text = QT_TRANSLATE_NOOP("veltrano", "文件不允许写入，原有文件保持不变");
      break;
    case devlink::TuningFileStatus::kUnsafeLink:
      text =
          QT_TRANSLATE_NOOP("veltrano", "这是其他用户在公共文件夹中建立的链接，为了安全没有写入");
      break;
    case devlink::TuningFileStatus::kOk:
      break;
  }
  params::Text why = Tr(text);
  if (r.systemError != 0) {
    why = Tr(QT_TRANSLATE_NOOP("veltrano", "%1（%2）"), {why, Word(std::strerror(r.systemError))});
  }
  return Format("%1: %2", {Word(path), why});
}

devlink::FullStateBlock ReadBlock(const std::string& path) {
  devlink::FullStateBlock block{};
  const devlink::TuningFileResult r = devlink::ReadTuningFile(path, block);
  if (!r.Ok()) throw Refusal{FileError(path, r)};
  if (const auto bad = devlink::FindValueOutOfRange(block.data())) {
    const NamedParameter* p = params::FindParameterName(bad->number, bad->sub);
    std::ostringstream value;
    value << bad->value;
    const std::string name =
        p ? p->name : std::to_string(bad->number) + "/" + std::to_string(bad->sub);
    throw Refusal{Tr(QT_TRANSLATE_NOOP("veltrano", "%1: 文件中的数值超出范围: %2 (%3)"),
                     {Word(path), Word(name), Word(value.str())})};
  }
  return block;
}

void WriteBlock(const std::string& path, devlink::FullStateBlock& block) {
  devlink::SealFullStateBlock(block.data());
  const devlink::TuningFileResult r = devlink::WriteTuningFile(path, block);
  if (!r.Ok()) throw Refusal{FileError(path, r)};
}

double Value(const devlink::FullStateBlock& block, const NamedParameter& p) {
  const devlink::BlockField* f = devlink::FindBlockField(p.number, p.sub);
  return f ? devlink::ReadBlockField(block.data(), *f) : 0.0;
}

void SetValue(devlink::FullStateBlock& block, const NamedParameter& p, double value) {
  if (const devlink::BlockField* f = devlink::FindBlockField(p.number, p.sub))
    devlink::WriteBlockField(block.data(), *f, value);
}

int Decimals(const NamedParameter& p) {
  if (p.step >= 1) return 0;
  return p.step >= 0.1 - 1e-9 ? 1 : 2;
}

std::string FormatValue(const NamedParameter& p, double value) {
  std::ostringstream s;
  s.setf(std::ios::fixed);
  s.precision(Decimals(p));
  // -0.0 reads as 0.0.
  s << (value == 0 ? 0.0 : value);
  return s.str();
}

// The value as a JSON number with the parameter's decimals, not a binary fraction; whole
// numbers where the step is whole.
nlohmann::json Rounded(const NamedParameter& p, double value) {
  const int decimals = Decimals(p);
  if (decimals == 0) return static_cast<int64_t>(std::llround(value));
  const double scale = std::pow(10.0, decimals);
  return std::round(value * scale) / scale;
}

nlohmann::json Describe(const NamedParameter& p) {
  return {{"name", p.name},       {"number", p.number}, {"sub", p.sub},
          {"label", p.label},     {"mode", p.mode},     {"page", p.page},
          {"channel", p.channel}, {"band", p.band},     {"unit", params::UnitText(p.unit)}};
}

// The columns for people to read, in their language; the name and the values before them stay.
std::string Row(const NamedParameter& p, const params::Translator& words) {
  auto shown = [&](std::string_view source) { return source.empty() ? "" : words(source); };
  std::string s;
  s += params::UnitText(p.unit);
  s += '\t';
  s += shown(p.mode);
  s += '\t';
  s += shown(p.page);
  s += '\t';
  s += shown(p.channel);
  s += '\t';
  if (p.band > 0) s += std::to_string(p.band);
  s += '\t';
  s += params::Render(p.labelText, words);
  return s;
}

int Show(const std::string& file, bool json, const params::Translator& words) {
  const devlink::FullStateBlock block = ReadBlock(file);
  nlohmann::json out = nlohmann::json::array();
  for (const NamedParameter& p : params::ParameterNames()) {
    const double v = Value(block, p);
    if (json) {
      nlohmann::json row = Describe(p);
      row["value"] = Rounded(p, v);
      out.push_back(std::move(row));
    } else {
      std::cout << p.name << '\t' << FormatValue(p, v) << '\t' << Row(p, words) << '\n';
    }
  }
  if (json) std::cout << out.dump(2) << '\n';
  return 0;
}

int Diff(const std::string& a, const std::string& b, bool json, const params::Translator& words) {
  const devlink::FullStateBlock first = ReadBlock(a);
  const devlink::FullStateBlock second = ReadBlock(b);
  nlohmann::json out = nlohmann::json::array();
  for (const NamedParameter& p : params::ParameterNames()) {
    const double x = Value(first, p);
    const double y = Value(second, p);
    if (x == y) continue;
    if (json) {
      nlohmann::json row = Describe(p);
      row["a"] = Rounded(p, x);
      row["b"] = Rounded(p, y);
      out.push_back(std::move(row));
    } else {
      std::cout << p.name << '\t' << FormatValue(p, x) << '\t' << FormatValue(p, y) << '\t'
                << Row(p, words) << '\n';
    }
  }
  if (json) std::cout << out.dump(2) << '\n';
  return 0;
}

std::optional<double> ParseNumber(std::string_view text) {
  if (text.size() > 1 && text.front() == '+') text.remove_prefix(1);
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc{} || ptr != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Checks a value against what the parameter's control accepts; throws a refusal.
void CheckValue(const NamedParameter& p, std::string_view text, double value) {
  const std::string unit(params::UnitText(p.unit));
  const params::Text unitSuffix = Literal(unit.empty() ? "" : " " + unit);
  if (value < p.minimum - 1e-9 || value > p.maximum + 1e-9) {
    throw Refusal{Tr(QT_TRANSLATE_NOOP("veltrano", "%1 的值 %2 超出范围（%3～%4%5）"),
                     {Word(p.name), Word(text), Literal(FormatValue(p, p.minimum)),
                      Literal(FormatValue(p, p.maximum)), unitSuffix})};
  }
  const double steps = value / p.step;
  if (std::fabs(steps - std::round(steps)) > 1e-6) {
    throw Refusal{Tr(QT_TRANSLATE_NOOP("veltrano", "%1 的值 %2 不是 %3%4 的整数倍"),
                     {Word(p.name), Word(text), Literal(FormatValue(p, p.step)), unitSuffix})};
  }
}

int Set(const std::string& file, const std::vector<std::string>& assignments,
        const std::string& output) {
  devlink::FullStateBlock block = ReadBlock(file);
  // Every assignment is checked before anything is written.
  for (const std::string& a : assignments) {
    const size_t eq = a.find('=');
    const std::string name = a.substr(0, eq);
    const std::string text = a.substr(eq + 1);
    const NamedParameter* p = params::FindParameterName(name);
    if (!p) throw Refusal{Tr(QT_TRANSLATE_NOOP("veltrano", "未知的参数名: %1"), {Word(name)})};
    const std::optional<double> value = ParseNumber(text);
    if (!value) {
      throw Refusal{
          Tr(QT_TRANSLATE_NOOP("veltrano", "%1 的值 %2 不是数字"), {Word(p->name), Word(text)})};
    }
    CheckValue(*p, text, *value);
    SetValue(block, *p, std::round(*value / p->step) * p->step);
  }
  WriteBlock(output, block);
  return 0;
}

params::Text UnknownChannel(const std::string& name) {
  return Tr(QT_TRANSLATE_NOOP("veltrano", "未知的声道: %1"), {Word(name)});
}

int Import(const std::string& filters, const std::string& channelName, const std::string& file,
           const std::string& output) {
  const params::EqChannel* channel = params::FindEqChannel(channelName);
  if (!channel) throw Refusal{UnknownChannel(channelName)};
  devlink::FullStateBlock block = ReadBlock(file);
  const params::FilterImportPlan plan =
      params::PlanFilterImportFile(filters, *channel, [&](int number, int sub) {
        const NamedParameter* p = params::FindParameterName(number, sub);
        return p ? Value(block, *p) : 0.0;
      });
  if (plan.error) {
    params::Text message = Format("%1: %2", {Word(filters), plan.error->message});
    if (!plan.error->text.empty()) message = Format("%1\n  %2", {message, Word(plan.error->text)});
    throw Refusal{message};
  }
  for (const params::BandSetting& s : plan.settings)
    SetValue(block, *s.parameter, s.newValue);
  WriteBlock(output, block);
  for (const params::BandSetting& s : plan.settings) {
    std::cout << s.parameter->name << '\t' << FormatValue(*s.parameter, s.oldValue.value_or(0))
              << '\t' << FormatValue(*s.parameter, s.newValue) << '\t'
              << params::UnitText(s.parameter->unit) << '\n';
  }
  return 0;
}

// Counts the bytes the transmit worker has put on the line.
class WriteCounter : public devlink::LinkTrace {
 public:
  void OnChunkWritten(std::span<const uint8_t> chunk, devlink::PortResult result) override {
    std::lock_guard lock(mutex_);
    if (result.Ok()) {
      written_ += chunk.size();
    } else {
      failed_ = true;
    }
    changed_.notify_all();
  }
  // True once count bytes are written; false on a failed write or after limit.
  bool WaitFor(size_t count, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, limit, [&] { return failed_ || written_ >= count; });
    return !failed_ && written_ >= count;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  size_t written_ = 0;
  bool failed_ = false;
};

// How long bytes take on the line at 57600 baud, 10 bits a byte, with a margin.
std::chrono::milliseconds LineTime(size_t bytes) {
  constexpr size_t kBytesPerSecond = 5760;
  return std::chrono::milliseconds(100 + bytes * 1000 / kBytesPerSecond);
}

// Opens the port and asks for the handshake reply, as the program's scan does. Empty when the
// device answered, else why not.
params::Text FindDevice(devlink::DeviceLink& link, const std::string& port) {
  if (link.OpenLink(port) != 0) {
    return devlink::DescribeOpenFailure(port, link.LastOpenError(), devlink::UdevRuleInstalled());
  }
  if (link.SetNonBlockingReads(1) == 0 && link.SendHandshake() == 0) {
    // The device answers well within the scan's pause.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    if (link.ReadHandshakeReply() == 0) return {};
  }
  link.CloseLink();
  return Tr(QT_TRANSLATE_NOOP("veltrano", "%1 上没有找到设备"), {Word(port)});
}

// Opening failures other than a missing serial port say more than "no device".
bool WorthTelling(const std::string& port, int error) {
  const devlink::PortFault fault = devlink::PortFaultOf(port, error);
  return fault != devlink::PortFault::kNone && fault != devlink::PortFault::kMissing;
}

// What became of the block for one port: sent, or why not in one line that names the port.
struct SendResult {
  std::string port;
  bool sent = false;
  params::Text message;
};

// The block to the device found on link's open port.
SendResult Deliver(devlink::DeviceLink& link, WriteCounter& counter,
                   const devlink::FullStateBlock& block, const std::string& port) {
  // The worker sends the start frame first, as on every connection.
  if (link.StartTransmitWorker() != 0 ||
      devlink::SendFullStateBlock(link, block.data(), block.size()) != 0) {
    link.Disconnect();
    return {port, false, Tr(QT_TRANSLATE_NOOP("veltrano", "%1: 无法发送调音数据"), {Word(port)})};
  }
  const bool ok =
      counter.WaitFor(devlink::kStartFrame.size() + block.size(), std::chrono::milliseconds(10000));
  // A written chunk may still sit in the port's output buffer, and closing the port discards
  // what is there; the line time of the whole block is far more than the last chunk needs.
  if (ok) std::this_thread::sleep_for(LineTime(devlink::kStartFrame.size() + block.size()));
  link.Disconnect();
  if (!ok) {
    return {port, false,
            Tr(QT_TRANSLATE_NOOP("veltrano", "%1: 调音数据没有完整发送到设备"), {Word(port)})};
  }
  return {port, true,
          Tr(QT_TRANSLATE_NOOP("veltrano", "%1: 已发送 %2 字节"),
             {Word(port), Literal(std::to_string(block.size()))})};
}

// To the device on the port named: COMn, a device file or a network address.
SendResult SendTo(const devlink::FullStateBlock& block, const std::string& port) {
  devlink::DeviceLink link;
  WriteCounter counter;
  link.SetTrace(&counter);
  if (params::Text why = FindDevice(link, port); !why.Empty()) return {port, false, why};
  SendResult result = Deliver(link, counter, block, port);
  link.SetTrace(nullptr);
  return result;
}

// To the device the scan finds on COM1..COM9. A scan that finds none names the ports that are
// there but could not be had, the first of each kind of failure, instead of "no device".
SendResult SendToScanned(const devlink::FullStateBlock& block) {
  devlink::DeviceLink link;
  WriteCounter counter;
  link.SetTrace(&counter);
  std::vector<devlink::PortFault> faults;
  std::vector<params::Text> told;
  for (int n = 1; n <= 9; ++n) {
    const std::string port = "COM" + std::to_string(n);
    params::Text why = FindDevice(link, port);
    if (why.Empty()) {
      SendResult result = Deliver(link, counter, block, port);
      link.SetTrace(nullptr);
      return result;
    }
    const int error = link.LastOpenError();
    const devlink::PortFault fault = devlink::PortFaultOf(port, error);
    if (!WorthTelling(port, error) ||
        std::find(faults.begin(), faults.end(), fault) != faults.end())
      continue;
    faults.push_back(fault);
    told.push_back(std::move(why));
  }
  link.SetTrace(nullptr);
  if (told.empty()) {
    return {"COM1～COM9", false, Tr(QT_TRANSLATE_NOOP("veltrano", "COM1～COM9 上都没有找到设备"))};
  }
  std::string pattern;
  for (size_t i = 0; i < told.size(); ++i)
    pattern += (i == 0 ? "%" : "; %") + std::to_string(i + 1);
  return {"COM1～COM9", false, Format(pattern, std::move(told))};
}

// Every port at once, each on a link of its own; the results in the order the ports were given.
// Exit status 1 when any of them failed. JSON carries the messages in Chinese, as in every
// language.
int Send(const std::string& file, const std::vector<std::string>& ports, bool json,
         const params::Translator& words) {
  const devlink::FullStateBlock block = ReadBlock(file);
  std::vector<SendResult> results(std::max<size_t>(ports.size(), 1));
  if (ports.empty()) {
    results[0] = SendToScanned(block);
  } else {
    std::vector<std::thread> sends;
    for (size_t i = 0; i < ports.size(); ++i)
      sends.emplace_back([&, i] { results[i] = SendTo(block, ports[i]); });
    for (std::thread& t : sends)
      t.join();
  }
  bool allSent = true;
  nlohmann::json out = nlohmann::json::array();
  for (const SendResult& r : results) {
    allSent = allSent && r.sent;
    if (json) {
      nlohmann::json row = {{"port", r.port}, {"sent", r.sent}};
      if (r.sent) {
        row["bytes"] = block.size();
      } else {
        row["error"] = params::Render(r.message);
      }
      out.push_back(std::move(row));
    } else if (r.sent) {
      std::cout << params::Render(r.message, words) << '\n';
    } else {
      std::cerr << "veltrano-tune: " << params::Render(r.message, words) << '\n';
    }
  }
  if (json) std::cout << out.dump(2) << '\n';
  return allSent ? 0 : kExitRefused;
}

// ---- autoeq: a channel's peaking bands fitted to a room measurement ----

struct AutoEqOptions {
  std::string measurement, target, channel, file, output;
  double maxBoost = eqfit::FitSettings{}.maxBoost;
  double from = eqfit::FitSettings{}.from;
  double to = eqfit::FitSettings{}.to;
  bool json = false;
};

// The help texts, in the language the messages speak.
using HelpText = std::function<std::string(const char* source)>;

CLI::App* AddAutoEqCommand(CLI::App& app, AutoEqOptions& o, const HelpText& help) {
  CLI::App* c = app.add_subcommand(
      "autoeq",
      help(QT_TRANSLATE_NOOP("veltrano", "按房间测量结果拟合一个声道的峰值频段，并写出新文件")));
  c->add_option("MEASUREMENT", o.measurement,
                help(QT_TRANSLATE_NOOP("veltrano", "房间的测量数据: REW 文本导出、.frd 或 CSV")))
      ->required();
  c->add_option("FILE", o.file, help(QT_TRANSLATE_NOOP("veltrano", "作为起点的调音数据文件")))
      ->required();
  c->add_option("--channel", o.channel,
                help(QT_TRANSLATE_NOOP("veltrano", "均衡声道，例如 front-left、movie.centre")))
      ->required();
  c->add_option(
      "--target", o.target,
      help(QT_TRANSLATE_NOOP("veltrano", "目标曲线 (每行一个频率和 dB 值)；不指定时为平直")));
  c->add_option("--max-boost", o.maxBoost,
                help(QT_TRANSLATE_NOOP("veltrano", "频段可以得到的最高增益，单位 dB")))
      ->check(CLI::Range(0.0, 10.0))
      ->capture_default_str();
  c->add_option("--from", o.from, help(QT_TRANSLATE_NOOP("veltrano", "拟合范围的下限，单位 Hz")))
      ->check(CLI::Range(20.0, 20000.0))
      ->capture_default_str();
  c->add_option("--to", o.to, help(QT_TRANSLATE_NOOP("veltrano", "拟合范围的上限，单位 Hz")))
      ->check(CLI::Range(20.0, 20000.0))
      ->capture_default_str();
  c->add_option("-o,--output", o.output, help(QT_TRANSLATE_NOOP("veltrano", "新的调音数据文件")))
      ->required();
  c->add_flag("--json", o.json, help(QT_TRANSLATE_NOOP("veltrano", "以 JSON 输出频段和误差")));
  return c;
}

eqfit::Curve ReadCurve(const std::string& path, bool target) {
  const eqfit::CurveRead r =
      target ? eqfit::ReadTargetFile(path) : eqfit::ReadMeasurementFile(path);
  if (!r.Ok()) throw Refusal{Format("%1: %2", {Word(path), r.error->message})};
  return r.curve;
}

double RoundedDb(double db) {
  return std::round(db * 100) / 100;
}

std::string Decibels(double db) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", db);
  return text;
}

int AutoEq(const AutoEqOptions& o, const params::Translator& words) {
  if (!(o.from < o.to)) {
    std::cerr << words(QT_TRANSLATE_NOOP("veltrano", "--from 必须小于 --to")) << '\n';
    return kExitMisuse;
  }
  const params::EqChannel* channel = params::FindEqChannel(o.channel);
  if (!channel) throw Refusal{UnknownChannel(o.channel)};
  const eqfit::Curve measurement = ReadCurve(o.measurement, false);
  const eqfit::Curve target = o.target.empty() ? eqfit::Curve{} : ReadCurve(o.target, true);
  devlink::FullStateBlock block = ReadBlock(o.file);
  const params::ValueReader current = [&](int number, int sub) {
    const NamedParameter* p = params::FindParameterName(number, sub);
    return p ? Value(block, *p) : 0.0;
  };
  eqfit::FitSettings settings;
  settings.from = o.from;
  settings.to = o.to;
  settings.maxBoost = o.maxBoost;
  const eqfit::ChannelFit fitted =
      eqfit::FitChannel(*channel, measurement, target, settings, current);
  if (!fitted.error.Empty()) throw Refusal{Format("%1: %2", {Word(o.measurement), fitted.error})};
  const eqfit::FitResult& fit = fitted.fit;
  const std::vector<params::BandSetting>& plan = fitted.settings;
  for (const params::BandSetting& s : plan)
    SetValue(block, *s.parameter, s.newValue);
  WriteBlock(o.output, block);

  if (o.json) {
    nlohmann::json list = nlohmann::json::array();
    for (const params::BandSetting& s : plan) {
      const NamedParameter& p = *s.parameter;
      if (list.size() < static_cast<size_t>(p.band)) list.push_back({{"band", p.band}});
      const std::string field = p.unit == params::Unit::kHz   ? "frequency"
                                : p.unit == params::Unit::kDb ? "gain"
                                                              : "q";
      list.back()[field] = Rounded(p, s.newValue);
      list.back()["old"][field] = Rounded(p, s.oldValue.value_or(0));
    }
    const nlohmann::json out = {{"channel", channel->name},
                                {"label", std::string(channel->channel)},
                                {"bands", list},
                                {"rms_before", RoundedDb(fit.rmsBefore)},
                                {"rms_current", RoundedDb(fitted.rmsCurrent)},
                                {"rms_after", RoundedDb(fit.rmsAfter)},
                                {"level_offset", RoundedDb(fitted.levelOffset)}};
    std::cout << out.dump(2) << '\n';
    return 0;
  }
  for (const params::BandSetting& s : plan) {
    std::cout << s.parameter->name << '\t' << FormatValue(*s.parameter, s.oldValue.value_or(0))
              << '\t' << FormatValue(*s.parameter, s.newValue) << '\t'
              << params::UnitText(s.parameter->unit) << '\n';
  }
  std::cout << params::Render(
                   Tr(QT_TRANSLATE_NOOP("veltrano", "均方根误差: %1 dB（频段平直）→ %2 dB"),
                      {Literal(Decibels(fit.rmsBefore)), Literal(Decibels(fit.rmsAfter))}),
                   words)
            << '\n';
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const lang::Lookup lookup(lang::ChooseLanguage(argc, argv));
  const params::Translator words = [&lookup](std::string_view source) {
    return lookup(params::kTextContext, source);
  };
  const HelpText help = [&words](const char* source) { return words(source); };

  CLI::App app{
      help(QT_TRANSLATE_NOOP("veltrano",
                             "列出、比较和修改 Veltrano 调音数据文件；导入测量得到的滤波器；"
                             "按房间测量结果拟合均衡；把调音数据文件发送到设备。"))};
  app.name("veltrano-tune");
  app.require_subcommand(1);
  app.set_version_flag("--version", "veltrano-tune 1.2");
  // Read before the parser was built, so that the help speaks it; here it is checked, and it may
  // stand after the command too.
  std::string language;
  app.add_option("--lang", language,
                 help(QT_TRANSLATE_NOOP("veltrano",
                                        "信息的语言: zh (中文) 或 en (英文)；"
                                        "默认按照系统的语言设置")))
      ->check(CLI::IsMember({"zh", "en"}));
  app.fallthrough();

  bool json = false;
  std::string file, second, output, filters, channel;
  std::vector<std::string> ports;
  std::vector<std::string> assignments;
  const std::string tuningFile = help(QT_TRANSLATE_NOOP("veltrano", "调音数据文件"));
  const std::string startFile = help(QT_TRANSLATE_NOOP("veltrano", "作为起点的调音数据文件"));
  const std::string newFile = help(QT_TRANSLATE_NOOP("veltrano", "新的调音数据文件"));
  const std::string jsonRows =
      help(QT_TRANSLATE_NOOP("veltrano", "输出 JSON，而不是以制表符分隔的行"));
  const std::string channelName =
      help(QT_TRANSLATE_NOOP("veltrano", "均衡声道，例如 front-left、movie.centre"));

  CLI::App* show =
      app.add_subcommand("show", help(QT_TRANSLATE_NOOP("veltrano", "列出每个参数及其数值")));
  show->add_option("FILE", file, tuningFile)->required();
  show->add_flag("--json", json, jsonRows);

  CLI::App* diff =
      app.add_subcommand("diff", help(QT_TRANSLATE_NOOP("veltrano", "列出数值不同的参数")));
  diff->add_option("A", file, help(QT_TRANSLATE_NOOP("veltrano", "第一个调音数据文件")))
      ->required();
  diff->add_option("B", second, help(QT_TRANSLATE_NOOP("veltrano", "第二个调音数据文件")))
      ->required();
  diff->add_flag("--json", json, jsonRows);

  CLI::App* set = app.add_subcommand(
      "set", help(QT_TRANSLATE_NOOP("veltrano", "写出 FILE 的副本，其中修改了一些数值")));
  set->add_option("FILE", file, startFile)->required();
  const std::string expected = help(QT_TRANSLATE_NOOP("veltrano", "应为 NAME=VALUE"));
  set->add_option("NAME=VALUE", assignments,
                  help(QT_TRANSLATE_NOOP("veltrano", "参数名和以其单位表示的新数值")))
      ->required()
      ->check(CLI::Validator(
          [expected](std::string& s) {
            const size_t eq = s.find('=');
            return eq == std::string::npos || eq == 0 ? expected : std::string();
          },
          "NAME=VALUE"));
  set->add_option("-o,--output", output, newFile)->required();

  CLI::App* import = app.add_subcommand(
      "import", help(QT_TRANSLATE_NOOP("veltrano", "用滤波器设置文本文件填写一个声道的均衡频段")));
  import
      ->add_option("FILTERS", filters,
                   help(QT_TRANSLATE_NOOP("veltrano", "REW 或 Equalizer APO 的滤波器设置 (.txt)")))
      ->required();
  import->add_option("FILE", file, startFile)->required();
  import->add_option("--channel", channel, channelName)->required();
  import->add_option("-o,--output", output, newFile)->required();

  CLI::App* send = app.add_subcommand(
      "send", help(QT_TRANSLATE_NOOP("veltrano", "查找设备并向它发送调音数据文件")));
  send->add_option("FILE", file, tuningFile)->required();
  const std::string expectedPort =
      help(QT_TRANSLATE_NOOP("veltrano",
                             "应为 COMn (n = 1..10)、其中之一的设备文件、socket://主机:端口 "
                             "或 rfc2217://主机:端口"));
  send->add_option("--port", ports,
                   help(QT_TRANSLATE_NOOP("veltrano",
                                          "COMn (1..10)、其中之一的设备文件、socket://主机:端口 "
                                          "或 rfc2217://主机:端口；每台设备一次，每台都收到文件；"
                                          "不指定时依次尝试 COM1..COM9")))
      ->transform(CLI::Validator(
          [expectedPort](std::string& s) {
            // Just the number is COMn.
            int n = 0;
            const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
            if (ec == std::errc{} && end == s.data() + s.size()) s = "COM" + s;
            return devlink::IsUsablePortName(s) ? std::string() : expectedPort;
          },
          "PORT"));
  send->add_flag("--json", json, help(QT_TRANSLATE_NOOP("veltrano", "以 JSON 输出每个端口的结果")));

  AutoEqOptions autoeqOptions;
  CLI::App* autoeq = AddAutoEqCommand(app, autoeqOptions, help);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int rc = app.exit(e);
    return rc == 0 ? 0 : kExitMisuse;
  }

  try {
    if (*show) return Show(file, json, words);
    if (*diff) return Diff(file, second, json, words);
    if (*set) return Set(file, assignments, output);
    if (*import) return Import(filters, channel, file, output);
    if (*send) return Send(file, ports, json, words);
    if (*autoeq) return AutoEq(autoeqOptions, words);
  } catch (const Refusal& r) {
    std::cerr << "veltrano-tune: " << params::Render(r.message, words) << '\n';
    return kExitRefused;
  }
  return kExitMisuse;
}
