#include "bus/exchange.h"

#include "fake_serial_line.h"
#include "link/error_sink.h"
#include "link/link_manager.h"
#include "link/link_state.h"
#include "link/tcp_connection.h"
#include "recording_errors.h"
#include "scripted_peer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>
#include <thread>

namespace busaddr {
namespace {

using test::ScriptedPeer;

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

const QByteArray kMark = hex("FF 02 50 50 52 33 0D");
const QByteArray kSpace = hex("FF 02 50 50 52 34 0D");
const QByteArray kCommandAnswer = hex("4F 4B 0D 0A");

// Plays the converter's part of a probe up to the rest of the frame, which it returns;
// the caller sends its echo together with any reply, as the probe's wait is short.
QByteArray answerCommands(ScriptedPeer& peer)
{
    peer.take(7);
    peer.send(kCommandAnswer);
    peer.send(peer.take(1));
    peer.take(7);
    peer.send(kCommandAnswer);
    return peer.take(3);
}

// The tool's side: the real blocking connection to a scripted peer on 127.0.0.1.
class ConverterTcpTest : public ::testing::Test {
protected:
    void start(ScriptedPeer::Script script)
    {
        peer.emplace(std::move(script));
        connection.setAddress(QHostAddress(QHostAddress::LocalHost));
        connection.setPort(peer->port());
        connection.setBlocking(true);
        connection.open();
        link.setLinkOpen(true);
        request.TargetAddress = 0x10;
        request.CommandCode = CmdProbe;
    }

    // Declared before the connection, so the connection closes before the peer is joined.
    std::optional<ScriptedPeer> peer;
    RecordingErrors errors;
    TcpConnection connection { errors };
    RequestState request;
    LinkState link; // "TCP" chosen
    test::FakeSerialLine unusedLine;
    QStringList messages;
    ExchangeContext context { request, link, unusedLine, connection,
                              [this](const QString& text) { messages << text; } };
};

TEST_F(ConverterTcpTest, probeDiscardsALateReplyAndReadsTheNewOne)
{
    start([](ScriptedPeer& peer) {
        peer.send(hex("55 55")); // late reply to an earlier exchange
        peer.send(answerCommands(peer) + hex("66 66"));
        peer.waitForClose();
    });
    ASSERT_TRUE(connection.waitForData(10000)) << "the late reply must be there before the exchange";

    EXPECT_TRUE(Exchange(context));

    EXPECT_EQ(messages, QStringList { QString() });
    EXPECT_EQ(request.ReplyBuffer[0], 0x66);
    connection.close();
    peer->join();
    EXPECT_EQ(peer->received().toHex(' '), (kMark + hex("10") + kSpace + hex("02 01 13")).toHex(' '));
}

TEST_F(ConverterTcpTest, lateBytesTakenByTheExchangeAndByTheEventLoopAreAllDiscarded)
{
    start([](ScriptedPeer& peer) {
        peer.send(hex("55 55")); // taken by a wait for data
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        peer.send(hex("77 77")); // taken by the window's event loop
        peer.send(answerCommands(peer) + hex("66 66"));
        peer.waitForClose();
    });
    ASSERT_TRUE(connection.waitForData(10000));
    const QDeadlineTimer loop(300);
    while (connection.bytesWaiting() < 4 && !loop.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    ASSERT_EQ(connection.bytesWaiting(), 4);

    EXPECT_TRUE(Exchange(context));

    EXPECT_EQ(messages, QStringList { QString() });
    EXPECT_EQ(request.ReplyBuffer[0], 0x66);
}

TEST_F(ConverterTcpTest, silentConverter)
{
    start([](ScriptedPeer& peer) { peer.waitForClose(); });

    EXPECT_FALSE(Exchange(context));

    EXPECT_EQ(messages, QStringList { QStringLiteral("Нет ответа Tcp") });
    EXPECT_TRUE(link.linkOpen());
    EXPECT_TRUE(connection.isActive());
}

class ConverterMissingReplyTest : public ConverterTcpTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ConverterMissingReplyTest, controllerDoesNotAnswer)
{
    const bool peerCloses = GetParam();
    start([peerCloses](ScriptedPeer& peer) {
        peer.send(answerCommands(peer));
        if (!peerCloses)
            peer.waitForClose();
    });

    EXPECT_FALSE(Exchange(context));

    EXPECT_EQ(messages, QStringList { QStringLiteral("Нет ответа контр.") });
    EXPECT_TRUE(link.linkOpen());
}

INSTANTIATE_TEST_SUITE_P(Peers, ConverterMissingReplyTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "peerCloses" : "peerSilent"; });

TEST_F(ConverterTcpTest, droppedConnectionClosesTheLink)
{
    start([](ScriptedPeer&) {});
    bool dropped = false;
    QObject receiver; // goes before `dropped` does
    QObject::connect(&connection, &TcpConnection::disconnected, &receiver, [&dropped] { dropped = true; });
    const QDeadlineTimer patience(10000);
    while (!dropped && !patience.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    ASSERT_TRUE(dropped);

    EXPECT_FALSE(Exchange(context));

    EXPECT_EQ(messages, QStringList { QStringLiteral("Нет соединения") });
    EXPECT_FALSE(link.linkOpen());
}

TEST_F(ConverterTcpTest, peerResetEndsTheOperation)
{
    start([](ScriptedPeer& peer) {
        peer.take(7);
        peer.reset();
    });

    EXPECT_THROW(Exchange(context), PlatformError);

    EXPECT_TRUE(messages.isEmpty());
}

// A drop in the middle of an exchange, seen through the link manager and the exchange
// together: the drop's report and the exchange's failure both want the connection back.
struct DropCase {
    const char* name;
    bool reset;            // the converter resets the connection instead of closing it
    bool stillListening;   // a new connection would be accepted
    const char* message;   // in the controller message field; nullptr: none written
    int errorBoxes;
    int newConnections;
    bool activeAfter;
    friend void PrintTo(const DropCase& c, std::ostream* os) { *os << c.name; }
};

class FixedView : public LinkView {
public:
    QString port;
    QString message;
    QString selectorText() const override { return LinkState::kTcpChoice; }
    QString ipText() const override { return QStringLiteral("127.0.0.1"); }
    QString portText() const override { return port; }
    void setControllerMessage(const QString& text) override { message = text; }
    void setConverterFieldsVisible(bool) override {}
};

int acceptWithin(int listener, int timeoutMs)
{
    pollfd p { listener, POLLIN, 0 };
    return ::poll(&p, 1, timeoutMs) > 0 ? ::accept(listener, nullptr, nullptr) : -1;
}

class ConverterDropTest : public ::testing::TestWithParam<DropCase> {
protected:
    void SetUp() override
    {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(::listen(listener, 8), 0);
        ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
        view.port = QString::number(ntohs(address.sin_port));
    }

    void TearDown() override
    {
        if (listener >= 0)
            ::close(listener);
    }

    int listener = -1;
    RecordingErrors errors;
    FixedView view;
    LinkState link;
    LinkManager manager { link, view, errors };
    RequestState request;
    test::FakeSerialLine unusedLine;
    QStringList messages;
    ExchangeContext context { request, link, unusedLine, manager.tcp(),
                              [this](const QString& text) { messages << text; } };
};

TEST_P(ConverterDropTest, oneDropOpensAgainAtMostOnceAndShowsAtMostOneError)
{
    const DropCase c = GetParam();
    manager.portButton();
    ASSERT_TRUE(link.linkOpen());
    ASSERT_TRUE(manager.tcp().isActive());
    const int probe = acceptWithin(listener, 1000); // the connect wait's own connection
    const int live = acceptWithin(listener, 1000);
    ASSERT_GE(live, 0);

    // The converter takes the first command and goes away while the tool waits for its answer.
    std::thread converter([&] {
        char command[7];
        for (std::size_t got = 0; got < sizeof command;) {
            const ssize_t n = ::recv(live, command + got, sizeof command - got, 0);
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        if (!c.stillListening) {
            ::close(listener); // first, so that no reopen can slip in
            listener = -1;
        }
        if (c.reset) {
            const linger abort { 1, 0 };
            ::setsockopt(live, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        }
        ::close(live);
    });
    request.TargetAddress = 0x10;
    request.CommandCode = CmdProbe;

    bool accepted = true;
    try { // as the window runs an operation
        accepted = Exchange(context);
    } catch (const PlatformError& error) {
        accepted = false;
        errors.showError(error.message());
    }
    converter.join();
    // Whatever the drop's report left queued runs now.
    const QDeadlineTimer settle(500);
    while (!settle.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);

    EXPECT_FALSE(accepted);
    EXPECT_EQ(messages, c.message ? QStringList { QString::fromUtf8(c.message) } : QStringList {});
    EXPECT_EQ(errors.shown.size(), c.errorBoxes) << errors.shown.join(" | ").toStdString();
    int connections = 0;
    if (listener >= 0) {
        for (int fd = acceptWithin(listener, 0); fd >= 0; fd = acceptWithin(listener, 0)) {
            ++connections;
            ::close(fd);
        }
    }
    EXPECT_EQ(connections, c.newConnections);
    EXPECT_EQ(manager.tcp().isActive(), c.activeAfter);
    EXPECT_EQ(link.linkOpen(), c.activeAfter) << "the link is marked open exactly while it is connected";
    if (probe >= 0)
        ::close(probe);
}

INSTANTIATE_TEST_SUITE_P(Table, ConverterDropTest,
    ::testing::Values(
        // Closed, and nothing accepts: the exchange's own reopen fails once, with one box.
        DropCase { "closedConverterGone", false, false, "Нет ответа Tcp", 1, 0, false },
        // Closed, and the converter is back: the exchange's reopen is the only one.
        DropCase { "closedConverterBack", false, true, "Нет ответа Tcp", 0, 1, true },
        // Reset: the error ends the exchange and is the one box; the drop's own reopen
        // follows, and its failure is not told a second time.
        DropCase { "resetConverterGone", true, false, nullptr, 1, 0, false },
        DropCase { "resetConverterBack", true, true, nullptr, 1, 1, true }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace busaddr
