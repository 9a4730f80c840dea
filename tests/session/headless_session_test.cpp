// The operations without a window, against the simulated installation over both links.
#include "session/headless_session.h"

#include "link/error_sink.h"
#include "recording_errors.h"

#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace busaddr {
namespace {

// Each test runs twice, with GetParam() true for a TCP converter link and false for an echoing
// pseudo-terminal serial line. SetUp starts a fresh bussim process for every test, so addresses
// moved by one test never carry into the next.
class Headless : public ::testing::TestWithParam<bool> {
protected:
    // Holds the installation file written in SetUp, which lives only as long as the fixture.
    QTemporaryDir dir;
    QProcess sim;
    RecordingErrors errors;
    // Declared after errors on purpose: members are built in declaration order, and the session is
    // handed errors when it is built.
    HeadlessSession session { errors };

    // The simulated installation; empty for bussim's default one.
    virtual QByteArray installation() const { return {}; }

    // When an ASSERT fails here, SetUp returns early and gtest skips the test body, so the tests
    // never run against a link that did not open.
    void SetUp() override
    {
        const bool converter = GetParam();
        // Without wire timing, bussim does not pace bytes at wire speed, so the tests do not wait
        // on byte delays.
        QStringList args { "--no-wire-timing" };
        // A config file is written only when a subclass overrides installation() with a non-empty
        // text. Otherwise bussim keeps its default installation.
        if (!installation().isEmpty()) {
            QFile config(dir.filePath("installation.json"));
            ASSERT_TRUE(config.open(QIODevice::WriteOnly));
            config.write(installation());
            // Closed before its path is handed to bussim, so the written text is flushed before
            // the other process reads it.
            config.close();
            args << "--config" << config.fileName();
        }
        // Port 0 lets the system pick a free port. bussim then reports the port it actually got on
        // its first output line, which is read below.
        args += converter ? QStringList { "--listen", "127.0.0.1:0" } : QStringList { "--pty", "--echo" };
        sim.start(QStringLiteral(BUSSIM_PATH), args);
        // Waits up to 5 s for bussim's first line. On failure, bussim's standard error is printed
        // with the assertion.
        ASSERT_TRUE(sim.waitForReadyRead(5000)) << sim.readAllStandardError().toStdString();
        const QString where = QString::fromUtf8(sim.readLine()).trimmed();
        if (converter) {
            session.fields.ip = "127.0.0.1";
            session.fields.port = where.section(':', -1);
        } else {
            // On the serial line, the last space-separated word of the announced line is taken as
            // the device to open.
            session.choosePort(where.section(' ', -1));
        }
        // portButton() opens the link as the window's button would. On failure, the message shows
        // both the announced line and every error the session raised.
        ASSERT_TRUE(session.portButton()) << where.toStdString() << " " << errors.shown.join(", ").toStdString();
    }

    void TearDown() override
    {
        // Stops bussim and waits up to 3 s, so no simulator is left running into the next test.
        sim.terminate();
        sim.waitForFinished(3000);
    }
};

// The calls follow the window's order. identityRead() comes before the sensor write because sensor
// writes are refused until an identity has been read (see the tests below).
TEST_P(Headless, operationsRunAsInTheWindow)
{
    // The range 0F–21 brackets the default controllers at 10, 12 and 20, and leaves out those at
    // 30 and FC. Each row reads address, type, value and program, followed by a description.
    session.fields.listStart = "0F";
    session.fields.listEnd = "21";
    session.list();
    EXPECT_EQ(session.fields.list, (std::vector<std::pair<QString, QString>> {
                                       { "10 23 00 0A1B", "M4x, ОПС32" },
                                       { "12 4A 01 2C01", "H14, Дверь, указЕЕ" },
                                       { "20 04 00 0410", "K92 univ" } }));

    session.identityRead();
    EXPECT_EQ(session.ControllerType, 0x23);
    EXPECT_TRUE(session.fields.sensorPanel);

    session.surveySensors();
    EXPECT_EQ(session.fields.survey[1][0], "Fi");
    EXPECT_EQ(session.fields.survey[2][3], "Pr");
    EXPECT_EQ(session.fields.survey[1][3], "-");

    session.fields.oldAddress = "5";
    session.fields.newAddress = "6";
    session.writeSensor();
    EXPECT_EQ(session.fields.sensorMessage, "O.Key");
    session.querySensor();
    EXPECT_EQ(session.fields.kind, " KVx/KWx");
    // errors.shown gathers every error the session would have shown in a window. Staying empty
    // means no step failed.
    EXPECT_TRUE(errors.shown.isEmpty());
}

// Controller writes are checked against the controller whose identity was last read
// (session.shown), and against the controllers known to be present.
TEST_P(Headless, controllerWritesGoOnlyToTheShownControllerAndOnlyOntoAFreeAddress)
{
    session.fields.controllerAddress = "10";
    session.fields.identity[0] = "11";
    session.writeControllerAddress();
    // The address field alone is not enough: the write is refused while no identity has been read.
    EXPECT_EQ(session.fields.controllerMessage, "Нет АVSid") << "no identity read yet";

    session.identityRead();
    ASSERT_EQ(session.shown, (ShownController { 0x10, 0x23 }));
    // 12 belongs to another default controller, so the move is refused and the address field keeps
    // 10.
    session.fields.identity[0] = "12";
    session.writeControllerAddress();
    EXPECT_EQ(session.fields.controllerMessage, "Адрес занят");
    EXPECT_EQ(session.fields.controllerAddress, "10");

    // 20 exists but is not the shown controller, so a write to it is refused even though its
    // address is valid.
    session.fields.controllerAddress = "20";
    session.fields.identity[0] = "21";
    session.writeControllerAddress();
    EXPECT_EQ(session.fields.controllerMessage, "Нет АVSid") << "20 was never read";

    // A successful move updates both the address field and shown to 21. The next write therefore
    // reaches the moved controller without a new read.
    session.fields.controllerAddress = "10";
    session.writeControllerAddress();
    EXPECT_EQ(session.fields.controllerMessage, " O.Key");
    EXPECT_EQ(session.fields.controllerAddress, "21");
    EXPECT_EQ(session.shown, (ShownController { 0x21, 0x23 }));

    // Put back, without another read.
    session.fields.identity[0] = "10";
    session.writeControllerAddress();
    EXPECT_EQ(session.fields.controllerMessage, " O.Key");
    EXPECT_EQ(session.fields.controllerAddress, "10");
    EXPECT_TRUE(errors.shown.isEmpty());
}

// Sensor writes need a read identity, and that controller must have sensor lines. The old and new
// addresses must lie on the same line.
TEST_P(Headless, sensorWritesGoOnlyToTheShownControllerAndKeepTheirLine)
{
    session.fields.controllerAddress = "10";
    session.fields.oldAddress = "5";
    session.fields.newAddress = "6";
    session.writeSensor();
    EXPECT_EQ(session.fields.sensorMessage, "Нет АVSid") << "no identity read yet";
    session.findAndWriteSensor();
    EXPECT_EQ(session.fields.sensorMessage, "Нет АVSid");

    // 12 is of type 4A (74). The config tests show that a type of 64 or above has no sensor lines,
    // so reading its identity still leaves sensor writes refused.
    session.fields.controllerAddress = "12";
    session.identityRead(); // no sensor lines
    session.writeSensor();
    EXPECT_EQ(session.fields.sensorMessage, "Нет АVSid");

    session.fields.controllerAddress = "10";
    session.identityRead();
    // Old address 5 and new address 106 are on different lines, so the write is refused before any
    // frame is sent.
    session.fields.newAddress = "106";
    session.writeSensor();
    EXPECT_EQ(session.fields.sensorMessage, "Др. линия");
    // The search fills oldAddress with the first sensor it finds, which is 0 here. That sensor is
    // still on the other line from 106, so the result is the same refusal.
    session.findAndWriteSensor(); // finds the sensor at 0
    EXPECT_EQ(session.fields.sensorMessage, "Др. линия");
    EXPECT_EQ(session.fields.oldAddress, "0");

    session.fields.oldAddress = "5";
    session.fields.newAddress = "6";
    session.writeSensor();
    EXPECT_EQ(session.fields.sensorMessage, "O.Key");
    session.fields.oldAddress = "4"; // nobody there: the controller answers 128
    session.fields.newAddress = "9";
    session.writeSensor();
    EXPECT_EQ(session.fields.sensorMessage, "Нет ответа");

    session.surveySensors();
    EXPECT_EQ(session.fields.survey[1][6], "Kx") << "moved on its own line";
    EXPECT_EQ(session.fields.survey[1][5], "-");
    EXPECT_TRUE(errors.shown.isEmpty());
}

// Reading another controller's identity clears the survey rows and the queried kind, so sensor
// results from 10 are never shown under 20.
TEST_P(Headless, anotherControllersIdentityEmptiesTheSensorResults)
{
    session.fields.controllerAddress = "10";
    session.identityRead();
    session.surveySensors();
    session.fields.oldAddress = "7";
    session.querySensor();
    ASSERT_EQ(session.fields.survey[1][0], "Fi");
    ASSERT_EQ(session.fields.kind, " FireD");

    session.fields.controllerAddress = "20";
    session.identityRead();
    // Checks every cell of both line rows, whatever their number.
    for (int row = 1; row <= 2; ++row)
        for (const QString& cell : session.fields.survey[row])
            EXPECT_EQ(cell, "");
    EXPECT_EQ(session.fields.kind, "");
}

// While a survey runs, it keeps to the controller read before it started, even if the address
// field changes in between.
TEST_P(Headless, aSurveyKeepsToItsControllerAndAnEmptyListRowToTheAddress)
{
    session.fields.controllerAddress = "10";
    session.identityRead();
    int steps = 0;
    // The session calls meanwhile between survey steps. On the third call the hook changes the
    // address field, as typing in the window would.
    session.meanwhile = [&] {
        if (++steps == 3)
            session.fields.controllerAddress = "20"; // what typing there would have done
    };
    session.surveySensors();
    // Cleared so that later session calls do not run a hook that captures this test's locals.
    session.meanwhile = nullptr;
    EXPECT_EQ(session.fields.survey[1][5], "Kx") << "10's sensors, not 20's";
    EXPECT_EQ(session.fields.survey[2][0], "Fi");

    // Taking a listed address from an empty row leaves the address field as it is, here the 20 set
    // by the hook.
    session.fields.list = { { "", "" } };
    session.controllerSearch().takeListedAddress();
    EXPECT_EQ(session.fields.controllerAddress, "20");
}

// Gives the suffix of each instance's name, e.g.
// Links/Headless.operationsRunAsInTheWindow/converter.
std::string LinkName(const ::testing::TestParamInfo<bool>& info)
{
    return info.param ? "converter" : "echoingSerialLine";
}

INSTANTIATE_TEST_SUITE_P(Links, Headless, ::testing::Values(true, false), LinkName);

// Controllers that answer a probe with 00 or a status byte beside one that answers with its
// address, as bussim does unless told otherwise.
class ProbeAnswers : public Headless {
protected:
    // Types and programs repeat those of the default controllers at 10, 12 and 20, so the list
    // descriptions match the first test. Controller 23 sets no probe_reply and keeps the default
    // answer.
    QByteArray installation() const override
    {
        return R"({ "controllers": [
            { "address": "21", "type": "23", "program": "0A1B", "value": "00", "probe_reply": "00" },
            { "address": "22", "type": "4A", "program": "2C01", "value": "01", "probe_reply": "80" },
            { "address": "23", "type": "04", "program": "0410", "value": "00" } ] })";
    }
};

TEST_P(ProbeAnswers, findTheControllersWhateverTheyAnswer)
{
    session.fields.listStart = "20";
    session.fields.listEnd = "24";
    // All three controllers are listed, whatever byte they answer a probe with.
    session.list();
    EXPECT_EQ(session.fields.list, (std::vector<std::pair<QString, QString>> {
                                       { "21 23 00 0A1B", "M4x, ОПС32" },
                                       { "22 4A 01 2C01", "H14, Дверь, указЕЕ" },
                                       { "23 04 00 0410", "K92 univ" } }));

    // search() starts at the typed address and stores the controller it finds in both the address
    // field and identity[0]. From 1F, where nothing answers, it finds 21.
    for (const auto& [from, found] : std::vector<std::pair<QString, QString>> { { "1F", "21" }, { "22", "22" }, { "23", "23" } }) {
        session.fields.controllerAddress = from;
        session.search();
        EXPECT_EQ(session.fields.controllerMessage, " O.Key") << from.toStdString();
        EXPECT_EQ(session.fields.controllerAddress, found);
        EXPECT_EQ(session.fields.identity[0], found);
    }
    EXPECT_TRUE(errors.shown.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Links, ProbeAnswers, ::testing::Values(true, false), LinkName);

} // namespace
} // namespace busaddr
