#pragma once
// A real sound server for the tests, without hardware: PipeWire with a config of its own (a
// dummy driver, no D-Bus), WirePlumber under a session bus of its own, everything in a private
// XDG_RUNTIME_DIR under folder. The room is a second PipeWire process that loads the filter
// chain: a sink "veltrano-test-speakers" of three channels and a source
// "veltrano-test-microphones" of four:
//   1  output 1 through RoomImpulse() (a fractional delay, reflections, a decaying low mode),
//   2  output 2 through a unit impulse, the loopback cable,
//   3  output 3 through kHotGain, an input that clips,
//   4  outputs 1 and 2 as inputs 1 and 2 hear them, mixed: one microphone, two speakers.
// Start sets XDG_RUNTIME_DIR (and the state folders WirePlumber writes) in this process, so
// that the library and every program the test starts reach this server.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace testsupport {

class PipeWireRoom {
 public:
  static constexpr int kRate = 48000;
  static constexpr double kDirectSamples = 154.08;  // 3.21 ms
  static constexpr double kHotGain = 8;
  static constexpr const char* kSpeakers = "veltrano-test-speakers";
  static constexpr const char* kMicrophones = "veltrano-test-microphones";

  explicit PipeWireRoom(std::filesystem::path folder) : folder_(std::move(folder)) {}
  ~PipeWireRoom() {
    StopRoom();
    Stop(session_);
    Stop(server_);
    // The rest of the process runs as it would have.
    for (const auto& [name, value] : kept_) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
  }
  PipeWireRoom(const PipeWireRoom&) = delete;
  PipeWireRoom& operator=(const PipeWireRoom&) = delete;

  static double DirectMs() { return kDirectSamples * 1000.0 / kRate; }

  // What channel 1 does to a signal: 300 ms at kRate.
  static std::vector<double> RoomImpulse() {
    std::vector<double> h(kRate * 3 / 10, 0.0);
    // A band-limited impulse between samples (a Hann-windowed sinc), and reflections.
    auto impulse = [&h](double at, double gain) {
      for (int i = -64; i <= 64; ++i) {
        const auto n = static_cast<long>(std::floor(at)) + i;
        const double x = static_cast<double>(n) - at;
        if (n < 0 || n >= static_cast<long>(h.size()) || std::abs(x) >= 64) continue;
        const double sinc = x == 0 ? 1 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
        h[static_cast<size_t>(n)] +=
            gain * sinc * (0.5 + 0.5 * std::cos(std::numbers::pi * x / 64));
      }
    };
    impulse(kDirectSamples, 0.5);
    impulse(kDirectSamples + 197.3, 0.2);
    impulse(kDirectSamples + 418.6, -0.15);
    impulse(kDirectSamples + 771.9, 0.1);
    // A room mode at 42 Hz that rings for a while, then a fade so the end does not click.
    const auto start = static_cast<size_t>(kDirectSamples);
    for (size_t n = start; n < h.size(); ++n) {
      const double t = static_cast<double>(n - start) / kRate;
      h[n] += 0.001 * std::exp(-t / 0.08) * std::sin(2 * std::numbers::pi * 42 * t);
    }
    const size_t fade = kRate / 20;
    for (size_t i = 0; i < fade; ++i)
      h[h.size() - 1 - i] *= 0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(i) / fade);
    return h;
  }

  std::filesystem::path RuntimeDir() const { return folder_ / "run"; }

  // Starts the server, the session manager and the room and waits until the room's nodes are
  // there and WirePlumber has joined; false with the reason when any of them does not come up.
  bool Start(std::string* error) {
    std::filesystem::create_directories(RuntimeDir());
    ::chmod(RuntimeDir().c_str(), 0700);
    for (const char* sub : {"config", "state", "data"})
      std::filesystem::create_directories(folder_ / sub);
    Set("XDG_RUNTIME_DIR", RuntimeDir().string());
    Set("XDG_CONFIG_HOME", (folder_ / "config").string());
    Set("XDG_STATE_HOME", (folder_ / "state").string());
    Set("XDG_DATA_HOME", (folder_ / "data").string());
    Set("PIPEWIRE_REMOTE", std::nullopt);
    Set("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
    WriteWave(folder_ / "room.wav", RoomImpulse());
    WriteWave(folder_ / "cable.wav", {1.0});
    WriteWave(folder_ / "hot.wav", {kHotGain});
    WriteConfigs();

    server_ = Spawn({"pipewire", "-c", (folder_ / "server.conf").string()}, "server.log");
    if (!WaitFor([this] { return std::filesystem::exists(RuntimeDir() / "pipewire-0"); },
                 server_)) {
      *error = "pipewire did not start: " + Log("server.log");
      return false;
    }
    session_ = Spawn({"dbus-run-session", "--", "wireplumber"}, "wireplumber.log");
    if (!WaitFor([] { return Graph("Client").find("WirePlumber") != std::string::npos; },
                 session_)) {
      *error = "wireplumber did not start: " + Log("wireplumber.log");
      return false;
    }
    return StartRoom(error);
  }

  bool StartRoom(std::string* error) {
    room_ = Spawn({"pipewire", "-c", (folder_ / "room.conf").string()}, "room.log");
    if (!WaitFor(
            [] {
              // The nodes come first, their ports (the channels) a moment later.
              const std::string ports = Graph("Port");
              return ports.find("playback_FC") != std::string::npos &&
                     ports.find("capture_LFE") != std::string::npos;
            },
            room_)) {
      *error = "the filter-chain room did not start: " + Log("room.log");
      return false;
    }
    return true;
  }

  // Takes the room's nodes away, as a USB device that is pulled out.
  void StopRoom() { Stop(room_); }

  std::string Log(const std::string& name) const {
    std::ifstream in(folder_ / name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  static void WriteWave(const std::filesystem::path& path, const std::vector<double>& samples) {
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&out](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&out](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const auto bytes = static_cast<uint32_t>(samples.size() * 4);
    out.write("RIFF", 4);
    u32(36 + bytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(3);  // IEEE float
    u16(1);
    u32(kRate);
    u32(kRate * 4);
    u16(4);
    u16(32);
    out.write("data", 4);
    u32(bytes);
    for (double s : samples) {
      const auto f = static_cast<float>(s);
      out.write(reinterpret_cast<const char*>(&f), 4);
    }
  }

  void WriteConfigs() const {
    const std::string libs =
        "context.spa-libs = {\n"
        "  audio.convert.* = audioconvert/libspa-audioconvert\n"
        "  support.* = support/libspa-support\n"
        "}\n";
    std::ofstream(folder_ / "server.conf")
        << "context.properties = {\n"
           "  core.daemon = true\n  core.name = pipewire-0\n  support.dbus = false\n"
           "  default.clock.rate = 48000\n  default.clock.allowed-rates = [ 48000 ]\n"
           "  default.clock.quantum = 1024\n  default.clock.min-quantum = 1024\n"
           "  default.clock.max-quantum = 1024\n"
           "}\n"
        << libs
        << "context.modules = [\n"
           "  { name = libpipewire-module-protocol-native }\n"
           "  { name = libpipewire-module-metadata }\n"
           "  { name = libpipewire-module-spa-node-factory }\n"
           "  { name = libpipewire-module-client-node }\n"
           "  { name = libpipewire-module-access }\n"
           "  { name = libpipewire-module-adapter }\n"
           "  { name = libpipewire-module-link-factory }\n"
           "]\n"
           "context.objects = [\n"
           "  { factory = metadata args = { metadata.name = default } }\n"
           "  { factory = spa-node-factory args = { factory.name = support.node.driver\n"
           "      node.name = Dummy-Driver node.group = pipewire.dummy priority.driver = 20000 } "
           "}\n"
           "]\n";
    auto convolver = [this](const char* name, const char* file) {
      return std::string("    { type = builtin label = convolver name = ") + name +
             " config = { filename = \"" + (folder_ / (std::string(file) + ".wav")).string() +
             "\" } }\n";
    };
    std::ofstream(folder_ / "room.conf")
        << "context.properties = { support.dbus = false }\n"
        << libs
        << "context.modules = [\n"
           "  { name = libpipewire-module-protocol-native }\n"
           "  { name = libpipewire-module-client-node }\n"
           "  { name = libpipewire-module-adapter }\n"
           "  { name = libpipewire-module-filter-chain args = {\n"
           "    node.description = \"Test room\"\n"
           "    filter.graph = {\n"
           "      nodes = [\n"
        << convolver("room", "room") << convolver("cable", "cable") << convolver("hot", "hot")
        << convolver("roomHeard", "room") << convolver("cableHeard", "cable")
        << "      { type = builtin label = copy name = speaker1 }\n"
           "      { type = builtin label = copy name = speaker2 }\n"
           "      { type = builtin label = mixer name = both }\n"
           "      ]\n"
           "      links = [\n"
           "        { output = \"speaker1:Out\" input = \"room:In\" }\n"
           "        { output = \"speaker1:Out\" input = \"roomHeard:In\" }\n"
           "        { output = \"speaker2:Out\" input = \"cable:In\" }\n"
           "        { output = \"speaker2:Out\" input = \"cableHeard:In\" }\n"
           "        { output = \"roomHeard:Out\" input = \"both:In 1\" }\n"
           "        { output = \"cableHeard:Out\" input = \"both:In 2\" }\n"
           "      ]\n"
           "      inputs = [ \"speaker1:In\" \"speaker2:In\" \"hot:In\" ]\n"
           "      outputs = [ \"room:Out\" \"cable:Out\" \"hot:Out\" \"both:Out\" ]\n"
           "    }\n"
           "    capture.props = { node.name = \""
        << kSpeakers
        << "\" node.description = \"Test room speakers\" media.class = Audio/Sink\n"
           "      audio.channels = 3 audio.position = [ FL FR FC ] }\n"
           "    playback.props = { node.name = \""
        << kMicrophones
        << "\" node.description = \"Test room microphones\" media.class = Audio/Source\n"
           "      audio.channels = 4 audio.position = [ FL FR FC LFE ] }\n"
           "  } }\n"
           "]\n";
  }

  // A process group of its own, so that Stop ends dbus-run-session's children too.
  pid_t Spawn(const std::vector<std::string>& args, const std::string& log) const {
    const std::string logPath = (folder_ / log).string();
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, logPath.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    std::vector<char*> argv;
    for (const std::string& a : args)
      argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &files, &attr, argv.data(), environ) != 0) pid = -1;
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&files);
    return pid;
  }

  static void Stop(pid_t& pid) {
    if (pid <= 0) return;
    ::kill(-pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    pid = -1;
  }

  // Polls ready until it holds, the process dies or 10 s pass.
  template <typename Ready>
  static bool WaitFor(Ready ready, pid_t pid) {
    if (pid <= 0) return false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!ready()) {
      int status = 0;
      if (::waitpid(pid, &status, WNOHANG) == pid || std::chrono::steady_clock::now() > end)
        return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }

  // pw-cli's list of the server's objects of one type.
  static std::string Graph(const std::string& type) {
    FILE* p = ::popen(("pw-cli ls " + type + " 2>/dev/null").c_str(), "r");
    if (!p) return {};
    std::string out;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
      out.append(buffer, n);
    ::pclose(p);
    return out;
  }

  // Sets (or, without a value, removes) a variable of this process, keeping what it was.
  void Set(const std::string& name, const std::optional<std::string>& value) {
    const char* old = std::getenv(name.c_str());
    kept_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value) {
      ::setenv(name.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }

  std::filesystem::path folder_;
  pid_t server_ = -1, session_ = -1, room_ = -1;
  std::vector<std::pair<std::string, std::optional<std::string>>> kept_;
};

}  // namespace testsupport
