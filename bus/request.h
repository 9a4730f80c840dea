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
};

} // namespace busaddr
