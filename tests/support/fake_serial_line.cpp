/*
 * Plays a controller on a serial line. writeByte uses the parity last given to applySettings to
 * cut written bytes into frames, stores each whole frame and queues its answer. readByte then
 * hands that answer out one byte at a time, and every call adds a line to log.
 */
#include "fake_serial_line.h"

#include <cstdio>

namespace busaddr::test {

std::string HexByte(std::uint8_t byte)
{
    // Room for two hex digits and the terminating NUL.
    char text[3];
    std::snprintf(text, sizeof text, "%02X", byte);
    return text;
}

namespace {
const char* parityName(Parity parity) { return parity == Parity::Mark ? "mark" : "space"; }
} // namespace

void FakeSerialLine::applySettings(const LineSettings& s)
{
    settings.push_back(s);
    m_parity = s.parity;
    log.push_back(std::string("settings ") + parityName(s.parity));
}

void FakeSerialLine::applyTimeouts(const LineTimeouts& t)
{
    timeouts.push_back(t);
    m_timeouts = t;
    log.push_back("timeouts " + std::to_string(t.readTotalMultiplierMs));
}

void FakeSerialLine::setQueueSizes(int receiveBytes, int transmitBytes)
{
    log.push_back("queues " + std::to_string(receiveBytes) + " " + std::to_string(transmitBytes));
}

void FakeSerialLine::purge()
{
    m_incoming.clear();
    log.push_back("purge");
}

void FakeSerialLine::writeByte(std::uint8_t byte)
{
    log.push_back("write " + HexByte(byte) + " " + parityName(m_parity));
    if (echo)
        m_incoming.push_back(byte);

    // A mark-parity byte is an address: it starts a new frame and drops any unfinished one.
    if (m_parity == Parity::Mark) {
        m_inFrame = true;
        m_frameBytesLeft = -1;
        m_frame.assign(1, byte);
        return;
    }
    // Space-parity bytes outside a frame are only logged, or echoed.
    if (!m_inFrame)
        return;
    m_frame.push_back(byte);
    if (m_frameBytesLeft < 0)
        m_frameBytesLeft = byte; // the length counts command, data and checksum
    else
        --m_frameBytesLeft;
    // Length 3 (command, one data byte, checksum) sets the count to 3, and the next three bytes
    // bring it to 0. A length of 0 ends the frame at the length byte itself.
    if (m_frameBytesLeft == 0) {
        m_inFrame = false;
        frames.push_back(m_frame);
        const std::vector<std::uint8_t> answered = answer ? answer(m_frame) : reply;
        // Echoed bytes were queued earlier, so the reply comes after them.
        m_incoming.insert(m_incoming.end(), answered.begin(), answered.end());
    }
}

std::optional<std::uint8_t> FakeSerialLine::readByte()
{
    // The logged wait is the whole read timeout: multiplier 20 and constant 0 log "read 20".
    const std::string wait = "read " + std::to_string(m_timeouts.readTotalMultiplierMs + m_timeouts.readTotalConstantMs);
    if (m_incoming.empty()) {
        log.push_back(wait + " -> none");
        return std::nullopt;
    }
    const std::uint8_t byte = m_incoming.front();
    m_incoming.pop_front();
    log.push_back(wait + " -> " + HexByte(byte));
    return byte;
}

} // namespace busaddr::test
