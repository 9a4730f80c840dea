/*
 * Escapes outgoing 0xFF by doubling it and collapses received FF FF pairs, even across feeds.
 */
#include "bus/escaping.h"

namespace busaddr {

void AppendEscaped(std::vector<std::uint8_t>& out, std::uint8_t byte)
{
    out.push_back(byte);
    if (byte == EscapeByte)
        out.push_back(byte);
}

void Deescaper::feed(std::span<const std::uint8_t> bytes)
{
    for (std::uint8_t byte : bytes) {
        // Dropping the pair's second FF clears the state, so FF FF FF stores two bytes.
        if (m_afterEscape && byte == EscapeByte) {
            m_afterEscape = false;
            continue;
        }
        if (m_count < m_target.size())
            m_target[m_count] = byte;
        ++m_count;
        m_afterEscape = byte == EscapeByte;
    }
}

} // namespace busaddr
