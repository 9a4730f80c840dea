// The serial exchange over the line to a serial device server: a scripted server of our own
// for the orderings and the failures, and Debian's ser2net in front of bussim for the ninth bit.
#include "bus/serial_exchange.h"

#include "device_server_stand.h"
#include "fake_converter_socket.h"
#include "link/error_sink.h"
#include "link/link_state.h"
#include "link/rfc2217_line.h"
#include "rfc2217_peer.h"

#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <thread>

namespace busaddr {
namespace {

using test::Rfc2217Peer;
using Clock = std::chrono::steady_clock;

constexpr auto kByteTime = std::chrono::microseconds(1146); // 11 bits at 9600 baud

// Two controllers: 10 and FF answer probes with their address; reads return the memory
// byte i at address i, so a read at FF returns FF.
std::vector<std::uint8_t> controllers(const std::vector<std::uint8_t>& frame)
{
    const std::uint8_t address = frame[0];
    if (address != 0x10 && address != 0xFF && address != 0xFC)
        return {};
    if (frame[2] == CmdProbe)
        return { address, address };
    if (frame[2] == CmdReadMemory) {
        std::vector<std::uint8_t> reply;
        std::uint8_t check = 0;
        for (int i = 0; i < frame[3]; ++i) {
            reply.push_back(static_cast<std::uint8_t>(frame[4] + i));
            check ^= reply.back();
        }
        reply.push_back(check);
        return reply;
    }
    return {};
}

class SerialExchangeOverRfc2217 : public ::testing::Test {
protected:
    void start(Rfc2217Peer::Behaviour behaviour)
    {
        if (!behaviour.reply)
            behaviour.reply = controllers;
        server = std::make_unique<Rfc2217Peer>(std::move(behaviour));
        line.setFailureHandler([this] {
            failures += 1;
            link.setLinkOpen(false);
        });
        ASSERT_EQ(line.open({ QStringLiteral("127.0.0.1"), server->port() }), QString());
        link.setPortChoice(QStringLiteral("rfc2217://127.0.0.1:%1").arg(server->port()));
        link.setLinkOpen(true);
    }

    bool exchange(std::uint8_t address, std::uint8_t command, const std::string& data = {})
    {
        request.TargetAddress = address;
        request.CommandCode = command;
        request.RequestData = data;
        return SerialExchange(context);
    }

    // The server's events from the first one whose text is `what` on.
    std::vector<Rfc2217Peer::Event> from(const std::string& what) const
    {
        const auto events = server->events();
        auto it = std::find_if(events.begin(), events.end(), [&](const auto& e) { return e.what == what; });
        return { it, events.end() };
    }

    bool logged(const std::string& what) const
    {
        const auto log = server->log();
        return std::find(log.begin(), log.end(), what) != log.end();
    }

    std::unique_ptr<Rfc2217Peer> server;
    Rfc2217Line line;
    int failures = 0;
    RequestState request;
    LinkState link;
    test::FakeConverterSocket unusedConverter;
    QStringList messages;
    ExchangeContext context { request, link, line, unusedConverter, [this](const QString& t) { messages << t; } };
};

TEST_F(SerialExchangeOverRfc2217, identityRead_addressLeavesUnderMarkBeforeTheSwitch)
{
    // A server 30 ms away shows whether anything goes out before its answer is in.
    Rfc2217Peer::Behaviour slow;
    slow.delayMs = 30;
    start(slow);

    // The first exchange leaves the line at space parity, so the second sets mark again.
    ASSERT_TRUE(exchange(0x10, CmdProbe));
    messages.clear();
    ASSERT_TRUE(exchange(0x10, CmdReadMemory, "05FB"));

    EXPECT_EQ(messages, QStringList { "O.Key" });
    EXPECT_EQ(std::vector<std::uint8_t>(request.ReplyBuffer.begin(), request.ReplyBuffer.begin() + 5),
        (std::vector<std::uint8_t> { 0xFB, 0xFC, 0xFD, 0xFE, 0xFF }));
    ASSERT_EQ(server->frames().back(), (std::vector<std::uint8_t> { 0x10, 0x04, 0x04, 0x05, 0xFB, 0xEE }));

    // The exchange's switch to mark and its purge are answered before the address goes.
    auto events = server->events();
    const auto purge = std::find_if(events.rbegin(), events.rend(), [](const auto& e) { return e.what == "ask 12 3"; });
    ASSERT_NE(purge, events.rend());
    const std::vector<Rfc2217Peer::Event> exchangeStart(purge.base() - 2, events.end());
    std::vector<std::string> order;
    Clock::time_point markAnswered {}, addressIn {}, drainAnswered {}, spaceAsked {};
    for (const auto& e : exchangeStart) {
        // The answer to the question behind the frame may still be on its way: the exchange ends with the reply.
        if (!order.empty() && order.back() == "reply")
            break;
        order.push_back(e.what);
        if (e.what == "answer 3 4" && addressIn == Clock::time_point {})
            markAnswered = e.at;
        else if (e.what == "data 10 4")
            addressIn = e.at;
        else if (e.what == "answer 3 4")
            drainAnswered = e.at;
        else if (e.what == "ask 3 5")
            spaceAsked = e.at;
    }
    const std::vector<std::string> expected { "ask 3 4", "ask 12 3", "answer 3 4", "answer 12 3", "data 10 4", "ask 3 0",
        "answer 3 4", "ask 3 5", "answer 3 5", "data 04 5", "data 04 5", "data 05 5", "data FB 5", "data EE 5",
        "ask 3 0", "reply" };
    EXPECT_EQ(order, expected);
    EXPECT_GE(addressIn, markAnswered);
    // The address byte's wire time and one byte more between the server's answer behind it
    // and the switch to space (more on a slow network: lower bounds only).
    EXPECT_GE(spaceAsked - drainAnswered, 2 * kByteTime);
}

TEST_F(SerialExchangeOverRfc2217, iacDoubledBothWays)
{
    start({});

    // The probe of FC has the check byte FF; the read at FF has an FF address, data byte and reply.
    EXPECT_TRUE(exchange(0xFC, CmdProbe));
    EXPECT_TRUE(exchange(0xFF, CmdReadMemory, "01FF"));

    EXPECT_EQ(request.ReplyBuffer[0], 0xFF);
    EXPECT_EQ(server->frames(), (std::vector<std::vector<std::uint8_t>> {
                                    { 0xFC, 0x02, 0x01, 0xFF }, { 0xFF, 0x04, 0x04, 0x01, 0xFF, 0x01 } }));
    EXPECT_EQ(failures, 0);
}

TEST_F(SerialExchangeOverRfc2217, staleBytesBeforeThePurge_areDropped)
{
    // A late reply of an earlier exchange would pass for an echo and eat this reply.
    Rfc2217Peer::Behaviour late;
    late.beforePurgeAnswer = { 0x10, 0x10 };
    start(late);

    EXPECT_TRUE(exchange(0x10, CmdProbe));
    EXPECT_EQ(messages.back(), "O.Key");
}

TEST_F(SerialExchangeOverRfc2217, slowNetwork_readWaitsStretchedByTheRoundTrip)
{
    // 300 ms away: the probe's reply comes far past its 20 ms, but within 20 ms plus the round trip.
    Rfc2217Peer::Behaviour far;
    far.delayMs = 300;
    start(far);

    EXPECT_TRUE(exchange(0x10, CmdProbe));
    EXPECT_GE(line.roundTrip(), std::chrono::milliseconds(300));
    EXPECT_EQ(messages.back(), "O.Key");
}

TEST_F(SerialExchangeOverRfc2217, resetInTheMiddleOfAFrame_closesTheLinkAndRaises)
{
    Rfc2217Peer::Behaviour resetting;
    resetting.resetAfterAddress = true;
    start(resetting);

    try {
        exchange(0x10, CmdReadMemory, "05FB");
        FAIL() << "a reset connection must end the exchange with an error";
    } catch (const PlatformError& error) {
        EXPECT_TRUE(error.message().contains("разорвал соединение")) << error.message().toStdString();
    }
    EXPECT_EQ(failures, 1);
    EXPECT_FALSE(link.linkOpen());
    EXPECT_FALSE(line.isOpen());
    EXPECT_FALSE(messages.contains("O.Key"));
    EXPECT_EQ(server->connections(), 1) << "no reopen in the middle of a frame";
}

TEST_F(SerialExchangeOverRfc2217, spaceAnsweredWithMark_nothingMoreGoesOnTheBus)
{
    Rfc2217Peer::Behaviour markOnly;
    markOnly.parityAnswers = { { Rfc2217Peer::kSpace, Rfc2217Peer::kMark } };
    start(markOnly);

    try {
        exchange(0x10, CmdProbe);
        FAIL() << "a server that cannot set space parity must end the exchange with an error";
    } catch (const PlatformError& error) {
        EXPECT_TRUE(error.message().contains("не установил чётность SPACE (ответ: MARK)")) << error.message().toStdString();
    }
    EXPECT_EQ(failures, 1);
    EXPECT_FALSE(link.linkOpen());
    const auto afterAddress = from("data 10 4");
    EXPECT_EQ(std::count_if(afterAddress.begin(), afterAddress.end(), [](const auto& e) {
        return e.what.rfind("data", 0) == 0;
    }), 1) << "the rest of the frame would have gone out with the ninth bit set";
}

TEST_F(SerialExchangeOverRfc2217, connectionDroppedWhileIdle_isMadeAgainOnce)
{
    Rfc2217Peer::Behaviour closing;
    closing.closeAfterFrame = true;
    start(closing);
    ASSERT_TRUE(exchange(0x10, CmdProbe));
    for (int i = 0; i < 200 && !logged("close"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));

    EXPECT_TRUE(exchange(0x10, CmdProbe));

    EXPECT_EQ(server->connections(), 2);
    EXPECT_EQ(failures, 0);
    EXPECT_TRUE(link.linkOpen());
}

TEST_F(SerialExchangeOverRfc2217, connectionDroppedAndRefused_closesTheLinkAfterOneTry)
{
    Rfc2217Peer::Behaviour once;
    once.closeAfterFrame = true;
    once.acceptOnce = true;
    start(once);
    ASSERT_TRUE(exchange(0x10, CmdProbe));
    for (int i = 0; i < 200 && !logged("close"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    messages.clear();

    EXPECT_THROW(exchange(0x10, CmdProbe), PlatformError);

    EXPECT_EQ(failures, 1);
    EXPECT_FALSE(link.linkOpen());
    EXPECT_FALSE(messages.contains("O.Key"));
    EXPECT_EQ(server->connections(), 1);
}

// Through Debian's ser2net to bussim's pty, with bussim's wire timing: bussim takes each
// byte's ninth bit from the pty's settings as it reads the byte, so a switch to space that
// overtook the address would show as a frame missing from its journal.
TEST(SerialExchangeThroughSer2net, seededProbes_missNoFrame)
{
    test::DeviceServerStand::Options options;
    options.simArgs.clear(); // wire timing on
    test::DeviceServerStand stand(options);
    ASSERT_TRUE(stand.problem().isEmpty()) << stand.problem().toStdString();
    const auto server = parseServerAddress(stand.selectorText());
    ASSERT_TRUE(server);
    Rfc2217Line line;
    ASSERT_EQ(line.open(*server), QString());

    const unsigned seed = QProcessEnvironment::systemEnvironment().value("BUSADDR_SEED", "2217").toUInt();
    std::printf("seed %u (BUSADDR_SEED to replay)\n", seed);
    std::mt19937 random(seed);
    const std::vector<std::uint8_t> installed { 0x10, 0x12, 0x20, 0x30, 0xFC };

    RequestState request;
    LinkState link;
    link.setPortChoice(stand.selectorText());
    link.setLinkOpen(true);
    test::FakeConverterSocket unusedConverter;
    QString message;
    ExchangeContext context { request, link, line, unusedConverter, [&](const QString& t) { message = t; } };

    constexpr int kProbes = 300;
    QStringList sent;
    int late = 0;
    for (int i = 0; i < kProbes; ++i) {
        // Half to controllers that answer, half anywhere.
        const std::uint8_t address = random() % 2 ? installed[random() % installed.size()]
                                                  : static_cast<std::uint8_t>(random() % 256);
        request.TargetAddress = address;
        request.CommandCode = CmdProbe;
        request.RequestData.clear();
        const bool answered = SerialExchange(context);
        const bool there = std::find(installed.begin(), installed.end(), address) != installed.end();
        EXPECT_TRUE(there || !answered) << "probe " << i << " of an empty address " << int(address) << " answered";
        // A reply past the probe's 20 ms is the machine's load, not the line's doing: counted, not failed.
        late += there && !answered;
        sent << QString::asprintf("%02X 02 01 %02X", address, address ^ 0x02 ^ 0x01);
    }
    line.close();

    EXPECT_EQ(stand.journal("frame").join(" | ").toStdString(), sent.join(" | ").toStdString()) << "every probe reached the bus as a whole frame";
    EXPECT_EQ(stand.journal("drop").join(" | ").toStdString(), "") << "no byte went out with the wrong ninth bit";
    EXPECT_LT(late, kProbes / 10);
    std::printf("%d probes, %d replies later than the probe's wait; round trip to ser2net %.3f ms, "
                "reads stretched by %.3f ms\n",
        kProbes, late, std::chrono::duration<double, std::milli>(line.roundTrip()).count(),
        std::chrono::duration<double, std::milli>(line.readStretch()).count());
}

} // namespace
} // namespace busaddr
