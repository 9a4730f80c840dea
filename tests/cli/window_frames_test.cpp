// Every frame busaddr-cli sends is the one the window sends for the same operation: the same
// operation through the window's code (the headless session) and through the program, each
// against a bussim of its own, and their journals compared frame by frame. The verification
// reads after a write are the only frames the program adds.
#include "../sim/sim_process.h"
#include "bussim_frames.h"

#include "link/error_sink.h"
#include "session/headless_session.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace busaddr {
namespace {

struct NoErrors : ErrorSink {
    void showError(const QString& message) override { ADD_FAILURE() << message.toStdString(); }
};

struct Case {
    const char* name;
    std::function<void(HeadlessSession&)> window; // after the link is open
    QStringList cli;
    QStringList added; // the program's verification frames, after the window's
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class WindowFrames : public ::testing::TestWithParam<Case> {};

TEST_P(WindowFrames, programSendsTheWindowsFrames)
{
    const Case& c = GetParam();
    QStringList window;
    {
        SimProcess sim({ "--no-wire-timing", "--listen", "127.0.0.1:0" });
        ASSERT_TRUE(sim.started());
        NoErrors errors;
        HeadlessSession session(errors);
        session.fields.ip = "127.0.0.1";
        session.fields.port = QString::number(sim.port());
        ASSERT_TRUE(session.portButton());
        c.window(session);
        window = BussimFrames(sim.journal());
    }
    QStringList program;
    {
        SimProcess sim({ "--no-wire-timing", "--listen", "127.0.0.1:0" });
        ASSERT_TRUE(sim.started());
        QTemporaryDir state;
        QProcess cli;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_STATE_HOME", state.path());
        cli.setProcessEnvironment(env);
        cli.start(BUSADDR_CLI_PATH, QStringList { "--converter", QStringLiteral("127.0.0.1:%1").arg(sim.port()) } + c.cli);
        ASSERT_TRUE(cli.waitForFinished(60000));
        EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
        program = BussimFrames(sim.journal());
    }
    ASSERT_FALSE(window.isEmpty());
    EXPECT_EQ(program, window + c.added);
}

// The window reads a controller's identity before it offers the sensor keys.
void identityOf(HeadlessSession& s, const char* address)
{
    s.fields.controllerAddress = address;
    s.identityRead();
}

INSTANTIATE_TEST_SUITE_P(Operations, WindowFrames,
    ::testing::Values(
        Case { "list",
            [](HeadlessSession& s) {
                s.fields.listStart = "0F";
                s.fields.listEnd = "21";
                s.list();
            },
            { "list", "0F", "21" }, {} },
        Case { "search",
            [](HeadlessSession& s) {
                s.fields.controllerAddress = "13";
                s.search();
            },
            { "search", "13" }, {} },
        Case { "identity", [](HeadlessSession& s) { identityOf(s, "FC"); }, { "identity", "FC" }, {} },
        Case { "survey",
            [](HeadlessSession& s) {
                identityOf(s, "30");
                s.surveySensors();
            },
            { "survey", "30" }, {} },
        Case { "sensor",
            [](HeadlessSession& s) {
                identityOf(s, "10");
                s.fields.oldAddress = "103";
                s.querySensor();
            },
            { "sensor", "10", "103" }, {} },
        Case { "sensorSet",
            [](HeadlessSession& s) {
                identityOf(s, "10");
                s.fields.oldAddress = "103";
                s.fields.newAddress = "109";
                s.writeSensor();
            },
            { "sensor-set", "10", "103", "109" }, { "10 03 3E 29 04" } },
        Case { "setAddress",
            [](HeadlessSession& s) {
                identityOf(s, "20");
                s.fields.identity[0] = "21";
                s.writeControllerAddress();
            },
            { "set-address", "20", "21" }, { "21 04 04 05 FB DF", "20 02 01 23" } },
        Case { "sensorFindSet",
            [](HeadlessSession& s) {
                identityOf(s, "10");
                s.fields.newAddress = "20";
                s.findAndWriteSensor();
            },
            { "sensor-find-set", "10", "20" }, { "10 03 3E 14 39" } }),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
} // namespace busaddr
