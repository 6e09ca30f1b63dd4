#pragma once
// Bytes the program and the device agree on.
#include <array>
#include <cstddef>
#include <cstdint>

namespace devlink {

// The device's answer to the handshake frame.
constexpr std::array<uint8_t, 4> kHandshakeReply{0xA5, 0x5A, 0xC9, 0x36};

// Command frames (program to device): FF 5A, four payload bytes, 8-bit sum of the payload.
constexpr size_t kCommandFrameSize = 7;
constexpr uint8_t kFrameLead0 = 0xFF;
constexpr uint8_t kFrameLead1 = 0x5A;
constexpr uint8_t kCodeStart = 200;
constexpr uint8_t kCodeHandshake = 201;
constexpr uint8_t kCodePoll = 210;
constexpr std::array<uint8_t, 7> kHandshakeFrame{0xFF, 0x5A, 0xC9, 0x00, 0x00, 0x00, 0xC9};
constexpr std::array<uint8_t, 7> kStartFrame{0xFF, 0x5A, 0xC8, 0x00, 0x00, 0x00, 0xC8};
constexpr std::array<uint8_t, 7> kPollFrame{0xFF, 0x5A, 0xD2, 0x00, 0x00, 0x00, 0xD2};

// Device frames (device to program): type, 256 - type, payload, one unexamined byte, 5A A5.
constexpr uint8_t kFrameEnd0 = 0x5A;
constexpr uint8_t kFrameEnd1 = 0xA5;
constexpr size_t kTablePayloadSize = 457;  // type 3: the equaliser and filter tables

// Full-state block: 5A FF 00, values, checksum of bytes 2..522, 5A A5.
constexpr size_t kFullStateSize = 526;

constexpr size_t kLinkBufferSize = 4096;

}  // namespace devlink
