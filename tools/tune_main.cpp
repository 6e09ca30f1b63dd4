// veltrano-tune: tuning files on the command line. Lists, compares and changes the values of a
// tuning file by the parameters' names, imports measured filters into one channel, fits a
// channel's bands to a room measurement, and sends a file to the device. Messages meant for the
// user are in Chinese like the program's; the option parser's own texts (--help, usage errors) stay
// as CLI11 writes them.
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

namespace {

constexpr int kExitRefused = 1;
constexpr int kExitMisuse = 2;

using params::NamedParameter;

// A refused input: the message goes to stderr and the tool exits with status 1.
struct Refusal {
  std::string message;
};

std::string FileError(const std::string& path, const devlink::TuningFileResult& r) {
  std::string text;
  switch (r.status) {
    case devlink::TuningFileStatus::kCannotOpen:
      text = "无法打开文件";
      break;
    case devlink::TuningFileStatus::kReadError:
      text = "读取文件失败";
      break;
    case devlink::TuningFileStatus::kNotRegularFile:
      text = "不是普通文件";
      break;
    case devlink::TuningFileStatus::kWrongSize:
    case devlink::TuningFileStatus::kBadFormat:
    case devlink::TuningFileStatus::kBadChecksum:
      text = "不是有效的调音数据文件";
      break;
    case devlink::TuningFileStatus::kCannotCreate:
      text = "无法创建文件";
      break;
    case devlink::TuningFileStatus::kWriteError:
      text = "写入文件失败，原有文件保持不变";
      break;
    case devlink::TuningFileStatus::kNotWritable:
      text = "文件不允许写入，原有文件保持不变";
      break;
    case devlink::TuningFileStatus::kUnsafeLink:
      text = "这是其他用户在公共文件夹中建立的链接，为了安全没有写入";
      break;
    case devlink::TuningFileStatus::kOk:
      break;
  }
  std::string s = path + ": " + text;
  if (r.systemError != 0) s += std::string("（") + std::strerror(r.systemError) + "）";
  return s;
}

devlink::FullStateBlock ReadBlock(const std::string& path) {
  devlink::FullStateBlock block{};
  const devlink::TuningFileResult r = devlink::ReadTuningFile(path, block);
  if (!r.Ok()) throw Refusal{FileError(path, r)};
  if (const auto bad = devlink::FindValueOutOfRange(block.data())) {
    const NamedParameter* p = params::FindParameterName(bad->number, bad->sub);
    std::ostringstream value;
    value << bad->value;
    throw Refusal{path + ": 文件中的数值超出范围: " +
                  (p ? p->name : std::to_string(bad->number) + "/" + std::to_string(bad->sub)) +
                  " (" + value.str() + ")"};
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

std::string Format(const NamedParameter& p, double value) {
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

std::string Row(const NamedParameter& p) {
  std::string s;
  s += params::UnitText(p.unit);
  s += '\t';
  s += p.mode;
  s += '\t';
  s += p.page;
  s += '\t';
  s += p.channel;
  s += '\t';
  if (p.band > 0) s += std::to_string(p.band);
  s += '\t';
  s += p.label;
  return s;
}

int Show(const std::string& file, bool json) {
  const devlink::FullStateBlock block = ReadBlock(file);
  nlohmann::json out = nlohmann::json::array();
  for (const NamedParameter& p : params::ParameterNames()) {
    const double v = Value(block, p);
    if (json) {
      nlohmann::json row = Describe(p);
      row["value"] = Rounded(p, v);
      out.push_back(std::move(row));
    } else {
      std::cout << p.name << '\t' << Format(p, v) << '\t' << Row(p) << '\n';
    }
  }
  if (json) std::cout << out.dump(2) << '\n';
  return 0;
}

int Diff(const std::string& a, const std::string& b, bool json) {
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
      std::cout << p.name << '\t' << Format(p, x) << '\t' << Format(p, y) << '\t' << Row(p) << '\n';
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
  const std::string unitSuffix = unit.empty() ? "" : " " + unit;
  if (value < p.minimum - 1e-9 || value > p.maximum + 1e-9) {
    throw Refusal{p.name + " 的值 " + std::string(text) + " 超出范围（" + Format(p, p.minimum) +
                  "～" + Format(p, p.maximum) + unitSuffix + "）"};
  }
  const double steps = value / p.step;
  if (std::fabs(steps - std::round(steps)) > 1e-6) {
    throw Refusal{p.name + " 的值 " + std::string(text) + " 不是 " + Format(p, p.step) +
                  unitSuffix + " 的整数倍"};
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
    if (!p) throw Refusal{"未知的参数名: " + name};
    const std::optional<double> value = ParseNumber(text);
    if (!value) throw Refusal{p->name + " 的值 " + text + " 不是数字"};
    CheckValue(*p, text, *value);
    SetValue(block, *p, std::round(*value / p->step) * p->step);
  }
  WriteBlock(output, block);
  return 0;
}

int Import(const std::string& filters, const std::string& channelName, const std::string& file,
           const std::string& output) {
  const params::EqChannel* channel = params::FindEqChannel(channelName);
  if (!channel) throw Refusal{"未知的声道: " + channelName};
  devlink::FullStateBlock block = ReadBlock(file);
  const params::FilterImportPlan plan =
      params::PlanFilterImportFile(filters, *channel, [&](int number, int sub) {
        const NamedParameter* p = params::FindParameterName(number, sub);
        return p ? Value(block, *p) : 0.0;
      });
  if (plan.error) {
    std::string message = filters + ": " + plan.error->message;
    if (!plan.error->text.empty()) message += "\n  " + plan.error->text;
    throw Refusal{message};
  }
  for (const params::BandSetting& s : plan.settings)
    SetValue(block, *s.parameter, s.newValue);
  WriteBlock(output, block);
  for (const params::BandSetting& s : plan.settings) {
    std::cout << s.parameter->name << '\t' << Format(*s.parameter, s.oldValue.value_or(0)) << '\t'
              << Format(*s.parameter, s.newValue) << '\t' << params::UnitText(s.parameter->unit)
              << '\n';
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
std::string FindDevice(devlink::DeviceLink& link, const std::string& port) {
  if (link.OpenLink(port) != 0) {
    return devlink::DescribeOpenFailure(port, link.LastOpenError(), devlink::UdevRuleInstalled());
  }
  if (link.SetNonBlockingReads(1) == 0 && link.SendHandshake() == 0) {
    // The device answers well within the scan's pause.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    if (link.ReadHandshakeReply() == 0) return {};
  }
  link.CloseLink();
  return port + " 上没有找到设备";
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
  std::string message;
};

// The block to the device found on link's open port.
SendResult Deliver(devlink::DeviceLink& link, WriteCounter& counter,
                   const devlink::FullStateBlock& block, const std::string& port) {
  // The worker sends the start frame first, as on every connection.
  if (link.StartTransmitWorker() != 0 ||
      devlink::SendFullStateBlock(link, block.data(), block.size()) != 0) {
    link.Disconnect();
    return {port, false, port + ": 无法发送调音数据"};
  }
  const bool ok =
      counter.WaitFor(devlink::kStartFrame.size() + block.size(), std::chrono::milliseconds(10000));
  // A written chunk may still sit in the port's output buffer, and closing the port discards
  // what is there; the line time of the whole block is far more than the last chunk needs.
  if (ok) std::this_thread::sleep_for(LineTime(devlink::kStartFrame.size() + block.size()));
  link.Disconnect();
  if (!ok) return {port, false, port + ": 调音数据没有完整发送到设备"};
  return {port, true, port + ": 已发送 " + std::to_string(block.size()) + " 字节"};
}

// To the device on the port named: COMn, a device file or a network address.
SendResult SendTo(const devlink::FullStateBlock& block, const std::string& port) {
  devlink::DeviceLink link;
  WriteCounter counter;
  link.SetTrace(&counter);
  if (std::string why = FindDevice(link, port); !why.empty()) return {port, false, why};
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
  std::string told;
  for (int n = 1; n <= 9; ++n) {
    const std::string port = "COM" + std::to_string(n);
    const std::string why = FindDevice(link, port);
    if (why.empty()) {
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
    told += (told.empty() ? "" : "; ") + why;
  }
  link.SetTrace(nullptr);
  return {"COM1～COM9", false, told.empty() ? "COM1～COM9 上都没有找到设备" : told};
}

// Every port at once, each on a link of its own; the results in the order the ports were given.
// Exit status 1 when any of them failed.
int Send(const std::string& file, const std::vector<std::string>& ports, bool json) {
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
        row["error"] = r.message;
      }
      out.push_back(std::move(row));
    } else if (r.sent) {
      std::cout << r.message << '\n';
    } else {
      std::cerr << "veltrano-tune: " << r.message << '\n';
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

CLI::App* AddAutoEqCommand(CLI::App& app, AutoEqOptions& o) {
  CLI::App* c = app.add_subcommand(
      "autoeq", "Fit one channel's peaking bands to a room measurement and write a new file");
  c->add_option("MEASUREMENT", o.measurement, "REW text export, .frd or CSV of the room")
      ->required();
  c->add_option("FILE", o.file, "Tuning file to start from")->required();
  c->add_option("--channel", o.channel, "Equaliser channel, e.g. front-left, movie.centre")
      ->required();
  c->add_option("--target", o.target, "Target curve (frequency and dB per line); flat without");
  c->add_option("--max-boost", o.maxBoost, "Highest gain a band may get, in dB")
      ->check(CLI::Range(0.0, 10.0))
      ->capture_default_str();
  c->add_option("--from", o.from, "Low end of the fit range, in Hz")
      ->check(CLI::Range(20.0, 20000.0))
      ->capture_default_str();
  c->add_option("--to", o.to, "High end of the fit range, in Hz")
      ->check(CLI::Range(20.0, 20000.0))
      ->capture_default_str();
  c->add_option("-o,--output", o.output, "New tuning file")->required();
  c->add_flag("--json", o.json, "Write the bands and the errors as JSON");
  return c;
}

eqfit::Curve ReadCurve(const std::string& path, bool target) {
  const eqfit::CurveRead r =
      target ? eqfit::ReadTargetFile(path) : eqfit::ReadMeasurementFile(path);
  if (!r.Ok()) throw Refusal{path + ": " + r.error->message};
  return r.curve;
}

double RoundedDb(double db) {
  return std::round(db * 100) / 100;
}

int AutoEq(const AutoEqOptions& o) {
  if (!(o.from < o.to)) {
    std::cerr << "--from must be below --to\n";
    return kExitMisuse;
  }
  const params::EqChannel* channel = params::FindEqChannel(o.channel);
  if (!channel) throw Refusal{"未知的声道: " + o.channel};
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
  if (!fitted.error.empty()) throw Refusal{o.measurement + ": " + fitted.error};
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
    std::cout << s.parameter->name << '\t' << Format(*s.parameter, s.oldValue.value_or(0)) << '\t'
              << Format(*s.parameter, s.newValue) << '\t' << params::UnitText(s.parameter->unit)
              << '\n';
  }
  char rms[128];
  std::snprintf(rms, sizeof rms, "均方根误差: %.2f dB（频段平直）→ %.2f dB\n", fit.rmsBefore,
                fit.rmsAfter);
  std::cout << rms;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{
      "Lists, compares and changes Veltrano tuning files; imports measured filters; "
      "sends a tuning file to the device."};
  app.name("veltrano-tune");
  app.require_subcommand(1);
  app.set_version_flag("--version", "veltrano-tune 1.2");

  bool json = false;
  std::string file, second, output, filters, channel;
  std::vector<std::string> ports;
  std::vector<std::string> assignments;

  CLI::App* show = app.add_subcommand("show", "List every parameter with its value");
  show->add_option("FILE", file, "Tuning file")->required();
  show->add_flag("--json", json, "Write JSON instead of tab-separated lines");

  CLI::App* diff = app.add_subcommand("diff", "List the parameters whose values differ");
  diff->add_option("A", file, "First tuning file")->required();
  diff->add_option("B", second, "Second tuning file")->required();
  diff->add_flag("--json", json, "Write JSON instead of tab-separated lines");

  CLI::App* set = app.add_subcommand("set", "Write a copy of FILE with some values changed");
  set->add_option("FILE", file, "Tuning file to start from")->required();
  set->add_option("NAME=VALUE", assignments, "Parameter name and new value in its unit")
      ->required()
      ->check(CLI::Validator(
          [](std::string& s) {
            const size_t eq = s.find('=');
            return eq == std::string::npos || eq == 0 ? std::string("expected NAME=VALUE")
                                                      : std::string();
          },
          "NAME=VALUE"));
  set->add_option("-o,--output", output, "New tuning file")->required();

  CLI::App* import = app.add_subcommand(
      "import", "Fill one channel's equaliser bands from a filter-settings text file");
  import->add_option("FILTERS", filters, "REW or Equalizer APO filter settings (.txt)")->required();
  import->add_option("FILE", file, "Tuning file to start from")->required();
  import->add_option("--channel", channel, "Equaliser channel, e.g. front-left, movie.centre")
      ->required();
  import->add_option("-o,--output", output, "New tuning file")->required();

  CLI::App* send = app.add_subcommand("send", "Find the device and send it a tuning file");
  send->add_option("FILE", file, "Tuning file")->required();
  send->add_option("--port", ports,
                   "COMn (1..10), a device file of one, socket://HOST:PORT or "
                   "rfc2217://HOST:PORT; once per device, each gets the file; without it "
                   "COM1..COM9 are tried")
      ->transform(CLI::Validator(
          [](std::string& s) {
            // Just the number is COMn.
            int n = 0;
            const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
            if (ec == std::errc{} && end == s.data() + s.size()) s = "COM" + s;
            return devlink::IsUsablePortName(s)
                       ? std::string()
                       : "expected COMn (n = 1..10), a device file of one, socket://HOST:PORT "
                         "or rfc2217://HOST:PORT";
          },
          "PORT"));
  send->add_flag("--json", json, "Write the result for each port as JSON");

  AutoEqOptions autoeqOptions;
  CLI::App* autoeq = AddAutoEqCommand(app, autoeqOptions);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int rc = app.exit(e);
    return rc == 0 ? 0 : kExitMisuse;
  }

  try {
    if (*show) return Show(file, json);
    if (*diff) return Diff(file, second, json);
    if (*set) return Set(file, assignments, output);
    if (*import) return Import(filters, channel, file, output);
    if (*send) return Send(file, ports, json);
    if (*autoeq) return AutoEq(autoeqOptions);
  } catch (const Refusal& r) {
    std::cerr << "veltrano-tune: " << r.message << '\n';
    return kExitRefused;
  }
  return kExitMisuse;
}
