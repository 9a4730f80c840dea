/*
 * Hex and XOR helpers: each byte becomes two uppercase digits, 0x0A giving "0A", joined by single
 * spaces; an empty list gives an empty text and an XOR of 0.
 */
#include "sim/bytes.h"

namespace bussim {

std::string toHex(std::uint8_t byte)
{
    static const char digits[] = "0123456789ABCDEF";
    return {digits[byte >> 4], digits[byte & 0x0F]};
}

std::string toHex(const Bytes& bytes)
{
    std::string text;
    for (std::uint8_t b : bytes) {
        if (!text.empty())
            text += ' ';
        text += toHex(b);
    }
    return text;
}

std::uint8_t xorOf(const Bytes& bytes)
{
    std::uint8_t sum = 0;
    for (std::uint8_t b : bytes)
        sum ^= b;
    return sum;
}

}  // namespace bussim
