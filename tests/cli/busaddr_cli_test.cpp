// The program itself against bussim, over the converter, a pty with and without echo and a
// serial device server (ser2net): what a script gets on its standard output, standard error
// and exit status.
#include "../sim/sim_process.h"
#include "bussim_frames.h"
#include "device_server_stand.h"

#include "cli/exit_codes.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <pty.h>
#include <csignal>
#include <unistd.h>

namespace busaddr {
namespace {

// What one run of the program left behind; code stays -1 when the process did not end normally.
struct Result {
    int code = -1;
    QString out;
    QString err;
    // Parses the standard output as one JSON object; text that is not JSON gives an empty object,
    // so a field check then fails instead of crashing.
    QJsonObject json() const { return QJsonDocument::fromJson(out.toUtf8()).object(); }
};

// The three links every OverEachLine test is repeated over: bussim's converter socket, its pty,
// and its pty with echo.
enum class Line { Converter, Pty, PtyEcho };

// Gives each instantiation a readable suffix; the fallback only matters if a value outside the
// enum is passed.
std::string lineName(const ::testing::TestParamInfo<Line>& info)
{
    switch (info.param) {
    case Line::Converter: return "converter";
    case Line::Pty: return "pty";
    case Line::PtyEcho: return "ptyWithEcho";
    }
    return "?";
}

class BusaddrCli : public ::testing::Test {
protected:
    // Handed to the program as XDG_STATE_HOME, so each test starts with an empty journal and sees
    // only the changes it made itself.
    QTemporaryDir state;

    // LANGUAGE, LC_ALL and LC_MESSAGES are removed because they would override LANG, which the
    // tests use alone to choose the language.
    QProcessEnvironment environment(const QString& lang = QStringLiteral("C.UTF-8")) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : { "LANGUAGE", "LC_ALL", "LC_MESSAGES" })
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("LANG"), lang);
        env.insert(QStringLiteral("XDG_STATE_HOME"), state.path());
        return env;
    }

    Result cli(const QStringList& arguments, const QString& lang = QStringLiteral("C.UTF-8")) const
    {
        QProcess process;
        process.setProcessEnvironment(environment(lang));
        process.start(QStringLiteral(BUSADDR_CLI_PATH), arguments);
        // A run that hangs fails the test after 60 s instead of blocking the suite.
        EXPECT_TRUE(process.waitForFinished(60000)) << arguments.join(' ').toStdString();
        return { process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError()) };
    }
};

// One bussim over each line.
class OverEachLine : public BusaddrCli, public ::testing::WithParamInterface<Line> {
protected:
    // Declared in this order on purpose: members are built in declaration order, and sim needs
    // statePath, which needs dir.
    TempDir dir;
    std::string statePath = dir.path() + "/state.json";
    SimProcess sim { simArguments(GetParam(), statePath) };

    static std::vector<std::string> simArguments(Line line, const std::string& statePath)
    {
        // Every line runs without wire timing and with a state file; the converter listens on port
        // 0 so the system picks a free port.
        std::vector<std::string> args { "--no-wire-timing", "--state", statePath };
        if (line == Line::Converter) {
            args.insert(args.end(), { "--listen", "127.0.0.1:0" });
        } else {
            args.push_back("--pty");
            if (line == Line::PtyEcho)
                args.push_back("--echo");
        }
        return args;
    }

    QStringList link() const
    {
        // A converter is reached by host and port, a pty by its device path.
        if (GetParam() == Line::Converter)
            return { "--converter", QStringLiteral("127.0.0.1:%1").arg(sim.port()) };
        return { "--serial", QString::fromStdString(sim.ptyPath()) };
    }

    Result run(const QStringList& arguments) const { return cli(link() + arguments); }

    QJsonObject simState() const
    {
        // bussim's own state file, read to check that a write really reached the simulated
        // controllers.
        QFile file(QString::fromStdString(statePath));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    QStringList addressesInState() const
    {
        QStringList addresses;
        for (const QJsonValue& c : simState()["controllers"].toArray())
            addresses << c.toObject()["address"].toString();
        return addresses;
    }
};

TEST_P(OverEachLine, readingCommands)
{
    ASSERT_TRUE(sim.started());
    // Only the installed controllers between 0F and 31 appear; names with Cyrillic letters must
    // come through as UTF-8.
    Result r = run({ "list", "0F", "31" });
    EXPECT_EQ(r.code, kExitOk) << r.err.toStdString();
    EXPECT_EQ(r.out,
        "ADDRESS  TYPE  VALUE  PROGRAM  NAME\n"
        "10       23    00     0A1B     M4x, ОПС32\n"
        "12       4A    01     2C01     H14, Дверь, указЕЕ\n"
        "20       04    00     0410     K92 univ\n"
        "30       28    40     1E05     N2, АПТ64\n");
    // Standard error is a pipe here, so no progress line may be written; progressOnATerminal
    // checks the other case.
    EXPECT_TRUE(r.err.isEmpty()) << "no progress when standard error is no terminal: " << r.err.toStdString();

    // The search starts at 13 and reports 20 first, the next installed address above it.
    r = run({ "--json", "search", "13" });
    EXPECT_EQ(r.code, kExitOk);
    EXPECT_EQ(r.json()["controllers"].toArray().at(0).toObject()["address"].toString(), "20");

    r = run({ "--json", "identity", "FC" });
    EXPECT_EQ(r.code, kExitOk);
    EXPECT_EQ(r.json()["controller"].toObject(),
        QJsonObject({ { "address", "FC" }, { "type", "41" }, { "value", "FF" }, { "program", "3107" },
            { "name", "QD40, Дверь, указЕЕ" }, { "sensor_lines", false } }));

    // 33 holds no controller: the run ends with kExitNoAnswer and only the one-line error.
    r = run({ "identity", "33" });
    EXPECT_EQ(r.code, kExitNoAnswer);
    EXPECT_EQ(r.err, "busaddr-cli: no answer from controller 33\n");

    r = run({ "--json", "survey", "30" });
    EXPECT_EQ(r.code, kExitOk);
    // Sixty-four sensors are expected, so indices 0 to 63; 32 is the first entry past 31.
    const QJsonArray sensors = r.json()["sensors"].toArray();
    ASSERT_EQ(sensors.size(), 64);
    EXPECT_EQ(sensors[1].toObject()["kind"].toString(), "DIF");
    EXPECT_EQ(sensors[2].toObject()["cell"].toString(), "-");
    EXPECT_EQ(sensors[32].toObject()["cell"].toString(), "z");

    r = run({ "sensor", "10", "108" });
    EXPECT_EQ(r.code, kExitOk);
    EXPECT_EQ(r.out, "SENSOR  LINE  REPLY  KIND\n108     2     0E     Wkn3\n");
}

TEST_P(OverEachLine, writesMoveAndSaySo)
{
    ASSERT_TRUE(sim.started());
    // The new address is checked in bussim's state file as well as in the program's own words.
    Result r = run({ "set-address", "20", "21" });
    EXPECT_EQ(r.code, kExitOk) << r.err.toStdString();
    EXPECT_EQ(r.out, "moved: the controller answers at 21 and no longer at 20\n");
    EXPECT_TRUE(addressesInState().contains("21"));

    // Moving to an address something already answers at is refused with kExitWriteFailed, and the
    // controller stays at 21.
    r = run({ "set-address", "21", "12" });
    EXPECT_EQ(r.code, kExitWriteFailed);
    EXPECT_TRUE(r.err.contains("not moved: something already answers at 12")) << r.err.toStdString();
    EXPECT_TRUE(addressesInState().contains("21"));

    r = run({ "--json", "sensor-set", "10", "103", "109" });
    EXPECT_EQ(r.code, kExitOk) << r.err.toStdString();
    EXPECT_EQ(r.json()["outcome"].toString(), "written");
    EXPECT_EQ(r.json()["verification"].toString(), "06");

    r = run({ "sensor-find-set", "10", "20" });
    EXPECT_EQ(r.code, kExitOk) << r.err.toStdString();
    EXPECT_EQ(r.out, "written: the sensor at 0 now answers at 20 (FIRE)\n");

    // A header and three changes: the refused move to 12 is not among them, as the expected lines
    // show.
    r = run({ "journal" });
    EXPECT_EQ(r.code, kExitOk);
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4) << r.out.toStdString();
    // The regular expression admits either link kind, because the same test runs over all three
    // lines.
    EXPECT_TRUE(lines[1].contains(QRegularExpression("busaddr-cli +(converter|serial) \\S+ +20 +controller address +20 +21 +moved: ")))
        << lines[1].toStdString();
    EXPECT_TRUE(lines[3].contains(QRegularExpression(" +10 +sensor address +0 +20 +written: "))) << lines[3].toStdString();
}

INSTANTIATE_TEST_SUITE_P(Lines, OverEachLine, ::testing::Values(Line::Converter, Line::Pty, Line::PtyEcho), lineName);

TEST_F(BusaddrCli, listOfEverything_printsTheDefaultInstallation)
{
    // The default installation answers at 10, 12, 20, 30 and FC.
    SimProcess sim({ "--no-wire-timing", "--listen", "127.0.0.1:0" });
    ASSERT_TRUE(sim.started());
    const Result r = cli({ "--converter", QStringLiteral("127.0.0.1:%1").arg(sim.port()), "--json", "list" });
    EXPECT_EQ(r.code, kExitOk) << r.err.toStdString();
    QStringList addresses;
    for (const QJsonValue& c : r.json()["controllers"].toArray())
        addresses << c.toObject()["address"].toString();
    EXPECT_EQ(addresses, (QStringList { "10", "12", "20", "30", "FC" }));
    EXPECT_EQ(r.json()["last_probed"].toString(), "FF");
    // One probe frame (" 02 01 ") for each of the 256 addresses; identity reads carry 04 04 and
    // are not counted.
    EXPECT_EQ(BussimFrames(sim.journal()).filter(QRegularExpression(" 02 01 ")).size(), 256);
}

// Ctrl+C in the middle of a list: the probe under way ends, nothing follows it, and the rows
// found so far are printed.
TEST_F(BusaddrCli, interruptedList_printsTheRowsSoFarAndExits130)
{
    // A second copy of the program is started by hand so it can be interrupted while it runs.
    SimProcess sim({ "--no-wire-timing", "--listen", "127.0.0.1:0" });
    ASSERT_TRUE(sim.started());
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(QStringLiteral(BUSADDR_CLI_PATH),
        { "--converter", QStringLiteral("127.0.0.1:%1").arg(sim.port()), "--json", "list" });
    ASSERT_TRUE(process.waitForStarted());
    QElapsedTimer patience;
    patience.start();
    // Once the list has gone past controller 12's identity read.
    while (!BussimFrames(sim.journal()).contains("14 02 01 17") && patience.elapsed() < 30000)
        QThread::msleep(2);
    ::kill(static_cast<pid_t>(process.processId()), SIGINT);
    ASSERT_TRUE(process.waitForFinished(10000));

    // kExitInterrupted is checked by name; the test's own name gives it as 130.
    EXPECT_EQ(process.exitCode(), kExitInterrupted);
    const QJsonObject document = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    EXPECT_EQ(document["interrupted"].toBool(), true);
    const QJsonArray controllers = document["controllers"].toArray();
    ASSERT_GE(controllers.size(), 2);
    EXPECT_EQ(controllers[0].toObject()["address"].toString(), "10");
    EXPECT_EQ(controllers[1].toObject()["address"].toString(), "12");
    // The rows found before the interrupt are kept, and the list stops long before it reaches FC.
    EXPECT_LT(controllers.size(), 5) << "stopped well before FC";
    // The last frame on the bus is the last probe the document names (or its identity read).
    const QStringList sent = BussimFrames(sim.journal());
    const QString last = document["last_probed"].toString();
    // The last frame bussim saw is the probe of last_probed or that controller's identity read, so
    // nothing was sent after the reported point.
    EXPECT_TRUE(sent.last().startsWith(last + " 02 01") || sent.last().startsWith(last + " 04 04 05 FB"))
        << sent.last().toStdString() << " / " << last.toStdString();
    EXPECT_TRUE(QString::fromUtf8(process.readAllStandardError()).contains("interrupted after " + last));
}

// A person at a terminal sees what is being probed; the line is cleared before the table.
TEST_F(BusaddrCli, progressOnATerminal)
{
    SimProcess sim({ "--no-wire-timing", "--listen", "127.0.0.1:0" });
    ASSERT_TRUE(sim.started());
    // A pseudo-terminal gives the program a terminal on standard error only, while standard output
    // stays a pipe.
    int master = -1;
    int slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    QProcess process;
    process.setProcessEnvironment(environment());
    process.setChildProcessModifier([slave] { ::dup2(slave, STDERR_FILENO); });
    process.start(QStringLiteral(BUSADDR_CLI_PATH),
        { "--converter", QStringLiteral("127.0.0.1:%1").arg(sim.port()), "list", "00", "30" });
    ASSERT_TRUE(process.waitForFinished(30000));
    ::close(slave);
    QByteArray seen;
    char chunk[4096];
    for (ssize_t n; (n = ::read(master, chunk, sizeof chunk)) > 0;)
        seen.append(chunk, n);
    ::close(master);
    EXPECT_EQ(process.exitCode(), kExitOk);
    EXPECT_TRUE(seen.contains("probing 00, found 0")) << seen.toStdString();
    EXPECT_TRUE(seen.contains("s left"));
    // The stream ends with a carriage return and the clear-to-end-of-line sequence, which wipes
    // the progress line before the table.
    EXPECT_TRUE(seen.endsWith("\r\033[K"));
    EXPECT_TRUE(process.readAllStandardOutput().startsWith("ADDRESS"));
}

// bussim carries out the write and loses its acknowledgement: the verification finds the
// controller at its new address, and says so apart from a plain move.
TEST_F(BusaddrCli, lostAcknowledgement_isMovedAckLost)
{
    // A single controller at 20 whose lost_write_ack fault carries out the write but drops its
    // acknowledgement.
    SimProcess sim({ "--no-wire-timing", "--listen", "127.0.0.1:0" },
        R"({ "controllers": [ { "address": "20", "type": "04", "faults": { "lost_write_ack": true } } ] })");
    ASSERT_TRUE(sim.started());
    const QStringList link { "--converter", QStringLiteral("127.0.0.1:%1").arg(sim.port()) };
    Result r = cli(link + QStringList { "set-address", "20", "21" });
    EXPECT_EQ(r.code, kExitAckLost) << r.err.toStdString();
    EXPECT_EQ(r.out, "moved although the acknowledgement was lost: the controller answers at 21 and no longer at 20\n");
    // Identity read at 20 (check DE), probe of 21 to find it free, the write with check FC,
    // identity read at the new address 21, and probe of the old address 20 to see that it is
    // empty.
    EXPECT_EQ(BussimFrames(sim.journal()),
        (QStringList { "20 04 04 05 FB DE", "21 02 01 22", "20 05 05 FD 00 21 FC", "21 04 04 05 FB DF", "20 02 01 23" }));

    // The journal records one change, with the same outcome text the run printed.
    r = cli(link + QStringList { "--json", "journal" });
    const QJsonArray changes = r.json()["changes"].toArray();
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0].toObject()["outcome"].toString(),
        "moved although the acknowledgement was lost: the controller answers at 21 and no longer at 20");
    EXPECT_EQ(changes[0].toObject()["old"].toString(), "20");
    EXPECT_EQ(changes[0].toObject()["new"].toString(), "21");
}

// Refused before the link is opened: bussim never even sees a connection.
TEST_F(BusaddrCli, badInput_sendsNothing)
{
    SimProcess sim({ "--no-wire-timing", "--listen", "127.0.0.1:0" });
    ASSERT_TRUE(sim.started());
    const QStringList link { "--converter", QStringLiteral("127.0.0.1:%1").arg(sim.port()) };
    // Malformed addresses and sensors, a move to the same address, an empty range and an unknown
    // option are each refused with kExitUsage before any link is opened.
    for (const QStringList& arguments : { QStringList { "identity", "1" }, QStringList { "identity", "1G" },
             QStringList { "sensor", "10", "40" }, QStringList { "sensor-set", "10", "5", "105" },
             QStringList { "set-address", "10", "10" }, QStringList { "list", "20", "10" },
             QStringList { "--frobnicate", "list" } }) {
        const Result r = cli(link + arguments);
        EXPECT_EQ(r.code, kExitUsage) << arguments.join(' ').toStdString();
        EXPECT_TRUE(r.out.isEmpty());
        EXPECT_TRUE(r.err.startsWith("busaddr-cli: ")) << r.err.toStdString();
    }
    // bussim's journal shows neither a connection nor a frame: the refusal comes before any link
    // is opened.
    EXPECT_EQ(sim.journal().find("connected"), std::string::npos) << sim.journal();
    EXPECT_TRUE(BussimFrames(sim.journal()).isEmpty());
}

TEST_F(BusaddrCli, linkThatCannotBeOpened_exits3)
{
    // Nothing listens on port 1 here, so the connection fails and the run exits with kExitLink.
    Result r = cli({ "--converter", "127.0.0.1:1", "identity", "10" });
    EXPECT_EQ(r.code, kExitLink);
    EXPECT_TRUE(r.err.startsWith("busaddr-cli: cannot connect to the converter at 127.0.0.1:1: ")) << r.err.toStdString();

    r = cli({ "--serial", "/dev/busaddr-no-such-port", "--json", "identity", "10" });
    EXPECT_EQ(r.code, kExitLink);
    // With --json, the error still goes to standard error, and the standard output carries an
    // error object with the same exit code.
    EXPECT_EQ(r.err, "busaddr-cli: cannot open /dev/busaddr-no-such-port: no such device\n");
    EXPECT_EQ(r.json()["error"].toObject()["code"].toInt(), kExitLink);

    // An unreachable device server gets its own message, naming the host and port taken from the
    // URL.
    r = cli({ "--serial", "rfc2217://127.0.0.1:1", "identity", "10" });
    EXPECT_EQ(r.code, kExitLink);
    EXPECT_TRUE(r.err.startsWith("busaddr-cli: the device server at 127.0.0.1:1 cannot be reached: ")) << r.err.toStdString();
}

TEST_F(BusaddrCli, russianLocale_givesRussianMessages)
{
    // The locale need not exist on the machine: the translation is chosen from LANG itself.
    Result r = cli({ "--converter", "127.0.0.1:1", "identity", "1" }, "ru_RU.UTF-8");
    EXPECT_EQ(r.code, kExitUsage);
    EXPECT_EQ(r.err, "busaddr-cli: ADDR «1» — не адрес контроллера: нужны две шестнадцатеричные цифры, от 00 до FF\n"
                     "См. 'busaddr-cli --help'.\n");
    r = cli({ "--help" }, "ru_RU.UTF-8");
    EXPECT_TRUE(r.out.startsWith("Использование: busaddr-cli")) << r.out.toStdString();

    SimProcess sim({ "--no-wire-timing", "--listen", "127.0.0.1:0" });
    ASSERT_TRUE(sim.started());
    r = cli({ "--converter", QStringLiteral("127.0.0.1:%1").arg(sim.port()), "identity", "10" }, "ru_RU.UTF-8");
    // The table's column heads are translated too, not only the error messages.
    EXPECT_TRUE(r.out.startsWith("АДРЕС  ТИП  ЗНАЧ  ПРОГРАММА  НАЗВАНИЕ\n")) << r.out.toStdString();
    r = cli({ "--converter", QStringLiteral("127.0.0.1:%1").arg(sim.port()), "identity", "33" }, "ru_RU.UTF-8");
    EXPECT_EQ(r.err, "busaddr-cli: нет ответа от контроллера 33\n");
    // Keys and values of the JSON documents stay as they are.
    r = cli({ "--converter", QStringLiteral("127.0.0.1:%1").arg(sim.port()), "--json", "identity", "10" }, "de_DE.UTF-8");
    EXPECT_EQ(r.json()["controller"].toObject()["address"].toString(), "10");
}

TEST_F(BusaddrCli, checkPort_onBussimsPty)
{
    // The check is run on a pty with and without echo; the ninth bit is only tested on the echoing
    // one ("pseudo-terminal"), otherwise reported "not-tested".
    for (const bool echo : { false, true }) {
        std::vector<std::string> args { "--no-wire-timing", "--pty" };
        if (echo)
            args.push_back("--echo");
        SimProcess sim(args);
        ASSERT_TRUE(sim.started());
        const QString pty = QString::fromStdString(sim.ptyPath());
        Result r = cli({ "check-port", pty });
        EXPECT_EQ(r.code, kExitOk) << r.out.toStdString() << r.err.toStdString();
        EXPECT_TRUE(r.out.endsWith(pty + " can carry the bus.\n")) << r.out.toStdString();
        r = cli({ "--json", "check-port", pty });
        const QJsonObject document = r.json();
        EXPECT_EQ(document["device"].toString(), pty);
        EXPECT_EQ(document["pseudo_terminal"].toBool(), true);
        EXPECT_EQ(document["mark_parity"].toBool(), true);
        EXPECT_EQ(document["space_parity"].toBool(), true);
        EXPECT_EQ(document["echo"].toBool(), echo) << r.out.toStdString();
        EXPECT_EQ(document["ninth_bit"].toString(), echo ? "pseudo-terminal" : "not-tested");
        EXPECT_EQ(document["fit"].toBool(), true);
        // bussim's own hold on the pty is the other end of the line, not a holder; and the
        // line works for busaddr afterwards.
        EXPECT_TRUE(document["holders"].toArray().isEmpty());
        // After the check, the same pty still carries an identity read, so the check leaves the
        // line usable.
        r = cli({ "--serial", pty, "identity", "10" });
        EXPECT_EQ(r.code, kExitOk) << r.err.toStdString();
    }
    // A path that does not exist is a link failure, reported on the standard output in the check's
    // own report.
    const Result missing = cli({ "check-port", "/dev/busaddr-no-such-port" });
    EXPECT_EQ(missing.code, kExitLink);
    EXPECT_TRUE(missing.out.startsWith("PROBLEM  /dev/busaddr-no-such-port does not exist")) << missing.out.toStdString();
}

// Every command takes --serial rfc2217://HOST:PORT as the window's selector does: the same
// frames reach bussim through ser2net, and the journal names the server by its URL.
TEST_F(BusaddrCli, overADeviceServer_readsWritesAndChecksIt)
{
    // The stand puts ser2net in front of bussim's pty; problem() is non-empty when it cannot be
    // set up, and the test stops there.
    test::DeviceServerStand stand;
    ASSERT_TRUE(stand.problem().isEmpty()) << stand.problem().toStdString();
    const QString url = stand.selectorText();

    Result r = cli({ "--serial", url, "list", "0F", "31" });
    EXPECT_EQ(r.code, kExitOk) << r.err.toStdString();
    EXPECT_EQ(r.out,
        "ADDRESS  TYPE  VALUE  PROGRAM  NAME\n"
        "10       23    00     0A1B     M4x, ОПС32\n"
        "12       4A    01     2C01     H14, Дверь, указЕЕ\n"
        "20       04    00     0410     K92 univ\n"
        "30       28    40     1E05     N2, АПТ64\n");

    r = cli({ "--serial", url, "set-address", "20", "21" });
    EXPECT_EQ(r.code, kExitOk) << r.err.toStdString();
    EXPECT_EQ(r.out, "moved: the controller answers at 21 and no longer at 20\n");
    // The move is checked in bussim's state behind ser2net, not only in the program's output.
    EXPECT_TRUE(stand.state().contains("\"21\"")) << stand.state().toStdString();

    r = cli({ "--serial", url, "--json", "sensor-set", "10", "103", "109" });
    EXPECT_EQ(r.code, kExitOk) << r.err.toStdString();
    EXPECT_EQ(r.json()["outcome"].toString(), "written");

    r = cli({ "journal" });
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    // A header plus the move and the sensor write; the journal names the link by the rfc2217 URL
    // itself.
    ASSERT_EQ(lines.size(), 3) << r.out.toStdString();
    EXPECT_TRUE(lines[1].contains(QRegularExpression(
        "busaddr-cli +" + QRegularExpression::escape(url) + " +20 +controller address +20 +21 +moved: ")))
        << lines[1].toStdString();

    // The check switches the parity and back, and puts nothing on the bus.
    const qsizetype frames = stand.journal("frame").size();
    r = cli({ "check-port", url });
    EXPECT_EQ(r.code, kExitOk) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("it acknowledges space parity")) << r.out.toStdString();
    EXPECT_TRUE(r.out.endsWith(url + " can carry the bus.\n")) << r.out.toStdString();
    r = cli({ "--json", "check-port", url });
    EXPECT_EQ(r.json()["server"].toString(), url);
    EXPECT_EQ(r.json()["space_parity"].toBool(), true);
    EXPECT_EQ(r.json()["fit"].toBool(), true);
    EXPECT_EQ(stand.journal("frame").size(), frames);
    EXPECT_EQ(stand.journal("drop").join(" | ").toStdString(), "") << "a byte crossed with the wrong ninth bit";
}

// A malformed server text is refused before anything connects.
TEST_F(BusaddrCli, malformedDeviceServer_isAUsageErrorWithNothingSent)
{
    // A real listener on a free port, so a malformed text that still got through would connect;
    // waitForNewConnection at the end shows that none did.
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
    const QString port = QString::number(listener.serverPort());
    // No port, a trailing slash, an octet above 255, a space before the colon and no host: each is
    // refused for set-address and check-port alike.
    for (const QString& text : QStringList { "rfc2217://127.0.0.1", "rfc2217://127.0.0.1:" + port + "/",
             "rfc2217://127.0.0.256:" + port, "rfc2217://127.0.0.1 :" + port, "rfc2217://:" + port }) {
        for (const QStringList& arguments : { QStringList { "--serial", text, "set-address", "10", "11" },
                 QStringList { "check-port", text } }) {
            const Result r = cli(arguments);
            EXPECT_EQ(r.code, kExitUsage) << arguments.join(' ').toStdString();
            EXPECT_TRUE(r.out.isEmpty());
            EXPECT_TRUE(r.err.startsWith("busaddr-cli: ")) << r.err.toStdString();
            EXPECT_TRUE(r.err.contains(text)) << r.err.toStdString();
        }
    }
    EXPECT_FALSE(listener.waitForNewConnection(100));
}

} // namespace
} // namespace busaddr
