/*
 * Tests LinkManager's TCP link against local listeners standing in for the converter. The cases
 * cover the port button opening and closing the link, a converter too slow for the connect wait,
 * refused connections, a dropped connection being opened again, field values refused before
 * anything opens, and selector changes. Each outcome is read from the view's message, the link
 * state, the connection's activity and the recorded errors. Tests that wait on the connection's
 * signals drive the Qt event loop through processUntil.
 */
#include "link_fixture.h"
#include "test_peers.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace busaddr {
namespace {

using testing::Listener;
using testing::LinkFixture;
using testing::processUntil;

class TcpLink : public ::testing::Test, public LinkFixture {
protected:
    // Points the port field at the port the listener actually bound.
    void usePort(std::uint16_t port) { view.port = QString::number(port); }
};

TEST_F(TcpLink, acceptingConverter_opensBlockingConnection)
{
    Listener converter;
    usePort(converter.port());

    manager.portButton();

    EXPECT_EQ(view.message, "Соед. установлено");
    EXPECT_TRUE(state.linkOpen());
    EXPECT_TRUE(manager.tcp().isActive());
    EXPECT_TRUE(manager.tcp().blocking());
    EXPECT_TRUE(errors.shown.isEmpty());
}

TEST_F(TcpLink, secondPress_closesConnection)
{
    Listener converter;
    usePort(converter.port());
    manager.portButton();

    manager.portButton();

    EXPECT_EQ(view.message, "Соед. разорвано");
    EXPECT_FALSE(state.linkOpen());
    EXPECT_FALSE(manager.tcp().isActive());
}

TEST_F(TcpLink, converterSlowerThanTheWait_isNoConnection)
{
    // A stalled listener never lets the connect wait finish in time: there is no connection, but
    // no error is shown either.
    Listener converter(Listener::Mode::Stalled);
    usePort(converter.port());
    view.message = "before";

    manager.portButton();

    EXPECT_EQ(view.message, "Нет соединения");
    EXPECT_FALSE(state.linkOpen());
    EXPECT_FALSE(manager.tcp().isActive());
    EXPECT_TRUE(errors.shown.isEmpty());
}

TEST_F(TcpLink, refusedConnection_showsErrorThenNoConnection)
{
    // Nothing listens on this port, so the connection is refused: one error, then the
    // no-connection message.
    usePort(testing::closedPort());

    manager.portButton();

    EXPECT_EQ(errors.shown.size(), 1);
    EXPECT_EQ(view.message, "Нет соединения");
    EXPECT_FALSE(state.linkOpen());
}

TEST_F(TcpLink, secondOpenRefused_closesTheLinkWithErrorShown)
{
    Listener converter;
    usePort(converter.port());
    // The converter takes the first connection and refuses every later one.
    QObject receiver; // goes before `converter` does
    // Stopping the listener when the first connection reports connected makes every later open of
    // it fail.
    QObject::connect(&manager.tcp(), &TcpConnection::connected, &receiver, [&] { converter.stop(); });

    // portButton must throw PlatformError here; the catch passes its message to errors, so the
    // one-error count below includes it.
    try {
        manager.portButton();
        FAIL() << "the blocking second open must raise its error";
    } catch (const PlatformError& error) {
        errors.showError(error.message());
    }

    EXPECT_EQ(errors.shown.size(), 1);
    EXPECT_EQ(view.message, "Нет соединения");
    EXPECT_FALSE(state.linkOpen()) << "nothing is connected";
    EXPECT_FALSE(manager.tcp().isActive());
}

TEST_F(TcpLink, droppedConnection_isOpenedAgain)
{
    Listener converter;
    usePort(converter.port());
    manager.portButton();
    ASSERT_TRUE(manager.tcp().isActive());
    // The first connection was the probe of the wait; the second is the link.
    const int probe = converter.accept(1000);
    const int live = converter.accept(1000);
    ASSERT_GE(live, 0);
    bool dropped = false;
    QObject receiver; // goes before `dropped` does
    QObject::connect(&manager.tcp(), &TcpConnection::disconnected, &receiver, [&] { dropped = true; });

    ::close(live);

    // Wait for the disconnect report first, then for the manager to bring the connection back.
    ASSERT_TRUE(processUntil([&] { return dropped; }));
    ASSERT_TRUE(processUntil([&] { return manager.tcp().isActive(); }));
    EXPECT_TRUE(state.linkOpen());
    // A further accepted connection shows the reopen dialled the converter again.
    EXPECT_GE(converter.accept(1000), 0) << "a third connection reached the converter";
    ::close(probe);
}

struct BadField {
    const char* ip;
    const char* port;
    // Lets gtest print a failing case as its two fields instead of raw bytes.
    friend void PrintTo(const BadField& f, std::ostream* os) { *os << "ip \"" << f.ip << "\" port \"" << f.port << '"'; }
};

class TcpLinkBadFields : public TcpLink, public ::testing::WithParamInterface<BadField> {};

TEST_P(TcpLinkBadFields, errorBeforeAnythingOpens)
{
    view.ip = QString::fromUtf8(GetParam().ip);
    view.port = QString::fromUtf8(GetParam().port);
    view.message = "before";

    manager.portButton();

    EXPECT_EQ(errors.shown.size(), 1);
    // The unchanged message shows the fields were refused before any connect wait began.
    EXPECT_EQ(view.message, "before");
    EXPECT_FALSE(state.linkOpen());
    EXPECT_FALSE(manager.connectWaitRunning());
    EXPECT_EQ(manager.tcp().isActive(), false);
}

// Refused: a letter in the port, an empty port, a port above 65535, an empty address, a host name
// and an IPv6 address.
INSTANTIATE_TEST_SUITE_P(Table, TcpLinkBadFields,
    ::testing::Values(BadField { "127.0.0.1", "10a1" }, BadField { "127.0.0.1", "" },
        BadField { "127.0.0.1", "70000" }, BadField { "", "1001" }, BadField { "localhost", "1001" },
        BadField { "::1", "1001" }));

TEST(TcpLinkConversion, portNotDecimal_showsConversionError)
{
    LinkFixture f;
    f.view.port = "1o01";
    f.manager.portButton();
    ASSERT_EQ(f.errors.shown.size(), 1);
    EXPECT_EQ(f.errors.shown.front(), conversionErrorText("1o01"));
}

TEST(Selector, changeWhileClosed_onlyTakesChoiceAndFieldVisibility)
{
    LinkFixture f;
    f.view.message = "before";
    for (const char* text : { "3", "tcp", "TCP" }) {
        f.view.selector = text;
        f.manager.selectorChanged();
        EXPECT_EQ(f.state.portChoice(), text);
        // Lower-case tcp is a device name, so only TCP shows the converter fields.
        EXPECT_EQ(f.view.converterFieldsVisible, f.view.selector == "TCP") << text;
    }
    EXPECT_EQ(f.view.message, "before");
    EXPECT_FALSE(f.state.linkOpen());
}

TEST(Selector, awayFromTcpWhileOpen_closesConnection)
{
    LinkFixture f;
    Listener converter;
    f.view.port = QString::number(converter.port());
    f.manager.portButton();
    ASSERT_TRUE(f.state.linkOpen());

    f.view.selector = "2";
    f.manager.selectorChanged();
    // Lets the connection's queued reports arrive before the checks.
    QCoreApplication::processEvents();

    EXPECT_EQ(f.view.message, "Соед. разорвано");
    EXPECT_FALSE(f.state.linkOpen());
    EXPECT_FALSE(f.manager.tcp().isActive()) << "no reopen after a close of our own";
    EXPECT_FALSE(f.view.converterFieldsVisible);
}

} // namespace
} // namespace busaddr
