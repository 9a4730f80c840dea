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
    QTest::keyClicks(window.meAdrK, "g-a");
    EXPECT_EQ(window.meAdrK->text(), "A");
    QTest::keyClicks(window.meAdrK, "b");
    EXPECT_EQ(window.meAdrK->text(), "AB");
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

TEST_F(HexFields, typingOverSelection_replacesIt)
{
    window.meBegSpis->setFocus();
    window.meBegSpis->selectAll();
    QTest::keyClicks(window.meBegSpis, "1f");
    EXPECT_EQ(window.meBegSpis->text(), "1F");
}

} // namespace
} // namespace busaddr
