/*
 * Tests hexFilterChar alone against a table of typed characters, then the window's address and
 * range fields under real key clicks. Fields keep only hex digits, in upper case, and the address
 * field takes two characters at most. Keys with Alt or Ctrl insert nothing and are passed on to
 * the window, where Alt+X still exits.
 */
#include "app/hex_filter.h"

#include "window_fixture.h"

#include <QLineEdit>

namespace busaddr {
namespace {

struct CharCase {
    char16_t typed;
    char16_t kept; // 0: dropped
};

class HexFilterChars : public ::testing::TestWithParam<CharCase> {};

TEST_P(HexFilterChars, keepsHexDigitsInUpperCase)
{
    const auto result = hexFilterChar(QChar(GetParam().typed));
    if (GetParam().kept == 0)
        EXPECT_FALSE(result.has_value());
    else
        EXPECT_EQ(result, QChar(GetParam().kept));
}

// Cases are digits, hex letters in both cases, letters past F, punctuation, space, control
// characters, and a Cyrillic and a full-width letter that look like a but are dropped.
INSTANTIATE_TEST_SUITE_P(Table, HexFilterChars,
    ::testing::Values(CharCase { u'0', u'0' }, CharCase { u'9', u'9' }, CharCase { u'a', u'A' },
        CharCase { u'f', u'F' }, CharCase { u'F', u'F' }, CharCase { u'g', 0 }, CharCase { u'G', 0 },
        CharCase { u'z', 0 }, CharCase { u'-', 0 }, CharCase { u' ', 0 }, CharCase { u'\b', 0 },
        CharCase { u'\x16', 0 }, CharCase { u'а', 0 } /* Cyrillic a */, CharCase { u'ａ', 0 }));

using HexFields = testing::WindowTest;

TEST_F(HexFields, typingIntoAddress_keepsOnlyHexInUpperCase)
{
    window.meAdrK->clear();
    window.meAdrK->setFocus();
    // g and - are dropped and a is kept as A.
    QTest::keyClicks(window.meAdrK, "g-a");
    EXPECT_EQ(window.meAdrK->text(), "A");
    QTest::keyClicks(window.meAdrK, "b");
    EXPECT_EQ(window.meAdrK->text(), "AB");
    // A third character is refused.
    QTest::keyClicks(window.meAdrK, "c");
    EXPECT_EQ(window.meAdrK->text(), "AB") << "two characters at most";
}

TEST_F(HexFields, rangeFields_takeLowerCaseAsUpperCase)
{
    window.meEndSpis->clear();
    window.meEndSpis->setFocus();
    QTest::keyClicks(window.meEndSpis, "e7x");
    EXPECT_EQ(window.meEndSpis->text(), "E7");
}

TEST_F(HexFields, backspaceDeletesOnlyInTheMaskedAddress)
{
    window.meAdrK->setFocus();
    // The masked address field loses its last character to backspace; the range field keeps 00
    // whole under backspace, but Delete at its start removes one character.
    window.meAdrK->end(false);
    QTest::keyClick(window.meAdrK, Qt::Key_Backspace);
    EXPECT_EQ(window.meAdrK->text(), "1");

    window.meBegSpis->setFocus();
    window.meBegSpis->end(false);
    QTest::keyClick(window.meBegSpis, Qt::Key_Backspace);
    EXPECT_EQ(window.meBegSpis->text(), "00");

    window.meBegSpis->home(false);
    QTest::keyClick(window.meBegSpis, Qt::Key_Delete);
    EXPECT_EQ(window.meBegSpis->text(), "0");
}

// What reaches the window itself.
class KeyPressRecorder : public QObject {
public:
    QList<int> pressed;
    // Records each key press that reaches the window and returns false, so the press still goes
    // on.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress)
            pressed << static_cast<QKeyEvent*>(event)->key();
        return false;
    }
};

struct CommandKey {
    const char* name;
    char typed;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    friend void PrintTo(const CommandKey& c, std::ostream* os) { *os << c.name; }
};

class HexFieldsCommandKeys : public testing::WindowTest, public ::testing::WithParamInterface<CommandKey> {};

TEST_P(HexFieldsCommandKeys, insertNothingAndPassOnToTheWindow)
{
    const CommandKey c = GetParam();
    for (QLineEdit* field : { window.meAdrK, window.meBegSpis, window.meEndSpis }) {
        const QString before = field->text();
        field->setFocus();
        // With all the text selected, any inserted character would replace it and show up as a
        // change.
        field->selectAll(); // anything typed would replace it
        KeyPressRecorder atWindow;
        window.installEventFilter(&atWindow);

        QTest::keyClick(field, c.typed, c.modifiers);

        window.removeEventFilter(&atWindow);
        EXPECT_EQ(field->text(), before) << field->objectName().toStdString();
        // The field is unchanged, yet the window saw the key, so the shortcut still works.
        EXPECT_TRUE(atWindow.pressed.contains(c.key)) << field->objectName().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Table, HexFieldsCommandKeys,
    ::testing::Values(CommandKey { "altHexLetter", 'b', Qt::Key_B, Qt::AltModifier },
        CommandKey { "altDigit", '7', Qt::Key_7, Qt::AltModifier },
        CommandKey { "ctrlHexLetter", 'e', Qt::Key_E, Qt::ControlModifier },
        CommandKey { "ctrlAltLetter", 'a', Qt::Key_A, Qt::ControlModifier | Qt::AltModifier },
        CommandKey { "altShiftLetter", 'C', Qt::Key_C, Qt::AltModifier | Qt::ShiftModifier }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HexFields, altXInAHexField_stillExits)
{
    window.meBegSpis->setFocus();
    // Alt+X exits once and types nothing into the range field.
    QTest::keyClick(window.meBegSpis, Qt::Key_X, Qt::AltModifier);
    EXPECT_EQ(terminations, 1);
    EXPECT_EQ(window.meBegSpis->text(), "00");
}

TEST_F(HexFields, typingOverSelection_replacesIt)
{
    window.meBegSpis->setFocus();
    window.meBegSpis->selectAll();
    // Typed text replaces the selection and is upper-cased.
    QTest::keyClicks(window.meBegSpis, "1f");
    EXPECT_EQ(window.meBegSpis->text(), "1F");
}

} // namespace
} // namespace busaddr
