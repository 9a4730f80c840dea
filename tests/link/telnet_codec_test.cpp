/*
 * Checks that the telnet Decoder splits a byte stream into data bytes and commands in order,
 * whatever the read boundaries, and that the append encoders double each 255 byte. decoded() feeds
 * every read to one decoder with two callbacks. Data becomes hex and each command becomes its
 * verb, option and payload in decimal inside brackets, so one expected string shows both order and
 * content.
 */
#include "link/telnet_codec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace busaddr::telnet {
namespace {

// What the decoder made of a stream, as text: data bytes in hex, commands in brackets.
std::string decoded(const std::vector<std::vector<std::uint8_t>>& reads)
{
    // One decoder serves all reads so its state carries a sequence split across reads.
    Decoder decoder;
    std::string out;
    char text[16];
    for (const auto& read : reads) {
        decoder.feed(
            read,
            [&](std::uint8_t b) {
                std::snprintf(text, sizeof text, "%02X ", b);
                out += text;
            },
            [&](const Command& c) {
                std::snprintf(text, sizeof text, "[%d %d", c.verb, c.option);
                out += text;
                for (const std::uint8_t b : c.payload) {
                    std::snprintf(text, sizeof text, " %d", b);
                    out += text;
                }
                out += "] ";
            });
    }
    return out;
}

struct DecodeCase {
    const char* name;
    std::vector<std::vector<std::uint8_t>> reads;
    const char* expected;
};

class TelnetDecoding : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(TelnetDecoding, dataAndCommandsInOrder)
{
    EXPECT_EQ(decoded(GetParam().reads), GetParam().expected);
}

// A doubled 255 gives one FF data byte, even when split between reads. A subnegotiation collects
// its payload until 255 240, with 255 255 inside giving one 255. The two-byte commands 241 and 249
// produce nothing. A 100-byte payload is dropped whole, and decoding resumes at 0x33.
INSTANTIATE_TEST_SUITE_P(Table, TelnetDecoding,
    ::testing::Values(
        DecodeCase { "plain", { { 0x10, 0x02, 0x01 } }, "10 02 01 " },
        DecodeCase { "doubledIac", { { 0x10, 255, 255, 0x20 } }, "10 FF 20 " },
        DecodeCase { "doubledIacSplit", { { 0x10, 255 }, { 255, 0x20 } }, "10 FF 20 " },
        DecodeCase { "negotiation", { { 255, 253, 44, 0x42 } }, "[253 44] 42 " },
        DecodeCase { "subnegotiation", { { 0x01, 255, 250, 44, 103, 4, 255, 240, 0x02 } }, "01 [250 44 103 4] 02 " },
        DecodeCase { "subnegotiationSplit", { { 255, 250, 44 }, { 101, 0, 0 }, { 37, 128, 255 }, { 240 } },
            "[250 44 101 0 0 37 128] " },
        DecodeCase { "iacInPayload", { { 255, 250, 44, 101, 0, 0, 255, 255, 255, 240 } }, "[250 44 101 0 0 255] " },
        DecodeCase { "twoByteCommandsDropped", { { 0x01, 255, 241, 255, 249, 0x02 } }, "01 02 " },
        DecodeCase { "overlongSubnegotiationDropped",
            { { 255, 250, 44 }, std::vector<std::uint8_t>(100, 7), { 255, 240, 0x33 } }, "33 " }),
    [](const ::testing::TestParamInfo<DecodeCase>& info) { return info.param.name; });

TEST(TelnetEncoding, iacDoubledInDataAndPayload)
{
    std::vector<std::uint8_t> out;
    appendData(out, 0x10);
    appendData(out, 0xFF);
    appendNegotiation(out, kWill, kComPortOption);
    const std::vector<std::uint8_t> payload { 1, 0, 0, 0xFF };
    appendSubnegotiation(out, kComPortOption, payload);
    // Expected: 0x10, then the doubled 0xFF, then the negotiation 255 251 44. The subnegotiation
    // follows as 255 250 44 with its payload, where the final 255 is doubled, and is closed by 255
    // 240.
    EXPECT_EQ(out, (std::vector<std::uint8_t> { 0x10, 255, 255, 255, 251, 44, 255, 250, 44, 1, 0, 0, 255, 255, 255, 240 }));
}

} // namespace
} // namespace busaddr::telnet
