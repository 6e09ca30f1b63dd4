#pragma once
// The simulated device's sound: what its outputs would make a microphone at the seat hear, as
// PipeWire nodes (veltrano-devicesim --audio), for the measurement and calibration tests and
// the demo.
//
// The sink "veltrano-twin-input" has three channels (positions FL FR FC):
//   1, 2  the device's music input, left and right;
//   3     a loopback cable, heard unchanged on the source's channel 2.
// The source "veltrano-twin-microphone" has two (positions FL FR):
//   1     a microphone at the seat, hearing every speaker through the room;
//   2     the cable.
// Both go through the same buffering, so a measurement's arrival against the cable is the
// device's delay plus the room's alone.
//
// Routing (TwinRoute): the fronts, rears and sides play the input of their side; the centre and
// the subwoofer play (left + right) / 2, so that a signal on both inputs keeps its level.
// Each output then goes through, from the device's current state:
//   its mute bit (parameter "mute": bit 0 front left ... 0x80 subwoofer), its level
//   ("front-left.volume" and so on, in dB), its delay ("centre.delay" for the centre,
//   "surround.delay" for the rears and sides, in whole milliseconds), the high- and low-pass
//   and the eight peaking bands of its equaliser channel in the device's mode (the rears and
//   sides share the surround channel of their side), with the band maths of the charts
//   (eqmath::BandBiquad, 48 kHz);
// then the speaker itself (satellites: a 2nd-order high-pass at kSatelliteCornerHz; the
// subwoofer: a 2nd-order low-pass at kSubwooferCornerHz) and the room.
//
// The room (TwinRoom): a shoebox, the origin in the front left floor corner, x to the right,
// y to the back, z up, in metres. Per speaker the seat hears the direct sound (delay distance /
// kSoundSpeed rounded to whole samples, level 1 / distance, 0 dB at 1 m), the six first-order
// reflections of the walls, floor and ceiling (image sources, kWallReflection each), and the
// room's axial modes below kModeLimitHz (resonators at c n / 2L, their level by the cosines of
// the mode at the speaker and the seat). The music input at 0 dBFS through a speaker at 0 dB is
// heard at the microphone at 1 / distance; nothing else is scaled.
#include <array>
#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "devicesim/device_state.h"
#include "eqmath/eq_math.h"
#include "params/text.h"

namespace audio {
class VirtualDevice;
}

namespace devicesim {

constexpr const char* kTwinSink = "veltrano-twin-input";
constexpr const char* kTwinSource = "veltrano-twin-microphone";
constexpr int kTwinRate = 48000;
constexpr double kSoundSpeed = 343;  // m/s
constexpr double kWallReflection = 0.5;
constexpr double kModeLimitHz = 120;
constexpr double kSatelliteCornerHz = 70;
constexpr double kSubwooferCornerHz = 120;

// The device's outputs in the order of the mute bits' buttons.
enum class TwinSpeaker {
  kFrontLeft,
  kFrontRight,
  kCentre,
  kRearLeft,
  kRearRight,
  kSideLeft,
  kSideRight,
  kSubwoofer
};
constexpr int kTwinSpeakers = 8;

enum class TwinRoute { kLeft, kRight, kSum };

struct TwinOutput {
  const char* name;  // "front-left": its level is NAME.volume
  unsigned muteBit;  // of parameter "mute"
  TwinRoute route;
  const char* eqChannel;  // in singing mode; "movie." in front in movie mode
  const char* delay;      // "centre.delay", "surround.delay" or nullptr
  bool subwoofer;
};
const std::array<TwinOutput, kTwinSpeakers>& TwinOutputs();

struct Point {
  double x = 0, y = 0, z = 0;
};

struct TwinRoom {
  double width = 5.0, length = 6.0, height = 2.7;  // x, y, z
  Point seat{2.5, 3.6, 1.1};
  // In TwinSpeaker order: fronts 2 m to either side of the screen at ear height, the centre
  // below the screen, rears behind the seat, sides beside it, the subwoofer in the front left
  // corner.
  std::array<Point, kTwinSpeakers> speakers{{{1.0, 0.3, 1.1},
                                             {4.0, 0.3, 1.1},
                                             {2.5, 0.3, 0.8},
                                             {1.2, 5.7, 1.8},
                                             {3.8, 5.7, 1.8},
                                             {0.3, 3.6, 1.8},
                                             {4.7, 3.6, 1.8},
                                             {0.4, 0.4, 0.3}}};
  // A speaker not connected: its output is heard nowhere.
  std::array<bool, kTwinSpeakers> connected{true, true, true, true, true, true, true, true};
  // A speaker whose equaliser's peaking bands have no effect, as a channel nothing can improve.
  std::array<bool, kTwinSpeakers> equaliserIgnored{};
};

// What the documented room makes of speaker s at the seat, as a test checks it.
double TwinDistance(const TwinRoom& room, int speaker);
// The direct sound's delay in samples (rounded) and in milliseconds.
int TwinDirectSamples(const TwinRoom& room, int speaker);
double TwinDirectMs(const TwinRoom& room, int speaker);
// 20 log10 (1 / distance).
double TwinDirectDb(const TwinRoom& room, int speaker);

// One output's processing as the device's state sets it up; worked out off the audio thread.
struct TwinChannel {
  static constexpr int kMaxStages = 12;
  bool on = false;
  float gain = 0;
  int delay = 0;  // samples
  int stages = 0;
  int cornerStages = 0;  // the first stages: the high- and low-pass
  std::array<std::array<double, 5>, kMaxStages> biquads{};  // b0 b1 b2 a1 a2, a0 = 1
};
using TwinSettings = std::array<TwinChannel, kTwinSpeakers>;

// The settings for a device state.
TwinSettings SettingsOf(const DeviceState& state);

// The DSP: allocates only when built; Process is what the sink's callback runs.
class TwinDsp {
 public:
  explicit TwinDsp(TwinRoom room);
  // Any thread: the state the next blocks play with.
  void Update(const DeviceState& state);
  // Audio thread: in has 3 interleaved channels, out gets 2.
  void Process(const float* in, float* out, size_t frames);
  const TwinRoom& Room() const { return room_; }

 private:
  struct Tap {
    int delay;  // samples after the device's delay
    float gain;
  };
  struct Mode {
    int delay;
    double b0, b2, a1, a2;  // a band-pass resonator, b1 = 0
    double z1 = 0, z2 = 0;
  };
  struct Speaker {
    std::vector<Tap> taps;
    std::vector<Mode> modes;
    std::array<double, 5> driver{};  // the speaker's own roll-off
  };
  static constexpr size_t kRing = 8192;  // samples of each output's history; a power of two

  TwinRoom room_;
  std::array<Speaker, kTwinSpeakers> speakers_;
  TwinSettings active_{};
  std::array<std::array<std::array<double, 2>, TwinChannel::kMaxStages + 1>, kTwinSpeakers>
      state_{};
  std::array<std::vector<float>, kTwinSpeakers> history_;
  size_t write_ = 0;

  std::mutex pendingMutex_;
  TwinSettings pending_{};
  std::atomic<bool> changed_{false};
};

// The twin's nodes on the sound server, fed by a TwinDsp.
class SoundTwin {
 public:
  explicit SoundTwin(TwinRoom room = {});
  ~SoundTwin();
  SoundTwin(const SoundTwin&) = delete;
  SoundTwin& operator=(const SoundTwin&) = delete;

  // Puts the nodes on the sound server; the DSP plays with what Dsp().Update last gave it.
  std::optional<params::Text> Start();
  void Stop();
  TwinDsp& Dsp() { return dsp_; }

 private:
  TwinDsp dsp_;
  audio::VirtualDevice* device_ = nullptr;
};

}  // namespace devicesim
