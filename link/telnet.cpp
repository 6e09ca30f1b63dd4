/*
 * Keeps the client's end of a telnet conversation: it builds the wire bytes for commands and line
 * settings, and splits the server's stream into device data, replies and state for the getters.
 * Receive works byte by byte and holds its position in state_, verb_ and sub_, so a sequence may
 * be split between calls at any point. A finished option goes to Negotiate and a finished
 * subnegotiation to Subnegotiation. Opening has to run before the server's answers are taken in,
 * because it marks the offered options as already in force.
 */
#include "link/telnet.h"

#include <string_view>

namespace devlink {

namespace {

// Telnet (RFC 854, 856, 858) and its com port option (RFC 2217).
constexpr uint8_t kIac = 255;
constexpr uint8_t kDont = 254;
constexpr uint8_t kDo = 253;
constexpr uint8_t kWont = 252;
constexpr uint8_t kWill = 251;
constexpr uint8_t kSb = 250;
constexpr uint8_t kSe = 240;
constexpr uint8_t kBinary = 0;
constexpr uint8_t kSuppressGoAhead = 3;
constexpr uint8_t kComPort = 44;

// The client's commands; the server answers each with the same value plus 100.
constexpr uint8_t kSignature = 0;
constexpr uint8_t kSetBaudRate = 1;
constexpr uint8_t kSetDataSize = 2;
constexpr uint8_t kSetParity = 3;
constexpr uint8_t kSetStopSize = 4;
constexpr uint8_t kSetControl = 5;
constexpr uint8_t kNotifyLineState = 6;
constexpr uint8_t kFlowControlSuspend = 8;
constexpr uint8_t kFlowControlResume = 9;
constexpr uint8_t kPurgeData = 12;
constexpr uint8_t kServer = 100;

constexpr uint8_t kControlNoFlow = 1;
constexpr uint8_t kPurgeBoth = 3;
// NOTIFY-LINESTATE bits.
constexpr uint8_t kLineBreak = 0x10;
constexpr uint8_t kLineErrors = 0x02 | 0x04 | 0x08;  // overrun, parity, framing

constexpr std::string_view kOurSignature = "Veltrano";

// The options the client agrees to when the server sends DO; others get WONT.
bool WeWill(uint8_t option) {
  return option == kBinary || option == kSuppressGoAhead || option == kComPort;
}

// The com port option is missing here because the client is the side that offers it: a server's
// WILL for it gets DONT.
bool TheyMay(uint8_t option) {
  return option == kBinary || option == kSuppressGoAhead;
}

// The value goes through AppendData because a 255 inside it would otherwise read as the start of
// IAC SE. A baud rate of 65280 is 00 00 FF 00 and goes out as 00 00 FF FF 00.
void AppendCommand(std::vector<uint8_t>& wire, uint8_t command, std::span<const uint8_t> value) {
  wire.insert(wire.end(), {kIac, kSb, kComPort, command});
  TelnetSession::AppendData(value, wire);
  wire.insert(wire.end(), {kIac, kSe});
}

}  // namespace

std::vector<uint8_t> TelnetSession::Opening() {
  // Set before any answer arrives, so that the server's DO or WILL for these options is no change
  // and draws no further reply from Negotiate.
  ours_[kComPort] = ours_[kBinary] = theirs_[kBinary] = true;
  return {kIac, kWill, kComPort, kIac, kWill, kBinary, kIac, kDo, kBinary};
}

void TelnetSession::AppendData(std::span<const uint8_t> data, std::vector<uint8_t>& wire) {
  for (const uint8_t byte : data) {
    wire.push_back(byte);
    if (byte == kIac) wire.push_back(kIac);
  }
}

std::vector<uint8_t> TelnetSession::LineSettings(uint32_t baudRate, int dataBits, Parity parity,
                                                 StopBits stopBits) {
  // From here LineConfirmed is false until Subnegotiation has seen an answer to each of the five
  // commands below.
  answered_ = 0;
  // Most significant byte first: 115200 is 0x0001C200 and becomes 00 01 C2 00.
  const uint8_t baud[4] = {static_cast<uint8_t>(baudRate >> 24),
                           static_cast<uint8_t>(baudRate >> 16),
                           static_cast<uint8_t>(baudRate >> 8), static_cast<uint8_t>(baudRate)};
  // RFC 2217 counts parity from none = 1 and stop sizes as 1, 2 and 1.5 = 3.
  const uint8_t size = static_cast<uint8_t>(dataBits);
  const uint8_t parityValue = static_cast<uint8_t>(parity + 1);
  // StopBits counts one and a half as 1 and two as 2, so adding one, as for parity, would swap the
  // two.
  const uint8_t stop = stopBits == kStopOne ? 1 : stopBits == kStopTwo ? 2 : 3;
  std::vector<uint8_t> wire;
  AppendCommand(wire, kSetBaudRate, baud);
  AppendCommand(wire, kSetDataSize, {&size, 1});
  AppendCommand(wire, kSetParity, {&parityValue, 1});
  AppendCommand(wire, kSetStopSize, {&stop, 1});
  AppendCommand(wire, kSetControl, {&kControlNoFlow, 1});
  return wire;
}

std::vector<uint8_t> TelnetSession::Purge() {
  std::vector<uint8_t> wire;
  AppendCommand(wire, kPurgeData, {&kPurgeBoth, 1});
  return wire;
}

// Events are gathered as bits, so several breaks between two calls come out as one.
uint32_t TelnetSession::TakeLineEvents() {
  const uint32_t events = lineEvents_;
  lineEvents_ = 0;
  return events;
}

void TelnetSession::Receive(std::span<const uint8_t> wire, std::vector<uint8_t>& data,
                            std::vector<uint8_t>& replies) {
  // A subnegotiation longer than any the option has is cut off, not grown without end.
  constexpr size_t kLongestSub = 64;
  for (const uint8_t byte : wire) {
    switch (state_) {
      case State::kData:
        if (byte == kIac) {
          state_ = State::kCommand;
        } else {
          data.push_back(byte);
        }
        break;
      case State::kCommand:
        // The default for commands that are complete in themselves; only a negotiation verb or SB
        // moves on to another state below.
        state_ = State::kData;
        if (byte == kIac) {
          // A doubled 255 is one data byte: 41 FF FF 42 on the wire gives 41 FF 42.
          data.push_back(kIac);
        } else if (byte >= kWill && byte <= kDont) {
          // WILL, WONT, DO and DONT are the run 251 to 254. The verb is kept in a member because
          // its option byte may come with the next call.
          verb_ = byte;
          state_ = State::kOption;
        } else if (byte == kSb) {
          sub_.clear();
          state_ = State::kSub;
        }
        // Anything else (NOP, go-ahead, data mark, ...) asks nothing of us.
        break;
      case State::kOption:
        Answered(replies, [&] { Negotiate(verb_, byte, replies); });
        state_ = State::kData;
        break;
      case State::kSub:
        if (byte == kIac) {
          state_ = State::kSubCommand;
        } else if (sub_.size() < kLongestSub) {
          // Bytes past the limit are dropped but the state still advances, so the end of an
          // overlong subnegotiation is found and the data after it is not mistaken for its
          // content.
          sub_.push_back(byte);
        }
        break;
      case State::kSubCommand:
        if (byte == kIac) {
          if (sub_.size() < kLongestSub) sub_.push_back(kIac);
          state_ = State::kSub;
        } else {
          // SE, or a malformed end that is taken as one.
          Answered(replies, [&] { Subnegotiation(replies); });
          state_ = State::kData;
        }
        break;
    }
  }
}

// An answer is recognised by the growth of replies, so step must append to that same vector.
// However many bytes step adds, they count as one answer.
template <typename Step>
void TelnetSession::Answered(const std::vector<uint8_t>& replies, Step step) {
  const size_t before = replies.size();
  step();
  if (replies.size() != before) ++answers_;
}

// After Opening, DO BINARY finds ours_ set and gets no reply. The first DO SUPPRESS-GO-AHEAD sets
// it and gets WILL, and a second one gets nothing.
void TelnetSession::Negotiate(uint8_t verb, uint8_t option, std::vector<uint8_t>& replies) {
  // Only a change is answered, so that two sides never answer each other's answers.
  switch (verb) {
    case kDo:
      // Noted apart from the reply, since the DO that accepts the offer made in Opening changes
      // nothing in ours_.
      if (option == kComPort) comPort_ = ComPortState::kAccepted;
      if (!WeWill(option)) {
        // A refusal leaves no record, so the same request is refused again each time it comes.
        replies.insert(replies.end(), {kIac, kWont, option});
      } else if (!ours_[option]) {
        ours_[option] = true;
        replies.insert(replies.end(), {kIac, kWill, option});
      }
      break;
    case kDont:
      if (option == kComPort) comPort_ = ComPortState::kRefused;
      if (ours_[option]) {
        ours_[option] = false;
        replies.insert(replies.end(), {kIac, kWont, option});
      }
      break;
    case kWill:
      if (!TheyMay(option)) {
        replies.insert(replies.end(), {kIac, kDont, option});
      } else if (!theirs_[option]) {
        theirs_[option] = true;
        replies.insert(replies.end(), {kIac, kDo, option});
      }
      break;
    case kWont:
      if (theirs_[option]) {
        theirs_[option] = false;
        replies.insert(replies.end(), {kIac, kDont, option});
      }
      break;
    default:
      break;
  }
}

void TelnetSession::Subnegotiation(std::vector<uint8_t>& replies) {
  // Also guards the two indexed reads and the span below. With exactly two bytes the value is
  // empty, which is how a signature request looks.
  if (sub_.size() < 2 || sub_[0] != kComPort) return;
  const uint8_t command = sub_[1];
  const std::span<const uint8_t> value(sub_.data() + 2, sub_.size() - 2);
  switch (command) {
    case kServer + kSignature:
      // An empty signature asks for ours.
      if (value.empty()) {
        AppendCommand(
            replies, kSignature,
            {reinterpret_cast<const uint8_t*>(kOurSignature.data()), kOurSignature.size()});
      }
      break;
    case kServer + kSetBaudRate:
      // An answer of any other length is not counted, so the baud rate stays unanswered.
      if (value.size() == 4) {
        // The rate the server reports is stored as it stands, even if it differs from the one
        // asked for.
        confirmedBaud_ = uint32_t{value[0]} << 24 | uint32_t{value[1]} << 16 |
                         uint32_t{value[2]} << 8 | value[3];
        answered_ |= kSettingBaudRate;
      }
      break;
    case kServer + kSetDataSize:
      // For this and the next three settings only the fact of an answer is recorded; its value is
      // not compared with the request.
      answered_ |= kSettingDataSize;
      break;
    case kServer + kSetParity:
      answered_ |= kSettingParity;
      break;
    case kServer + kSetStopSize:
      answered_ |= kSettingStopSize;
      break;
    case kServer + kSetControl:
      answered_ |= kSettingFlowControl;
      break;
    case kServer + kNotifyLineState:
      // Bits add up until TakeLineEvents: a state of 0x12, break and overrun, sets both
      // kEventBreak and kEventError, 0xC0 together.
      if (!value.empty() && (value[0] & kLineBreak) != 0) lineEvents_ |= kEventBreak;
      if (!value.empty() && (value[0] & kLineErrors) != 0) lineEvents_ |= kEventError;
      break;
    case kServer + kFlowControlSuspend:
      suspended_ = true;
      break;
    case kServer + kFlowControlResume:
      suspended_ = false;
      break;
    default:
      // Modem state, the masks and the purge's confirmation change nothing here.
      break;
  }
}

}  // namespace devlink
