/*
 * Computes, sample by sample, what a microphone at the seat of a box-shaped room picks up from the
 * device's speakers. SettingsOf turns the device state into gain, delay and filters per speaker;
 * Update parks the result as pending and Process takes it over at the start of a block. The room
 * side is fixed at construction: connected speakers get delayed taps and resonances, which Process
 * reads from a history ring per speaker. SoundTwin owns the virtual audio device whose callback
 * drives Process.
 */
#include "devicesim/sound_twin.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "audio/audio.h"
#include "eqfit/channel_bands.h"
#include "params/names.h"
#include "params/page_registry.h"

namespace devicesim {

namespace {

using eqmath::EqBandKind;

// The satellites' and subwoofer's own roll-off: a Butterworth second order.
constexpr double kDriverQ = std::numbers::sqrt2 / 2;
// Of a mode's resonance; a room's low modes ring for a few hundred milliseconds.
constexpr double kModeQ = 8;
// A mode's peak against the direct sound where both cosines are 1.
constexpr double kModeLevel = 1.0;

// An unknown name reads as 0.0 instead of failing: a volume then plays at 0 dB and a mute mask
// silences nothing.
double Value(const DeviceState& state, const std::string& name) {
  const params::NamedParameter* p = params::FindParameterName(name);
  return p ? state.Value(p->number, p->sub) : 0.0;
}

// Normalised to a0 = 1; false when the band is bypassed.
bool Stage(const eqmath::EqBand& band, std::array<double, 5>& out) {
  eqmath::Biquad c{};
  if (!eqmath::BandBiquad(band.kind, band.frequency, band.gain, band.q, c)) return false;
  out = {c.b0 / c.a0, c.b1 / c.a0, c.b2 / c.a0, c.a1 / c.a0, c.a2 / c.a0};
  return true;
}

double Distance(const Point& a, const Point& b) {
  return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z);
}

int Samples(double metres) {
  return static_cast<int>(std::lround(metres / kSoundSpeed * kTwinRate));
}

// Direct form II transposed, one stage.
inline double Run(const std::array<double, 5>& c, std::array<double, 2>& z, double x) {
  // y needs the old z[0], and the new z[0] needs the old z[1], so the order of these three lines
  // matters.
  const double y = c[0] * x + z[0];
  z[0] = c[1] * x - c[3] * y + z[1];
  z[1] = c[2] * x - c[4] * y;
  return y;
}

}  // namespace

// A row's position is the speaker index that the settings, the room's arrays and the histories
// share, so the rows cannot be reordered alone. The four surround rows take one common delay.
const std::array<TwinOutput, kTwinSpeakers>& TwinOutputs() {
  static const std::array<TwinOutput, kTwinSpeakers> outputs{{
      {"front-left", 0x01, TwinRoute::kLeft, "front-left", nullptr, false},
      {"front-right", 0x02, TwinRoute::kRight, "front-right", nullptr, false},
      {"centre", 0x04, TwinRoute::kSum, "centre", "centre.delay", false},
      {"rear-left", 0x08, TwinRoute::kLeft, "surround-left", "surround.delay", false},
      {"rear-right", 0x10, TwinRoute::kRight, "surround-right", "surround.delay", false},
      {"side-left", 0x20, TwinRoute::kLeft, "surround-left", "surround.delay", false},
      {"side-right", 0x40, TwinRoute::kRight, "surround-right", "surround.delay", false},
      {"subwoofer", 0x80, TwinRoute::kSum, "subwoofer", nullptr, true},
  }};
  return outputs;
}

double TwinDistance(const TwinRoom& room, int speaker) {
  return Distance(room.speakers.at(static_cast<size_t>(speaker)), room.seat);
}

int TwinDirectSamples(const TwinRoom& room, int speaker) {
  return Samples(TwinDistance(room, speaker));
}

double TwinDirectMs(const TwinRoom& room, int speaker) {
  return TwinDirectSamples(room, speaker) * 1000.0 / kTwinRate;
}

// Follows the 1/r gain of the direct tap: 1 m gives 0 dB, 2 m about -6 dB.
double TwinDirectDb(const TwinRoom& room, int speaker) {
  return -20 * std::log10(TwinDistance(room, speaker));
}

TwinSettings SettingsOf(const DeviceState& state) {
  TwinSettings settings{};
  const auto mute = static_cast<unsigned>(Value(state, "mute"));
  const bool singing = (static_cast<unsigned>(Value(state, "mode-flags")) & 1u) != 0;
  const params::ValueReader reader = [&state](int number, int sub) {
    return state.Value(number, sub);
  };
  for (size_t k = 0; k < kTwinSpeakers; ++k) {
    const TwinOutput& o = TwinOutputs()[k];
    TwinChannel& c = settings[k];
    c.on = (mute & o.muteBit) == 0;
    c.gain = static_cast<float>(std::pow(10.0, Value(state, std::string(o.name) + ".volume") / 20));
    // Rounded to whole milliseconds before the conversion to samples: 2.6 counts as 3 ms.
    if (o.delay) c.delay = static_cast<int>(std::lround(Value(state, o.delay))) * kTwinRate / 1000;
    const std::string eq = (singing ? "" : "movie.") + std::string(o.eqChannel);
    if (const params::EqChannel* channel = params::FindEqChannel(eq)) {
      const eqfit::ChannelBands bands = eqfit::BandsOfChannel(*channel, reader);
      // Corners come first so that Process can stop after cornerStages filters and leave out the
      // peaking ones where the room ignores the equaliser.
      for (const auto* list : {&bands.corners, &bands.peaking}) {
        for (const eqmath::EqBand& band : *list) {
          // The limit is tested before the slot is written. Bands beyond kMaxStages are dropped,
          // and a bypassed band takes no slot.
          if (c.stages < TwinChannel::kMaxStages && Stage(band, c.biquads[c.stages])) ++c.stages;
        }
        if (list == &bands.corners) c.cornerStages = c.stages;
      }
    }
  }
  return settings;
}

TwinDsp::TwinDsp(TwinRoom room) : room_(room) {
  for (size_t k = 0; k < kTwinSpeakers; ++k) {
    Speaker& s = speakers_[k];
    history_[k].assign(kRing, 0.0f);
    const bool sub = TwinOutputs()[k].subwoofer;
    Stage({sub ? EqBandKind::LowPass20k : EqBandKind::HighPass,
           sub ? kSubwooferCornerHz : kSatelliteCornerHz, 0, kDriverQ},
          s.driver);
    // The ring is allocated even so, because Process writes to it; without taps or modes the
    // speaker adds nothing to the microphone.
    if (!room_.connected[k]) continue;
    const Point& p = room_.speakers[k];
    const Point& seat = room_.seat;
    const double direct = Distance(p, seat);
    s.taps.push_back({Samples(direct), static_cast<float>(1 / direct)});
    // The image of the speaker in each of the six surfaces.
    const std::array<Point, 6> images{{{-p.x, p.y, p.z},
                                       {2 * room_.width - p.x, p.y, p.z},
                                       {p.x, -p.y, p.z},
                                       {p.x, 2 * room_.length - p.y, p.z},
                                       {p.x, p.y, -p.z},
                                       {p.x, p.y, 2 * room_.height - p.z}}};
    // A reflection travels as far as a straight line from the mirrored speaker: in a room 5 m
    // wide, x = 1 is mirrored to -1 and 9.
    for (const Point& image : images) {
      const double r = Distance(image, seat);
      s.taps.push_back({Samples(r), static_cast<float>(kWallReflection / r)});
    }
    // Axial modes: n half-waves along one dimension.
    const std::array<std::array<double, 3>, 3> axes{
        {{room_.width, p.x, seat.x}, {room_.length, p.y, seat.y}, {room_.height, p.z, seat.z}}};
    for (const auto& [size, at, heard] : axes) {
      // The frequency rises with n, so the break ends the loop. At 340 m/s, a 5 m dimension would
      // give 34, 68, 102 Hz.
      for (int n = 1;; ++n) {
        const double hz = kSoundSpeed * n / (2 * size);
        if (hz > kModeLimitHz) break;
        // Coupling at the speaker times coupling at the seat: full size at a wall, zero in the
        // middle for odd n. Opposite signs give a mode in antiphase.
        const double shape = std::cos(n * std::numbers::pi * at / size) *
                             std::cos(n * std::numbers::pi * heard / size);
        const double w = 2 * std::numbers::pi * hz / kTwinRate;
        const double alpha = std::sin(w) / (2 * kModeQ);
        const double a0 = 1 + alpha;
        const double g = kModeLevel * shape / direct;
        // A band-pass of unit peak scaled by g, which is thus the level at resonance. Its b1 is
        // zero, so Process has no such term.
        s.modes.push_back({Samples(direct), g * alpha / a0, -g * alpha / a0, -2 * std::cos(w) / a0,
                           (1 - alpha) / a0});
      }
    }
  }
}

// The filters are worked out before locking, so the lock covers little more than a copy. Setting
// the flag under it keeps Process from clearing it for a state not yet taken. Of several updates
// between two blocks, the last one counts.
void TwinDsp::Update(const DeviceState& state) {
  const TwinSettings settings = SettingsOf(state);
  std::lock_guard lock(pendingMutex_);
  pending_ = settings;
  changed_.store(true);
}

void TwinDsp::Process(const float* in, float* out, size_t frames) {
  if (changed_.load()) {
    // Never waits: a state arriving while this block plays is taken by the next one.
    std::unique_lock lock(pendingMutex_, std::try_to_lock);
    // Without the lock, changed_ stays set and this block plays the old settings.
    if (lock.owns_lock()) {
      active_ = pending_;
      changed_.store(false);
    }
  }
  for (size_t f = 0; f < frames; ++f) {
    const double left = in[3 * f], right = in[3 * f + 1];
    double mic = 0;
    for (size_t k = 0; k < kTwinSpeakers; ++k) {
      const TwinChannel& c = active_[k];
      const TwinRoute route = TwinOutputs()[k].route;
      double x = route == TwinRoute::kLeft    ? left
                 : route == TwinRoute::kRight ? right
                                              : (left + right) / 2;
      // A muted speaker feeds silence through its filters, so sound already in the ring still dies
      // away.
      x = c.on ? x * c.gain : 0.0;
      auto& z = state_[k];
      const int stages = room_.equaliserIgnored[k] ? c.cornerStages : c.stages;
      for (int s = 0; s < stages; ++s)
        x = Run(c.biquads[static_cast<size_t>(s)], z[static_cast<size_t>(s)], x);
      // The driver's memory sits after the equaliser's slots, so a changing number of stages never
      // touches it.
      x = Run(speakers_[k].driver, z[TwinChannel::kMaxStages], x);
      std::vector<float>& h = history_[k];
      h[write_] = static_cast<float>(x);
      // Adding kRing keeps the unsigned index from wrapping below zero; the mask needs a power of
      // two. With a ring of 8, write_ 2 and a delay of 5 read slot 5. A total delay of kRing or
      // more would read a newer sample.
      for (const Tap& t : speakers_[k].taps)
        mic += t.gain * h[(write_ + kRing - static_cast<size_t>(c.delay + t.delay)) & (kRing - 1)];
      for (Mode& m : speakers_[k].modes) {
        const double v = h[(write_ + kRing - static_cast<size_t>(c.delay + m.delay)) & (kRing - 1)];
        const double y = m.b0 * v + m.z1;
        m.z1 = -m.a1 * y + m.z2;
        m.z2 = m.b2 * v - m.a2 * y;
        mic += y;
      }
    }
    write_ = (write_ + 1) & (kRing - 1);
    out[2 * f] = static_cast<float>(mic);
    out[2 * f + 1] = in[3 * f + 2];
  }
}

SoundTwin::SoundTwin(TwinRoom room) : dsp_(room) {}

SoundTwin::~SoundTwin() {
  Stop();
}

std::optional<params::Text> SoundTwin::Start() {
  Stop();
  device_ = new audio::VirtualDevice;
  audio::DeviceNodes nodes;
  nodes.sinkName = kTwinSink;
  nodes.sinkDescription = "Veltrano simulated device input";
  // Three sink and two source positions match the strides of 3 and 2 in Process.
  nodes.sinkPositions = {"FL", "FR", "FC"};
  nodes.sourceName = kTwinSource;
  nodes.sourceDescription = "Veltrano simulated microphone";
  nodes.sourcePositions = {"FL", "FR"};
  // The callback holds this, so the object must stay in place until Stop has deleted the device.
  nodes.process = [this](const float* in, float* out, size_t frames) {
    dsp_.Process(in, out, frames);
  };
  return device_->Start(std::move(nodes));
}

void SoundTwin::Stop() {
  delete device_;
  device_ = nullptr;
}

}  // namespace devicesim
