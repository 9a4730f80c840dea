// set-address as a script sees it: the line it prints, its JSON, its exit status and the
// journal line, for each thing the verification can find.
#include "cli/exit_codes.h"
#include "cli_fixture.h"

#include <QFile>

namespace busaddr {
namespace {

using SetAddress = test::CliFixture;

TEST_F(SetAddress, eachOutcome_hasItsExitStatusTextAndJournalLine)
{
    struct Case {
        const char* what;
        void (*fault)(test::ScriptedInstallation::Controller&);
        int exitCode;
        const char* key;
        const char* text;
    };
    // The expected texts show the faults: ignoresWrites keeps the controller at 10, losesAck moves
    // it without acknowledging, and vanishes leaves nothing answering at either address.
    const Case cases[] = {
        { "moved", [](auto&) {}, kExitOk, "moved", "moved: the controller answers at 12 and no longer at 10" },
        { "ignored", [](auto& c) { c.ignoresWrites = true; }, kExitWriteFailed, "not-moved",
            "not moved: the controller still answers at 10, nothing at 12" },
        { "ack lost", [](auto& c) { c.losesAck = true; }, kExitAckLost, "moved-ack-lost",
            "moved although the acknowledgement was lost: the controller answers at 12 and no longer at 10" },
        { "vanished", [](auto& c) { c.vanishes = true; }, kExitUnconfirmed, "cannot-tell",
            "cannot tell where the controller is: nothing answers at 12, nothing answers at 10" },
    };
    for (const Case& c : cases) {
        // Every case runs twice, once printing text and once JSON; the journal line is the same
        // text either way.
        for (const bool json : { false, true }) {
            test::FakeBus b;
            test::ScriptedInstallation one;
            c.fault(one.add(0x10, 0x23));
            one.attach(b);
            test::ScriptedAccess access(b);
            test::RecordingConsole out;
            QFile::remove(ChangeJournalPath());
            const auto parsed = ParseArguments(
                QString("--converter 127.0.0.1:10001 set-address 10 12%1").arg(json ? " --json" : "").split(' '));
            ASSERT_TRUE(parsed.run);

            EXPECT_EQ(RunBusCommand(*parsed.run, access, out), c.exitCode) << c.what;
            if (json) {
                const QJsonObject document = QJsonDocument::fromJson(out.output.toUtf8()).object();
                EXPECT_EQ(document["outcome"].toString(), c.key) << c.what;
                // written is true even for not-moved, because the write frame went out; error is
                // present exactly when the exit code is not kExitOk.
                EXPECT_EQ(document["written"].toBool(), true) << c.what;
                EXPECT_EQ(document.contains("error"), c.exitCode != kExitOk) << c.what;
            } else {
                EXPECT_EQ(out.output, QString(c.text) + "\n") << c.what;
            }
            const auto records = journal();
            ASSERT_EQ(records.size(), 1u) << c.what;
            EXPECT_EQ(records[0].program, "busaddr-cli");
            EXPECT_EQ(records[0].link, "converter 127.0.0.1:10001");
            EXPECT_EQ(records[0].controller, "10");
            EXPECT_EQ(records[0].what, kControllerAddress);
            EXPECT_EQ(records[0].oldAddress, "10");
            EXPECT_EQ(records[0].newAddress, "12");
            // The journal outcome matches the printed line word for word.
            EXPECT_EQ(records[0].outcome, c.text) << c.what;
        }
    }
}

TEST_F(SetAddress, refusals_writeNothingAndRecordNothing)
{
    installation.add(0x10, 0x23);
    installation.add(0x12, 0x4A);
    EXPECT_EQ(run("set-address 10 12"), kExitWriteFailed);
    EXPECT_TRUE(console.errors.contains("not moved: something already answers at 12")) << console.errors.toStdString();
    // Only the identity read of 10 and the probe of 12 go out; the answered probe stops the write.
    EXPECT_EQ(bus.sentText(), (std::vector<std::string> { "10 0405FB", "12 01" }));

    bus.line.frames.clear();
    console.errors.clear();
    // With nothing at 33 the identity read fails and the command stops before any probe, printing
    // nothing on standard output.
    EXPECT_EQ(run("set-address 33 34"), kExitNoAnswer);
    EXPECT_TRUE(console.errors.contains("no answer from controller 33; nothing was written")) << console.errors.toStdString();
    EXPECT_EQ(bus.sentText(), std::vector<std::string> { "33 0405FB" });
    EXPECT_TRUE(console.output.isEmpty());
    // Neither refusal leaves a journal record.
    EXPECT_TRUE(journal().empty());
}

TEST_F(SetAddress, refusalInJson_saysWhy)
{
    installation.add(0x10, 0x23);
    installation.add(0x12, 0x4A);
    EXPECT_EQ(run("--json set-address 10 12"), kExitWriteFailed);
    const QJsonObject document = json();
    EXPECT_EQ(document["refused"].toString(), "occupied");
    EXPECT_EQ(document["occupied"].toBool(), true);
    EXPECT_EQ(document["written"].toBool(), false);
    EXPECT_EQ(document["outcome"].toString(), "not-moved");
    // The error object carries the same code as the exit status.
    EXPECT_EQ(document["error"].toObject()["code"].toInt(), kExitWriteFailed);
}

// The journal is a record, not a condition: the write goes ahead and the script is told.
TEST_F(SetAddress, unwritableJournal_warnsAndTheWriteStands)
{
    installation.add(0x10, 0x23);
    // A plain file named busaddr is created in the state directory; with it there the journal
    // cannot be written, as the warning below expects.
    QFile blocker(state.filePath("busaddr"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    EXPECT_EQ(run("set-address 10 12"), kExitOk);
    // The controller now answers at 12 and the exit status is kExitOk although the journal failed.
    EXPECT_EQ(installation.controllers.count(0x12), 1u);
    EXPECT_TRUE(console.errors.startsWith("busaddr-cli: warning: the change was not recorded in the journal: "))
        << console.errors.toStdString();
}

} // namespace
} // namespace busaddr
