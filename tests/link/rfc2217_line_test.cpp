// The line to a serial device server: setting it up, a server that will not, and how the
// port selector opens and closes it.
#include "link_fixture.h"
#include "rfc2217_peer.h"
#include "test_peers.h"

#include "link/rfc2217_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace busaddr {
namespace {

using test::Rfc2217Peer;

// Builds the loopback address of a scripted peer. The result is used directly by open(), and its
// text() form is used as the selector text.
ServerAddress at(const Rfc2217Peer& peer)
{
    return { QStringLiteral("127.0.0.1"), peer.port() };
}

// Takes one copy of the peer's event log and looks for an exact match, so an event that only
// starts with the given text does not count.
bool logged(const Rfc2217Peer& peer, const std::string& what)
{
    const auto log = peer.log();
    return std::find(log.begin(), log.end(), what) != log.end();
}

// A peer with default behaviour must accept every request. open() returning an empty string means
// success.
TEST(Rfc2217Line, openNegotiatesAndSetsTheBusLineUp)
{
    Rfc2217Peer server({});
    Rfc2217Line line;

    EXPECT_EQ(line.open(at(server)), QString());

    EXPECT_TRUE(line.isOpen());
    // Each expected event is searched for on its own, so only its presence is checked and not its
    // order. The streamed text names the missing event when one fails.
    for (const char* asked : { "WILL 44", "WILL 0", "DO 0", "ask 1 0 0 37 128", "ask 2 8", "ask 4 1", "ask 3 4",
             "ask 5 8", "ask 5 12" })
        EXPECT_TRUE(logged(server, asked)) << asked;
    // DTR and RTS went unanswered (no modem lines): no error, and no wait for them either.
    EXPECT_GT(line.roundTrip().count(), 0);
    // The round trip must be positive but shorter than one answer wait. That shows the unanswered
    // DTR and RTS requests did not each cost a full wait.
    EXPECT_LT(line.roundTrip(), std::chrono::milliseconds(Rfc2217Line::kAnswerWaitMs));
}

// name becomes the test instance's suffix. message is a fragment that must appear in the reason
// open() returns.
struct RefusingServer {
    const char* name;
    Rfc2217Peer::Behaviour behaviour;
    const char* message;
};

class Rfc2217LineRefused : public ::testing::TestWithParam<RefusingServer> {};

// The returned reason must carry both the cause and the server's host:port. The line must stay
// closed afterwards.
TEST_P(Rfc2217LineRefused, openFailsWithTheReasonAndStaysClosed)
{
    Rfc2217Peer server(GetParam().behaviour);
    Rfc2217Line line;

    const QString why = line.open(at(server));

    EXPECT_TRUE(why.contains(QString::fromUtf8(GetParam().message))) << why.toStdString();
    EXPECT_TRUE(why.contains(QStringLiteral("127.0.0.1:%1").arg(server.port()))) << why.toStdString();
    EXPECT_FALSE(line.isOpen());
}

Rfc2217Peer::Behaviour withoutComPort()
{
    Rfc2217Peer::Behaviour b;
    b.refuseComPort = true;
    return b;
}

Rfc2217Peer::Behaviour markAnsweredWithSpace()
{
    Rfc2217Peer::Behaviour b;
    b.parityAnswers = { { Rfc2217Peer::kMark, Rfc2217Peer::kSpace } };
    return b;
}

Rfc2217Peer::Behaviour silentOnParity()
{
    Rfc2217Peer::Behaviour b;
    b.silentOnParity = true;
    return b;
}

// The lambda names each instance after its name field. Each behaviour helper changes only one
// field of a default Behaviour.
INSTANTIATE_TEST_SUITE_P(Table, Rfc2217LineRefused,
    ::testing::Values(
        RefusingServer { "noComPortOption", withoutComPort(), "не поддерживает управление портом (RFC 2217)" },
        RefusingServer { "markAnsweredWithSpace", markAnsweredWithSpace(), "не установил чётность MARK (ответ: SPACE)" },
        RefusingServer { "silentOnParity", silentOnParity(), "не отвечает" }),
    [](const ::testing::TestParamInfo<RefusingServer>& info) { return info.param.name; });

TEST(Rfc2217Line, nobodyListening_isUnreachable)
{
    Rfc2217Line line;
    // closedPort() gives a loopback port with nothing listening, so the connection itself fails
    // before any negotiation.
    const QString why = line.open({ QStringLiteral("127.0.0.1"), testing::closedPort() });
    EXPECT_TRUE(why.contains(QStringLiteral("недоступен"))) << why.toStdString();
    EXPECT_FALSE(line.isOpen());
}

// Combines a gtest fixture with LinkFixture, which supplies view, manager, state and errors.
// select() writes the selector text and then calls selectorChanged(), the same order the user's
// choice follows.
class DeviceServerLink : public ::testing::Test, public testing::LinkFixture {
protected:
    void select(const QString& text)
    {
        view.selector = text;
        manager.selectorChanged();
    }
};

TEST_F(DeviceServerLink, portButton_opensAndClosesTheServersLine)
{
    Rfc2217Peer server({});
    select(at(server).text());

    manager.portButton();
    EXPECT_EQ(view.message, "Порт открыт");
    EXPECT_TRUE(state.linkOpen());
    // When the selector names a device server, serialLine() must be the very same object as
    // deviceServer().
    EXPECT_EQ(&manager.serialLine(), &manager.deviceServer());
    EXPECT_FALSE(view.converterFieldsVisible);

    manager.portButton();
    EXPECT_EQ(view.message, "Порт закрыт");
    EXPECT_FALSE(state.linkOpen());
    EXPECT_FALSE(manager.deviceServer().isOpen());
    EXPECT_TRUE(errors.shown.isEmpty());
}

// The texts are a trailing slash, a space before the colon, an octet of 999, and a port with zeros
// appended that takes it out of range.
TEST_F(DeviceServerLink, malformedAddress_isBusyWithNothingSent)
{
    Rfc2217Peer server({});
    const QString port = QString::number(server.port());
    for (const QString& text : { "rfc2217://127.0.0.1:" + port + "/", "rfc2217://127.0.0.1 :" + port,
             "rfc2217://127.0.0.999:" + port, "rfc2217://127.0.0.1:" + port + "0000" }) {
        select(text);
        // Reset before each press so the expected message must be written anew for every text.
        view.message = "before";
        manager.portButton();
        EXPECT_EQ(view.message, "Порт занят") << text.toStdString();
        EXPECT_FALSE(state.linkOpen());
    }
    // Gives any stray connection time to reach the peer before its connection count is checked as
    // zero.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(server.connections(), 0);
    EXPECT_TRUE(errors.shown.isEmpty());
}

TEST_F(DeviceServerLink, refusingServer_showsWhyAndIsBusy)
{
    Rfc2217Peer server(withoutComPort());
    select(at(server).text());

    manager.portButton();

    EXPECT_EQ(view.message, "Порт занят");
    EXPECT_FALSE(state.linkOpen());
    ASSERT_EQ(errors.shown.size(), 1);
    EXPECT_TRUE(errors.shown.front().contains("RFC 2217")) << errors.shown.front().toStdString();
}

// The peer answers a SPACE request with MARK, so opening, which sets MARK, succeeds. The fault
// shows only later.
TEST_F(DeviceServerLink, failingLine_closesTheLinkAndTheNextF1OpensItAgain)
{
    Rfc2217Peer::Behaviour markOnly;
    markOnly.parityAnswers = { { Rfc2217Peer::kSpace, Rfc2217Peer::kMark } };
    Rfc2217Peer server(markOnly);
    select(at(server).text());
    manager.portButton();
    ASSERT_TRUE(state.linkOpen());

    LineSettings space;
    space.parity = Parity::Space;
    manager.serialLine().applySettings(space);
    // Asking for SPACE makes the next read fail with PlatformError. That failure must close the
    // link and release the server's line.
    EXPECT_THROW(manager.serialLine().readByte(), PlatformError);

    EXPECT_FALSE(state.linkOpen());
    EXPECT_EQ(view.message, "Порт закрыт");
    EXPECT_FALSE(manager.deviceServer().isOpen());

    manager.portButton();
    EXPECT_EQ(view.message, "Порт открыт");
    EXPECT_TRUE(state.linkOpen());
    // The second press makes a new connection, so the peer counts two.
    EXPECT_EQ(server.connections(), 2);
}

TEST_F(DeviceServerLink, selectorChangeWhileOpen_closesTheServersLine)
{
    Rfc2217Peer server({});
    select(at(server).text());
    manager.portButton();
    ASSERT_TRUE(state.linkOpen());

    // Choosing "TCP" while the server's line is open must close it and show the converter fields
    // again.
    select("TCP");

    EXPECT_EQ(view.message, "Порт закрыт");
    EXPECT_FALSE(state.linkOpen());
    EXPECT_FALSE(manager.deviceServer().isOpen());
    EXPECT_TRUE(view.converterFieldsVisible);
}

} // namespace
} // namespace busaddr
