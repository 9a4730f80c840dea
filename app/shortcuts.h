#pragma once

#include <Qt>

#include <cstdint>
#include <set>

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

// Remembers which keys went down with Alt held. Typed quickly, Alt+X often has Alt let go a
// moment before X: X's release then carries no Alt, yet the technician pressed Alt+X.
class AltChords {
public:
    void keyPressed(int key, Qt::KeyboardModifiers modifiers);
    // The modifiers a release counts with: those held now, and Alt if it was held when the
    // key went down.
    Qt::KeyboardModifiers keyReleased(int key, Qt::KeyboardModifiers modifiers);

private:
    std::set<int> m_downWithAlt;
};

} // namespace busaddr
