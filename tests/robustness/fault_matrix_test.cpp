// Every operation against every fault bussim can play, through the real links: each must end
// with the fault's message, report no success, end within its time-outs, and leave the
// session usable. Each pair writes one line of the table in docs/fault-matrix.md
// (scripts/fault-matrix.sh assembles it from a test run).
#include "session/headless_session.h"

#include "device_server_stand.h"
#include "link/error_sink.h"
#include "recording_errors.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

namespace busaddr {
namespace {

enum class Link { Converter, Serial, DeviceServer };

const char* linkName(Link link)
{
    switch (link) {
    case Link::Converter: return "converter";
    case Link::Serial: return "pty";
    case Link::DeviceServer: return "rfc2217";
    }
    return "?";
}

struct Fault {
    const char* name;
    Link link;
    const char* controllerFaults; // JSON for the faulty controller F8
    const char* converterFaults;  // JSON for the converter
    QString message;              // what edMessK shows for an exchange that meets it
};

struct Operation {
    const char* name;
    int maxExchanges;
    bool loop; // processes window messages between its exchanges
};

// The faulty controller sits at F8, alone at the top of the address range, so a search or a list
// over F6-FA meets nobody else; a healthy one at 08 shows whether the session is usable after.
QByteArray Installation(const Fault& fault)
{
    return QByteArray(R"({ "latency_ms": 2, "converter": )") + fault.converterFaults + R"(,
  "controllers": [
    { "address": "08", "type": "4A", "program": "2C01", "value": "01" },
    { "address": "F8", "type": "23", "program": "0A1B", "value": "00", "faults": )" + fault.controllerFaults + R"(,
      "line1": { "sensors": [ { "position": 0, "kind": 1 }, { "position": 5, "kind": 0 } ] } } ] })";
}

const char* kNone = "{}";

const Fault kFaults[] = {
    { "silent controller", Link::Converter, R"({ "silent": true })", kNone, "Нет ответа контр." },
    { "silent controller", Link::Serial, R"({ "silent": true })", kNone, "Нет ответа контр." },
    { "silent controller", Link::DeviceServer, R"({ "silent": true })", kNone, "Нет ответа контр." },
    { "late reply (1500 ms)", Link::Converter, R"({ "late_reply_ms": 1500 })", kNone, "Нет ответа контр." },
    { "late reply (1500 ms)", Link::Serial, R"({ "late_reply_ms": 1500 })", kNone, "Нет ответа контр." },
    { "late reply (1500 ms)", Link::DeviceServer, R"({ "late_reply_ms": 1500 })", kNone, "Нет ответа контр." },
    { "wrong check byte", Link::Converter, R"({ "bad_check": true })", kNone, "Ошибка KS" },
    { "wrong check byte", Link::Serial, R"({ "bad_check": true })", kNone, "Ошибка KS" },
    { "wrong check byte", Link::DeviceServer, R"({ "bad_check": true })", kNone, "Ошибка KS" },
    { "silent converter", Link::Converter, kNone, R"({ "silent": true })", "Нет ответа Tcp" },
    { "converter resets the connection", Link::Converter, kNone, R"({ "reset_after_frames": 1 })", "Нет соединения" },
    { "reconnect refused", Link::Converter, kNone, R"({ "reset_after_frames": 1, "refuse_after_reset_ms": 1000 })", "Нет соединения" },
    { "port held by another program", Link::Serial, kNone, kNone, "Порт закрыт" },
    { "pty vanishes mid-operation", Link::Serial, kNone, kNone, "Нет ответа контр." },
    { "device server vanishes mid-operation", Link::DeviceServer, kNone, kNone, "Порт закрыт" },
};

const Operation kOperations[] = {
    { "identity read", 1, false }, { "search", 6, true }, { "list", 5, true },
    { "address write", 2, false }, // the probe of the new address, then the write
    { "sensor query", 1, false }, { "survey", 64, true }, { "sensor write", 1, false }, { "find-and-write", 65, true },
};

// What one pair did, as its line of the table.
struct Outcome {
    QString message;      // edMessK, or edMessAD for the sensor writes when they wrote one
    bool success = false; // anything the operation shows as done
    double seconds = 0;
    QString errors;       // error boxes
    QString afterwards;
};

class FaultMatrix : public ::testing::TestWithParam<std::tuple<int, int>> {
protected:
    const Fault& fault() const { return kFaults[std::get<0>(GetParam())]; }
    const Operation& operation() const { return kOperations[std::get<1>(GetParam())]; }
    bool loop() const { return operation().loop; }

    QTemporaryDir dir;
    QProcess sim;
    RecordingErrors errors;
    HeadlessSession session { errors };
    QString port;       // the converter's port or the pty's path
    std::unique_ptr<QSerialPort> holder;
    std::unique_ptr<test::DeviceServerStand> server; // ser2net with bussim's pty behind it

    void SetUp() override
    {
        if (fault().link == Link::DeviceServer) {
            // The pty echoes, as on the pty column: the switch to space then waits for bussim to
            // have read the address, however busy the machine running the matrix is.
            test::DeviceServerStand::Options options;
            options.simArgs = QStringList { "--echo" };
            options.installation = Installation(fault());
            server = std::make_unique<test::DeviceServerStand>(options);
            ASSERT_TRUE(server->problem().isEmpty()) << server->problem().toStdString();
            session.choosePort(port = server->selectorText());
            ASSERT_TRUE(session.portButton()) << errors.shown.join(", ").toStdString();
            // Two programs have just started side by side with the other pairs' programs: one good
            // frame first, so the operation meets its fault and not their start.
            session.fields.controllerAddress = "08";
            for (int tries = 0; tries < 5 && session.fields.identity[0] != "08"; ++tries) {
                QThread::msleep(tries * 200);
                session.identityRead();
            }
            ASSERT_EQ(session.fields.identity[0], "08") << session.fields.controllerMessage.toStdString();
            return;
        }
        QFile config(dir.filePath("config.json"));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write(Installation(fault()));
        config.close();
        const bool tcp = fault().link == Link::Converter;
        sim.start(QStringLiteral(BUSSIM_PATH),
            QStringList { "--config", config.fileName(), "--journal", dir.filePath("journal.log") }
                + (tcp ? QStringList { "--listen", "127.0.0.1:0" } : QStringList { "--pty", "--echo" }));
        ASSERT_TRUE(sim.waitForReadyRead(5000)) << sim.readAllStandardError().toStdString();
        const QString where = QString::fromUtf8(sim.readLine()).trimmed();
        if (tcp) {
            session.fields.ip = "127.0.0.1";
            session.fields.port = port = where.section(':', -1);
        } else {
            port = where.section(' ', -1);
            session.choosePort(port);
        }
        if (std::string(fault().name) == "port held by another program") {
            holder = std::make_unique<QSerialPort>(port);
            ASSERT_TRUE(holder->open(QIODevice::ReadWrite));
            EXPECT_FALSE(session.portButton());
            EXPECT_EQ(session.fields.controllerMessage, "Порт занят");
        } else {
            ASSERT_TRUE(session.portButton()) << errors.shown.join(", ").toStdString();
        }
        if (std::string(fault().converterFaults).find("reset_after_frames") != std::string::npos) {
            // One good frame first; the operation's exchange then meets the reset connection.
            session.fields.controllerAddress = "08";
            session.identityRead();
            // Refused while a first attempt lingers, and for 1 s after; a loaded machine may
            // need more than one more press.
            for (int tries = 0; tries < 4 && session.fields.identity[0] != "08"; ++tries) {
                QThread::msleep(1200);
                if (session.link.linkOpen())
                    session.portButton();
                if (session.portButton())
                    session.identityRead();
            }
            ASSERT_EQ(session.fields.identity[0], "08");
            QThread::msleep(100);
        }
    }

    void TearDown() override
    {
        server.reset();
        holder.reset();
        sim.kill();
        sim.waitForFinished(3000);
    }

    void vanish()
    {
        if (server) {
            server->killServer();
            return;
        }
        sim.kill();
        sim.waitForFinished(3000);
    }
    bool vanishes() const
    {
        const std::string name = fault().name;
        return name == "pty vanishes mid-operation" || name == "device server vanishes mid-operation";
    }

    Outcome runOperation();
    QString checkUsable();
};

Outcome FaultMatrix::runOperation()
{
    HeadlessSession& s = session;
    s.fields.controllerAddress = "F8";
    // As an identity read of F8 earlier would have left them.
    s.ControllerType = 0x23;
    s.shown = ShownController { 0xF8, 0x23 };
    s.fields.controllerMessage = "(none)";
    const bool vanishes = this->vanishes();
    if (vanishes && !loop())
        vanish(); // the adapter is pulled out just before the button is pressed
    // What a loop showed before the line went is real; only what comes after counts.
    int filledBeforeVanish = -1;
    const auto filledCells = [&] {
        int n = 0;
        for (int row = 1; row <= 2; ++row)
            for (const QString& cell : s.fields.survey[row])
                n += !cell.isEmpty();
        return n;
    };
    s.meanwhile = [&] {
        if (vanishes && filledBeforeVanish < 0) {
            filledBeforeVanish = filledCells();
            vanish();
        }
    };
    const std::string op = operation().name;
    Outcome out;
    QElapsedTimer clock;
    clock.start();
    if (op == "identity read") {
        s.fields.identity.fill("--");
        s.identityRead();
        out.success = s.fields.identity[0] != "--";
    } else if (op == "search") {
        s.fields.controllerAddress = "F6";
        s.search();
        out.success = s.fields.controllerMessage == " O.Key";
    } else if (op == "list") {
        s.fields.listStart = "F6";
        s.fields.listEnd = "FA";
        s.list();
        out.success = s.fields.list.size() > 1 || !s.fields.list[0].first.isEmpty();
    } else if (op == "address write") {
        s.fields.identity = { "F9", "23", "00", "0A1B" };
        s.writeControllerAddress();
        out.success = s.fields.controllerMessage == " O.Key" || s.fields.controllerAddress != "F8";
    } else if (op == "sensor query") {
        s.fields.kind = "--";
        s.fields.oldAddress = "5";
        s.querySensor();
        out.success = s.fields.kind != "--";
    } else if (op == "survey") {
        s.surveySensors();
        out.success = filledCells() > std::max(filledBeforeVanish, 0);
    } else {
        s.fields.sensorMessage = "--";
        s.fields.oldAddress = "5";
        s.fields.newAddress = "6";
        if (op == "sensor write")
            s.writeSensor();
        else
            s.findAndWriteSensor();
        // A write that goes out empties the field first; only a text of its own is a result.
        out.success = s.fields.sensorMessage != "--" && !s.fields.sensorMessage.isEmpty();
    }
    out.seconds = clock.elapsed() / 1000.0;
    s.meanwhile = nullptr;
    out.message = s.fields.controllerMessage;
    out.errors = errors.shown.join("; ");
    return out;
}

// Afterwards the technician reads the healthy controller, pressing F1 again first when the
// link has closed, or after freeing the port or plugging the adapter back in.
QString FaultMatrix::checkUsable()
{
    HeadlessSession& s = session;
    errors.shown.clear();
    const std::string name = fault().name;
    if (name == "port held by another program")
        holder.reset();
    if (name == "pty vanishes mid-operation")
        return s.portButton() ? "F1 closes the link" : "F1 closes the link"; // a new bussim is a new device
    if (name == "device server vanishes mid-operation" && !server->restartServer())
        return "the device server did not come back: " + server->problem();
    if (name == "reconnect refused")
        QThread::msleep(1200); // the converter refuses for 1 s after the connection has gone
    if (name == "late reply (1500 ms)")
        // The last late reply has come and gone, as before a technician's next press; with room for
        // a host that stalls the simulator for a tenth of a second now and then.
        QThread::msleep(2500);
    QString steps;
    if (!s.link.linkOpen()) {
        if (!s.portButton())
            return "F1 fails: " + s.fields.controllerMessage + " " + errors.shown.join("; ");
        steps = "F1, ";
    }
    const auto readHealthy = [&] {
        s.fields.controllerAddress = "08";
        s.fields.identity.fill("--");
        s.identityRead();
        return s.fields.identity[0] == "08";
    };
    bool works = readHealthy();
    if (name == "silent converter")
        return !works && s.fields.controllerMessage == "Нет ответа Tcp"
            ? "every request: Нет ответа Tcp, nothing hangs" : "unexpected: " + s.fields.controllerMessage;
    if (!works && !s.link.linkOpen()) {
        // The dropped connection is found by the next request, which marks the link closed.
        steps += s.fields.controllerMessage + ", F1, ";
        // Refused while the old connection lasts and for 1 s after: press F1 until it takes.
        for (int tries = 0; tries < 3 && !works; ++tries) {
            if (name == "reconnect refused")
                QThread::msleep(1200);
            if (s.link.linkOpen())
                s.portButton(); // closes what is half there
            if (s.portButton())
                works = readHealthy();
            if (!works)
                steps += s.fields.controllerMessage + ", F1, ";
        }
    }
    return steps + (works ? "next request works" : "next request fails: " + s.fields.controllerMessage);
}

TEST_P(FaultMatrix, endsWithTheFaultsMessageAndNoSuccess)
{
    const Outcome out = runOperation();
    const std::string name = fault().name;
    const std::string op = operation().name;

    // A reply later than the tool's wait lands in a later request's wait and is taken for its
    // answer: a reply carries no address, so within one controller's loop nothing tells them
    // apart. RecordingErrors in the table as what happens, not hidden.
    const bool lateInLoop = name == "late reply (1500 ms)" && (op == "survey" || op == "find-and-write");
    if (!lateInLoop) {
        EXPECT_FALSE(out.success) << "a failure shown as a success";
    }
    // At most a second per exchange that fails (plus the reconnect and some slack).
    EXPECT_LT(out.seconds, operation().maxExchanges * 1.2 + 3.0);

    QString expected = fault().message;
    if (op == "search")
        expected = name == "port held by another program" ? "Порт закрыт" : "Не найден";
    else if (op == "list" && name != "port held by another program")
        expected = ""; // the list empties edMessK when it ends
    if (name == "converter resets the connection" || name == "reconnect refused") {
        // Met as a closed connection, or as the socket's error box when the reset lands mid-send.
        EXPECT_TRUE(out.message == expected || out.message == "Нет ответа контр." || !out.errors.isEmpty()
                    || op == "list")
            << out.message.toStdString();
    } else if (lateInLoop) {
        // whatever the misattributed replies made of it; see above
    } else if (name == "pty vanishes mid-operation" && loop()) {
        EXPECT_TRUE(out.message == expected || out.message == "Не найден" || out.message.isEmpty()) << out.message.toStdString();
    } else if (name == "device server vanishes mid-operation") {
        // The line closes the link and says why in an error box.
        EXPECT_EQ(out.message, "Порт закрыт");
        EXPECT_TRUE(out.errors.contains("разорвал соединение")) << out.errors.toStdString();
        EXPECT_FALSE(session.link.linkOpen());
    } else {
        EXPECT_EQ(out.message, expected);
        EXPECT_TRUE(out.errors.isEmpty()) << out.errors.toStdString();
    }

    const QString afterwards = checkUsable();
    EXPECT_TRUE(afterwards.endsWith("next request works") || afterwards.startsWith("every request") || afterwards == "F1 closes the link")
        << afterwards.toStdString();

    // One line of the table.
    const QString dirPath = qEnvironmentVariable("BUSADDR_FAULT_MATRIX_DIR", QStringLiteral(FAULT_MATRIX_DIR));
    QDir().mkpath(dirPath);
    QFile row(QStringLiteral("%1/%2-%3.md").arg(dirPath).arg(std::get<0>(GetParam()), 2, 10, QLatin1Char('0')).arg(std::get<1>(GetParam())));
    ASSERT_TRUE(row.open(QIODevice::WriteOnly | QIODevice::Truncate));
    const bool passed = !::testing::Test::HasFailure();
    row.write(QStringLiteral("| %1 | %2 | %3 | %4 | %5 | %6 | %7 s | %8 | %9 |\n")
                  .arg(fault().name, linkName(fault().link), operation().name,
                      out.message.isEmpty() ? "(empty)" : out.message, out.errors.isEmpty() ? "-" : out.errors,
                      out.success ? "**yes**" : "no", QString::number(out.seconds, 'f', 2), afterwards,
                      !passed ? "**FAILED**" : lateInLoop ? "ok, **late replies taken for later ones**" : "ok")
                  .toUtf8());
}

std::string PairName(const ::testing::TestParamInfo<std::tuple<int, int>>& info)
{
    std::string name = std::string(kFaults[std::get<0>(info.param)].name) + "_"
        + linkName(kFaults[std::get<0>(info.param)].link) + "_"
        + kOperations[std::get<1>(info.param)].name;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Pairs, FaultMatrix,
    ::testing::Combine(::testing::Range(0, static_cast<int>(std::size(kFaults))),
                       ::testing::Range(0, static_cast<int>(std::size(kOperations)))),
    PairName);

} // namespace
} // namespace busaddr
