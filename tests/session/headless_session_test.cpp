// The operations without a window, against the simulated installation over both links.
#include "session/headless_session.h"

#include "link/error_sink.h"

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

namespace busaddr {
namespace {

class Recorded : public ErrorSink {
public:
    QStringList shown;
    void showError(const QString& message) override { shown << message; }
};

class Headless : public ::testing::TestWithParam<bool> {
protected:
    QProcess sim;
    Recorded errors;
    HeadlessSession session { errors };

    void SetUp() override
    {
        const bool converter = GetParam();
        sim.start(QStringLiteral(BUSSIM_PATH),
            converter ? QStringList { "--no-wire-timing", "--listen", "127.0.0.1:0" }
                      : QStringList { "--no-wire-timing", "--pty", "--echo" });
        ASSERT_TRUE(sim.waitForReadyRead(5000));
        const QString where = QString::fromUtf8(sim.readLine()).trimmed();
        if (converter) {
            session.fields.ip = "127.0.0.1";
            session.fields.port = where.section(':', -1);
        } else {
            session.choosePort(where.section(' ', -1));
        }
        ASSERT_TRUE(session.portButton()) << where.toStdString() << " " << errors.shown.join(", ").toStdString();
    }

    void TearDown() override
    {
        sim.terminate();
        sim.waitForFinished(3000);
    }
};

TEST_P(Headless, operationsRunAsInTheWindow)
{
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
    EXPECT_TRUE(errors.shown.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Links, Headless, ::testing::Values(true, false),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "converter" : "echoingSerialLine"; });

} // namespace
} // namespace busaddr
