/*
 * Turns the client's byte stream into data and in-band commands, and builds what goes back. The
 * decoder's state and partial body outlive each feed call, so reset is needed whenever the stream
 * starts over; classifyCommand and commandAnswer then turn a decoded body into the reply.
 */
#include "sim/converter_framing.h"

namespace bussim {

ConverterCommand classifyCommand(const Bytes& body)
{
    static const Bytes mark{0x02, 'P', 'P', 'R', '3'};
    static const Bytes space{0x02, 'P', 'P', 'R', '4'};
    if (body == mark)
        return ConverterCommand::SetMark;
    if (body == space)
        return ConverterCommand::SetSpace;
    // An escape followed at once by CR gives an empty body, which lands here and is answered ER.
    return ConverterCommand::Unknown;
}

Bytes commandAnswer(ConverterCommand command)
{
    if (command == ConverterCommand::Unknown)
        return {'E', 'R', '\r', '\n'};
    return {'O', 'K', '\r', '\n'};
}

void ConverterDecoder::reset()
{
    state_ = State::Data;
    body_.clear();
}

void ConverterDecoder::feed(const std::uint8_t* bytes, std::size_t count, std::vector<Item>& out)
{
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t b = bytes[i];
        switch (state_) {
        case State::Data:
            if (b == kEscape)
                state_ = State::AfterEscape;
            else
                out.push_back({Item::Data, b, {}});
            break;
        case State::AfterEscape:
            if (b == kEscape) {
                out.push_back({Item::Data, kEscape, {}});
                state_ = State::Data;
            } else if (b == kCommandEnd) {
                out.push_back({Item::Command, 0, {}});
                state_ = State::Data;
            } else {
                // The byte after a lone escape opens the body, so it is part of what
                // classifyCommand compares.
                body_.assign(1, b);
                state_ = State::InCommand;
            }
            break;
        case State::InCommand:
            if (b == kCommandEnd) {
                out.push_back({Item::Command, 0, std::move(body_)});
                body_.clear();
                state_ = State::Data;
            } else if (body_.size() >= kMaxCommandLength) {
                body_.push_back(b);
                out.push_back({Item::Overlong, 0, std::move(body_)});
                body_.clear();
                state_ = State::Data;
            } else {
                body_.push_back(b);
            }
            break;
        }
    }
}

void appendEscaped(Bytes& out, std::uint8_t byte)
{
    out.push_back(byte);
    if (byte == kEscape)
        out.push_back(kEscape);
}

}  // namespace bussim
