/*
 * Decodes a received Telnet stream one byte at a time through a five-state machine. Data bytes and
 * complete option commands go to the two callbacks in the order they arrived. It also encodes
 * outgoing data and commands, doubling IAC bytes. The state, the command being built and the
 * overlong flag survive between feed calls, so a command split across two reads is finished by the
 * next feed.
 */
#include "telnet_codec.h"

namespace busaddr::telnet {

void Decoder::feed(std::span<const std::uint8_t> bytes, const DataSink& data, const CommandSink& command)
{
    for (const std::uint8_t b : bytes) {
        switch (m_state) {
        case State::Data:
            if (b == kIac)
                m_state = State::Iac;
            else
                data(b);
            break;
        case State::Iac:
            if (b == kIac) {
                data(kIac);
                m_state = State::Data;
            } else if (b == kSb || (b >= kWill && b <= kDont)) {
                m_command = Command { b, 0, {} };
                m_overlong = false;
                m_state = State::Verb;
            } else {
                m_state = State::Data; // a two-byte command
            }
            break;
        case State::Verb:
            m_command.option = b;
            if (m_command.verb == kSb) {
                m_state = State::Sub;
            } else {
                command(m_command);
                m_state = State::Data;
            }
            break;
        case State::Sub:
            if (b == kIac)
                m_state = State::SubIac;
            else if (m_command.payload.size() < kMaxPayload)
                m_command.payload.push_back(b);
            else
                m_overlong = true;
            break;
        case State::SubIac:
            if (b == kSe) {
                if (!m_overlong)
                    command(m_command);
                m_state = State::Data;
            } else {
                // IAC IAC is a payload byte; any other byte after IAC breaks the rules and
                // is kept the same way, up to the IAC SE that ends the subnegotiation.
                if (m_command.payload.size() < kMaxPayload)
                    m_command.payload.push_back(b);
                else
                    m_overlong = true;
                // Returning to Sub means the next IAC again starts a possible end marker, so only
                // IAC SE closes the payload.
                m_state = State::Sub;
            }
            break;
        }
    }
}

void appendData(std::vector<std::uint8_t>& out, std::uint8_t byte)
{
    out.push_back(byte);
    if (byte == kIac)
        out.push_back(kIac);
}

void appendNegotiation(std::vector<std::uint8_t>& out, std::uint8_t verb, std::uint8_t option)
{
    out.insert(out.end(), { kIac, verb, option });
}

void appendSubnegotiation(std::vector<std::uint8_t>& out, std::uint8_t option, std::span<const std::uint8_t> payload)
{
    out.insert(out.end(), { kIac, kSb, option });
    // Each payload byte goes through appendData so that an IAC inside the payload cannot be read
    // as the IAC SE that ends it.
    for (const std::uint8_t b : payload)
        appendData(out, b);
    out.insert(out.end(), { kIac, kSe });
}

} // namespace busaddr::telnet
