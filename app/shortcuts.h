#pragma once

#include <Qt>

#include <cstdint>

namespace busaddr {

enum class Shortcut {
    None,
    Exit,              // Alt+X
    PortButton,        // F1
    ControllerSearch,  // F2
    ControllerList,    // F3
    AddressWrite,      // F4
    SensorSurvey,      // F5
    SensorWrite,       // F6
    SensorFindWrite,   // F7
    SensorQuery,       // F8
};

// What a released key runs. Modifiers are not examined, except Alt for X; the sensor
// keys work only while the controller type shows the sensor panel (below 64).
Shortcut shortcutFor(int key, Qt::KeyboardModifiers modifiers, std::uint8_t controllerType);

} // namespace busaddr
