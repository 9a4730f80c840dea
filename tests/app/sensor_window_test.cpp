// The sensor panel through the window, against the simulated installation.
#include "bussim_window.h"

#include "app/text_grid.h"
#include "sensor/sensor_kind_names.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTimer>

namespace busaddr {
namespace {

class SensorWindow : public testing::BussimWindowTest {
protected:
    void SetUp() override
    {
        testing::BussimWindowTest::SetUp();
        window.sdAVS->click(); // controller 10: sensors on both lines
        ASSERT_FALSE(window.compact());
    }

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
    EXPECT_EQ(framesOf("3E"), 64);
    EXPECT_EQ(window.edMessAD->text(), "");

    window.meAdrK->setText("30"); // line 2 short-circuited
    window.sdAVS->click();
    release(Qt::Key_F5);
    EXPECT_EQ(row(1), line({ { 0, "Fd" }, { 1, "Df" } }));
    EXPECT_EQ(row(2), line({}, "z"));
}

TEST_F(SensorWindow, everySurveyCodeFitsItsCell)
{
    const QFontMetrics metrics = window.sgAD0->fontMetrics();
    for (int reply = 0; reply < 256; ++reply) {
        const QString text = SensorKindNames::surveyCell(static_cast<std::uint8_t>(reply));
        EXPECT_LE(metrics.horizontalAdvance(text), window.sgAD0->columnWidthPx(0) - 2) << text.toStdString();
    }
}

TEST_F(SensorWindow, queryNamesOneSensor)
{
    window.edAdrAD->setText("7");
    release(Qt::Key_F8);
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

TEST_F(SensorWindow, otherRequestsWaitWhileTheSurveyRuns_andAnExitComesAfterIt)
{
    bool writeEnabled = true;
    int terminationsMeanwhile = -1;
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
