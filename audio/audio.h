#pragma once
// Sound I/O on PipeWire: the playback and capture nodes of the sound server, and one signal
// played on channels of a playback node while channels of a capture node are recorded. Both
// streams live in one graph, so they run on one clock; PipeWire resamples a second device to it.
//
// Every failure is one sentence for the user (a params::Text): no sound server, a node that does
// not exist or lacks a channel, a node that vanished while playing or recording.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "params/text.h"

namespace audio {

// The rate of every stream this room opens; a node running at another rate is resampled.
constexpr int kSampleRate = 48000;

struct Node {
  uint32_t id = 0;
  std::string name;                    // node.name, what the user and the command line call it
  std::string description;             // node.description, what a desktop shows
  std::vector<std::string> positions;  // one per channel, "FL", "FR", "AUX0", ...
  int Channels() const { return static_cast<int>(positions.size()); }
};

struct NodeList {
  std::vector<Node> playback;         // sinks
  std::vector<Node> capture;          // sources
  std::optional<params::Text> error;  // set: no sound server, the lists are empty
};

// The nodes as the sound server has them now.
NodeList ListNodes();

// What one channel of the playback node plays, at kSampleRate, full scale 1.
struct Output {
  int channel = 1;  // 1-based
  std::vector<float> signal;
};

struct PlayRecord {
  std::string playbackNode, captureNode;
  std::vector<Output> outputs;     // the other channels are silent
  std::vector<int> inputChannels;  // 1-based; recorded in this order
  // Recorded after the longest signal has been played: the room's decay and the graph's latency.
  size_t tailFrames = kSampleRate / 2;
  // Called on a worker thread with the share played so far (0..1).
  std::function<void(double)> progress;
  // Set from any thread to stop early; the recording is then refused.
  const std::atomic<bool>* cancel = nullptr;
};

// The longest of the outputs' signals, in frames.
size_t Frames(const PlayRecord& request);

struct Recording {
  std::vector<std::vector<float>> channels;  // one per input channel asked for
  std::optional<params::Text> error;         // set: nothing usable was recorded
  bool Ok() const { return !error; }
};

// Plays and records; returns when the tail has been recorded, or at the first failure.
Recording PlayAndRecord(const PlayRecord& request);

// A sink and a source of this program's own, as a sound card's outputs and inputs are to the
// sound server: what is played to the sink goes through process and comes out of the source,
// one graph cycle (plus a quantum of jitter room) later; that latency is the same on every
// channel, so a loopback through the same path times the others exactly.
struct DeviceNodes {
  std::string sinkName, sinkDescription;
  std::vector<std::string> sinkPositions;  // one per channel
  std::string sourceName, sourceDescription;
  std::vector<std::string> sourcePositions;
  // On the graph's data thread; it must neither block nor allocate. in holds frames of the
  // sink's channels interleaved, out gets frames of the source's.
  std::function<void(const float* in, float* out, size_t frames)> process;
};

class VirtualDevice {
 public:
  VirtualDevice();
  ~VirtualDevice();
  VirtualDevice(const VirtualDevice&) = delete;
  VirtualDevice& operator=(const VirtualDevice&) = delete;

  // Creates both nodes and returns once the server has them; the reason when it could not.
  std::optional<params::Text> Start(DeviceNodes nodes);
  // Takes both nodes away; process is not called after it returns.
  void Stop();

  // The largest block process is ever given.
  static constexpr size_t kMaxFrames = 8192;

 private:
  struct Impl;
  Impl* impl_ = nullptr;
};

// The level on one channel of a capture node while the meter lives: what a user sets the
// microphone's gain by before a sweep.
class InputMeter {
 public:
  InputMeter(const std::string& captureNode, int channel);
  ~InputMeter();
  InputMeter(const InputMeter&) = delete;
  InputMeter& operator=(const InputMeter&) = delete;

  // The peak since the last call in dBFS (-200 for silence); nullopt until sound has arrived.
  std::optional<double> TakePeakDbfs();
  // Set: the meter cannot run (no server, no such node or channel, the node went away).
  std::optional<params::Text> Error() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace audio
