/*
 * Expands a compact list of device parameters into two compile-time tables and answers questions
 * about a number and its sub-address from them. kRows has one row per parameter or run of
 * parameters, BuildTable turns it into kTable with one entry per number, and BuildIndex maps each
 * number to its place there. Lookups go through FindParameter; the checks for address, range, unit
 * and editing build on it and add the exceptions that a row cannot express. Nothing is written at
 * run time, so the functions need no setup and no particular calling order.
 */
#include "params/directory.h"

#include <array>

#include "params/text.h"

namespace params {

namespace {

using E = Encoding;
using O = Owner;
using S = SendKind;
using U = Unit;

// One number, or a run of numbers that share one description (the equaliser groups).
struct Row {
  int first;
  int last = 0;  // 0: the row is the one number first
  // Not unique: frequency, gain, q, highpass and lowpass each appear on a movie row and on a
  // singing row, so the number or the owner is needed to tell them apart. It stays empty on rows
  // without an owner.
  std::string_view name = {};
  // Holds the untranslated source text. QT_TRANSLATE_NOOP only marks the literal for extraction,
  // so a translation has to be looked up later under the same context, veltrano.
  std::string_view caption = {};
  // Valid subs run from 0 to subCount - 1. What a sub selects depends on the row: on the singing
  // pages it is one of eight bands for frequency, gain and Q, but one of six channels for 138 and
  // 139.
  int subCount = 1;
  // A row whose minimum is below zero needs a signed encoding, kS8 or kGain; the default suits
  // values from 0 to 255.
  Encoding encoding = Encoding::kU8;
  // Left at kNone, the number is still listed and addressable, but RangeOf reports no limits for
  // it.
  Owner owner = Owner::kNone;
  SendKind send = SendKind::kNone;
  Unit unit = Unit::kNone;
  // Both limits are inclusive and given in decoded units, not in device codes: a gain row says -10
  // to 10 dB although its codes run from -100 to 100.
  double minimum = 0;
  double maximum = 0;

  // Zero can serve as the mark for a single number because no row starts there: {.first = 21} ends
  // at 21, and {.first = 28, .last = 29} covers two numbers.
  constexpr int Last() const { return last == 0 ? first : last; }
};

// Names are part of the file and script interface: never rename one, only add new ones.
constexpr Row kRows[] = {
    {.first = 1,
     .name = "music.volume",
     .caption = QT_TRANSLATE_NOOP("veltrano", "音乐音量"),
     .owner = O::kControlBar,
     .send = S::kValue,
     .maximum = 63},
    {.first = 2,
     .name = "front-left.volume",
     .caption = QT_TRANSLATE_NOOP("veltrano", "左声道音量"),
     .encoding = E::kS8,
     .owner = O::kFrontPages,
     .send = S::kValue,
     .minimum = -10,
     .maximum = 10},
    {.first = 3,
     .name = "front-right.volume",
     .caption = QT_TRANSLATE_NOOP("veltrano", "右声道音量"),
     .encoding = E::kS8,
     .owner = O::kFrontPages,
     .send = S::kValue,
     .minimum = -10,
     .maximum = 10},
    {.first = 4,
     .name = "centre.volume",
     .caption = QT_TRANSLATE_NOOP("veltrano", "中置音量"),
     .encoding = E::kS8,
     .owner = O::kCentrePages,
     .send = S::kValue,
     .minimum = -10,
     .maximum = 10},
    {.first = 5,
     .name = "rear-left.volume",
     .caption = QT_TRANSLATE_NOOP("veltrano", "后环左音量"),
     .encoding = E::kS8,
     .owner = O::kSurroundPages,
     .send = S::kValue,
     .minimum = -10,
     .maximum = 10},
    {.first = 6,
     .name = "rear-right.volume",
     .caption = QT_TRANSLATE_NOOP("veltrano", "后环右音量"),
     .encoding = E::kS8,
     .owner = O::kSurroundPages,
     .send = S::kValue,
     .minimum = -10,
     .maximum = 10},
    {.first = 7,
     .name = "side-left.volume",
     .caption = QT_TRANSLATE_NOOP("veltrano", "侧环左音量"),
     .encoding = E::kS8,
     .owner = O::kSurroundPages,
     .send = S::kValue,
     .minimum = -10,
     .maximum = 10},
    {.first = 8,
     .name = "side-right.volume",
     .caption = QT_TRANSLATE_NOOP("veltrano", "侧环右音量"),
     .encoding = E::kS8,
     .owner = O::kSurroundPages,
     .send = S::kValue,
     .minimum = -10,
     .maximum = 10},
    {.first = 9,
     .name = "subwoofer.volume",
     .caption = QT_TRANSLATE_NOOP("veltrano", "超重低音音量"),
     .encoding = E::kS8,
     .owner = O::kSubwooferPages,
     .send = S::kValue,
     .minimum = -10,
     .maximum = 10},
    {.first = 10,
     .name = "mic.volume",
     .caption = QT_TRANSLATE_NOOP("veltrano", "话筒音量"),
     .owner = O::kControlBar,
     .send = S::kValue,
     .maximum = 42},
    {.first = 11,
     .name = "effect.mic-front.volume",
     .caption = QT_TRANSLATE_NOOP("veltrano", "前置话筒音量"),
     .encoding = E::kS8,
     .owner = O::kEffectPage,
     .send = S::kValue,
     .minimum = -10,
     .maximum = 10},
    {.first = 12,
     .name = "effect.mic-centre.volume",
     .caption = QT_TRANSLATE_NOOP("veltrano", "中置话筒音量"),
     .encoding = E::kS8,
     .owner = O::kEffectPage,
     .send = S::kValue,
     .minimum = -10,
     .maximum = 10},
    {.first = 13,
     .name = "effect.mic-rear.volume",
     .caption = QT_TRANSLATE_NOOP("veltrano", "后环话筒音量"),
     .encoding = E::kS8,
     .owner = O::kEffectPage,
     .send = S::kValue,
     .minimum = -10,
     .maximum = 10},
    {.first = 14,
     .name = "effect.mic-side.volume",
     .caption = QT_TRANSLATE_NOOP("veltrano", "侧环话筒音量"),
     .encoding = E::kS8,
     .owner = O::kEffectPage,
     .send = S::kValue,
     .minimum = -10,
     .maximum = 10},
    {.first = 15,
     .name = "centre.delay",
     .caption = QT_TRANSLATE_NOOP("veltrano", "中置延时"),
     .owner = O::kCentrePages,
     .send = S::kValue,
     .unit = U::kMs,
     .maximum = 20},
    {.first = 16,
     .name = "surround.delay",
     .caption = QT_TRANSLATE_NOOP("veltrano", "环绕延时"),
     .owner = O::kSurroundPages,
     .send = S::kValue,
     .unit = U::kMs,
     .maximum = 20},
    {.first = 17,
     .name = "source",
     .caption = QT_TRANSLATE_NOOP("veltrano", "音源输入"),
     .owner = O::kControlBar,
     .send = S::kValue,
     .maximum = 6},
    {.first = 18,
     .name = "front.channel-switch",
     .caption = QT_TRANSLATE_NOOP("veltrano", "声道切换"),
     .owner = O::kSingingFrontPage,
     .send = S::kValue,
     .maximum = 3},
    {.first = 19,
     .name = "front.pitch",
     .caption = QT_TRANSLATE_NOOP("veltrano", "变调"),
     .encoding = E::kS8,
     .owner = O::kSingingFrontPage,
     .send = S::kValue,
     .minimum = -5,
     .maximum = 5},
    {.first = 20,
     .name = "mic.feedback-mode",
     .caption = QT_TRANSLATE_NOOP("veltrano", "话筒反馈模式"),
     .owner = O::kMicPage,
     .send = S::kValue,
     .maximum = 3},
    {.first = 21},
    {.first = 22,
     .name = "preset.store",
     .caption = QT_TRANSLATE_NOOP("veltrano", "保存到预设"),
     .owner = O::kMenu,
     .send = S::kValue,
     .maximum = 4},
    {.first = 23,
     .name = "mode-flags",
     .caption = QT_TRANSLATE_NOOP("veltrano", "模式标志"),
     .owner = O::kMainWindow,
     .send = S::kValue,
     .maximum = 255},
    {.first = 24,
     .name = "music.limit",
     .caption = QT_TRANSLATE_NOOP("veltrano", "音乐音量上限"),
     .owner = O::kControlBar,
     .send = S::kValue,
     .maximum = 63},
    {.first = 25,
     .name = "mic.limit",
     .caption = QT_TRANSLATE_NOOP("veltrano", "话筒音量上限"),
     .owner = O::kControlBar,
     .send = S::kValue,
     .maximum = 42},
    {.first = 26,
     .name = "preset.slot",
     .caption = QT_TRANSLATE_NOOP("veltrano", "当前预设"),
     .owner = O::kMainWindow,
     .send = S::kReceiveOnly,
     .maximum = 4},
    {.first = 27,
     .name = "lock",
     .caption = QT_TRANSLATE_NOOP("veltrano", "锁键"),
     .owner = O::kMainWindow,
     .send = S::kValue,
     .maximum = 1},
    {.first = 28, .last = 29, .encoding = E::kS8},
    {.first = 30,
     .name = "mute",
     .caption = QT_TRANSLATE_NOOP("veltrano", "静音"),
     .owner = O::kPageButtonBar,
     .send = S::kValue,
     .maximum = 255},
    {.first = 31,
     .name = "function.listening-mode",
     .caption = QT_TRANSLATE_NOOP("veltrano", "聆听模式"),
     .owner = O::kFunctionPage,
     .send = S::kValue,
     .maximum = 11},
    {.first = 32,
     .name = "function.effect-mode",
     .caption = QT_TRANSLATE_NOOP("veltrano", "效果模式"),
     .owner = O::kFunctionPage,
     .send = S::kValue,
     .minimum = 1,
     .maximum = 4},
    {.first = 33,
     .name = "function.speaker-size",
     .caption = QT_TRANSLATE_NOOP("veltrano", "大小喇叭"),
     .owner = O::kFunctionPage,
     .send = S::kValue,
     .minimum = 1,
     .maximum = 2},
    {.first = 34,
     .name = "function.compression",
     .caption = QT_TRANSLATE_NOOP("veltrano", "动态压缩"),
     .owner = O::kFunctionPage,
     .send = S::kValue,
     .maximum = 3},
    {.first = 35,
     .name = "function.noise-test",
     .caption = QT_TRANSLATE_NOOP("veltrano", "噪声测试"),
     .owner = O::kFunctionPage,
     .send = S::kValue,
     .maximum = 255},
    // The indicator names the codes 0..11; 0 ("NO DATA") is also what it shows before a report.
    {.first = 36,
     .name = "stream-format",
     .caption = QT_TRANSLATE_NOOP("veltrano", "码流格式"),
     .owner = O::kControlBar,
     .send = S::kReceiveOnly,
     .maximum = 11},
    {.first = 37},
    // The band editors: frequency entry, gain fader and entry, Q arrows and entry.
    {.first = 91,
     .last = 96,
     .name = "frequency",
     .caption = QT_TRANSLATE_NOOP("veltrano", "频率"),
     .subCount = 6,
     .encoding = E::kFrequency,
     .owner = O::kMoviePages,
     .send = S::kFrequency,
     .unit = U::kHz,
     .maximum = 20000},
    {.first = 97,
     .last = 102,
     .name = "gain",
     .caption = QT_TRANSLATE_NOOP("veltrano", "增益"),
     .subCount = 6,
     .encoding = E::kGain,
     .owner = O::kMoviePages,
     .send = S::kGain,
     .unit = U::kDb,
     .minimum = -10,
     .maximum = 10},
    {.first = 103,
     .last = 108,
     .name = "q",
     .caption = QT_TRANSLATE_NOOP("veltrano", "Q值"),
     .subCount = 6,
     .encoding = E::kQ,
     .owner = O::kMoviePages,
     .send = S::kQ,
     .unit = U::kQ,
     .minimum = 0.3,
     .maximum = 8},
    {.first = 109,
     .last = 117,
     .name = "frequency",
     .caption = QT_TRANSLATE_NOOP("veltrano", "频率"),
     .subCount = 8,
     .encoding = E::kFrequency,
     .owner = O::kSingingPages,
     .send = S::kFrequency,
     .unit = U::kHz,
     .maximum = 20000},
    {.first = 118,
     .last = 126,
     .name = "gain",
     .caption = QT_TRANSLATE_NOOP("veltrano", "增益"),
     .subCount = 8,
     .encoding = E::kGain,
     .owner = O::kSingingPages,
     .send = S::kGain,
     .unit = U::kDb,
     .minimum = -10,
     .maximum = 10},
    {.first = 127,
     .last = 135,
     .name = "q",
     .caption = QT_TRANSLATE_NOOP("veltrano", "Q值"),
     .subCount = 8,
     .encoding = E::kQ,
     .owner = O::kSingingPages,
     .send = S::kQ,
     .unit = U::kQ,
     .minimum = 0.3,
     .maximum = 8},
    {.first = 136,
     .name = "highpass",
     .caption = QT_TRANSLATE_NOOP("veltrano", "高通"),
     .subCount = 6,
     .owner = O::kMoviePages,
     .send = S::kBandValue,
     .unit = U::kHz,
     .minimum = 20,
     .maximum = 200},
    {.first = 137,
     .name = "lowpass",
     .caption = QT_TRANSLATE_NOOP("veltrano", "低通"),
     .subCount = 6,
     .owner = O::kMoviePages,
     .send = S::kBandValue,
     .unit = U::kKHz,
     .minimum = 6,
     .maximum = 20},
    {.first = 138,
     .name = "highpass",
     .caption = QT_TRANSLATE_NOOP("veltrano", "高通"),
     .subCount = 6,
     .owner = O::kSingingPages,
     .send = S::kBandValue,
     .unit = U::kHz,
     .minimum = 20,
     .maximum = 200},
    {.first = 139,
     .name = "lowpass",
     .caption = QT_TRANSLATE_NOOP("veltrano", "低通"),
     .subCount = 6,
     .owner = O::kSingingPages,
     .send = S::kBandValue,
     .unit = U::kKHz,
     .minimum = 6,
     .maximum = 20},
    {.first = 140,
     .name = "link",
     .caption = QT_TRANSLATE_NOOP("veltrano", "联调模式"),
     .owner = O::kMainWindow,
     .send = S::kValue,
     .maximum = 1},
    {.first = 151},
    {.first = 152,
     .name = "effect.echo.delay",
     .caption = QT_TRANSLATE_NOOP("veltrano", "Echo回响延时"),
     .owner = O::kEffectPage,
     .send = S::kValue,
     .unit = U::kMs,
     .maximum = 250},
    {.first = 153,
     .name = "effect.echo.repeats",
     .caption = QT_TRANSLATE_NOOP("veltrano", "Echo回响次数"),
     .owner = O::kEffectPage,
     .send = S::kValue,
     .maximum = 40},
    {.first = 154,
     .name = "effect.echo.gain",
     .caption = QT_TRANSLATE_NOOP("veltrano", "Echo回响增益"),
     .owner = O::kEffectPage,
     .send = S::kValue,
     .unit = U::kDb,
     .maximum = 40},
    {.first = 155,
     .name = "effect.reverb.delay",
     .caption = QT_TRANSLATE_NOOP("veltrano", "Rev混响延时"),
     .owner = O::kEffectPage,
     .send = S::kValue,
     .unit = U::kMs,
     .maximum = 40},
    {.first = 156,
     .name = "effect.reverb.gain",
     .caption = QT_TRANSLATE_NOOP("veltrano", "Rev混响增益"),
     .owner = O::kEffectPage,
     .send = S::kValue,
     .unit = U::kDb,
     .maximum = 40},
    {.first = 157,
     .name = "effect.reverb.lowpass",
     .caption = QT_TRANSLATE_NOOP("veltrano", "Rev混响低通"),
     .owner = O::kEffectPage,
     .send = S::kValue,
     .unit = U::kKHz,
     .minimum = 4,
     .maximum = 16},
    {.first = 158,
     .name = "effect.mic-direct.lowpass",
     .caption = QT_TRANSLATE_NOOP("veltrano", "话筒直达低通"),
     .owner = O::kEffectPage,
     .send = S::kValue,
     .unit = U::kKHz,
     .minimum = 6,
     .maximum = 16},
    {.first = 159,
     .name = "effect.mic-direct.highpass",
     .caption = QT_TRANSLATE_NOOP("veltrano", "话筒直达高通"),
     .owner = O::kEffectPage,
     .send = S::kValue,
     .unit = U::kHz,
     .minimum = 20,
     .maximum = 100},
    {.first = 160,
     .name = "effect.mic-effect.lowpass",
     .caption = QT_TRANSLATE_NOOP("veltrano", "话筒效果低通"),
     .owner = O::kEffectPage,
     .send = S::kValue,
     .unit = U::kKHz,
     .minimum = 6,
     .maximum = 16},
    {.first = 161,
     .name = "effect.mic-effect.highpass",
     .caption = QT_TRANSLATE_NOOP("veltrano", "话筒效果高通"),
     .owner = O::kEffectPage,
     .send = S::kValue,
     .unit = U::kHz,
     .minimum = 20,
     .maximum = 100},
    {.first = 162,
     .name = "effect.low.gain",
     .caption = QT_TRANSLATE_NOOP("veltrano", "效果 低音 增益"),
     .encoding = E::kS8,
     .owner = O::kEffectPage,
     .send = S::kValue,
     .unit = U::kDb,
     .minimum = -10,
     .maximum = 10},
    {.first = 163,
     .name = "effect.mid.gain",
     .caption = QT_TRANSLATE_NOOP("veltrano", "效果 中音 增益"),
     .encoding = E::kS8,
     .owner = O::kEffectPage,
     .send = S::kValue,
     .unit = U::kDb,
     .minimum = -10,
     .maximum = 10},
    {.first = 164,
     .name = "effect.high.gain",
     .caption = QT_TRANSLATE_NOOP("veltrano", "效果 高音 增益"),
     .encoding = E::kS8,
     .owner = O::kEffectPage,
     .send = S::kValue,
     .unit = U::kDb,
     .minimum = -10,
     .maximum = 10},
    {.first = 165,
     .name = "effect.noise-gate",
     .caption = QT_TRANSLATE_NOOP("veltrano", "话筒噪声门"),
     .owner = O::kEffectPage,
     .send = S::kValue,
     .maximum = 40},
    {.first = 166},
    {.first = 167,
     .name = "mic.highpass",
     .caption = QT_TRANSLATE_NOOP("veltrano", "话筒输出高通"),
     .owner = O::kMicPage,
     .send = S::kValue,
     .unit = U::kHz,
     .minimum = 20,
     .maximum = 200},
    {.first = 168, .last = 169},
    {.first = 170,
     .name = "mic.lowpass",
     .caption = QT_TRANSLATE_NOOP("veltrano", "话筒输出低通"),
     .owner = O::kMicPage,
     .send = S::kValue,
     .unit = U::kKHz,
     .minimum = 6,
     .maximum = 20},
    {.first = 171},
    {.first = 172,
     .name = "effect.volume",
     .caption = QT_TRANSLATE_NOOP("veltrano", "效果音量"),
     .owner = O::kControlBar,
     .send = S::kValue,
     .maximum = 40},
    {.first = 173,
     .name = "effect.limit",
     .caption = QT_TRANSLATE_NOOP("veltrano", "效果音量上限"),
     .owner = O::kControlBar,
     .send = S::kValue,
     .maximum = 40},
    {.first = 174, .last = 175},
    {.first = 176,
     .name = "mic.phase",
     .caption = QT_TRANSLATE_NOOP("veltrano", "话筒相位调节"),
     .owner = O::kMainWindow,
     .send = S::kValue,
     .maximum = 15},
};

// Gives the array size that BuildTable needs as a constant. The rows cover 1 to 37, 91 to 140 and
// 151 to 176, which makes 37 + 50 + 26 = 113 entries.
constexpr int CountNumbers() {
  int n = 0;
  for (const Row& r : kRows)
    n += r.Last() - r.first + 1;
  return n;
}

// Copies a row's description into one entry for each number of its run, so numbers 91 to 96 get
// six entries that differ only in number. CountNumbers walks the same rows with the same Last(),
// which is why the entries exactly fill the array.
constexpr auto BuildTable() {
  std::array<ParamInfo, CountNumbers()> table{};
  size_t i = 0;
  for (const Row& r : kRows) {
    // The upper bound is inclusive, so a row for a single number still produces one entry.
    for (int n = r.first; n <= r.Last(); ++n) {
      table[i++] = ParamInfo{.number = n,
                             .name = r.name,
                             .caption = r.caption,
                             .subCount = r.subCount,
                             .encoding = r.encoding,
                             .owner = r.owner,
                             .send = r.send,
                             .unit = r.unit,
                             .minimum = r.minimum,
                             .maximum = r.maximum};
    }
  }
  return table;
}

constexpr auto kTable = BuildTable();

// Inverts kTable, so that a lookup by number takes one array access instead of a search. Each
// number should stand in one row only: with a duplicate, the later entry would win here while both
// stayed in the table.
constexpr auto BuildIndex() {
  // Indexed by the number itself, hence the extra slot. A row beyond kLastParameter would write
  // out of bounds, which the compiler rejects because the index is evaluated as a constant.
  std::array<int16_t, kLastParameter + 1> index{};
  // Zero would not do as the mark for an absent number, since position 0 belongs to parameter 1.
  // Gaps such as 38 to 90 keep the -1.
  for (auto& v : index)
    v = -1;
  // Positions and numbers drift apart after the first gap: number 91 is at position 37, and number
  // 151 at position 87.
  for (size_t i = 0; i < kTable.size(); ++i)
    index[kTable[i].number] = static_cast<int16_t>(i);
  return index;
}

constexpr auto kIndex = BuildIndex();

// The subwoofer's low-pass is in hertz like its high-pass; the other channels' in kilohertz.
bool IsSubwooferLowPass(int number, int sub) {
  // The low-pass rows hold one unit and one pair of limits for all six channels, so this exception
  // is kept in code. RangeOf and UnitOf both ask here and must keep agreeing, or a limit in hertz
  // would be shown as kilohertz.
  return (number == num::kMovieLowPass || number == num::kSingLowPass) && sub == kSubwoofer;
}

}  // namespace

// The span views static constant data and stays valid for the whole run. It lists entries in row
// order, including those without a name or owner.
std::span<const ParamInfo> ParameterDirectory() {
  return kTable;
}

// Returns null for a number outside the limits or in a gap. Otherwise the pointer refers to static
// data that the caller must not free, and the entry may still be one without an owner.
const ParamInfo* FindParameter(int number) {
  // This has to come before the index access, which does no bounds check of its own.
  if (number < kFirstParameter || number > kLastParameter) return nullptr;
  const int i = kIndex[number];
  return i < 0 ? nullptr : &kTable[i];
}

// Checks only that the address exists. Number 21 with sub 0 passes although it has no owner, while
// 138 with sub 6 fails because its subs end at 5.
bool IsValidAddress(int number, int sub) {
  const ParamInfo* p = FindParameter(number);
  return p && sub >= 0 && sub < p->subCount;
}

bool ValueRange::Contains(double value) const {
  // Decoded values sit on their codec's grid; the margin only absorbs the division's rounding.
  constexpr double kMargin = 1e-9;
  // The limits themselves count as inside: Q code 154 decodes to 8.0 and is accepted, code 155
  // decodes to 8.05 and is not. A NaN fails both comparisons and so lies outside.
  return value >= minimum - kMargin && value <= maximum + kMargin;
}

// An empty result means that no limits are known, which is different from a range of 0 to 0.
// FitsRange relies on this difference.
std::optional<ValueRange> RangeOf(int number, int sub) {
  const ParamInfo* p = FindParameter(number);
  // Without the owner test, a row such as 21 would return its default limits 0 and 0, and every
  // other value would count as out of range.
  if (!p || p->owner == Owner::kNone || sub < 0 || sub >= p->subCount) return std::nullopt;
  // The directory lists nine singing groups, with frequencies 109 to 117, but the singing pages
  // use seven of them. Groups 6 and 8 therefore get no range, even though their rows carry limits.
  for (int spare : {6, 8}) {
    const EqGroup g = SingEqGroup(spare);
    if (number == g.frequency || number == g.gain || number == g.q) return std::nullopt;
  }
  // Must come before the general return: the row's limits are 6 to 20 in kilohertz and would
  // refuse the subwoofer's start value of 200.
  if (IsSubwooferLowPass(number, sub)) return ValueRange{20, 200};
  return ValueRange{p->minimum, p->maximum};
}

// Unlike RangeOf, this makes no exception for the spare singing groups, which still report the
// unit of their row.
Unit UnitOf(int number, int sub) {
  // Also guards the last line, where the result of FindParameter is dereferenced without a test.
  if (!IsValidAddress(number, sub)) return Unit::kNone;
  if (IsSubwooferLowPass(number, sub)) return Unit::kHz;
  return FindParameter(number)->unit;
}

// The views point at string literals and never dangle. The switch has no default, so a compiler
// that warns about unhandled enumerators can point out a newly added unit.
std::string_view UnitText(Unit unit) {
  switch (unit) {
    case Unit::kHz:
      return "Hz";
    case Unit::kKHz:
      return "kHz";
    case Unit::kDb:
      return "dB";
    case Unit::kMs:
      return "ms";
    case Unit::kQ:
      return "Q";
    // Leaves the switch for the empty text below, which also covers a value outside the
    // enumerators.
    case Unit::kNone:
      break;
  }
  return "";
}

// Refuses a value only when a range is known. An unknown number or an invalid sub therefore
// passes, so callers that need a real address have to ask IsValidAddress as well.
bool FitsRange(int number, int sub, double value) {
  const std::optional<ValueRange> range = RangeOf(number, sub);
  return !range || range->Contains(value);
}

// Combines the address check with the overload that judges the entry itself. The order matters: &&
// stops at an invalid address, before the possibly null pointer would be dereferenced. The sub
// affects only validity, not the verdict on the entry.
bool IsUserEditable(int number, int sub) {
  return IsValidAddress(number, sub) && IsUserEditable(*FindParameter(number));
}

}  // namespace params
