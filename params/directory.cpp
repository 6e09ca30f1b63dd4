#include "params/directory.h"

#include <array>

namespace params {

namespace {

using E = Encoding;
using O = Owner;
using S = SendKind;

// Ranges of numbers that share one description.
struct Row {
  int first;
  int last;
  std::string_view name;
  int subCount;
  Encoding encoding;
  Owner owner;
  SendKind send;
  double minimum;
  double maximum;
};

constexpr Row kRows[] = {
    {1, 1, "MusicVolume", 1, E::kU8, O::kControlBar, S::kValue, 0, 63},
    {2, 3, "", 1, E::kS8, O::kFrontPages, S::kValue, -10, 10},
    {4, 4, "CentreVolume", 1, E::kS8, O::kCentrePages, S::kValue, -10, 10},
    {5, 8, "", 1, E::kS8, O::kSurroundPages, S::kValue, -10, 10},
    {9, 9, "SubwooferVolume", 1, E::kS8, O::kSubwooferPages, S::kValue, -10, 10},
    {10, 10, "MicVolume", 1, E::kU8, O::kControlBar, S::kValue, 0, 42},
    {11, 14, "", 1, E::kS8, O::kEffectPage, S::kValue, -10, 10},
    {15, 15, "CentreDelay", 1, E::kU8, O::kCentrePages, S::kValue, 0, 20},
    {16, 16, "SurroundDelay", 1, E::kU8, O::kSurroundPages, S::kValue, 0, 20},
    {17, 17, "AudioSource", 1, E::kU8, O::kControlBar, S::kValue, 0, 6},
    {18, 18, "ChannelSwitch", 1, E::kU8, O::kSingingFrontPage, S::kValue, 0, 3},
    {19, 19, "PitchShift", 1, E::kS8, O::kSingingFrontPage, S::kValue, -5, 5},
    {20, 20, "MicFeedbackMode", 1, E::kU8, O::kMicPage, S::kValue, 0, 3},
    {21, 21, "", 1, E::kU8, O::kNone, S::kNone, 0, 0},
    {22, 22, "StoreToSlot", 1, E::kU8, O::kMenu, S::kValue, 0, 4},
    {23, 23, "ModeFlags", 1, E::kU8, O::kMainWindow, S::kValue, 0, 255},
    {24, 24, "MusicLimit", 1, E::kU8, O::kControlBar, S::kValue, 0, 63},
    {25, 25, "MicLimit", 1, E::kU8, O::kControlBar, S::kValue, 0, 42},
    {26, 26, "PresetSlot", 1, E::kU8, O::kMainWindow, S::kReceiveOnly, 0, 4},
    {27, 27, "LockState", 1, E::kU8, O::kMainWindow, S::kValue, 0, 1},
    {28, 29, "", 1, E::kS8, O::kNone, S::kNone, 0, 0},
    {30, 30, "MuteBits", 1, E::kU8, O::kPageButtonBar, S::kValue, 0, 255},
    {31, 31, "ListeningMode", 1, E::kU8, O::kFunctionPage, S::kValue, 0, 11},
    {32, 32, "EffectMode", 1, E::kU8, O::kFunctionPage, S::kValue, 1, 4},
    {33, 33, "SpeakerSize", 1, E::kU8, O::kFunctionPage, S::kValue, 1, 2},
    {34, 34, "DynamicCompression", 1, E::kU8, O::kFunctionPage, S::kValue, 0, 3},
    {35, 35, "NoiseTest", 1, E::kU8, O::kFunctionPage, S::kValue, 0, 255},
    // The indicator names the codes 0..11; 0 ("NO DATA") is also what it shows before a report.
    {36, 36, "StreamFormat", 1, E::kU8, O::kControlBar, S::kReceiveOnly, 0, 11},
    {37, 37, "", 1, E::kU8, O::kNone, S::kNone, 0, 0},
    // The band editors: frequency entry, gain fader and entry, Q arrows and entry.
    {91, 96, "MoviePeqFrequency", 6, E::kFrequency, O::kMoviePages, S::kFrequency, 0, 20000},
    {97, 102, "MoviePeqGain", 6, E::kGain, O::kMoviePages, S::kGain, -10, 10},
    {103, 108, "MoviePeqQ", 6, E::kQ, O::kMoviePages, S::kQ, 0.3, 8},
    {109, 117, "SingPeqFrequency", 8, E::kFrequency, O::kSingingPages, S::kFrequency, 0, 20000},
    {118, 126, "SingPeqGain", 8, E::kGain, O::kSingingPages, S::kGain, -10, 10},
    {127, 135, "SingPeqQ", 8, E::kQ, O::kSingingPages, S::kQ, 0.3, 8},
    {136, 136, "MovieHighPass", 6, E::kU8, O::kMoviePages, S::kBandValue, 20, 200},
    {137, 137, "MovieLowPass", 6, E::kU8, O::kMoviePages, S::kBandValue, 6, 20},
    {138, 138, "SingHighPass", 6, E::kU8, O::kSingingPages, S::kBandValue, 20, 200},
    {139, 139, "SingLowPass", 6, E::kU8, O::kSingingPages, S::kBandValue, 6, 20},
    {140, 140, "LinkFlag", 1, E::kU8, O::kMainWindow, S::kValue, 0, 1},
    {151, 151, "", 1, E::kU8, O::kNone, S::kNone, 0, 0},
    {152, 152, "EchoDelay", 1, E::kU8, O::kEffectPage, S::kValue, 0, 250},
    {153, 153, "EchoRepeats", 1, E::kU8, O::kEffectPage, S::kValue, 0, 40},
    {154, 154, "EchoGain", 1, E::kU8, O::kEffectPage, S::kValue, 0, 40},
    {155, 155, "ReverbDelay", 1, E::kU8, O::kEffectPage, S::kValue, 0, 40},
    {156, 156, "ReverbGain", 1, E::kU8, O::kEffectPage, S::kValue, 0, 40},
    {157, 157, "ReverbLowPass", 1, E::kU8, O::kEffectPage, S::kValue, 4, 16},
    {158, 158, "MicDirectLowPass", 1, E::kU8, O::kEffectPage, S::kValue, 6, 16},
    {159, 159, "MicDirectHighPass", 1, E::kU8, O::kEffectPage, S::kValue, 20, 100},
    {160, 160, "MicEffectLowPass", 1, E::kU8, O::kEffectPage, S::kValue, 6, 16},
    {161, 161, "MicEffectHighPass", 1, E::kU8, O::kEffectPage, S::kValue, 20, 100},
    {162, 162, "ToneLowGain", 1, E::kS8, O::kEffectPage, S::kValue, -10, 10},
    {163, 163, "ToneMidGain", 1, E::kS8, O::kEffectPage, S::kValue, -10, 10},
    {164, 164, "ToneHighGain", 1, E::kS8, O::kEffectPage, S::kValue, -10, 10},
    {165, 165, "MicNoiseGate", 1, E::kU8, O::kEffectPage, S::kValue, 0, 40},
    {166, 166, "", 1, E::kU8, O::kNone, S::kNone, 0, 0},
    {167, 167, "MicOutHighPass", 1, E::kU8, O::kMicPage, S::kValue, 20, 200},
    {168, 169, "", 1, E::kU8, O::kNone, S::kNone, 0, 0},
    {170, 170, "MicOutLowPass", 1, E::kU8, O::kMicPage, S::kValue, 6, 20},
    {171, 171, "", 1, E::kU8, O::kNone, S::kNone, 0, 0},
    {172, 172, "EffectVolume", 1, E::kU8, O::kControlBar, S::kValue, 0, 40},
    {173, 173, "EffectLimit", 1, E::kU8, O::kControlBar, S::kValue, 0, 40},
    {174, 175, "", 1, E::kU8, O::kNone, S::kNone, 0, 0},
    {176, 176, "MicPhase", 1, E::kU8, O::kMainWindow, S::kValue, 0, 15},
};

// Names of the numbers that a range row covers one by one.
constexpr std::string_view kSingleNames[] = {
    "FrontLeftVolume", "FrontRightVolume",                                       // 2, 3
    "RearLeftVolume",  "RearRightVolume",  "SideLeftVolume", "SideRightVolume",  // 5..8
    "FrontMicVolume",  "CentreMicVolume",  "RearMicVolume",  "SideMicVolume",    // 11..14
};

constexpr std::string_view NameOf(const Row& row, int number) {
  if (!row.name.empty() || row.owner == O::kNone) return row.name;
  if (number <= 3) return kSingleNames[number - 2];
  if (number <= 8) return kSingleNames[number - 5 + 2];
  return kSingleNames[number - 11 + 6];
}

constexpr int CountNumbers() {
  int n = 0;
  for (const Row& r : kRows)
    n += r.last - r.first + 1;
  return n;
}

constexpr auto BuildTable() {
  std::array<ParamInfo, CountNumbers()> table{};
  size_t i = 0;
  for (const Row& r : kRows) {
    for (int n = r.first; n <= r.last; ++n) {
      table[i++] =
          ParamInfo{n, NameOf(r, n), r.subCount, r.encoding, r.owner, r.send, r.minimum, r.maximum};
    }
  }
  return table;
}

constexpr auto kTable = BuildTable();

constexpr auto BuildIndex() {
  std::array<int16_t, kLastParameter + 1> index{};
  for (auto& v : index)
    v = -1;
  for (size_t i = 0; i < kTable.size(); ++i)
    index[kTable[i].number] = static_cast<int16_t>(i);
  return index;
}

constexpr auto kIndex = BuildIndex();

}  // namespace

std::span<const ParamInfo> ParameterDirectory() {
  return kTable;
}

const ParamInfo* FindParameter(int number) {
  if (number < kFirstParameter || number > kLastParameter) return nullptr;
  const int i = kIndex[number];
  return i < 0 ? nullptr : &kTable[i];
}

bool IsValidAddress(int number, int sub) {
  const ParamInfo* p = FindParameter(number);
  return p && sub >= 0 && sub < p->subCount;
}

bool ValueRange::Contains(double value) const {
  // Decoded values sit on their codec's grid; the margin only absorbs the division's rounding.
  constexpr double kMargin = 1e-9;
  return value >= minimum - kMargin && value <= maximum + kMargin;
}

std::optional<ValueRange> RangeOf(int number, int sub) {
  const ParamInfo* p = FindParameter(number);
  if (!p || p->owner == Owner::kNone || sub < 0 || sub >= p->subCount) return std::nullopt;
  for (int spare : {6, 8}) {
    const EqGroup g = SingEqGroup(spare);
    if (number == g.frequency || number == g.gain || number == g.q) return std::nullopt;
  }
  // The subwoofer's low-pass is in hertz like its high-pass; the other channels' in kilohertz.
  const bool lowPass = number == num::kMovieLowPass || number == num::kSingLowPass;
  if (lowPass && sub == kSubwoofer) return ValueRange{20, 200};
  return ValueRange{p->minimum, p->maximum};
}

bool FitsRange(int number, int sub, double value) {
  const std::optional<ValueRange> range = RangeOf(number, sub);
  return !range || range->Contains(value);
}

bool IsUserEditable(int number, int sub) {
  return IsValidAddress(number, sub) && IsUserEditable(*FindParameter(number));
}

}  // namespace params
