#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace busaddr {

// Command codes the operations send.
constexpr std::uint8_t CmdProbe = 1;
constexpr std::uint8_t CmdReadMemory = 4;
constexpr std::uint8_t CmdWriteMemory = 5;
constexpr std::uint8_t CmdSensorSetAddress = 61;
constexpr std::uint8_t CmdSensorQuery = 62;

constexpr std::size_t ReplyBufferSize = 512;

// How the last exchange ended, for a caller that must tell an empty address from one where
// somebody answered badly. Nothing else in the exchange depends on it.
enum class ReplyStatus {
    Unknown,  // nothing went out, or the link failed on the way: nothing is known of the bus
    Silent,   // the frame went out and no byte of the reply came
    Cut,      // part of the reply came, then nothing
    Spoilt,   // the whole reply came and failed its check
    Accepted,
};

// What an operation fills in before an exchange and reads back after it.
// One exchange at a time uses it.
struct RequestState {
    std::uint8_t TargetAddress = 0;
    std::uint8_t CommandCode = 0;
    // Data bytes as hex digit pairs, first byte first ("05FB" is 0x05, 0xFB). Texts from
    // the window arrive as Latin-1, one character per byte.
    std::string RequestData;
    // After an accepted reply its data bytes stand at the start.
    std::array<std::uint8_t, ReplyBufferSize> ReplyBuffer {};
    ReplyStatus LastReply = ReplyStatus::Unknown;
};

} // namespace busaddr
