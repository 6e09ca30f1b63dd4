#pragma once
// The port a name asks for: a network port for socket:// and rfc2217:// addresses, a tty for
// COMn and device files. The link owns one and opens whichever the scan names.
#include <atomic>

#include "link/network_port.h"
#include "link/serial_port.h"

namespace devlink {

class NamedPort final : public SerialPort {
 public:
  ProbeResult Probe(std::string_view name) override { return For(name).Probe(name); }
  PortResult Open(std::string_view name) override;
  PortResult Close() override { return current_.load()->Close(); }
  bool IsOpen() const override { return current_.load()->IsOpen(); }
  PortResult ConfigureLine(uint32_t baudRate, int dataBits, Parity parity,
                           StopBits stopBits) override {
    return current_.load()->ConfigureLine(baudRate, dataBits, parity, stopBits);
  }
  PortResult SetReadMode(ReadMode kind) override { return current_.load()->SetReadMode(kind); }
  PortResult SetEventMask(uint32_t mask) override { return current_.load()->SetEventMask(mask); }
  uint32_t GetEventMask() override { return current_.load()->GetEventMask(); }
  PortResult WaitForEvent(uint32_t timeoutMs) override {
    return current_.load()->WaitForEvent(timeoutMs);
  }
  uint32_t TakeEvents() override { return current_.load()->TakeEvents(); }
  PortResult Read(void* buffer, size_t length, size_t* got, uint32_t timeoutMs) override {
    return current_.load()->Read(buffer, length, got, timeoutMs);
  }
  PortResult Write(const void* data, size_t length, size_t* written, uint32_t timeoutMs) override {
    return current_.load()->Write(data, length, written, timeoutMs);
  }
  std::optional<size_t> GetOutputQueue() override { return current_.load()->GetOutputQueue(); }
  // Both kinds: an interrupt also holds for a port opened after it.
  void Interrupt() override {
    tty_.Interrupt();
    network_.Interrupt();
  }
  void ClearInterrupt() override {
    tty_.ClearInterrupt();
    network_.ClearInterrupt();
  }

 private:
  SerialPort& For(std::string_view name) {
    if (IsNetworkPortName(name)) return network_;
    return tty_;
  }

  CSerial tty_;
  NetworkPort network_;
  // The kind opened last; it answers every operation until the next open.
  std::atomic<SerialPort*> current_{&tty_};
};

}  // namespace devlink
