/*
 * Gives FakeBus the answer for its serial line: each whole frame is split into address, command
 * and data, offered first to rawReplies and then to controllers, and the controllers' data gets
 * its check byte. context() hands the shared request, link, line and converter to the code under
 * test, and sent() and sentText() read line.frames back afterwards.
 */
#include "fake_bus.h"

namespace busaddr::test {

namespace {

// Skips the length byte at index 1 and the trailing checksum, so 10 03 04 05 CC gives address 10,
// command 04 and data {05}.
SentFrame parse(const std::vector<std::uint8_t>& frame)
{
    // address, length, command, data..., checksum
    SentFrame sent;
    sent.address = frame.at(0);
    sent.command = frame.at(2);
    sent.data.assign(frame.begin() + 3, frame.end() - 1);
    return sent;
}

} // namespace

FakeBus::FakeBus()
{
    link.setPortChoice(QStringLiteral("1"));
    link.setLinkOpen(true);
    line.answer = [this](const std::vector<std::uint8_t>& frame) -> std::vector<std::uint8_t> {
        if (rawReplies)
            if (auto raw = rawReplies(parse(frame)))
                return *raw;
        const auto data = controllers(parse(frame));
        if (!data)
            return {};
        // Other replies end in the XOR of their data bytes: {01, 02} goes out as 01 02 03.
        std::vector<std::uint8_t> reply = *data;
        if (reply.empty()) {
            reply.push_back(frame.back()); // the acknowledgement repeats the checksum
        } else {
            std::uint8_t check = 0;
            for (const std::uint8_t b : reply)
                check ^= b;
            reply.push_back(check);
        }
        return reply;
    };
}

ExchangeContext FakeBus::context()
{
    return { request, link, line, converter, [this](const QString& text) { messages << text; } };
}

std::vector<SentFrame> FakeBus::sent() const
{
    std::vector<SentFrame> frames;
    for (const auto& frame : line.frames)
        frames.push_back(parse(frame));
    return frames;
}

std::vector<std::string> FakeBus::sentText() const
{
    std::vector<std::string> texts;
    for (const SentFrame& frame : sent()) {
        // Address 10, command 04 and data {05, FB} give "10 04", then "05" and "FB" with no
        // blanks.
        std::string text = HexByte(frame.address) + " " + HexByte(frame.command);
        for (const std::uint8_t b : frame.data)
            text += HexByte(b);
        texts.push_back(text);
    }
    return texts;
}

} // namespace busaddr::test
