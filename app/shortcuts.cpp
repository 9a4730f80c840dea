/*
 * Maps a released key and its modifiers to a Shortcut, and remembers for each key whether Alt was
 * held at its press so that keyReleased can add Alt back when Alt went up first.
 */
#include "shortcuts.h"

namespace busaddr {

Shortcut shortcutFor(int key, Qt::KeyboardModifiers modifiers, std::uint8_t controllerType)
{
    // Types 0 to 63 show the sensor panel; from 64 up, F5 to F8 give None.
    const bool sensorPanel = controllerType < 64;
    switch (key) {
    case Qt::Key_X:
        // Any modifier set holding Alt exits, so Ctrl+Alt+X does too.
        return (modifiers & Qt::AltModifier) ? Shortcut::Exit : Shortcut::None;
    case Qt::Key_F1: return Shortcut::PortButton;
    case Qt::Key_F2: return Shortcut::ControllerSearch;
    case Qt::Key_F3: return Shortcut::ControllerList;
    case Qt::Key_F4: return Shortcut::AddressWrite;
    case Qt::Key_F5: return sensorPanel ? Shortcut::SensorSurvey : Shortcut::None;
    case Qt::Key_F6: return sensorPanel ? Shortcut::SensorWrite : Shortcut::None;
    case Qt::Key_F7: return sensorPanel ? Shortcut::SensorFindWrite : Shortcut::None;
    case Qt::Key_F8: return sensorPanel ? Shortcut::SensorQuery : Shortcut::None;
    default: return Shortcut::None;
    }
}

void AltChords::keyPressed(int key, Qt::KeyboardModifiers modifiers)
{
    // A press without Alt clears the key's mark, so the release is judged by the latest press.
    if (modifiers & Qt::AltModifier)
        m_downWithAlt.insert(key);
    else
        m_downWithAlt.erase(key);
}

Qt::KeyboardModifiers AltChords::keyReleased(int key, Qt::KeyboardModifiers modifiers)
{
    // The mark is spent here: a second release without a new press gets no Alt.
    if (m_downWithAlt.erase(key) > 0)
        modifiers |= Qt::AltModifier;
    return modifiers;
}

} // namespace busaddr
