#pragma once

#include <QString>

#include <cstdint>

namespace busaddr {

// A hex field's text as a byte, by HexToByte's rules applied to the characters the field
// shows, one position per character: a character that is no hex digit (a pasted Cyrillic
// letter included) counts as position 0, never as the bytes that encode it.
std::uint8_t HexFieldToByte(const QString& text);

// A byte as a hex field shows it: two upper-case digits.
QString HexFieldText(std::uint8_t byte);

} // namespace busaddr
