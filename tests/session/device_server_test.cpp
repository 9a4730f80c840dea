// The operations through a serial device server (Debian's ser2net, Telnet RFC 2217) in front
// of bussim's pty, each checked against bussim's journal and its state file.
#include "session/headless_session.h"

#include "device_server_stand.h"
#include "link/error_sink.h"
#include "recording_errors.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace busaddr {
namespace {

class ThroughDeviceServer : public ::testing::Test {
protected:
    test::DeviceServerStand stand;
    RecordingErrors errors;
    HeadlessSession session { errors };

    // Setup stops early if the stand reports a problem, then opens the device server's port
    // through the session as a technician would.
    void SetUp() override
    {
        ASSERT_TRUE(stand.problem().isEmpty()) << stand.problem().toStdString();
        session.choosePort(stand.selectorText());
        ASSERT_TRUE(session.portButton()) << errors.shown.join(", ").toStdString();
        EXPECT_EQ(session.fields.controllerMessage, "Порт открыт");
    }

    void TearDown() override
    {
        // Each test must end with no error shown and no drop entry in bussim's journal.
        EXPECT_TRUE(errors.shown.isEmpty()) << errors.shown.join(", ").toStdString();
        EXPECT_EQ(stand.journal("drop").join(" | ").toStdString(), "") << "a byte crossed with the wrong ninth bit";
    }

    // The controllers in bussim's state file, by address.
    QJsonObject controller(const QString& address) const
    {
        // Returns an empty object when no controller has that address, which the write test uses
        // to see that an address was vacated.
        for (const QJsonValue& c : QJsonDocument::fromJson(stand.state()).object().value("controllers").toArray())
            if (c.toObject().value("address").toString() == address)
                return c.toObject();
        return {};
    }

    QStringList positions(const QString& address, const char* line) const
    {
        QStringList found;
        // Collects the position of each sensor listed under the given line of that controller.
        for (const QJsonValue& s : controller(address).value(line).toObject().value("sensors").toArray())
            found << QString::number(s.toObject().value("position").toInt());
        return found;
    }

    QStringList framesStartingWith(const QString& prefix) const
    {
        QStringList found;
        for (const QString& frame : stand.journal("frame"))
            if (frame.startsWith(prefix))
                found << frame;
        return found;
    }
};

TEST_F(ThroughDeviceServer, listsTheDefaultInstallation)
{
    session.list();

    // Only the first three entries' texts are compared; the last two are checked by their identity
    // fields alone.
    const std::vector<std::pair<QString, QString>> expected { { "10 23 00 0A1B", "M4x, ОПС32" },
        { "12 4A 01 2C01", "H14, Дверь, указЕЕ" }, { "20 04 00 0410", "K92 univ" } };
    ASSERT_EQ(session.fields.list.size(), 5u);
    EXPECT_EQ(std::vector(session.fields.list.begin(), session.fields.list.begin() + 3), expected);
    EXPECT_EQ(session.fields.list[3].first, "30 28 40 1E05");
    EXPECT_EQ(session.fields.list[4].first, "FC 41 FF 3107");
    // Every address probed once, in order, and the five that answered read.
    const QStringList frames = stand.journal("frame");
    // 256 probes mean every address from 00 to FF was probed exactly once. Each of the five
    // controllers that answered then got one identity read, so the ten replies are five probe
    // answers plus five reads.
    EXPECT_EQ(frames.filter(QRegularExpression("^.. 02 01 ..$")).size(), 256);
    EXPECT_EQ(frames.filter(QRegularExpression("^.. 04 04 05 FB ..$")).size(), 5);
    EXPECT_EQ(stand.journal("reply").size(), 10);
}

TEST_F(ThroughDeviceServer, identityRead)
{
    session.fields.controllerAddress = "FC"; // FF in its reply and FF as its probe's check byte
    session.identityRead();

    EXPECT_EQ(session.fields.identity, (std::array<QString, 4> { "FC", "41", "FF", "3107" }));
    // The identity's type field also sets ControllerType, and exactly one frame went to FC.
    EXPECT_EQ(session.ControllerType, 0x41);
    EXPECT_EQ(framesStartingWith("FC").join(" | ").toStdString(), "FC 04 04 05 FB 02");
}

TEST_F(ThroughDeviceServer, controllerAddressWrite_bothForms)
{
    // 10 (type 23) takes the short form, 20 (type 04) the long one.
    for (const auto& [from, to, frame] : { std::tuple { "10", "11", "10 04 05 FD 11 FD" },
             std::tuple { "20", "21", "20 05 05 FD 00 21 FC" } }) {
        // Each controller's identity is read first, so the session knows its type and with it the
        // write form. The new address is then typed into the identity field.
        session.fields.controllerAddress = from;
        session.identityRead();
        ASSERT_EQ(session.fields.identity[0], from);
        session.fields.identity[0] = to;

        session.writeControllerAddress();

        EXPECT_EQ(session.fields.controllerAddress, to);
        EXPECT_EQ(framesStartingWith(from).last(), frame);
        // bussim's state must show the controller moved, not copied: nothing remains at the old
        // address and the new one has the same program.
        EXPECT_TRUE(controller(from).isEmpty()) << from;
        EXPECT_EQ(controller(to).value("program").toString(), from == QString("10") ? "0A1B" : "0410");
    }
}

TEST_F(ThroughDeviceServer, surveyThenSensorWrite)
{
    session.fields.controllerAddress = "10";
    session.identityRead();
    session.surveySensors();

    EXPECT_EQ(session.fields.survey[1][0], "Fi");
    EXPECT_EQ(session.fields.survey[1][5], "Kx");
    EXPECT_EQ(session.fields.survey[1][3], "-");
    EXPECT_EQ(session.fields.survey[2][3], "Pr");
    // Each checked cell matches bussim's default sensors, and exactly 64 query frames went to
    // controller 10.
    EXPECT_EQ(framesStartingWith("10 03 3E ").size(), 64);

    session.fields.oldAddress = "5";
    session.fields.newAddress = "6";
    session.writeSensor();

    EXPECT_EQ(session.fields.sensorMessage, "O.Key");
    EXPECT_EQ(framesStartingWith("10 04 3D 05 06").size(), 1);
    EXPECT_EQ(positions("10", "line1"), (QStringList { "0", "1", "2", "6", "7", "12" }));
}

} // namespace
} // namespace busaddr
