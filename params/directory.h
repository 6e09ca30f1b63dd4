#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace params {

constexpr int kFirstParameter = 1;
constexpr int kLastParameter = 176;

enum class Encoding : uint8_t {
  kU8,         // one unsigned byte
  kS8,         // one signed byte
  kFrequency,  // two bytes big-endian, hertz
  kGain,       // signed byte, tenths of a decibel
  kQ,          // unsigned Q code
};

enum class Unit { kNone, kHz, kKHz, kDb, kMs, kQ };

// "Hz", "kHz", "dB", "ms", "Q" or "".
std::string_view UnitText(Unit unit);

// Which window shows the value.
enum class Owner : uint8_t {
  kNone,
  kControlBar,
  kMainWindow,
  kPageButtonBar,
  kMenu,
  kMicPage,
  kEffectPage,
  kFrontPages,        // both modes
  kSingingFrontPage,  // the singing front page only
  kCentrePages,
  kSurroundPages,
  kSubwooferPages,
  kFunctionPage,
  kMoviePages,    // by group or channel
  kSingingPages,  // by group or channel
};

// How a user change of the value is sent.
enum class SendKind : uint8_t {
  kNone,       // no owner, never sent
  kValue,      // SendValue(number - 1, value)
  kBandValue,  // SendBandValue(number - 1, channel, value)
  kFrequency,  // SendFrequency(number - 1, band, hertz)
  kGain,       // SendGain(number - 1, band, decibels)
  kQ,          // SendQ(number - 1, band, q)
  kReceiveOnly,
};

// One row per used parameter number: the one place that says what a parameter is, how it
// travels and what the window's control of it holds.
struct ParamInfo {
  int number;
  // The stable name of a single value ("music.volume"); of a table, the last part of its
  // entries' names, after the channel and band ("gain", see names.h). Empty for numbers no
  // window owns.
  std::string_view name;
  // What the window calls it ("音乐音量"); of a table, what each entry is ("增益"). Marked for
  // translation in kTextContext (params/text.h): shown in the user's language.
  std::string_view caption;
  int subCount;       // sub-indices 0..subCount-1
  Encoding encoding;  // wire form; signedness is the full-state block's
  Owner owner;
  SendKind send;
  Unit unit;  // of the filter tables, of channels 0..4 (see UnitOf)
  // Range of the control that shows the value (for the filter tables, of channels 0..4; see
  // RangeOf); 0..0 where no control shows it.
  double minimum;
  double maximum;
};

// Every used number 1..37, 91..140, 151..176 in ascending order.
std::span<const ParamInfo> ParameterDirectory();
// nullptr for unused numbers (38..90, 141..150) and numbers outside 1..176.
const ParamInfo* FindParameter(int number);
// True when (number, sub) names a parameter of the directory.
bool IsValidAddress(int number, int sub);
// What the control showing an address can hold; a value from the device or a file outside it
// is never shown.
struct ValueRange {
  double minimum;
  double maximum;
  bool Contains(double value) const;
};
// nullopt where no control shows the address, so that any value is taken there: numbers no
// window owns, the two singing equaliser groups no page draws, and addresses that do not exist.
std::optional<ValueRange> RangeOf(int number, int sub);
// The unit of an address: the parameter's, but the subwoofer's low-pass is in hertz.
Unit UnitOf(int number, int sub);
// True when the value fits the address's range or the address has none.
bool FitsRange(int number, int sub, double value);
// True for a parameter the user edits: a window owns it and sends it.
inline bool IsUserEditable(const ParamInfo& p) {
  return p.send != SendKind::kNone && p.send != SendKind::kReceiveOnly;
}
bool IsUserEditable(int number, int sub);
// One integer per address, ordered by number then sub-index, for lookups keyed by address.
constexpr int AddressKey(int number, int sub) {
  return (number << 8) | (sub & 0xFF);
}

// Equaliser groups: frequency, gain and Q numbers of one channel group.
struct EqGroup {
  int frequency;
  int gain;
  int q;
  int bands;
};
// Movie groups 0..5 (front left, front right, centre, surround left, surround right, subwoofer).
constexpr EqGroup MovieEqGroup(int group) {
  return {91 + group, 97 + group, 103 + group, 6};
}
// Singing groups 0..8 (as movie, then 6 none, 7 microphone, 8 none).
constexpr EqGroup SingEqGroup(int group) {
  return {109 + group, 118 + group, 127 + group, 8};
}

// Filter channel numbering of 136..139.
enum FilterChannel : int {
  kFrontLeft = 0,
  kFrontRight = 1,
  kCentre = 2,
  kSurroundLeft = 3,
  kSurroundRight = 4,
  kSubwoofer = 5,
};

// Named numbers used across the program.
namespace num {
constexpr int kMusicVolume = 1;
constexpr int kMicVolume = 10;
constexpr int kAudioSource = 17;
constexpr int kStoreToSlot = 22;
constexpr int kModeFlags = 23;
constexpr int kMusicLimit = 24;
constexpr int kMicLimit = 25;
constexpr int kPresetSlot = 26;
constexpr int kLockState = 27;
constexpr int kMuteBits = 30;
constexpr int kStreamFormat = 36;
constexpr int kMovieHighPass = 136;
constexpr int kMovieLowPass = 137;
constexpr int kSingHighPass = 138;
constexpr int kSingLowPass = 139;
constexpr int kLinkFlag = 140;
constexpr int kEffectVolume = 172;
constexpr int kEffectLimit = 173;
constexpr int kMicPhase = 176;
}  // namespace num

}  // namespace params
