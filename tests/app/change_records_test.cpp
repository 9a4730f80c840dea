// The window's address writes in the change journal, against the simulated installation.
#include "bussim_window.h"

#include "app/text_grid.h"
#include "session/change_journal.h"

#include <QFile>
#include <QPushButton>

namespace busaddr {
namespace {

// Fixture whose simulated installation holds controllers at 10, 20 and 30, the one at 30 set to
// lose write acknowledgements; each test gets its own temporary state directory, so the journal
// starts empty.
class ChangeRecords : public testing::BussimWindowTest {
protected:
    QTemporaryDir state;
    QByteArray saved;

    QString installation() const override
    {
        return R"({ "controllers": [
            { "address": "10", "type": "23", "line1": { "sensors": [ { "position": 5, "kind": 0 } ] } },
            { "address": "20", "type": "04" },
            { "address": "30", "type": "4A", "faults": { "lost_write_ack": true } } ] })";
    }

    void SetUp() override
    {
        // The earlier value is kept so that TearDown can restore it and later tests in the run
        // don't write into this test's directory, which is deleted with the fixture.
        saved = qgetenv("XDG_STATE_HOME");
        qputenv("XDG_STATE_HOME", state.path().toUtf8());
        // Set before the base SetUp, so everything that SetUp builds already runs under the test's
        // directory.
        BussimWindowTest::SetUp();
    }
    void TearDown() override
    {
        // Restored after the base TearDown, the reverse of the order in SetUp.
        BussimWindowTest::TearDown();
        qputenv("XDG_STATE_HOME", saved);
    }

    std::vector<ChangeRecord> records() const
    {
        std::vector<ChangeRecord> found;
        QString error;
        // A failed read is reported as a test failure, but the caller still gets the vector as
        // ReadChanges left it, so its size check shows what was found.
        EXPECT_TRUE(ReadChanges(ChangeJournalPath(), found, error));
        return found;
    }

    // Reads the identity at from, steps the target up by one with the spin button, then releases
    // F4 to write; 20 becomes 21.
    void moveController(const QString& from)
    {
        window.meAdrK->setText(from);
        window.sdAVS->click();
        window.snAdrKavsUpClick();
        release(Qt::Key_F4);
    }
};

TEST_F(ChangeRecords, eachAddressWriteAttempted_isALine)
{
    moveController("20");
    ASSERT_EQ(window.edMessK->text(), " O.Key");
    // The move is attempted even though no acknowledgement comes back, so the journal must still
    // hold a line for it, with the no-answer message as its outcome.
    moveController("30"); // carried out, acknowledgement lost
    ASSERT_EQ(window.edMessK->text(), "Нет ответа контр.");

    window.meAdrK->setText("10");
    window.sdAVS->click();
    window.edAdrAD->setText("5");
    window.edAdrADnew->setText("6");
    release(Qt::Key_F6);
    // The second sensor write starts from 6, where F6 left the sensor, as the fourth record's old
    // address shows.
    window.edAdrADnew->setText("9");
    release(Qt::Key_F7);
    ASSERT_EQ(window.edMessAD->text(), "O.Key");

    const std::vector<ChangeRecord> lines = records();
    ASSERT_EQ(lines.size(), 4u);
    const QString link = "converter 127.0.0.1:" + window.edPort->text();
    const auto expect = [&](const ChangeRecord& r, const char* controller, const QString& what, const char* from,
                            const char* to, const char* outcome) {
        EXPECT_EQ(r.program, "busaddr");
        EXPECT_EQ(r.link, link);
        EXPECT_EQ(r.controller, controller);
        EXPECT_EQ(r.what, what);
        EXPECT_EQ(r.oldAddress, from);
        EXPECT_EQ(r.newAddress, to);
        EXPECT_EQ(r.outcome, outcome);
        // The record's time may be up to 60 s either side of now, which allows for a slow run
        // without pinning an exact moment.
        EXPECT_LT(std::abs(r.time.secsTo(QDateTime::currentDateTime())), 60);
    };
    expect(lines[0], "20", kControllerAddress, "20", "21", "O.Key");
    expect(lines[1], "30", kControllerAddress, "30", "31", "Нет ответа контр.");
    expect(lines[2], "10", kSensorAddress, "5", "6", "O.Key");
    expect(lines[3], "10", kSensorAddress, "6", "9", "O.Key");
}

TEST_F(ChangeRecords, refusedWrites_areNoLines)
{
    window.meAdrK->setText("10");
    window.sdAVS->click();
    // Writing 20, an address that answers, into the identity grid's address cell makes the F4
    // target occupied, so the write is refused.
    window.sgDataAVSId->setCell(0, 0, "20"); // occupied
    release(Qt::Key_F4);
    ASSERT_EQ(window.edMessK->text(), "Адрес занят");
    window.edAdrAD->setText("5");
    window.edAdrADnew->setText("105"); // the other line
    release(Qt::Key_F6);
    EXPECT_TRUE(records().empty());
}

// The journal never stands in the way of a write, and the window says nothing of it.
TEST_F(ChangeRecords, unwritableJournal_changesNothingOnScreen)
{
    // A plain file named busaddr in the state directory means nothing can be created beneath that
    // path, so the journal can't be written during this test.
    QFile blocker(state.filePath("busaddr"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    moveController("20");
    EXPECT_EQ(window.edMessK->text(), " O.Key");
    EXPECT_EQ(window.meAdrK->text(), "21");
    EXPECT_TRUE(errors.shown.isEmpty());
}

} // namespace
} // namespace busaddr
