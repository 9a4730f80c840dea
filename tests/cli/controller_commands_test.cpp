// list, search and identity as a script sees them.
#include "cli/exit_codes.h"
#include "cli_fixture.h"

#include <QJsonArray>

namespace busaddr {
namespace {

using ControllerCommands = test::CliFixture;

// 0x12 answers the probe but not the identity read, so it still gets a row: dashes and "(identity
// not read)" in the table, a null type in JSON. 0x20's type has no known name, so it shows "?" and
// a null name.
TEST_F(ControllerCommands, list_tableAndJson)
{
    installation.add(0x10, 0x23);
    installation.add(0x12, 0x4A).answersRead = false;
    installation.add(0x20, 0x21);

    EXPECT_EQ(run("list 0F 21"), kExitOk);
    EXPECT_EQ(console.output,
        "ADDRESS  TYPE  VALUE  PROGRAM  NAME\n"
        "10       23    00     0A1B     M4x, ОПС32\n"
        "12       -     -      -        (identity not read)\n"
        "20       21    00     0A1B     ?\n");
    // terminal is false here, so the scan writes nothing to stderr.
    EXPECT_TRUE(console.errors.isEmpty()) << "no progress off a terminal";

    // The console accumulates, so the table is cleared before the JSON run is parsed.
    console.output.clear();
    EXPECT_EQ(run("--json list 0F 21"), kExitOk);
    const QJsonObject document = json();
    EXPECT_EQ(document["command"].toString(), "list");
    EXPECT_EQ(document["from"].toString(), "0F");
    EXPECT_EQ(document["to"].toString(), "21");
    EXPECT_EQ(document["last_probed"].toString(), "21");
    EXPECT_EQ(document["interrupted"].toBool(), false);
    const QJsonArray controllers = document["controllers"].toArray();
    ASSERT_EQ(controllers.size(), 3);
    EXPECT_EQ(controllers[0].toObject(),
        QJsonObject({ { "address", "10" }, { "type", "23" }, { "value", "00" }, { "program", "0A1B" },
            { "name", "M4x, ОПС32" }, { "sensor_lines", true } }));
    EXPECT_TRUE(controllers[1].toObject()["type"].isNull());
    EXPECT_TRUE(controllers[2].toObject()["name"].isNull());
    EXPECT_FALSE(document.contains("error"));
}

// An empty installation: nothing on stdout, the probed range in the message, and its own exit
// code.
TEST_F(ControllerCommands, list_nothingAnswering)
{
    EXPECT_EQ(run("list 40 42"), kExitNoAnswer);
    EXPECT_TRUE(console.output.isEmpty());
    EXPECT_EQ(console.errors, "busaddr-cli: no controller answers in 40-42\n");
}

TEST_F(ControllerCommands, list_showsProgressOnATerminal)
{
    console.terminal = true;
    installation.add(0x10, 0x23);
    EXPECT_EQ(run("list 10 11"), kExitOk);
    // Each progress update rewrites one line: carriage return, erase to end, then the text.
    EXPECT_TRUE(console.errors.startsWith("\r\033[Kprobing 10, found 0")) << console.errors.toStdString();
    EXPECT_TRUE(console.errors.endsWith("\r\033[K")) << "the line is left empty for what follows";
}

// Ctrl+C during a probe: that probe ends, and the rows found so far are printed.
TEST_F(ControllerCommands, list_interruptedPrintsWhatWasFound)
{
    installation.add(0x10, 0x23);
    installation.add(0x12, 0x4A);
    installation.add(0x20, 0x04);
    // Wraps the installation's responder so the probe of 0x13 raises the interrupt and is still
    // answered. By then 0x10 and 0x12 are found, and 0x20 is never reached.
    const auto answer = bus.controllers;
    bus.controllers = [answer](const test::SentFrame& frame) {
        if (frame.address == 0x13)
            SetInterruptRequested(true);
        return answer(frame);
    };

    EXPECT_EQ(run("--json list"), kExitInterrupted);
    const QJsonObject document = json();
    EXPECT_EQ(document["interrupted"].toBool(), true);
    EXPECT_EQ(document["last_probed"].toString(), "13");
    EXPECT_EQ(document["controllers"].toArray().size(), 2);
    EXPECT_EQ(document["error"].toObject()["code"].toInt(), kExitInterrupted);
    // A probe is the address followed by command 01. The last frame being "13 01" shows the scan
    // stopped at once, with no identity read of 0x13 and no next probe.
    EXPECT_EQ(bus.sentText().back(), "13 01") << "nothing after the probe under way";
    EXPECT_EQ(console.errors, "busaddr-cli: interrupted after 13\n");
}

TEST_F(ControllerCommands, search_findsTheFirstUpward)
{
    installation.add(0x12, 0x4A);
    installation.add(0x20, 0x04);
    EXPECT_EQ(run("search 11"), kExitOk);
    EXPECT_EQ(console.output, "ADDRESS  TYPE  VALUE  PROGRAM  NAME\n"
                              "12       4A    00     0A1B     H14, Дверь, указЕЕ\n");
    // 11 is silent, 12 answers and its identity is read with "0405FB", and the scan stops; 0x20 is
    // never probed.
    EXPECT_EQ(bus.sentText(), (std::vector<std::string> { "11 01", "12 01", "12 0405FB" }));

    console.output.clear();
    // Starting at FE, the search runs only to FF, the top of the address range.
    EXPECT_EQ(run("search FE"), kExitNoAnswer);
    EXPECT_EQ(console.errors, "busaddr-cli: no controller answers from FE to FF\n");
}

TEST_F(ControllerCommands, identity)
{
    installation.add(0x30, 0x28);
    EXPECT_EQ(run("--json identity 30"), kExitOk);
    EXPECT_EQ(json()["controller"].toObject()["name"].toString(), "N2, АПТ64");

    console.output.clear();
    // In table mode a missing controller prints nothing on stdout, only the message on stderr.
    EXPECT_EQ(run("identity 31"), kExitNoAnswer);
    EXPECT_EQ(console.errors, "busaddr-cli: no answer from controller 31\n");
    EXPECT_TRUE(console.output.isEmpty());

    // output is not cleared first, but the run before printed nothing to it, so json() sees only
    // this run's document.
    EXPECT_EQ(run("--json identity 31"), kExitNoAnswer);
    EXPECT_TRUE(json()["controller"].isNull());
    EXPECT_EQ(json()["error"].toObject()["message"].toString(), "no answer from controller 31");
}

} // namespace
} // namespace busaddr
