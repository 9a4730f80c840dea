/*
 * Runs shortcutFor, which maps a released key, its modifiers and a controller type byte to a
 * Shortcut, against a table of cases, each checked as its own parameterized test.
 */
#include "app/shortcuts.h"

#include <gtest/gtest.h>

namespace busaddr {
namespace {

// One table row: the released key with its modifiers, the controller type passed to shortcutFor as
// a byte, and the Shortcut expected.
struct KeyCase {
    int key;
    Qt::KeyboardModifiers modifiers;
    int controllerType;
    Shortcut expected;
};

class Shortcuts : public ::testing::TestWithParam<KeyCase> {};

TEST_P(Shortcuts, releasedKeyRunsItsAction)
{
    const KeyCase& c = GetParam();
    EXPECT_EQ(shortcutFor(c.key, c.modifiers, static_cast<std::uint8_t>(c.controllerType)), c.expected);
}

constexpr Qt::KeyboardModifiers none = Qt::NoModifier;

// Alt+X exits whatever other modifiers are held, but X without Alt does nothing. F1 ignores
// Control. F5 gives the survey for type 63 but not for 64 or 74. F8 with type 255, F9, and Alt+A
// give None.
INSTANTIATE_TEST_SUITE_P(Table, Shortcuts,
    ::testing::Values(
        KeyCase { Qt::Key_X, Qt::AltModifier, 74, Shortcut::Exit },
        KeyCase { Qt::Key_X, Qt::AltModifier | Qt::ShiftModifier | Qt::ControlModifier, 74, Shortcut::Exit },
        KeyCase { Qt::Key_X, none, 74, Shortcut::None },
        KeyCase { Qt::Key_X, Qt::ControlModifier, 74, Shortcut::None },
        KeyCase { Qt::Key_F1, none, 74, Shortcut::PortButton },
        KeyCase { Qt::Key_F1, Qt::ControlModifier, 74, Shortcut::PortButton },
        KeyCase { Qt::Key_F2, Qt::ControlModifier, 74, Shortcut::ControllerSearch },
        KeyCase { Qt::Key_F3, Qt::ShiftModifier, 74, Shortcut::ControllerList },
        KeyCase { Qt::Key_F4, none, 74, Shortcut::AddressWrite },
        KeyCase { Qt::Key_F5, none, 74, Shortcut::None },
        KeyCase { Qt::Key_F5, none, 64, Shortcut::None },
        KeyCase { Qt::Key_F5, none, 63, Shortcut::SensorSurvey },
        KeyCase { Qt::Key_F6, none, 35, Shortcut::SensorWrite },
        KeyCase { Qt::Key_F7, none, 0, Shortcut::SensorFindWrite },
        KeyCase { Qt::Key_F8, Qt::AltModifier, 4, Shortcut::SensorQuery },
        KeyCase { Qt::Key_F8, none, 255, Shortcut::None },
        KeyCase { Qt::Key_F9, none, 4, Shortcut::None },
        KeyCase { Qt::Key_A, Qt::AltModifier, 4, Shortcut::None }));

} // namespace
} // namespace busaddr
