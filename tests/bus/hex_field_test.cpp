#include "bus/hex_field.h"

#include <gtest/gtest.h>

namespace busaddr {
namespace {

TEST(HexFieldToByte, readsOnePositionPerCharacterShown)
{
    const struct {
        const char* text; // UTF-8
        int value;
    } cases[] = {
        { "1F", 0x1F },
        { "", 0x00 },
        { "7", 0x07 },
        { "Ф1", 0xF1 },   // (16 * 0 + 2 - 17) mod 256, as for "G1"
        { "1Ф", 0x0F },   // 16 * 2 + 0 - 17
        { "ФФ", 0xEF },   // two characters, not the first two of their four bytes
        { "Ф", 0xFF },    // one character, padded to "0Ф"
        { "é5", 0xF5 },
        { "😀1", 0xF1 },  // a character outside the 16-bit range is one character too
        { "05FB", 0x05 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(HexFieldToByte(QString::fromUtf8(c.text)), c.value) << c.text;
}

} // namespace
} // namespace busaddr
