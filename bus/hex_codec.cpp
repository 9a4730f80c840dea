#include "bus/hex_codec.h"

namespace busaddr {

namespace {

constexpr std::string_view kHexDigits = "0123456789ABCDEF";

// 1-based position in kHexDigits, 0 when the character is not there.
int DigitPosition(char c)
{
    const auto position = kHexDigits.find(c);
    return position == std::string_view::npos ? 0 : static_cast<int>(position) + 1;
}

} // namespace

std::string ByteToHex(std::uint8_t value)
{
    return { kHexDigits[value >> 4], kHexDigits[value & 0x0F] };
}

std::uint8_t HexToByte(std::string_view text)
{
    char high = '0';
    char low = '0';
    if (text.size() >= 2) {
        high = text[0];
        low = text[1];
    } else if (text.size() == 1) {
        low = text[0];
    }
    // Keeps the value defined for any characters, not just hex digits.
    const int value = 16 * DigitPosition(high) + DigitPosition(low) - 17;
    return static_cast<std::uint8_t>((value % 256 + 256) % 256);
}

} // namespace busaddr
