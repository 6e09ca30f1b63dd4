#pragma once
// The client side of a telnet connection with the com port control of RFC 2217: what goes on the
// wire for the device's bytes and for the line settings, and what the server's bytes mean. It
// does no I/O; the network port moves the bytes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "link/serial_port.h"

namespace devlink {

class TelnetSession {
 public:
  enum class ComPortState { kAsked, kAccepted, kRefused };

  // What the client says first: it will control the com port, and both ways carry binary
  // data (so that no byte is changed on the way).
  std::vector<uint8_t> Opening();
  // The device's bytes as they go on the wire: 0xFF doubled.
  static void AppendData(std::span<const uint8_t> data, std::vector<uint8_t>& wire);
  // The line for the server to set, flow control off; LineConfirmed once it has answered each.
  std::vector<uint8_t> LineSettings(uint32_t baudRate, int dataBits, Parity parity,
                                    StopBits stopBits);
  // Both of the server's buffers emptied: what it held is an earlier connection's.
  static std::vector<uint8_t> Purge();

  // Takes the server's bytes: the device's data is appended to data, and what the client must
  // answer (option negotiation, a request for its signature) to replies.
  void Receive(std::span<const uint8_t> wire, std::vector<uint8_t>& data,
               std::vector<uint8_t>& replies);

  ComPortState ComPort() const { return comPort_; }
  bool LineConfirmed() const { return Unanswered() == 0; }
  // The LineSetting bits of the last LineSettings the server has not answered yet.
  int Unanswered() const { return kAllSettings & ~answered_; }
  // The baud rate the server confirmed last.
  std::optional<uint32_t> ConfirmedBaudRate() const { return confirmedBaud_; }
  // The server asked the client to hold its data (FLOWCONTROL-SUSPEND) and has not resumed.
  bool Suspended() const { return suspended_; }
  // Break and line errors the server notified since the last call, as event bits.
  uint32_t TakeLineEvents();
  // How many times the server's bytes asked for an answer in this session.
  uint64_t Answers() const { return answers_; }

 private:
  static constexpr int kAllSettings =
      kSettingBaudRate | kSettingDataSize | kSettingParity | kSettingStopSize | kSettingFlowControl;
  enum class State { kData, kCommand, kOption, kSub, kSubCommand };

  // Runs step, counting an answer when it added to replies.
  template <typename Step>
  void Answered(const std::vector<uint8_t>& replies, Step step);
  void Negotiate(uint8_t verb, uint8_t option, std::vector<uint8_t>& replies);
  void Subnegotiation(std::vector<uint8_t>& replies);

  State state_ = State::kData;
  uint8_t verb_ = 0;
  std::vector<uint8_t> sub_;
  // Options in force on each side: the client's own (WILL) and the server's (DO from us).
  std::array<bool, 256> ours_{};
  std::array<bool, 256> theirs_{};
  ComPortState comPort_ = ComPortState::kAsked;
  int answered_ = kAllSettings;
  std::optional<uint32_t> confirmedBaud_;
  bool suspended_ = false;
  uint32_t lineEvents_ = 0;
  uint64_t answers_ = 0;
};

}  // namespace devlink
