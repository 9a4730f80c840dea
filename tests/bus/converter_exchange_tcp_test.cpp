#include "bus/exchange.h"

#include "fake_serial_line.h"
#include "link/error_sink.h"
#include "link/link_state.h"
#include "link/tcp_connection.h"
#include "scripted_peer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <optional>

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

class RecordingSink : public ErrorSink {
public:
    void showError(const QString& message) override { errors << message; }
    QStringList errors;
};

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
    RecordingSink errors;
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

} // namespace
} // namespace busaddr
