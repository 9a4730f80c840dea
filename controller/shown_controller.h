#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace busaddr {

// The controller whose identity the window shows: where the last successful identity read
// (the identity button's or the search's, never the list's) found it, and its type. The
// view keeps it; an address write moves it along with the controller.
struct ShownController {
    std::uint8_t address = 0;
    std::uint8_t type = 0;

    bool operator==(const ShownController&) const = default;
};

// The shown controller while the address field still names it, in its two digits exactly;
// nothing once the field names another address, or before any identity has been read.
// Writes go only there: the technician has seen who answers at that address.
std::optional<ShownController> ControllerInView(const std::optional<ShownController>& shown, const QString& addressText);

// Sensor writes need a controller in view that has sensor lines.
bool SensorLinesInView(const std::optional<ShownController>& shown, const QString& addressText);

} // namespace busaddr
