#include "bus/hex_field.h"

#include "bus/hex_codec.h"

#include <QList>

#include <string>

namespace busaddr {

std::uint8_t HexFieldToByte(const QString& text)
{
    // One char per code point; outside ASCII none is a digit, so any stand-in that is no digit will do.
    std::string characters;
    for (const uint c : text.toUcs4())
        characters += c < 0x80 ? static_cast<char>(c) : '?';
    return HexToByte(characters);
}

QString HexFieldText(std::uint8_t byte) { return QString::fromStdString(ByteToHex(byte)); }

} // namespace busaddr
