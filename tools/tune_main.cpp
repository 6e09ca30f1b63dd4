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
#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "link/device_link.h"
#include "link/full_state.h"
#include "link/port_faults.h"
#include "link/port_names.h"
#include "link/tuning_diff.h"
#include "params/names.h"
#include "params/text.h"
#include "tools/tune_common.h"
#include "tools/tune_filters.h"
#include "tools/tune_report.h"
#include "translations/language.h"

namespace {

using params::Format;
using params::Literal;
using params::NamedParameter;
using params::Tr;
using tune::Help;
using tune::kExitMisuse;
using tune::kExitRefused;
using tune::Refusal;
using tune::Say;
using tune::Word;

int Show(const std::string& file, bool json) {
  const devlink::FullStateBlock block = tune::ReadBlock(file);
  nlohmann::json out = nlohmann::json::array();
  for (const NamedParameter& p : params::ParameterNames()) {
    const double v = tune::Value(block, p);
    if (json) {
      nlohmann::json row = tune::Describe(p);
      row["value"] = tune::Rounded(p, v);
      out.push_back(std::move(row));
    } else {
      std::cout << p.name << '\t' << tune::Format(p, v) << '\t' << tune::Row(p) << '\n';
    }
  }
  if (json) std::cout << out.dump(2) << '\n';
  return 0;
}

// As diff(1): 1 when the files differ.
int Diff(const std::string& a, const std::string& b, bool json) {
  const std::vector<devlink::TuningDifference> differences =
      devlink::DiffTunings(tune::ReadBlock(a), tune::ReadBlock(b));
  nlohmann::json out = nlohmann::json::array();
  for (const devlink::TuningDifference& d : differences) {
    const NamedParameter& p = *d.parameter;
    if (json) {
      nlohmann::json row = tune::Describe(p);
      row["a"] = tune::Rounded(p, d.a);
      row["b"] = tune::Rounded(p, d.b);
      out.push_back(std::move(row));
    } else {
      std::cout << p.name << '\t' << tune::Format(p, d.a) << '\t' << tune::Format(p, d.b) << '\t'
                << tune::Row(p) << '\n';
    }
  }
  if (json) std::cout << out.dump(2) << '\n';
  return differences.empty() ? 0 : 1;
}

// Every name with its unit, range and where the program shows it.
int Names(bool json) {
  nlohmann::json out = nlohmann::json::array();
  for (const NamedParameter& p : params::ParameterNames()) {
    if (json) {
      out.push_back(tune::Describe(p));
    } else {
      std::cout << p.name << '\t' << tune::Format(p, p.minimum) << '\t'
                << tune::Format(p, p.maximum) << '\t' << tune::Row(p) << '\n';
    }
  }
  if (json) std::cout << out.dump(2) << '\n';
  return 0;
}

int Channels() {
  for (const params::EqChannel& c : params::EqChannels()) {
    const params::PageInfo& page = params::PageOf(c);
    std::cout << c.name << '\t' << Say(Tr(params::ModeText(page.mode))) << '\t'
              << Say(Tr(page.button)) << '\t' << Say(Tr(c.channel)) << '\t'
              << Say(Tr(QT_TRANSLATE_NOOP("veltrano", "%1个频段"),
                        {Literal(std::to_string(c.group.bands))}))
              << '\n';
  }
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
                     {Word(p.name), Word(text), Literal(tune::Format(p, p.minimum)),
                      Literal(tune::Format(p, p.maximum)), unitSuffix})};
  }
  const double steps = value / p.step;
  if (std::fabs(steps - std::round(steps)) > 1e-6) {
    throw Refusal{Tr(QT_TRANSLATE_NOOP("veltrano", "%1 的值 %2 不是 %3%4 的整数倍"),
                     {Word(p.name), Word(text), Literal(tune::Format(p, p.step)), unitSuffix})};
  }
}

// Lists what changed: name, old value, new value, unit.
int Set(const std::string& file, const std::vector<std::string>& assignments,
        const std::string& output) {
  devlink::FullStateBlock block = tune::ReadBlock(file);
  const devlink::FullStateBlock before = block;
  std::vector<const NamedParameter*> set;
  // Every assignment is checked before anything is written.
  for (const std::string& a : assignments) {
    const size_t eq = a.find('=');
    const std::string text = a.substr(eq + 1);
    const NamedParameter& p = tune::FindName(a.substr(0, eq));
    const std::optional<double> value = ParseNumber(text);
    if (!value) {
      throw Refusal{
          Tr(QT_TRANSLATE_NOOP("veltrano", "%1 的值 %2 不是数字"), {Word(p.name), Word(text)})};
    }
    CheckValue(p, text, *value);
    tune::SetValue(block, p, std::round(*value / p.step) * p.step);
    if (std::find(set.begin(), set.end(), &p) == set.end()) set.push_back(&p);
  }
  tune::WriteBlock(output, block);
  std::vector<params::BandSetting> changed;
  for (const NamedParameter* p : set) {
    const double old = tune::Value(before, *p);
    const double now = tune::Value(block, *p);
    if (old != now) changed.push_back({p, old, now});
  }
  tune::PrintSettings(changed);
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
int Send(const std::string& file, const std::vector<std::string>& ports, bool json) {
  const devlink::FullStateBlock block = tune::ReadBlock(file);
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
      std::cout << Say(r.message) << '\n';
    } else {
      std::cerr << "veltrano-tune: " << Say(r.message) << '\n';
    }
  }
  if (json) std::cout << out.dump(2) << '\n';
  return allSent ? 0 : kExitRefused;
}

std::vector<std::string> CommandNames(const CLI::App& app) {
  std::vector<std::string> names;
  for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; }))
    names.push_back(sub->get_name());
  return names;
}

// What "X: detail" or "X is required" says about X.
std::string Before(const std::string& text, const std::string& separator) {
  const size_t at = text.find(separator);
  return at == std::string::npos ? text : text.substr(0, at);
}

params::Text UnknownCommand(const CLI::App& app, const std::string& word) {
  const std::vector<std::string> near = tune::Nearest(word, CommandNames(app));
  const params::Text all = tune::JoinNames(CommandNames(app));
  if (near.empty()) {
    return Tr(QT_TRANSLATE_NOOP("veltrano", "未知的命令 %1\n可用的命令: %2"), {Word(word), all});
  }
  return Tr(QT_TRANSLATE_NOOP("veltrano", "未知的命令 %1，是不是 %2？\n可用的命令: %3"),
            {Word(word), tune::JoinNames(near), all});
}

// CLI11's complaint about the command line, in the tool's words; first is the first argument.
params::Text MisuseMessage(const CLI::App& app, const CLI::ParseError& e,
                           const std::string& first) {
  const std::vector<CLI::App*> parsed = app.get_subcommands();
  const CLI::App* where = parsed.empty() ? &app : parsed.front();
  const std::string command =
      parsed.empty() ? std::string("veltrano-tune") : "veltrano-tune " + where->get_name();
  const std::string what = e.what();
  params::Text message;
  if (dynamic_cast<const CLI::RequiredError*>(&e)) {
    // A mistyped command leaves the tool without one.
    if (what.rfind("A subcommand", 0) == 0) {
      if (first.empty()) {
        message = Tr(QT_TRANSLATE_NOOP("veltrano", "缺少命令（%1）"),
                     {tune::JoinNames(CommandNames(app))});
      } else {
        message = first.front() == '-'
                      ? Tr(QT_TRANSLATE_NOOP("veltrano", "未知的选项 %1"), {Word(first)})
                      : UnknownCommand(app, first);
      }
    } else {
      message = Tr(QT_TRANSLATE_NOOP("veltrano", "缺少 %1"), {Word(Before(what, " is required"))});
    }
  } else if (dynamic_cast<const CLI::ExtrasError*>(&e)) {
    const std::string extra = what.substr(what.find(": ") + 2);
    if (parsed.empty() && !extra.empty() && extra.front() != '-') {
      message = UnknownCommand(app, Before(extra, " "));
    } else {
      message = extra.front() == '-'
                    ? Tr(QT_TRANSLATE_NOOP("veltrano", "未知的选项 %1"), {Word(extra)})
                    : Tr(QT_TRANSLATE_NOOP("veltrano", "多余的参数 %1"), {Word(extra)});
    }
  } else if (dynamic_cast<const CLI::ArgumentMismatch*>(&e)) {
    message = what.rfind("Expected", 0) == 0
                  ? Tr(QT_TRANSLATE_NOOP("veltrano", "参数的个数不对"))
                  : Tr(QT_TRANSLATE_NOOP("veltrano", "%1 后面缺少值"), {Word(Before(what, ":"))});
  } else if (dynamic_cast<const CLI::ConversionError*>(&e)) {
    message =
        Tr(QT_TRANSLATE_NOOP("veltrano", "数值不对: %1"), {Word(what.substr(what.find(": ") + 2))});
  } else if (dynamic_cast<const CLI::ValidationError*>(&e)) {
    message = Word(what);  // "NAME: why", the why in our own validators' words, translated
  } else {
    message = Tr(QT_TRANSLATE_NOOP("veltrano", "命令行有误（%1）"), {Word(what)});
  }
  return Tr(QT_TRANSLATE_NOOP("veltrano", "%1: %2\n运行 %1 --help 查看用法"),
            {Word(command), message});
}

}  // namespace

int main(int argc, char** argv) {
  const lang::Lookup lookup(lang::ChooseLanguage(argc, argv));
  tune::SetTranslator(
      [&lookup](std::string_view source) { return lookup(params::kTextContext, source); });

  CLI::App app{
      Help(QT_TRANSLATE_NOOP("veltrano",
                             "列出、比较和修改 Veltrano 调音数据文件；导入和导出均衡滤波器；"
                             "按房间测量结果拟合一个声道；把调音数据文件发送到设备。"))};
  app.name("veltrano-tune");
  app.require_subcommand(1);
  app.set_version_flag("--version", "veltrano-tune 1.2");
  // Read before the parser was built, so that the help speaks it; here it is checked, and it may
  // stand after the command too.
  std::string language;
  app.add_option("--lang", language,
                 Help(QT_TRANSLATE_NOOP("veltrano",
                                        "信息的语言: zh (中文) 或 en (英文)；"
                                        "默认按照系统的语言设置")))
      ->check(CLI::IsMember({"zh", "en"}));
  app.fallthrough();

  bool json = false;
  std::string file, second, output;
  std::vector<std::string> ports;
  std::vector<std::string> assignments;
  const std::string tuningFile = Help(QT_TRANSLATE_NOOP("veltrano", "调音数据文件"));
  const std::string startFile = Help(QT_TRANSLATE_NOOP("veltrano", "作为起点的调音数据文件"));
  const std::string newFile = Help(QT_TRANSLATE_NOOP("veltrano", "新的调音数据文件"));
  const std::string jsonRows =
      Help(QT_TRANSLATE_NOOP("veltrano", "输出 JSON，而不是以制表符分隔的行"));

  CLI::App* show =
      app.add_subcommand("show", Help(QT_TRANSLATE_NOOP("veltrano", "列出每个参数及其数值")));
  show->add_option("FILE", file, tuningFile)->required();
  show->add_flag("--json", json, jsonRows);

  CLI::App* diff = app.add_subcommand(
      "diff", Help(QT_TRANSLATE_NOOP("veltrano", "列出数值不同的参数；有不同时退出状态为 1")));
  diff->add_option("A", file, Help(QT_TRANSLATE_NOOP("veltrano", "第一个调音数据文件")))
      ->required();
  diff->add_option("B", second, Help(QT_TRANSLATE_NOOP("veltrano", "第二个调音数据文件")))
      ->required();
  diff->add_flag("--json", json, jsonRows);

  CLI::App* set = app.add_subcommand(
      "set", Help(QT_TRANSLATE_NOOP("veltrano", "写出 FILE 的副本，其中修改了一些数值")));
  set->add_option("FILE", file, startFile)->required();
  set->add_option("NAME=VALUE", assignments,
                  Help(QT_TRANSLATE_NOOP("veltrano", "参数名和以其单位表示的新数值")))
      ->required()
      ->check(CLI::Validator(
          [](std::string& s) {
            const size_t eq = s.find('=');
            return eq == std::string::npos || eq == 0
                       ? Say(Tr(QT_TRANSLATE_NOOP("veltrano", "%1 应写成 名称=数值"), {Word(s)}))
                       : std::string();
          },
          "NAME=VALUE"));
  set->add_option("-o,--output", output, newFile)->required();

  CLI::App* names = app.add_subcommand(
      "names", Help(QT_TRANSLATE_NOOP("veltrano", "列出每个参数名及其单位、范围和页面")));
  names->add_flag("--json", json, jsonRows);
  CLI::App* channels =
      app.add_subcommand("channels", Help(QT_TRANSLATE_NOOP("veltrano", "列出均衡声道")));

  tune::ImportOptions importOptions;
  CLI::App* import = tune::AddImportCommand(app, importOptions);
  tune::ExportOptions exportOptions;
  CLI::App* exportFilters = tune::AddExportCommand(app, exportOptions);
  tune::AutoEqOptions autoeqOptions;
  CLI::App* autoeq = tune::AddAutoEqCommand(app, autoeqOptions);

  CLI::App* send = app.add_subcommand(
      "send", Help(QT_TRANSLATE_NOOP("veltrano", "查找设备并向它发送调音数据文件")));
  send->add_option("FILE", file, tuningFile)->required();
  send->add_option("--port", ports,
                   Help(QT_TRANSLATE_NOOP("veltrano",
                                          "COMn (1..10)、其中之一的设备文件、socket://主机:端口 "
                                          "或 rfc2217://主机:端口；每台设备一次，每台都收到文件；"
                                          "不指定时依次尝试 COM1..COM9")))
      ->transform(CLI::Validator(
          [](std::string& s) {
            // Just the number is COMn.
            int n = 0;
            const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
            if (ec == std::errc{} && end == s.data() + s.size()) s = "COM" + s;
            return std::string();
          },
          "PORT"));
  send->add_flag("--json", json, Help(QT_TRANSLATE_NOOP("veltrano", "以 JSON 输出每个端口的结果")));

  tune::ReportOptions reportOptions;
  CLI::App* report = tune::AddReportCommand(app, reportOptions);

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    std::cerr << Say(MisuseMessage(app, e, argc > 1 ? argv[1] : "")) << '\n';
    return kExitMisuse;
  }

  try {
    if (*show) return Show(file, json);
    if (*diff) return Diff(file, second, json);
    if (*set) return Set(file, assignments, output);
    if (*names) return Names(json);
    if (*channels) return Channels();
    if (*import) return tune::Import(importOptions);
    if (*exportFilters) return tune::Export(exportOptions);
    if (*autoeq) return tune::AutoEq(autoeqOptions);
    if (*report) return tune::Report(reportOptions);
    if (*send) {
      for (const std::string& port : ports) {
        if (devlink::IsUsablePortName(port)) continue;
        std::cerr << Say(Tr(QT_TRANSLATE_NOOP("veltrano",
                                              "veltrano-tune send: --port %1: 不是 COM1～COM10 "
                                              "中的串口（COMn 或 /dev/ttyUSB0 这样的设备文件），"
                                              "也不是网络地址（socket://主机:端口 或 "
                                              "rfc2217://主机:端口）"),
                            {Word(port)}))
                  << '\n';
        return kExitMisuse;
      }
      return Send(file, ports, json);
    }
  } catch (const Refusal& r) {
    std::cerr << "veltrano-tune: " << Say(r.message) << '\n';
    return kExitRefused;
  }
  return kExitMisuse;
}
