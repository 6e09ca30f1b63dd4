#pragma once
#include <cstdint>
#include <optional>

#include "eqmath/band_triple.h"

// Window message numbers. The numbers are those of the device program's message map, so that
// tables, logs and tests read the same; the names say what each message means.

namespace ui {

constexpr unsigned kWmCreate = 1;
constexpr unsigned kWmCommand = 273;
constexpr unsigned kWmTimer = 275;
constexpr unsigned kWmUser = 1024;

// Step selectors to their page: wParam = (idHigh << 8) | idLow, lParam = new value.
constexpr unsigned kMsgSelectorValue = kWmUser + 101;  // 1125
// Step arrows to their parent (Q control, selectors): wParam = 0, lParam = 0.
constexpr unsigned kMsgStepDown = kWmUser + 103;  // 1127
constexpr unsigned kMsgStepUp = kWmUser + 104;    // 1128

// Edits, fader, gain and Q controls to their composite: wParam = pointer to a double.
constexpr unsigned kMsgGainPreview = kWmUser + 105;       // 1129: gain set from outside
constexpr unsigned kMsgGainEntered = kWmUser + 106;       // 1130: gain edit Enter, gain control
constexpr unsigned kMsgSetGain = kWmUser + 107;           // 1131: set the gain control's value
constexpr unsigned kMsgFaderMoved = kWmUser + 108;        // 1132: fader drag
constexpr unsigned kMsgFrequencyEntered = kWmUser + 109;  // 1133: frequency edit Enter
constexpr unsigned kMsgQEntered = kWmUser + 110;          // 1134: Q edit Enter or Q step

// Band editor to its page: wParam = band number, lParam = pointer to the band triple.
constexpr unsigned kMsgBandGainPreview = kWmUser + 111;  // 1135
constexpr unsigned kMsgBandFrequency = kWmUser + 112;    // 1136
constexpr unsigned kMsgBandGain = kWmUser + 113;         // 1137
constexpr unsigned kMsgBandQ = kWmUser + 114;            // 1138

// EQ chart to its page: wParam = band | (chart id << 8), lParam = pointer to the band triple.
constexpr unsigned kMsgChartDrag = kWmUser + 115;            // 1139: live drag
constexpr unsigned kMsgChartPointReleased = kWmUser + 116;   // 1140
constexpr unsigned kMsgChartHandleReleased = kWmUser + 117;  // 1141

// Slider to page or control bar: wParam = (idHigh << 8) | idLow, lParam = pointer to the value.
constexpr unsigned kMsgSliderValue = kWmUser + 119;  // 1143
// Button group to the function page: wParam = (idHigh << 8) | idLow, lParam = chosen value.
constexpr unsigned kMsgButtonGroupValue = kWmUser + 122;  // 1146

// Link to the main window.
constexpr unsigned kMsgLinkStatus = kWmUser + 200;     // 1224: wParam = port, lParam = status
constexpr unsigned kMsgRefreshCharts = kWmUser + 202;  // 1226: both 0

// Control identity packed into wParam.
constexpr unsigned PackId(unsigned idHigh, unsigned idLow) {
  return (idHigh << 8) | idLow;
}
constexpr unsigned IdLow(unsigned long wParam) {
  return wParam & 0xFF;
}
constexpr unsigned IdHigh(unsigned long wParam) {
  return (wParam >> 8) & 0xFF;
}

// A pointer carried in wParam or lParam; the value it points at is valid only during the call.
template <class Word = intptr_t>
Word PointerArg(const void* p) {
  return static_cast<Word>(reinterpret_cast<uintptr_t>(p));
}

// The double or the band triple a message points at, copied out; nullopt for a null pointer.
template <class Word>
std::optional<double> DoubleArg(Word word) {
  const auto* p = reinterpret_cast<const double*>(static_cast<uintptr_t>(word));
  if (p == nullptr) return std::nullopt;
  return *p;
}
inline std::optional<eqmath::BandTriple> TripleArg(intptr_t lParam) {
  const auto* p = reinterpret_cast<const eqmath::BandTriple*>(static_cast<uintptr_t>(lParam));
  if (p == nullptr) return std::nullopt;
  return *p;
}

}  // namespace ui
