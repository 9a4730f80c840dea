/*
 * ConverterDecoder splits the byte stream a converter client sends into data bytes and commands.
 * An FF starts a command that runs up to 0D, unless the next byte is another FF, in which case the
 * pair stands for one FF data byte. The decoder keeps its state between feed() calls, so escapes
 * and commands may be split across reads. classifyCommand() and commandAnswer() handle a finished
 * command body. appendEscaped() doubles FF on the way out.
 */
#include "sim/converter_framing.h"

#include <gtest/gtest.h>

using bussim::Bytes;
using bussim::ConverterDecoder;

namespace {

// "D10" for a data byte, "C02 50 50 52 33" for a command, "L..." for an overlong one.
std::vector<std::string> decode(const std::vector<Bytes>& reads)
{
    // A single decoder takes every read in turn, so its state carries across them.
    ConverterDecoder decoder;
    std::vector<ConverterDecoder::Item> items;
    for (const Bytes& r : reads)
        decoder.feed(r.data(), r.size(), items);
    std::vector<std::string> out;
    for (const auto& item : items) {
        switch (item.kind) {
        case ConverterDecoder::Item::Data:
            out.push_back("D" + bussim::toHex(item.byte));
            break;
        case ConverterDecoder::Item::Command:
            out.push_back("C" + bussim::toHex(item.body));
            break;
        case ConverterDecoder::Item::Overlong:
            out.push_back("L" + std::to_string(item.body.size()));
            break;
        }
    }
    return out;
}

using Strings = std::vector<std::string>;

TEST(BussimConverterFraming, parityCommandsAndTheFrameBetweenThem)
{
    // A command body is the bytes between FF and 0D, both excluded. Data between two commands
    // comes out in stream order.
    EXPECT_EQ(decode({{0xFF, 0x02, 'P', 'P', 'R', '3', 0x0D, 0x10, 0xFF, 0x02, 'P', 'P', 'R', '4', 0x0D, 0x02, 0x01,
                       0x13}}),
              (Strings{"C02 50 50 52 33", "D10", "C02 50 50 52 34", "D02", "D01", "D13"}));
}

TEST(BussimConverterFraming, doubledFFIsOneDataByte)
{
    EXPECT_EQ(decode({{0x02, 0x01, 0xFF, 0xFF}}), (Strings{"D02", "D01", "DFF"}));
    // Four FFs in a row give two data FFs, not a command.
    EXPECT_EQ(decode({{0xFF, 0xFF, 0xFF, 0xFF}}), (Strings{"DFF", "DFF"}));
}

TEST(BussimConverterFraming, escapesAndCommandsSplitAcrossReadsStayWhole)
{
    // A lone FF at the end of one read is held until the next read decides what it is.
    EXPECT_EQ(decode({{0x02, 0x01, 0xFF}, {0xFF, 0x10}}), (Strings{"D02", "D01", "DFF", "D10"}));
    EXPECT_EQ(decode({{0xFF, 0x02, 'P'}, {'P', 'R', '3'}, {0x0D, 0x10}}), (Strings{"C02 50 50 52 33", "D10"}));
}

TEST(BussimConverterFraming, anOverlongCommandIsDroppedAndDataFollows)
{
    // FF followed by 40 bytes of 'x' is reported as Overlong with the body's size. The data byte
    // after the 0D still comes through.
    Bytes noise{0xFF};
    noise.insert(noise.end(), 40, 'x');
    noise.push_back(0x0D);
    noise.push_back(0x10);
    const Strings got = decode({noise});
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front()[0], 'L');
    EXPECT_EQ(got.back(), "D10");
}

TEST(BussimConverterFraming, commandsAreRecognisedExactly)
{
    // Only exact bodies are recognised. Without the leading 02 the body is Unknown, yet even
    // Unknown gets a 4-byte answer.
    EXPECT_EQ(bussim::classifyCommand({0x02, 'P', 'P', 'R', '3'}), bussim::ConverterCommand::SetMark);
    EXPECT_EQ(bussim::classifyCommand({0x02, 'P', 'P', 'R', '4'}), bussim::ConverterCommand::SetSpace);
    EXPECT_EQ(bussim::classifyCommand({0x02, 'P', 'P', 'R', '5'}), bussim::ConverterCommand::Unknown);
    EXPECT_EQ(bussim::classifyCommand({'P', 'P', 'R', '3'}), bussim::ConverterCommand::Unknown);
    EXPECT_EQ(bussim::commandAnswer(bussim::ConverterCommand::SetMark).size(), 4u);
    EXPECT_EQ(bussim::commandAnswer(bussim::ConverterCommand::Unknown).size(), 4u);
}

TEST(BussimConverterFraming, outgoingFFIsDoubled)
{
    Bytes out;
    for (std::uint8_t b : {0x02, 0x01, 0xFF, 0xFC})
        bussim::appendEscaped(out, b);
    EXPECT_EQ(out, (Bytes{0x02, 0x01, 0xFF, 0xFF, 0xFC}));
}

}  // namespace
