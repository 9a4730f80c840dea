#pragma once

#include <cstdint>
#include <vector>

#include "sim/bytes.h"

namespace bussim {

// The converter's TCP stream. 0xFF introduces an in-band command, which runs up to a CR; a data
// byte 0xFF travels as FF FF, in both directions.
inline constexpr std::uint8_t kEscape = 0xFF;
inline constexpr std::uint8_t kCommandEnd = 0x0D;
// A command longer than this is noise: it is dropped and the stream is read as data again.
inline constexpr std::size_t kMaxCommandLength = 32;

enum class ConverterCommand { SetMark, SetSpace, Unknown };

// The bytes between the escape and the CR: 02 "PPR3" sets mark parity, 02 "PPR4" space parity.
ConverterCommand classifyCommand(const Bytes& body);

// Four bytes answer every command: "OK\r\n" for one that was carried out, "ER\r\n" otherwise.
Bytes commandAnswer(ConverterCommand command);

// Splits what the client sends into data bytes and commands; keeps its state between reads, so
// an escape or a command split across two reads is still seen whole.
class ConverterDecoder {
public:
    struct Item {
        enum Kind { Data, Command, Overlong } kind;
        std::uint8_t byte = 0;  // Data
        Bytes body;             // Command (without escape and CR), Overlong (what was dropped)
    };

    void feed(const std::uint8_t* bytes, std::size_t count, std::vector<Item>& out);
    void reset();

private:
    enum class State { Data, AfterEscape, InCommand } state_ = State::Data;
    Bytes body_;
};

// Appends a byte for the client: 0xFF doubled.
void appendEscaped(Bytes& out, std::uint8_t byte);

}  // namespace bussim
