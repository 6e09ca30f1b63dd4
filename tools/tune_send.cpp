#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "link/device_link.h"
#include "link/full_state.h"
#include "link/port_faults.h"
#include "link/port_names.h"
#include "tools/tune_commands.h"
#include "tools/tune_common.h"

namespace tune {

namespace {

using params::Literal;
using params::Tr;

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
    return devlink::DescribeOpenFailure(port, link.LastOpenResult(), devlink::UdevRuleInstalled());
  }
  if (link.SetNonBlockingReads(1) == 0 && link.SendHandshake() == 0) {
    // The device answers well within the scan's pause.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    if (link.ReadHandshakeReply() == 0) return {};
  }
  link.CloseLink();
  return Tr(QT_TRANSLATE_NOOP("veltrano", "%1 上没有找到设备"), {Word(port)});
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
  // Each kind of failure once: the port's fault, or what a server did wrong.
  std::vector<std::pair<devlink::PortFault, devlink::PortError>> faults;
  std::vector<params::Text> told;
  for (int n = 1; n <= 9; ++n) {
    const std::string port = "COM" + std::to_string(n);
    params::Text why = FindDevice(link, port);
    if (why.Empty()) {
      SendResult result = Deliver(link, counter, block, port);
      link.SetTrace(nullptr);
      return result;
    }
    const devlink::PortResult opened = link.LastOpenResult();
    const std::pair fault{devlink::PortFaultOf(port, opened.SystemError()), opened.Error()};
    if (!devlink::WorthTelling(port, opened) ||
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
  return {"COM1～COM9", false, params::Format(pattern, std::move(told))};
}

}  // namespace

CLI::App* AddSendCommand(CLI::App& app, SendOptions& o) {
  CLI::App* c = app.add_subcommand(
      "send", Help(QT_TRANSLATE_NOOP("veltrano", "查找设备并向它发送调音数据文件")));
  c->add_option("FILE", o.file, Help(QT_TRANSLATE_NOOP("veltrano", "调音数据文件")))->required();
  c->add_option("--port", o.ports,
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
  c->add_flag("--json", o.json, Help(QT_TRANSLATE_NOOP("veltrano", "以 JSON 输出每个端口的结果")));
  return c;
}

// Every port at once, each on a link of its own; the results in the order the ports were given.
// Exit status 1 when any of them failed. JSON carries the messages in Chinese, as in every
// language.
int Send(const SendOptions& o) {
  for (const std::string& port : o.ports) {
    if (devlink::IsUsablePortName(port)) continue;
    std::cerr << Say(Tr(QT_TRANSLATE_NOOP("veltrano",
                                          "veltrano-tune send: --port %1: 不是串口（COM1～COM10，"
                                          "或 /dev 下的串口设备文件），"
                                          "也不是网络地址（socket://主机:端口 或 "
                                          "rfc2217://主机:端口）"),
                        {Word(port)}))
              << '\n';
    return kExitMisuse;
  }
  const devlink::FullStateBlock block = ReadBlock(o.file);
  std::vector<SendResult> results(std::max<size_t>(o.ports.size(), 1));
  if (o.ports.empty()) {
    results[0] = SendToScanned(block);
  } else {
    std::vector<std::thread> sends;
    for (size_t i = 0; i < o.ports.size(); ++i)
      sends.emplace_back([&, i] { results[i] = SendTo(block, o.ports[i]); });
    for (std::thread& t : sends)
      t.join();
  }
  bool allSent = true;
  nlohmann::json out = nlohmann::json::array();
  for (const SendResult& r : results) {
    allSent = allSent && r.sent;
    if (o.json) {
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
  if (o.json) std::cout << out.dump(2) << '\n';
  return allSent ? 0 : kExitRefused;
}

}  // namespace tune
