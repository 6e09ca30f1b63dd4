// The telnet side of RFC 2217 on whatever a server sends, and network addresses on any name:
// where the bytes are cut changes nothing, the device's bytes survive the escaping both ways,
// every answer is a telnet command, and a parsed address is what its name says.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "link/port_names.h"
#include "link/telnet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  std::vector<uint8_t> whole, wholeReplies;
  devlink::TelnetSession one;
  one.Receive(bytes, whole, wholeReplies);
  const size_t cut = size > 0 ? data[0] % (size + 1) : 0;
  std::vector<uint8_t> split, splitReplies;
  devlink::TelnetSession two;
  two.Receive(bytes.first(cut), split, splitReplies);
  two.Receive(bytes.subspan(cut), split, splitReplies);
  if (whole != split || wholeReplies != splitReplies) std::abort();
  if (!wholeReplies.empty() && wholeReplies.front() != 0xFF) std::abort();

  std::vector<uint8_t> wire;
  devlink::TelnetSession::AppendData(bytes, wire);
  std::vector<uint8_t> back, replies;
  devlink::TelnetSession three;
  three.Receive(wire, back, replies);
  if (back != std::vector<uint8_t>(bytes.begin(), bytes.end()) || !replies.empty()) std::abort();

  const std::string_view name(reinterpret_cast<const char*>(data), size);
  if (const auto address = devlink::ParseNetworkAddress(name)) {
    const int port = std::stoi(address->port);
    if (port < 1 || port > 65535 || address->host.empty()) std::abort();
    const bool v6 = address->host.find(':') != std::string::npos;
    const std::string again =
        std::string(address->protocol == devlink::NetworkProtocol::kRfc2217 ? "rfc2217://"
                                                                            : "socket://") +
        (v6 ? "[" + address->host + "]" : address->host) + ":" + address->port;
    const auto reparsed = devlink::ParseNetworkAddress(again);
    if (!reparsed || reparsed->host != address->host || reparsed->port != address->port ||
        reparsed->protocol != address->protocol) {
      std::abort();
    }
  }
  return 0;
}
