#pragma once

#include "link/serial_line.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace busaddr::test {

// A serial line with a scripted controller on it. Every call is logged in order
// ("settings mark", "timeouts 20", "queues 256 0", "purge", "write 10 mark",
// "read 20 -> 55", "read 1000 -> none"); a read with nothing queued answers at once.
// Once a whole frame (address with mark parity, then the length and as many bytes as it
// counts) has been written, the reply is queued. With echo, every written byte is
// queued back first.
class FakeSerialLine : public SerialLine {
public:
    bool echo = false;
    std::vector<std::uint8_t> reply;
    // When set, replaces `reply`: every whole frame (address, length, command, data,
    // checksum) is handed here and what it returns is queued, check byte included.
    std::function<std::vector<std::uint8_t>(const std::vector<std::uint8_t>& frame)> answer;
    // Every whole frame written, in order.
    std::vector<std::vector<std::uint8_t>> frames;

    std::vector<std::string> log;
    std::vector<LineSettings> settings;
    std::vector<LineTimeouts> timeouts;

    void applySettings(const LineSettings& s) override;
    void applyTimeouts(const LineTimeouts& t) override;
    void setQueueSizes(int receiveBytes, int transmitBytes) override;
    void purge() override;
    void writeByte(std::uint8_t byte) override;
    std::optional<std::uint8_t> readByte() override;

private:
    Parity m_parity = Parity::Space;
    LineTimeouts m_timeouts;
    std::deque<std::uint8_t> m_incoming;
    // Bytes of the current frame still to come after the address; -1 before the length.
    int m_frameBytesLeft = 0;
    bool m_inFrame = false;
    std::vector<std::uint8_t> m_frame;
};

std::string HexByte(std::uint8_t byte);

} // namespace busaddr::test
