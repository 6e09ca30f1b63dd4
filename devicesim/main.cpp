// veltrano-devicesim: stands in for the device on DIR/COMn until SIGTERM or SIGINT.
#include <signal.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "devicesim/simulator.h"
#include "devicesim/sound_twin.h"

namespace {

constexpr const char* kUsage =
    "usage: veltrano-devicesim --port-dir DIR [--com N] [--log FILE] [--state FILE]\n"
    "         [--reply HEX | --no-reply] [--stray-byte HEX] [--byte-between HEX]\n"
    "         [--garbage MS[:BYTES]] [--hang-up-after MS] [--stop-reading-after MS]\n"
    "         [--audio [--unplug SPEAKER,...]]\n"
    "\n"
    "  --port-dir DIR        folder in which COMn is linked to the simulated port\n"
    "  --com N               port number 1..10 (default 1)\n"
    "  --log FILE            one line per frame received: <ms> <hex bytes>, BAD first when\n"
    "                        its checksum fails\n"
    "  --state FILE          tuning file to start from (when it exists) and to save at exit\n"
    "  --reply HEX           answer the handshake with these bytes, e.g. \"A5 5A C9 37\"\n"
    "  --no-reply            do not answer the handshake\n"
    "  --stray-byte HEX      send this byte before the handshake reply\n"
    "  --byte-between HEX    send this byte between the first two bytes of the reply\n"
    "  --garbage MS[:BYTES]  send a burst of junk bytes every MS milliseconds (16 bytes)\n"
    "  --hang-up-after MS    close the port after MS milliseconds, like an unplugged adapter\n"
    "  --stop-reading-after MS\n"
    "                        after MS milliseconds fill the input buffer and read no more,\n"
    "                        like a device that stopped taking data\n"
    "  --audio               add the sound twin on PipeWire: the sink veltrano-twin-input\n"
    "                        (music left, right, loopback cable) and the source\n"
    "                        veltrano-twin-microphone (a microphone at the seat, the cable)\n"
    "  --unplug SPEAKER,...  with --audio: speakers heard nowhere (front-left, front-right,\n"
    "                        centre, rear-left, rear-right, side-left, side-right, subwoofer)\n";

std::optional<long> ParseNumber(std::string_view text, long low, long high) {
  long value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high) {
    return std::nullopt;
  }
  return value;
}

// Hex bytes with optional separators: "A55AC936", "A5 5A C9 36", "a5:5a".
std::optional<std::vector<uint8_t>> ParseHex(std::string_view text) {
  std::vector<uint8_t> bytes;
  int high = -1;
  for (char c : text) {
    if (c == ' ' || c == ':' || c == ',' || c == '-') {
      if (high >= 0) return std::nullopt;
      continue;
    }
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (digit < 0) return std::nullopt;
    if (high < 0) {
      high = digit;
    } else {
      bytes.push_back(static_cast<uint8_t>(high * 16 + digit));
      high = -1;
    }
  }
  if (high >= 0 || bytes.empty()) return std::nullopt;
  return bytes;
}

std::optional<uint8_t> ParseByte(std::string_view text) {
  const auto bytes = ParseHex(text);
  if (!bytes || bytes->size() != 1) return std::nullopt;
  return bytes->front();
}

// "front-left,centre": those speakers heard nowhere.
bool Unplug(std::string_view list, devicesim::TwinRoom& room) {
  while (!list.empty()) {
    const size_t comma = list.find(',');
    const std::string_view name = list.substr(0, comma);
    const auto& outputs = devicesim::TwinOutputs();
    const auto it = std::find_if(outputs.begin(), outputs.end(),
                                 [name](const devicesim::TwinOutput& o) { return o.name == name; });
    if (it == outputs.end()) return false;
    room.connected[static_cast<size_t>(it - outputs.begin())] = false;
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
  }
  return true;
}

int Usage(const std::string& problem) {
  if (!problem.empty()) std::cerr << "veltrano-devicesim: " << problem << "\n";
  std::cerr << kUsage;
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  devicesim::SimulatorOptions options;
  devicesim::TwinRoom room;
  bool audio = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    }
    if (arg == "--no-reply") {
      options.handshakeReply.clear();
      continue;
    }
    if (arg == "--audio") {
      audio = true;
      continue;
    }
    if (i + 1 >= argc) return Usage("missing value after " + std::string(arg));
    const std::string_view value = argv[++i];
    const std::string bad = "bad value for " + std::string(arg) + ": " + std::string(value);
    if (arg == "--port-dir") {
      options.portDir = value;
    } else if (arg == "--com") {
      const auto n = ParseNumber(value, 1, 10);
      if (!n) return Usage(bad);
      options.com = static_cast<int>(*n);
    } else if (arg == "--log") {
      options.logFile = value;
    } else if (arg == "--state") {
      options.stateFile = value;
    } else if (arg == "--reply") {
      const auto bytes = ParseHex(value);
      if (!bytes) return Usage(bad);
      options.handshakeReply = *bytes;
    } else if (arg == "--stray-byte" || arg == "--byte-between") {
      const auto b = ParseByte(value);
      if (!b) return Usage(bad);
      (arg == "--stray-byte" ? options.strayByteBeforeReply : options.byteBetweenR0R1) = *b;
    } else if (arg == "--garbage") {
      const size_t colon = value.find(':');
      const auto ms = ParseNumber(value.substr(0, colon), 1, 3600000);
      if (!ms) return Usage(bad);
      options.garbageIntervalMs = static_cast<int>(*ms);
      if (colon != std::string_view::npos) {
        const auto size = ParseNumber(value.substr(colon + 1), 1, 4096);
        if (!size) return Usage(bad);
        options.garbageBurstSize = static_cast<size_t>(*size);
      }
    } else if (arg == "--hang-up-after" || arg == "--stop-reading-after") {
      const auto ms = ParseNumber(value, 0, 86400000);
      if (!ms) return Usage(bad);
      (arg == "--hang-up-after" ? options.hangUpAfterMs : options.stopReadingAfterMs) =
          static_cast<int>(*ms);
    } else if (arg == "--unplug") {
      if (!Unplug(value, room)) return Usage(bad);
    } else {
      return Usage("unknown option " + std::string(arg));
    }
  }
  if (options.portDir.empty()) return Usage("--port-dir is required");

  // Block the stop signals before any thread starts, then wait for them here.
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTERM);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);

  std::optional<devicesim::SoundTwin> twin;
  if (audio) {
    twin.emplace(room);
    options.stateChanged = [&twin](const devicesim::DeviceState& state) {
      twin->Dsp().Update(state);
    };
  }
  devicesim::Simulator simulator(options);
  std::string error;
  if (!simulator.Start(&error)) {
    std::cerr << "veltrano-devicesim: " << error << "\n";
    return 1;
  }
  if (twin) {
    if (const auto failure = twin->Start()) {
      std::cerr << "veltrano-devicesim: " << params::Render(*failure) << "\n";
      simulator.Stop();
      return 1;
    }
    std::cout << "veltrano-devicesim: sound on " << devicesim::kTwinSink << " and "
              << devicesim::kTwinSource << std::endl;
  }
  std::cout << "veltrano-devicesim: " << simulator.PortPath().string() << " -> "
            << simulator.SlaveName() << std::endl;
  int signal = 0;
  sigwait(&stop, &signal);
  simulator.Stop();
  return 0;
}
