#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace busaddr::telnet {

constexpr std::uint8_t kIac = 255;
constexpr std::uint8_t kDont = 254;
constexpr std::uint8_t kDo = 253;
constexpr std::uint8_t kWont = 252;
constexpr std::uint8_t kWill = 251;
constexpr std::uint8_t kSb = 250;
constexpr std::uint8_t kSe = 240;

constexpr std::uint8_t kBinary = 0;
constexpr std::uint8_t kEcho = 1;
constexpr std::uint8_t kSuppressGoAhead = 3;
constexpr std::uint8_t kComPortOption = 44;

// A command of the peer: an option negotiation or a subnegotiation.
struct Command {
    std::uint8_t verb = 0;   // kWill, kWont, kDo, kDont or kSb
    std::uint8_t option = 0;
    std::vector<std::uint8_t> payload; // kSb only: the bytes between the option and IAC SE, undoubled
};

// Splits a received Telnet stream into data bytes and commands, in the order they came.
// Bytes may be fed as they arrive: a command cut across two reads is completed by the next.
// IAC IAC is one data byte 0xFF. The two-byte commands (NOP, GA, ...) carry nothing for us
// and are dropped, and so is a subnegotiation too long to be anything we asked for.
class Decoder {
public:
    using DataSink = std::function<void(std::uint8_t)>;
    using CommandSink = std::function<void(const Command&)>;

    static constexpr std::size_t kMaxPayload = 64;

    void feed(std::span<const std::uint8_t> bytes, const DataSink& data, const CommandSink& command);
    void reset() { *this = Decoder(); }

private:
    enum class State { Data, Iac, Verb, Sub, SubIac };
    State m_state = State::Data;
    Command m_command;
    bool m_overlong = false;
};

// A data byte, doubled when it is IAC.
void appendData(std::vector<std::uint8_t>& out, std::uint8_t byte);
// IAC verb option.
void appendNegotiation(std::vector<std::uint8_t>& out, std::uint8_t verb, std::uint8_t option);
// IAC SB option payload IAC SE, IAC bytes of the payload doubled.
void appendSubnegotiation(std::vector<std::uint8_t>& out, std::uint8_t option, std::span<const std::uint8_t> payload);

} // namespace busaddr::telnet
