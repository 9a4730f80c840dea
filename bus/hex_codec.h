#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace busaddr {

// Two upper-case hex digits, high nibble first: 0x0A gives "0A".
std::string ByteToHex(std::uint8_t value);

// Two hex digits to a byte. A shorter text is padded with "0" in front, only the
// first two characters count, and the lookup is case-sensitive: a character that
// is no upper-case hex digit counts as position 0, so "a0" gives 0xF0 and "G1" 0xF1.
std::uint8_t HexToByte(std::string_view text);

} // namespace busaddr
