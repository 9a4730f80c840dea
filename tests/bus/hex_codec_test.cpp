#include "bus/hex_codec.h"

#include <gtest/gtest.h>

#include <ostream>

namespace busaddr {
namespace {

struct HexCase {
    const char* text;
    int value;
};

void PrintTo(const HexCase& c, std::ostream* os)
{
    *os << '"';
    for (const char* p = c.text; *p; ++p) {
        const auto byte = static_cast<unsigned char>(*p);
        if (byte >= 0x20 && byte < 0x7F)
            *os << *p;
        else
            *os << "\\x" << std::hex << std::uppercase << int(byte) << std::dec;
    }
    *os << '"';
}

class HexToByteTest : public ::testing::TestWithParam<HexCase> {};

TEST_P(HexToByteTest, followsTheFieldRules)
{
    EXPECT_EQ(HexToByte(GetParam().text), GetParam().value) << '"' << GetParam().text << '"';
}

INSTANTIATE_TEST_SUITE_P(Texts, HexToByteTest, ::testing::Values(
    HexCase { "", 0x00 },        // padded to 00
    HexCase { "7", 0x07 },       // padded to 07
    HexCase { "F", 0x0F },
    HexCase { "FF", 0xFF },
    HexCase { "0A", 0x0A },
    HexCase { "05FB", 0x05 },    // only the first two characters count
    HexCase { "a0", 0xF0 },      // lower case is not a digit: (0 + 1 - 17) mod 256
    HexCase { "G1", 0xF1 },      // (0 + 2 - 17) mod 256
    HexCase { "\xE9\xE9", 0xEF },// a Latin-1 letter stays one character
    HexCase { " 5", 0xF5 }));    // a blank is no digit either

TEST(ByteToHexTest, writesTwoUpperCaseDigits)
{
    EXPECT_EQ(ByteToHex(0x00), "00");
    EXPECT_EQ(ByteToHex(0x0A), "0A");
    EXPECT_EQ(ByteToHex(0xFB), "FB");
}

TEST(ByteToHexTest, everyByteReadsBackUnchanged)
{
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(HexToByte(ByteToHex(static_cast<std::uint8_t>(b))), b);
}

} // namespace
} // namespace busaddr
