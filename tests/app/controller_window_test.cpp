// The controller operations through the window, against the simulated installation.
#include "bussim_window.h"

#include "app/text_grid.h"

#include <QPushButton>
#include <QTimer>

namespace busaddr {
namespace {

// Fixture over the default simulated installation; its helpers read the identity grid and the
// controller list, set a list range, and queue presses into a running loop.
class ControllerWindow : public testing::BussimWindowTest {
protected:
    // The four cells of the identity row are address, type, value and program, the same order as
    // the list's text, for example "10 23 00 0A1B".
    QStringList identity() const
    {
        QStringList cells;
        for (int column = 0; column < 4; ++column)
            cells << window.sgDataAVSId->cell(column, 0);
        return cells;
    }

    QList<QStringList> list() const
    {
        QList<QStringList> rows;
        for (int row = 0; row < window.sgKontr->rows(); ++row)
            rows << QStringList { window.sgKontr->cell(0, row), window.sgKontr->cell(1, row) };
        return rows;
    }

    void listRange(const QString& first, const QString& last)
    {
        window.meBegSpis->setText(first);
        window.meEndSpis->setText(last);
        release(Qt::Key_F3);
    }

    // Runs while the next loop processes window messages, as a technician's press would.
    void meanwhile(std::function<void()> press)
    {
        // A zero-delay single shot only runs when an event loop processes the window's events, so
        // the press lands inside the next loop the test starts, not at once.
        QTimer::singleShot(0, &window, std::move(press));
    }
};

TEST_F(ControllerWindow, identityReadSetsTheHeightAndTheSensorKeys)
{
    window.sdAVS->click();
    // Type 23 sets ControllerType to 0x23 and brings the window to full height; type 4A makes it
    // compact again.
    EXPECT_EQ(identity(), (QStringList { "10", "23", "00", "0A1B" }));
    EXPECT_EQ(window.ControllerType, 0x23);
    EXPECT_FALSE(window.compact());
    EXPECT_EQ(window.edMessK->text(), "");
    EXPECT_EQ(frames().last(), "frame 10 04 04 05 FB EE");

    window.meAdrK->setText("12");
    window.sdAVS->click();
    EXPECT_EQ(identity(), (QStringList { "12", "4A", "01", "2C01" }));
    EXPECT_TRUE(window.compact());

    // Nobody answers at 13, so the grid and ControllerType keep the previous controller's values
    // and only the message changes.
    window.meAdrK->setText("13"); // nobody
    window.sdAVS->click();
    EXPECT_EQ(identity(), (QStringList { "12", "4A", "01", "2C01" }));
    EXPECT_EQ(window.ControllerType, 0x4A);
    EXPECT_TRUE(window.compact());
    EXPECT_EQ(window.edMessK->text(), "Нет ответа контр.");
}

TEST_F(ControllerWindow, everyIdentityTextFitsItsCell)
{
    // Every possible two-digit byte and four-digit program text is measured, not only the
    // installation's, so a font that clips any of them fails here.
    const QFontMetrics metrics = window.sgDataAVSId->fontMetrics();
    int widestPair = 0;
    for (int byte = 0; byte < 256; ++byte)
        widestPair = std::max(widestPair, metrics.horizontalAdvance(QString::asprintf("%02X", byte)));
    int widestProgram = 0;
    for (int program = 0; program < 0x10000; ++program)
        widestProgram = std::max(widestProgram, metrics.horizontalAdvance(QString::asprintf("%04X", program)));
    for (int column = 0; column < 4; ++column) {
        const int room = window.sgDataAVSId->columnWidthPx(column) - 2; // the text starts 2 px in
        EXPECT_LE(column == 3 ? widestProgram : widestPair, room) << "column " << column;
    }
}

TEST_F(ControllerWindow, listShowsTheInstallation)
{
    // The full range 00 to FF lists each answering controller once, in address order.
    listRange("00", "FF");
    EXPECT_EQ(list(), (QList<QStringList> {
                          { "10 23 00 0A1B", "M4x, ОПС32" },
                          { "12 4A 01 2C01", "H14, Дверь, указЕЕ" },
                          { "20 04 00 0410", "K92 univ" },
                          { "30 28 40 1E05", "N2, АПТ64" },
                          { "FC 41 FF 3107", "QD40, Дверь, указЕЕ" },
                      }));
    EXPECT_EQ(window.edMessK->text(), "");
    EXPECT_FALSE(window.meSpisTmp->isVisible());
    // 74 is 0x4A, the type the window starts with; the list reads other types, the last one 41 at
    // FC, and leaves this value unchanged.
    EXPECT_EQ(window.ControllerType, 74) << "the list reads identities but keeps them to itself";
    // One probe for each of the 256 addresses, plus one identity read for each of the 5
    // controllers that answered.
    EXPECT_EQ(frames().size(), 256 + 5);

    listRange("11", "2F");
    EXPECT_EQ(list(), (QList<QStringList> { { "12 4A 01 2C01", "H14, Дверь, указЕЕ" }, { "20 04 00 0410", "K92 univ" } }));

    // Selecting the second row, controller 20, and double-clicking copies its address into the
    // address field.
    window.sgKontr->setCurrentCell(1, 0);
    window.sgKontrDblClick();
    EXPECT_EQ(window.meAdrK->text(), "20");
}

TEST_F(ControllerWindow, searchFindsTheNextControllerAndStopsOnASecondPress)
{
    window.meAdrK->setText("11");
    // F2 searches upward from 11 and stops at the first address that answers, 12, whose identity
    // it then reads.
    release(Qt::Key_F2);
    EXPECT_EQ(window.meAdrK->text(), "12");
    EXPECT_EQ(identity(), (QStringList { "12", "4A", "01", "2C01" }));
    EXPECT_EQ(window.edMessK->text(), " O.Key");

    window.meAdrK->setText("40");
    int pressed = 0;
    meanwhile([&] {
        ++pressed;
        // F3 pressed while the search runs stops the search instead of starting a list.
        release(Qt::Key_F3); // a stop, not a list
    });
    release(Qt::Key_F2);
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(window.edMessK->text(), "Поиск прерван");
    EXPECT_EQ(window.meAdrK->text(), "40") << "the stop comes after the probe that followed the press";
    // An empty list is a single row of empty cells.
    EXPECT_EQ(list(), (QList<QStringList> { { "", "" } }));
    EXPECT_FALSE(window.controllerSearch().SearchRunning);
    EXPECT_TRUE(window.sdAVS->isEnabled());
}

TEST_F(ControllerWindow, otherRequestsWaitWhileTheListRuns)
{
    // Starts true, so a callback that never ran would fail the check below.
    bool avsEnabled = true;
    meanwhile([&] {
        avsEnabled = window.sdAVS->isEnabled();
        window.sdAVS->click();
        release(Qt::Key_F4);
        window.snAdrKavsUpClick();
        release(Qt::Key_F4);
    });
    listRange("00", "0F");
    EXPECT_FALSE(avsEnabled);
    for (const QString& frame : frames())
        EXPECT_TRUE(frame.startsWith("frame ") && frame.mid(9, 5) == "02 01") << frame.toStdString() << ": only probes";
    // 00 to 0F holds no controller: 16 probes and no identity reads.
    EXPECT_EQ(frames().size(), 16);
    EXPECT_TRUE(window.SpeedButton1->isEnabled());
}

TEST_F(ControllerWindow, exitDuringTheListEndsItAtTheNextSilence)
{
    meanwhile([&] { window.sdExitClick(); });
    listRange("00", "FF");
    EXPECT_EQ(terminations, 1);
    EXPECT_EQ(window.edMessK->text(), "Поиск прерван");
    // Exit stops the list at its next unanswered probe, so only a few frames go out out of 256.
    EXPECT_LT(frames().size(), 5);
}

TEST_F(ControllerWindow, addressWriteMovesTheControllerAndANewListFindsIt)
{
    window.meAdrK->setText("20");
    window.sdAVS->click();
    // The target still equals the controller's own address, so the message only reports that
    // address.
    release(Qt::Key_F4);
    EXPECT_EQ(window.edMessK->text(), " АдрК=20");

    window.snAdrKavsUpClick();
    release(Qt::Key_F4);
    EXPECT_EQ(window.edMessK->text(), " O.Key");
    EXPECT_EQ(window.meAdrK->text(), "21");
    EXPECT_EQ(frames().last(), "frame 20 05 05 FD 00 21 FC");

    // A fresh list over 1F to 22 finds the controller at 21 and nothing left at 20.
    listRange("1F", "22");
    EXPECT_EQ(list(), (QList<QStringList> { { "21 04 00 0410", "K92 univ" } }));
}

TEST_F(ControllerWindow, writeWithoutAnIdentityIsRefused)
{
    // No identity has been read yet, so F4 is refused and no frame is sent.
    release(Qt::Key_F4);
    EXPECT_EQ(window.edMessK->text(), "Нет АVSid");
    EXPECT_TRUE(frames().isEmpty());
}

TEST_F(ControllerWindow, writeGoesOnlyToTheControllerWhoseIdentityIsShown)
{
    window.sdAVS->click(); // 10, type 23
    // After reading 10, the down button sets the target to 0F.
    window.snAdrKavsDownClick();
    const qsizetype before = frames().size();

    // Typed over: 12 is another controller, of the long form.
    window.meAdrK->setFocus();
    window.meAdrK->clear();
    // Typing a different address drops the shown identity, so the write is refused.
    QTest::keyClicks(window.meAdrK, "12");
    release(Qt::Key_F4);
    EXPECT_EQ(window.edMessK->text(), "Нет АVSid");

    // Stepped with the spin button.
    window.meAdrK->setText("10");
    // Stepping with the spin button drops the shown identity just as typing does.
    window.spAdrKUpClick();
    release(Qt::Key_F4);
    EXPECT_EQ(window.edMessK->text(), "Нет АVSid");
    EXPECT_EQ(frames().size(), before) << "nothing went out";

    // Back at 10, the controller shown.
    window.spAdrKDownClick();
    release(Qt::Key_F4);
    EXPECT_EQ(window.edMessK->text(), " O.Key");
    // Two frames go out: a probe of 0F to make sure it is free, then the write to 10.
    EXPECT_EQ(frames().mid(before), (QStringList { "frame 0F 02 01 0C", "frame 10 04 05 FD 0F E3" }));
    EXPECT_EQ(window.meAdrK->text(), "0F");

    // The moved controller is the one shown: it moves on without another read.
    window.snAdrKavsDownClick();
    window.snAdrKavsDownClick();
    release(Qt::Key_F4);
    EXPECT_EQ(window.edMessK->text(), " O.Key");
    EXPECT_EQ(frames().last(), "frame 0F 04 05 FD 0D FE");
}

TEST_F(ControllerWindow, writeOntoAnAddressThatAnswersIsRefused)
{
    window.sdAVS->click();
    window.snAdrKavsUpClick();
    // The probe of 12 gets an answer, so the write stops there and the field keeps 10.
    window.snAdrKavsUpClick(); // 12 is taken
    release(Qt::Key_F4);
    EXPECT_EQ(window.edMessK->text(), "Адрес занят");
    EXPECT_EQ(frames().last(), "frame 12 02 01 11") << "only the probe of 12";
    EXPECT_EQ(window.meAdrK->text(), "10");

    listRange("10", "12");
    // The list confirms that neither controller moved.
    EXPECT_EQ(list(), (QList<QStringList> { { "10 23 00 0A1B", "M4x, ОПС32" }, { "12 4A 01 2C01", "H14, Дверь, указЕЕ" } }));
}

TEST_F(ControllerWindow, doubleClickOnAnEmptyRowKeepsTheAddress)
{
    listRange("40", "4F");
    ASSERT_EQ(list(), (QList<QStringList> { { "", "" } }));
    window.meAdrK->setText("12");
    const QRect cell = window.sgKontr->visualRect(window.sgKontr->model()->index(0, 0));
    // The row shows no address, so the double click leaves the field at 12.
    QTest::mouseDClick(window.sgKontr->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    EXPECT_EQ(window.meAdrK->text(), "12");
}

} // namespace
} // namespace busaddr

namespace busaddr {
namespace {

TEST_F(ControllerWindow, aPastedAddressCountsCharacterByCharacter)
{
    // Pasted text does not pass the typing filter; the mask takes a Cyrillic letter.
    window.meAdrK->setText(QStringLiteral("ф1"));
    ASSERT_EQ(window.meAdrK->text(), QStringLiteral("Ф1"));
    window.sdAVS->click();
    ASSERT_FALSE(frames().isEmpty());
    // The read still goes out, and the test requires it to be addressed F1, so the letter counts
    // as the digit F.
    EXPECT_TRUE(frames().last().startsWith("frame F1 04 04 05 FB")) << frames().last().toStdString();
}

// More controllers than the list shows at once.
class LongList : public ControllerWindow {
protected:
    // Ten controllers of type 4A at 40 to 49, joined with commas; base 16 never gives a letter in
    // this range.
    QString installation() const override
    {
        QString controllers;
        for (int a = 0x40; a < 0x4A; ++a)
            controllers += QStringLiteral(R"(%1{ "address": "%2", "type": "4A" })").arg(controllers.isEmpty() ? "" : ", ").arg(a, 2, 16);
        return QStringLiteral(R"({ "controllers": [ %1 ] })").arg(controllers);
    }

    // A row counts as in view only if its whole first cell lies inside the viewport.
    bool rowInView(int row) const
    {
        const QRect cell = window.sgKontr->visualRect(window.sgKontr->model()->index(row, 0));
        return window.sgKontr->viewport()->rect().contains(cell);
    }
};

TEST_F(LongList, keepsItsNewestRowInViewWhileItFills)
{
    int checked = 0;
    // At every step of the list, once the window has handled what the last row changed.
    std::function<void()> watch = [&] {
        const int newest = window.sgKontr->rows() - 1;
        if (!window.sgKontr->cell(0, newest).isEmpty()) {
            EXPECT_TRUE(rowInView(newest)) << newest;
            ++checked;
        }
        if (window.loopRunning())
            QTimer::singleShot(0, &window, watch);
    };
    meanwhile(watch);
    listRange("40", "4F");

    ASSERT_EQ(window.sgKontr->rows(), 10);
    // No value or program is set in this installation, so the row shows 00 and 0000.
    EXPECT_EQ(window.sgKontr->cell(0, 9), "49 4A 00 0000");
    EXPECT_TRUE(rowInView(9));
    // At least nine checks means the view followed the list while it filled, not only at the end.
    EXPECT_GE(checked, 9);
}

} // namespace
} // namespace busaddr
