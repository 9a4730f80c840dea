// The sensor panel through the window, against the simulated installation.
#include "bussim_window.h"

#include "app/spin_buttons.h"
#include "app/text_grid.h"
#include "sensor/sensor_kind_names.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTimer>

namespace busaddr {
namespace {

// Each test starts after the sensor identity of the controller in meAdrK has been read, 10 per the
// note below, so the survey, query and write keys act on that controller.
class SensorWindow : public testing::BussimWindowTest {
protected:
    void SetUp() override
    {
        testing::BussimWindowTest::SetUp();
        window.sdAVS->click(); // controller 10: sensors on both lines
        // The checks below read sgAD0 and the sensor fields, so every test stops here if the
        // window comes up compact.
        ASSERT_FALSE(window.compact());
    }

    // Reads the 32 cells of grid row r; cell takes the column first. Row 0 is the address header,
    // and rows 1 and 2 are the two lines' survey codes.
    QStringList row(int r) const
    {
        QStringList cells;
        for (int column = 0; column < 32; ++column)
            cells << window.sgAD0->cell(column, r);
        return cells;
    }

    // A line as the survey shows it: "-" where nobody answers, the given codes elsewhere.
    static QStringList line(std::map<int, QString> sensors, const QString& elsewhere = "-")
    {
        QStringList cells;
        // The map is taken by value so that operator[] can be used on it. For example, line({ { 3,
        // "Pr" } }) gives "-" in columns 0-2 and 4-31.
        for (int column = 0; column < 32; ++column)
            cells << (sensors.count(column) ? sensors[column] : elsewhere);
        return cells;
    }

    // Frames of one command; a journal line reads "frame 10 03 3E 25 0A".
    int framesOf(const char* command) const
    {
        int count = 0;
        for (const QString& frame : frames())
            count += frame.mid(12, 2) == QLatin1String(command) ? 1 : 0;
        return count;
    }
};

TEST_F(SensorWindow, surveyShowsBothLines)
{
    release(Qt::Key_F5);
    EXPECT_EQ(row(1), line({ { 0, "Fi" }, { 1, "Dt" }, { 2, "Tm" }, { 5, "Kx" }, { 7, "Fd" }, { 12, "Rt" } }));
    EXPECT_EQ(row(2), line({ { 0, "Fi" }, { 3, "Pr" }, { 8, "Wk" } }));
    EXPECT_EQ(window.sgAD0->cell(31, 0), "31") << "the header stays";
    // 64 survey queries match the 2 × 32 cells of rows 1 and 2.
    EXPECT_EQ(framesOf("3E"), 64);
    EXPECT_EQ(window.edMessAD->text(), "");

    window.meAdrK->setText("30"); // line 2 short-circuited
    // The identity is read again so that the following F5 surveys controller 30 rather than 10.
    window.sdAVS->click();
    release(Qt::Key_F5);
    EXPECT_EQ(row(1), line({ { 0, "Fd" }, { 1, "Df" } }));
    EXPECT_EQ(row(2), line({}, "z"));
}

TEST_F(SensorWindow, everySurveyCodeFitsItsCell)
{
    const QFontMetrics metrics = window.sgAD0->fontMetrics();
    // Every possible reply byte, 0-255, goes through surveyCell, and its text must fit inside
    // column 0 less 2 px.
    for (int reply = 0; reply < 256; ++reply) {
        const QString text = SensorKindNames::surveyCell(static_cast<std::uint8_t>(reply));
        EXPECT_LE(metrics.horizontalAdvance(text), window.sgAD0->columnWidthPx(0) - 2) << text.toStdString();
    }
}

TEST_F(SensorWindow, queryNamesOneSensor)
{
    window.edAdrAD->setText("7");
    release(Qt::Key_F8);
    // A found sensor's kind text starts with a space; sdPsstAd runs the same query as F8.
    EXPECT_EQ(window.edPasp->text(), " FireD");
    window.edAdrAD->setText("4");
    window.sdPsstAd->click();
    EXPECT_EQ(window.edPasp->text(), "Нет ответа");
}

TEST_F(SensorWindow, writesOneAfterAnotherWithTheIncrementBox)
{
    window.cbIncAdrADnew->setChecked(true);
    window.edAdrADnew->setText("20");
    window.edAdrAD->setText("0");
    release(Qt::Key_F6);
    EXPECT_EQ(window.edMessAD->text(), "O.Key");
    // With the increment box set, a successful write puts the new address into the old-address
    // field and steps the new address by one: 20 becomes 21, then 22 after the second write.
    EXPECT_EQ(window.edAdrAD->text(), "20");
    EXPECT_EQ(window.edAdrADnew->text(), "21");

    window.edAdrAD->setText("1");
    release(Qt::Key_F6);
    EXPECT_EQ(window.edAdrADnew->text(), "22");
    EXPECT_TRUE(frames().contains("frame 10 04 3D 01 15 3D"));

    release(Qt::Key_F5);
    EXPECT_EQ(row(1), line({ { 2, "Tm" }, { 5, "Kx" }, { 7, "Fd" }, { 12, "Rt" }, { 20, "Fi" }, { 21, "Dt" } }));
}

TEST_F(SensorWindow, findAndWriteGivesTheFirstSensorTheNewAddress)
{
    window.meAdrK->setText("20"); // one sensor, at 4
    window.sdAVS->click();
    window.edAdrADnew->setText("9");
    release(Qt::Key_F7);
    EXPECT_EQ(window.edMessAD->text(), "O.Key");
    EXPECT_EQ(window.edAdrAD->text(), "9");
    // The find queries addresses 0, 1, … and stops at the first answer, which is the sensor at 4,
    // so 5 queries are made before the write.
    EXPECT_EQ(framesOf("3E"), 5) << "codes 0-4 queried";
    EXPECT_TRUE(frames().contains("frame 20 04 3D 04 09 14"));
}

TEST_F(SensorWindow, typedAddressStaysOnLineOne)
{
    window.edAdrAD->clear();
    window.edAdrAD->setFocus();
    QTest::keyClicks(window.edAdrAD, "45");
    EXPECT_EQ(window.edAdrAD->text(), "31");
    EXPECT_TRUE(errors.shown.isEmpty());
}

TEST_F(SensorWindow, keysThatDoNotEditTheOldAddressLeaveItAlone)
{
    // F6 pressed in edAdrAD moves 103 to 109 and copies 109 in; its release must not make it 31,
    // or the next F6 would write the sensor at 31.
    window.cbIncAdrADnew->setChecked(true);
    window.edAdrAD->setText("103");
    window.edAdrADnew->setText("109");
    window.edAdrAD->setFocus();
    QTest::keyClick(window.edAdrAD, Qt::Key_F6);
    EXPECT_EQ(window.edMessAD->text(), "O.Key");
    // The press wrote 103 to 109 and copied 109 in; the release that QTest::keyClick sends after
    // the press left it there.
    EXPECT_EQ(window.edAdrAD->text(), "109");

    QTest::keyClick(window.edAdrAD, Qt::Key_F6);
    EXPECT_EQ(window.edAdrAD->text(), "110");
    EXPECT_EQ(frames().last(), "frame 10 04 3D 29 0A 0A") << "the sensor at 109 moved to 110";

    window.snAdrADUpClick();
    QTest::keyClick(window.edAdrAD, Qt::Key_Left);
    QTest::keyClick(window.edAdrAD, Qt::Key_Home);
    // The up button takes it to 111. Left and Home move only the cursor, so they must not clamp
    // the value.
    EXPECT_EQ(window.edAdrAD->text(), "111");
    EXPECT_TRUE(errors.shown.isEmpty());
}

TEST_F(SensorWindow, writesOnlyToTheControllerShown)
{
    window.edAdrAD->setText("5");
    window.edAdrADnew->setText("6");
    window.meAdrK->setText("20"); // typed over: 20 has sensor lines too
    // The frame count is taken here because a refused write must send nothing.
    const qsizetype before = frames().size();

    release(Qt::Key_F6);
    // 20 was typed but its identity was never read, so both writes are refused before any frame
    // goes out.
    EXPECT_EQ(window.edMessAD->text(), "Нет АVSid");
    window.edMessAD->clear();
    release(Qt::Key_F7);
    EXPECT_EQ(window.edMessAD->text(), "Нет АVSid");
    EXPECT_EQ(frames().size(), before);

    window.meAdrK->setText("10");
    release(Qt::Key_F6);
    EXPECT_EQ(window.edMessAD->text(), "O.Key");
}

TEST_F(SensorWindow, aSensorWriteKeepsItsLine)
{
    window.edAdrAD->setText("103");
    window.edAdrADnew->setText("9");
    const qsizetype before = frames().size();
    release(Qt::Key_F6);
    // 103 and 9 lie on different lines, so the write is refused and no frame is sent.
    EXPECT_EQ(window.edMessAD->text(), "Др. линия");
    EXPECT_EQ(frames().size(), before);

    // The first sensor found sits at 0, on line 1.
    window.edAdrADnew->setText("105");
    release(Qt::Key_F7);
    EXPECT_EQ(window.edMessAD->text(), "Др. линия");
    EXPECT_EQ(window.edAdrAD->text(), "0");
    EXPECT_EQ(framesOf("3D"), 0);

    window.edAdrADnew->setText("32");
    release(Qt::Key_F6);
    // 32 is outside both lines' address ranges.
    EXPECT_EQ(window.edMessAD->text(), "Вне диап.");
}

TEST_F(SensorWindow, anEarlierOKeyDoesNotStandBesideAWriteThatFailed)
{
    window.edAdrAD->setText("5");
    window.edAdrADnew->setText("6");
    release(Qt::Key_F6);
    ASSERT_EQ(window.edMessAD->text(), "O.Key");

    window.sdOnOfRsClick(); // the link closes
    window.edAdrAD->setText("6");
    window.edAdrADnew->setText("5");
    release(Qt::Key_F6);
    // The closed link is reported in the controller message field, while edMessAD is emptied
    // rather than left showing the earlier O.Key.
    EXPECT_EQ(window.edMessK->text(), "Нет соединения");
    EXPECT_EQ(window.edMessAD->text(), "");

    // Even an O.Key set by hand is cleared when the F7 attempt fails.
    window.edMessAD->setText("O.Key");
    release(Qt::Key_F7);
    EXPECT_EQ(window.edMessAD->text(), "");
}

TEST_F(SensorWindow, anotherControllersIdentityEmptiesTheSurveyAndTheKind)
{
    release(Qt::Key_F5);
    window.edAdrAD->setText("7");
    release(Qt::Key_F8);
    ASSERT_EQ(window.edPasp->text(), " FireD");

    window.sdAVS->click(); // 10 again: they are its own
    EXPECT_EQ(row(1)[0], "Fi");
    // Reading the same controller's identity again keeps its survey and its sensor kind.
    EXPECT_EQ(window.edPasp->text(), " FireD");

    window.meAdrK->setText("20");
    window.sdAVS->click();
    EXPECT_EQ(row(1), line({}, ""));
    EXPECT_EQ(row(2), line({}, ""));
    EXPECT_EQ(window.edPasp->text(), "");
    // Another controller's identity blanks both survey rows and the kind, but leaves header row 0
    // as it was.
    EXPECT_EQ(window.sgAD0->cell(5, 0), "5") << "the header stays";
}

TEST_F(SensorWindow, theSurveyStaysWithItsControllerWhenItMoves)
{
    release(Qt::Key_F5);
    window.snAdrKavsDownClick();
    // F4 writes the controller's address one lower, 10 becoming 0F; reading the identity at 0F
    // then finds the same controller and keeps the survey.
    release(Qt::Key_F4);
    ASSERT_EQ(window.edMessK->text(), " O.Key");
    window.sdAVS->click(); // 0F, the same controller
    EXPECT_EQ(row(1)[0], "Fi");
}

TEST_F(SensorWindow, theAddressFieldTakesNoInputWhileTheSurveyRuns)
{
    bool spinEnabled = true;
    // The zero-delay timer fires inside the survey's event processing, so the lambda acts while
    // the survey runs.
    QTimer::singleShot(0, &window, [&] {
        window.meAdrK->setFocus();
        QTest::keyClicks(window.meAdrK, "12");
        spinEnabled = window.spAdrK->isEnabled();
    });
    release(Qt::Key_F5);
    EXPECT_FALSE(spinEnabled);
    EXPECT_EQ(window.meAdrK->text(), "10");
    // mid(1) skips the identity read made in SetUp; every later frame is a 3E query to controller
    // 10, so the typed 12 never took effect.
    for (const QString& frame : frames().mid(1))
        EXPECT_TRUE(frame.startsWith("frame 10 03 3E")) << frame.toStdString();
    EXPECT_EQ(framesOf("3E"), 64);

    window.meAdrK->clear(); // and again once it has ended
    QTest::keyClicks(window.meAdrK, "12");
    EXPECT_EQ(window.meAdrK->text(), "12");
    EXPECT_TRUE(window.spAdrK->isEnabled());
}

TEST_F(SensorWindow, otherRequestsWaitWhileTheSurveyRuns_andAnExitComesAfterIt)
{
    bool writeEnabled = true;
    int terminationsMeanwhile = -1;
    // Inside the survey, the write button is disabled, and F6, F4 and F2 send nothing. The exit
    // request is held until the survey ends: 0 terminations inside and 1 after.
    QTimer::singleShot(0, &window, [&] {
        writeEnabled = window.sdWAad->isEnabled();
        release(Qt::Key_F6);
        release(Qt::Key_F4);
        release(Qt::Key_F2);
        window.sdExitClick();
        terminationsMeanwhile = terminations;
    });
    release(Qt::Key_F5);
    EXPECT_FALSE(writeEnabled);
    EXPECT_EQ(terminationsMeanwhile, 0);
    EXPECT_EQ(terminations, 1);
    EXPECT_EQ(framesOf("3E"), 64);
    EXPECT_EQ(frames().size(), 1 + 64) << "the identity read, then only the survey's queries";
}

} // namespace
} // namespace busaddr
