/*
 * Turns the five bytes read from FB to FF into an Identity and formats its fields as hex text for
 * the grid and the list.
 */
#include "identity.h"

#include "bus/hex_field.h"

namespace busaddr {

namespace {
} // namespace

Identity Identity::fromReply(std::span<const std::uint8_t, IdentityBytes> reply)
{
    return { reply[0], reply[1], reply[2], reply[3], reply[4] };
}

std::array<QString, 4> Identity::cells() const
{
    // The program identifier is four hex digits, high byte first.
    return { HexFieldText(address), HexFieldText(type), HexFieldText(value), HexFieldText(programHigh) + HexFieldText(programLow) };
}

QString Identity::listText() const
{
    const auto c = cells();
    return c[0] + ' ' + c[1] + ' ' + c[2] + ' ' + c[3];
}

} // namespace busaddr
