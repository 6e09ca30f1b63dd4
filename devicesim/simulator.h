#pragma once
// The device simulator: a pty whose slave is linked as DIR/COMn, answering like the device.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "devicesim/device_state.h"
#include "devicesim/input_parser.h"
#include "link/protocol.h"

namespace devicesim {

struct SimulatorOptions {
  std::filesystem::path portDir;
  int com = 1;
  std::filesystem::path logFile;    // empty: no log
  std::filesystem::path stateFile;  // empty: start from factory values, save nothing

  // Faults for tests.
  // What the handshake frame is answered with; empty: it is not answered.
  std::vector<uint8_t> handshakeReply{devlink::kHandshakeReply.begin(),
                                      devlink::kHandshakeReply.end()};
  std::optional<uint8_t> strayByteBeforeReply;
  std::optional<uint8_t> byteBetweenR0R1;
  int garbageIntervalMs = 0;  // 0: no garbage; otherwise a burst every interval
  size_t garbageBurstSize = 16;
  int hangUpAfterMs = -1;  // < 0: never; otherwise the port goes away after this long
  // < 0: never; otherwise after this long the device's input buffer fills and it reads no more
  int stopReadingAfterMs = -1;
  int answerPauseMs = 0;  // a busy device: it reads on only this long after each answer

  // Called with the state, the simulator's lock held, at the start and whenever a frame or
  // SetParameter may have changed it (the sound twin follows it so).
  std::function<void(const DeviceState&)> stateChanged;
};

class Simulator {
 public:
  explicit Simulator(SimulatorOptions options);
  ~Simulator();
  Simulator(const Simulator&) = delete;
  Simulator& operator=(const Simulator&) = delete;

  // Opens the pty, links DIR/COMn to it and starts answering. False with a reason on failure.
  bool Start(std::string* error = nullptr);
  // Stops answering, saves the state file, closes the pty and removes the link.
  void Stop();

  // DIR/COMn.
  std::filesystem::path PortPath() const;
  // The pty slave the link points to.
  std::string SlaveName() const { return slaveName_; }

  // Every complete frame received so far, in order.
  std::vector<ReceivedFrame> Frames() const;
  // Waits until a received frame satisfies match; the first such frame, or nothing after limit.
  std::optional<ReceivedFrame> WaitForFrame(const std::function<bool(const ReceivedFrame&)>& match,
                                            std::chrono::milliseconds limit) const;

  // Waits until at least count frames have been received; false after limit.
  bool WaitForFrames(size_t count, std::chrono::milliseconds limit) const;

  double GetParameter(int number, int sub) const;
  void SetParameter(int number, int sub, double value);
  devlink::FullStateBlock StateBlock() const;
  devlink::FullStateBlock PresetBlock(int slot) const;

  // Closes the pty as an unplugged adapter would and removes the link; returns once done.
  void HangUp();
  bool IsHungUp() const;
  // Fills the device's input buffer and reads no more, as a device that has stopped taking
  // data; returns once the port takes no more bytes.
  void StopReading();

 private:
  bool Abort(std::string* error, const std::string& text);
  void Run();
  void HandleFrame(const ReceivedFrame& frame);
  // What the device sends back for a frame, after changing its state; under mutex_.
  std::vector<uint8_t> Answer(const ReceivedFrame& frame);
  void Send(const std::vector<uint8_t>& bytes);
  void SendGarbage();
  // Writes into the device's own input through the slave until the port takes no more.
  void FillInput();
  void Log(const ReceivedFrame& frame);
  void CloseDevice();
  // Sets the request flag for the worker and waits until it has set done (or gone away).
  void AskWorker(bool Simulator::*request, bool Simulator::*done);
  void RemoveLink();
  void Wake();
  // Reads the pending open events of the slave; true when there was one.
  bool TakeOpenEvents();
  int64_t NowMs() const;

  SimulatorOptions options_;
  std::string slaveName_;
  int master_ = -1;
  int slave_ = -1;  // held so the master never sees the last slave close between connections
  int wake_ = -1;
  int opened_ = -1;  // inotify: a program opened the slave, so a new connection starts
  int log_ = -1;
  bool linked_ = false;
  std::chrono::steady_clock::time_point start_;
  std::thread worker_;
  InputParser parser_;
  uint32_t garbageSeed_ = 1;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  DeviceState state_;
  std::vector<ReceivedFrame> frames_;
  bool stopping_ = false;
  bool hangUpRequested_ = false;
  bool hungUp_ = false;
  bool stopReadingRequested_ = false;
  bool readingStopped_ = false;
  bool running_ = false;
};

}  // namespace devicesim
