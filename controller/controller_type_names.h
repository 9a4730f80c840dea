#pragma once

#include <QString>

#include <array>
#include <cstdint>

namespace busaddr {

// Names of the controller types, indexed by type code; a code without a name has an
// empty text. Codes past the table have no name either.
extern const std::array<QString, 90> ControllerTypeNames;

bool HasControllerTypeName(std::uint8_t type);

// The name, or an empty text for an unnamed code.
QString ControllerTypeName(std::uint8_t type);

} // namespace busaddr
