// veltrano-tune: tuning files on the command line. Lists, compares and changes the values of a
// tuning file by the parameters' names, imports filter files into one channel and exports a
// channel's bands as one, fits a channel's bands to a room measurement, and sends a file to the
// device. Messages meant for the user are in Chinese like the program's; the option parser's own
// texts (--help, usage errors) stay as CLI11 writes them.
//
// Exit status: 0 done, 1 refused input (nothing written), 2 misuse.
#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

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
#include "params/names.h"
#include "tools/tune_common.h"
#include "tools/tune_filters.h"

namespace {

using params::NamedParameter;
using tune::kExitMisuse;
using tune::kExitRefused;
using tune::Refusal;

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

int Diff(const std::string& a, const std::string& b, bool json) {
  const devlink::FullStateBlock first = tune::ReadBlock(a);
  const devlink::FullStateBlock second = tune::ReadBlock(b);
  nlohmann::json out = nlohmann::json::array();
  for (const NamedParameter& p : params::ParameterNames()) {
    const double x = tune::Value(first, p);
    const double y = tune::Value(second, p);
    if (x == y) continue;
    if (json) {
      nlohmann::json row = tune::Describe(p);
      row["a"] = tune::Rounded(p, x);
      row["b"] = tune::Rounded(p, y);
      out.push_back(std::move(row));
    } else {
      std::cout << p.name << '\t' << tune::Format(p, x) << '\t' << tune::Format(p, y) << '\t'
                << tune::Row(p) << '\n';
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
    throw Refusal{p.name + " 的值 " + std::string(text) + " 超出范围（" +
                  tune::Format(p, p.minimum) + "～" + tune::Format(p, p.maximum) + unitSuffix +
                  "）"};
  }
  const double steps = value / p.step;
  if (std::fabs(steps - std::round(steps)) > 1e-6) {
    throw Refusal{p.name + " 的值 " + std::string(text) + " 不是 " + tune::Format(p, p.step) +
                  unitSuffix + " 的整数倍"};
  }
}

int Set(const std::string& file, const std::vector<std::string>& assignments,
        const std::string& output) {
  devlink::FullStateBlock block = tune::ReadBlock(file);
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
    tune::SetValue(block, *p, std::round(*value / p->step) * p->step);
  }
  tune::WriteBlock(output, block);
  return 0;
}

// Counts the bytes the transmit worker has put on the line.
class WriteCounter : public devlink::LinkTrace {
 public:
  void OnChunkWritten(std::span<const uint8_t> chunk, int result) override {
    std::lock_guard lock(mutex_);
    if (result == 0) {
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

// Opens the port and asks for the handshake reply, as the program's scan does.
bool FindDevice(devlink::DeviceLink& link, int port) {
  if (link.OpenLink(port) != 0) return false;
  if (link.SetNonBlockingReads(1) != 0 || link.SendHandshake() != 0) {
    link.CloseLink();
    return false;
  }
  // The device answers well within the scan's pause.
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  if (link.ReadHandshakeReply() == 0) return true;
  link.CloseLink();
  return false;
}

int Send(const std::string& file, int port) {
  const devlink::FullStateBlock block = tune::ReadBlock(file);
  devlink::DeviceLink link;
  WriteCounter counter;
  link.SetTrace(&counter);
  int found = 0;
  for (int p = port > 0 ? port : 1; p <= (port > 0 ? port : 9) && found == 0; ++p) {
    if (FindDevice(link, p)) found = p;
  }
  if (found == 0) {
    throw Refusal{port > 0 ? "COM" + std::to_string(port) + " 上没有找到设备"
                           : "COM1～COM9 上都没有找到设备"};
  }
  // The worker sends the start frame first, as on every connection.
  if (link.StartTransmitWorker() != 0 ||
      devlink::SendFullStateBlock(link, block.data(), block.size()) != 0) {
    link.Disconnect();
    throw Refusal{"COM" + std::to_string(found) + ": 无法发送调音数据"};
  }
  const bool ok =
      counter.WaitFor(devlink::kStartFrame.size() + block.size(), std::chrono::milliseconds(10000));
  // A written chunk may still sit in the port's output buffer, and closing the port discards
  // what is there; the line time of the whole block is far more than the last chunk needs.
  if (ok) std::this_thread::sleep_for(LineTime(devlink::kStartFrame.size() + block.size()));
  link.Disconnect();
  link.SetTrace(nullptr);
  if (!ok) throw Refusal{"COM" + std::to_string(found) + ": 调音数据没有完整发送到设备"};
  std::cout << "COM" << found << ": 已发送 " << block.size() << " 字节\n";
  return 0;
}

int PortNumber(const std::string& text) {
  std::string digits = text;
  if (digits.size() > 3 && (digits.compare(0, 3, "COM") == 0 || digits.compare(0, 3, "com") == 0))
    digits = digits.substr(3);
  int n = 0;
  const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if (ec != std::errc{} || ptr != digits.data() + digits.size() || n < 1 || n > 10) return -1;
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{
      "Lists, compares and changes Veltrano tuning files; imports and exports equaliser "
      "filters; fits a channel to a room measurement; sends a tuning file to the device."};
  app.name("veltrano-tune");
  app.require_subcommand(1);
  app.set_version_flag("--version", "veltrano-tune 1.2");

  bool json = false;
  std::string file, second, output, port;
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

  tune::ImportOptions importOptions;
  CLI::App* import = tune::AddImportCommand(app, importOptions);
  tune::ExportOptions exportOptions;
  CLI::App* exportFilters = tune::AddExportCommand(app, exportOptions);
  tune::AutoEqOptions autoeqOptions;
  CLI::App* autoeq = tune::AddAutoEqCommand(app, autoeqOptions);

  CLI::App* send = app.add_subcommand("send", "Find the device and send it a tuning file");
  send->add_option("FILE", file, "Tuning file")->required();
  send->add_option("--port", port, "COMn (1..10); without it COM1..COM9 are tried");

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
    if (*import) return tune::Import(importOptions);
    if (*exportFilters) return tune::Export(exportOptions);
    if (*autoeq) return tune::AutoEq(autoeqOptions);
    if (*send) {
      int n = 0;
      if (!port.empty()) {
        n = PortNumber(port);
        if (n < 0) {
          std::cerr << "--port: expected COMn with n = 1..10\n" << send->help();
          return kExitMisuse;
        }
      }
      return Send(file, n);
    }
  } catch (const Refusal& r) {
    std::cerr << "veltrano-tune: " << r.message << '\n';
    return kExitRefused;
  }
  return kExitMisuse;
}
