// survey, sensor, sensor-set and sensor-find-set as a script sees them.
#include "cli/exit_codes.h"
#include "cli_fixture.h"

#include <QJsonArray>

namespace busaddr {
namespace {

using SensorCommands = test::CliFixture;

TEST_F(SensorCommands, survey_everyAddressWithItsCodeAndKind)
{
    installation.add(0x10, 0x23, { { 0, 1 }, { 35, 6 } }).line2Short = false;
    EXPECT_EQ(run("survey 10"), kExitOk);
    const QStringList lines = console.output.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 65);
    EXPECT_EQ(lines[0], "SENSOR  LINE  CODE  KIND");
    EXPECT_EQ(lines[1], "0       1     Fi    FIRE");
    EXPECT_EQ(lines[2], "1       1     -     no sensor answers");
    EXPECT_EQ(lines[33], "100     2     -     no sensor answers");
    EXPECT_EQ(lines[36], "103     2     Pr    PRS");
    // The identity read, then the 64 queries as the window's survey sends them.
    EXPECT_EQ(bus.sent().size(), 65u);
    // Each query is command 3E followed by the slot, so sentText()[1] asks slot 00 and
    // sentText()[64] slot 3F, the last of 64.
    EXPECT_EQ(bus.sentText()[1], "10 3E00");
    EXPECT_EQ(bus.sentText()[64], "10 3E3F");
}

TEST_F(SensorCommands, survey_json)
{
    installation.add(0x30, 0x28, { { 0, 13 } }).line2Short = true;
    EXPECT_EQ(run("--json survey 30"), kExitOk);
    const QJsonObject document = json();
    EXPECT_EQ(document["controller"].toObject()["address"].toString(), "30");
    const QJsonArray sensors = document["sensors"].toArray();
    ASSERT_EQ(sensors.size(), 64);
    EXPECT_EQ(sensors[0].toObject(),
        QJsonObject({ { "address", 0 }, { "line", 1 }, { "sensor_code", 0 }, { "reply", "0D" }, { "cell", "Fd" },
            { "kind", "FireD" } }));
    // The JSON keeps all 64 slots; index 40 is sensor 108, that is 100 + 40 − 32.
    EXPECT_EQ(sensors[40].toObject()["address"].toInt(), 108);
    EXPECT_EQ(sensors[40].toObject()["cell"].toString(), "z");
    EXPECT_EQ(sensors[40].toObject()["kind"].toString(), "short circuit on the line");
}

// Sensor requests go only to a controller whose identity shows sensor lines.
TEST_F(SensorCommands, controllerWithoutSensorLines_getsNoSensorRequest)
{
    installation.add(0x12, 0x4A);
    // Each command is checked on its own: frames and errors are cleared first, and the only frame
    // allowed out is the identity read of 12.
    for (const char* const text : { "survey 12", "sensor 12 3", "sensor-set 12 3 4", "sensor-find-set 12 4" }) {
        const QString line = text;
        bus.line.frames.clear();
        console.errors.clear();
        EXPECT_EQ(run(line), kExitError) << line.toStdString();
        EXPECT_EQ(bus.sentText(), std::vector<std::string> { "12 0405FB" }) << line.toStdString();
        EXPECT_EQ(console.errors,
            "busaddr-cli: controller 12 is of type 4A, which has no sensor lines (only types below 40 hex have)\n");
    }
    // With nothing at 13 the identity read goes unanswered, so the command ends with kExitNoAnswer
    // instead of kExitError.
    bus.line.frames.clear();
    EXPECT_EQ(run("sensor 13 3"), kExitNoAnswer);
    EXPECT_EQ(bus.sentText(), std::vector<std::string> { "13 0405FB" });
}

TEST_F(SensorCommands, sensor_oneKind)
{
    installation.add(0x10, 0x23, { { 37, 14 } });
    EXPECT_EQ(run("sensor 10 105"), kExitOk);
    EXPECT_EQ(console.output, "SENSOR  LINE  REPLY  KIND\n105     2     0E     Wkn3\n");
    EXPECT_EQ(bus.sentText().back(), "10 3E25");

    console.output.clear();
    // An empty slot still prints its row, with reply 80, but the exit status and the error line
    // mark it as no answer.
    EXPECT_EQ(run("sensor 10 6"), kExitNoAnswer);
    EXPECT_EQ(console.output, "SENSOR  LINE  REPLY  KIND\n6       1     80     no sensor answers\n");
    EXPECT_EQ(console.errors, "busaddr-cli: no sensor answers at 6\n");
}

// A controller that stops answering half-way leaves gaps, which are no empty places.
TEST_F(SensorCommands, survey_withUnansweredQueries_isNoSuccess)
{
    installation.add(0x10, 0x23, { { 0, 1 } });
    // The wrapper keeps the scripted answers for slots 0 to 39 and drops every reply to command 62
    // (3E) for slots 40 and up, 24 of the 64 queries.
    const auto answer = bus.controllers;
    bus.controllers = [answer](const test::SentFrame& frame) {
        return frame.command == 62 && frame.data.at(0) >= 40 ? std::nullopt : answer(frame);
    };
    EXPECT_EQ(run("--json survey 10"), kExitNoAnswer);
    const QJsonArray sensors = json()["sensors"].toArray();
    ASSERT_EQ(sensors.size(), 64);
    // Slot 39 was answered and is empty, shown as "-"; slot 40 was not answered, so its reply and
    // cell are null, keeping the two cases apart.
    EXPECT_EQ(sensors[39].toObject()["cell"].toString(), "-");
    EXPECT_TRUE(sensors[40].toObject()["reply"].isNull());
    EXPECT_TRUE(sensors[40].toObject()["cell"].isNull());
    EXPECT_EQ(sensors[40].toObject()["kind"].toString(), "no reply from the controller");
    EXPECT_EQ(console.errors, "busaddr-cli: controller 10 did not answer 24 of the 64 queries\n");
}

TEST_F(SensorCommands, sensorSet_outcomesAndJournal)
{
    // Each case gets its own bus, installation, access and console, and the journal file is
    // removed before the run, so exactly one record belongs to each case.
    struct Case {
        const char* what;
        void (*fault)(test::ScriptedInstallation::Controller&);
        int exitCode;
        const char* key;
    };
    const Case cases[] = {
        { "written", [](auto&) {}, kExitOk, "written" },
        { "sensor error", [](auto& c) { c.sensorReply = 1; }, kExitWriteFailed, "failed" },
        { "answered 0, nothing moved", [](auto& c) { c.sensorReply = 0; }, kExitUnconfirmed, "unconfirmed" },
    };
    for (const Case& c : cases) {
        test::FakeBus b;
        test::ScriptedInstallation one;
        c.fault(one.add(0x10, 0x23, { { 5, 0 } }));
        one.attach(b);
        test::ScriptedAccess access(b);
        test::RecordingConsole out;
        QFile::remove(ChangeJournalPath());
        const auto parsed = ParseArguments(QString("--converter 127.0.0.1:1 --json sensor-set 10 5 6").split(' '));
        ASSERT_TRUE(parsed.run);
        EXPECT_EQ(RunBusCommand(*parsed.run, access, out), c.exitCode) << c.what;
        const QJsonObject document = QJsonDocument::fromJson(out.output.toUtf8()).object();
        EXPECT_EQ(document["outcome"].toString(), c.key) << c.what;
        // from and to are reported in every case, so a failed or unconfirmed write still names
        // both addresses.
        EXPECT_EQ(document["from"].toInt(), 5);
        EXPECT_EQ(document["to"].toInt(), 6);
        const auto records = journal();
        ASSERT_EQ(records.size(), 1u) << c.what;
        EXPECT_EQ(records[0].what, kSensorAddress);
        EXPECT_EQ(records[0].oldAddress, "5");
        EXPECT_EQ(records[0].newAddress, "6");
    }
    // The journal left after the loop holds only the last case, the unconfirmed one, whose outcome
    // names the write and the empty query of 6.
    EXPECT_EQ(journal()[0].outcome,
        "cannot confirm the move of the sensor at 5 to 6: written; the query of 6: no sensor answers");
}

TEST_F(SensorCommands, sensorFindSet_refusalsRecordNothing)
{
    installation.add(0x10, 0x23, { { 40, 1 } });
    EXPECT_EQ(run("sensor-find-set 10 3"), kExitWriteFailed);
    EXPECT_EQ(console.errors, "busaddr-cli: not written: the first sensor found, at 108, is on line 2, NEW 3 on line "
                              "1: a sensor keeps its line\n");
    EXPECT_TRUE(journal().empty());

    console.errors.clear();
    EXPECT_EQ(run("sensor-find-set 10 120"), kExitOk);
    EXPECT_EQ(console.output, "written: the sensor at 108 now answers at 120 (FIRE)\n");
    EXPECT_EQ(journal().size(), 1u);
}

} // namespace
} // namespace busaddr
