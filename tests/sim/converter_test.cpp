// The converter as the tool meets it: the real bussim, a plain socket, bytes written out by hand.
#include <cerrno>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "sim_process.h"
#include "wire_clients.h"

namespace {

// Port 0 lets the system pick a free port, which each SimProcess then reports. --no-wire-timing
// keeps the tests fast; wireTimingDeliversTheSameBytes runs once without it.
const std::vector<std::string> kFast{"--listen", "127.0.0.1:0", "--no-wire-timing"};

// What comes back for one request the tool's way: the answer to mark, the address echo, the
// answer to space, the echo of the rest of the frame, then the reply.
Wire stream(const Wire& address, const Wire& rest, const Wire& reply)
{
    // For the probe of 10 this is kOk, 10, kOk, 02 01 13, then 10 10. A request that must get no
    // answer passes an empty reply, which leaves only the answers and the echoes.
    return kOk + address + kOk + rest + reply;
}

// One request to the default installation. name becomes the test's name through the lambda at the
// end of INSTANTIATE_TEST_SUITE_P, so each name must be distinct.
struct Request {
    const char* name;
    Wire address;  // as sent on TCP, FF doubled
    Wire rest;
    Wire reply;    // as received on TCP, FF doubled
};

// Lets gtest print a failing parameter by its name rather than as raw bytes.
void PrintTo(const Request& r, std::ostream* os)
{
    *os << r.name;
}

// Every case shares one bussim, started once for the suite, so a case that changed the
// installation would change what the cases after it see.
class BussimConverterDefault : public testing::TestWithParam<Request> {
protected:
    static void SetUpTestSuite() { sim = new SimProcess(kFast); }
    static void TearDownTestSuite()
    {
        // Resetting to null after the delete leaves no stale pointer once the suite is over.
        delete sim;
        sim = nullptr;
    }
    static SimProcess* sim;
};
SimProcess* BussimConverterDefault::sim = nullptr;

TEST_P(BussimConverterDefault, answersLikeTheRealInstallation)
{
    // Each case opens a connection of its own, taking over from the one before it.
    TcpClient client(sim->port());
    ASSERT_TRUE(client.connected());
    const Request& r = GetParam();
    // The third argument is how many reply bytes to wait for after the echoes, counted as they
    // arrive on TCP, with FF doubled.
    EXPECT_EQ(client.exchange(r.address, r.rest, r.reply.size()), stream(r.address, r.rest, r.reply));
}

// Each check byte makes the XOR of the whole frame zero. For identity10, 10^04^04^05^FB is EE. For
// probeFC, FC^02^01 is FF, which TCP doubles. Replies end the same way, so a probe's reply is its
// address twice.
INSTANTIATE_TEST_SUITE_P(
    Requests, BussimConverterDefault,
    testing::Values(
        Request{"probe10", {0x10}, {0x02, 0x01, 0x13}, {0x10, 0x10}},
        Request{"identity10", {0x10}, {0x04, 0x04, 0x05, 0xFB, 0xEE}, {0x0A, 0x1B, 0x10, 0x23, 0x00, 0x22}},
        Request{"identity12", {0x12}, {0x04, 0x04, 0x05, 0xFB, 0xEC}, {0x2C, 0x01, 0x12, 0x4A, 0x01, 0x74}},
        Request{"identity20", {0x20}, {0x04, 0x04, 0x05, 0xFB, 0xDE}, {0x04, 0x10, 0x20, 0x04, 0x00, 0x30}},
        Request{"identity30", {0x30}, {0x04, 0x04, 0x05, 0xFB, 0xCE}, {0x1E, 0x05, 0x30, 0x28, 0x40, 0x43}},
        // Probe checksum FF goes out doubled and comes back doubled.
        Request{"probeFC", {0xFC}, {0x02, 0x01, 0xFF, 0xFF}, {0xFC, 0xFC}},
        // Its further value FF comes back doubled.
        Request{"identityFC", {0xFC}, {0x04, 0x04, 0x05, 0xFB, 0x02}, {0x31, 0x07, 0xFC, 0x41, 0xFF, 0xFF, 0x74}},
        Request{"sensorQueryLine1", {0x10}, {0x03, 0x3E, 0x00, 0x2D}, {0x01, 0x01}},
        Request{"sensorQueryLine2", {0x10}, {0x03, 0x3E, 0x23, 0x0E}, {0x06, 0x06}},
        Request{"sensorQueryEmpty", {0x10}, {0x03, 0x3E, 0x03, 0x2E}, {0x80, 0x80}},
        Request{"sensorQueryShortedLine", {0x30}, {0x03, 0x3E, 0x20, 0x2D}, {0x40, 0x40}},
        Request{"sensorQueryHealthyLineBesideIt", {0x30}, {0x03, 0x3E, 0x00, 0x0D}, {0x0D, 0x0D}},
        Request{"sensorWriteShortedLine", {0x30}, {0x04, 0x3D, 0x20, 0x05, 0x2C}, {0x40, 0x40}},
        Request{"sensorWriteTaken", {0x10}, {0x04, 0x3D, 0x01, 0x02, 0x2A}, {0x01, 0x01}},
        Request{"sensorWriteNobodyThere", {0x10}, {0x04, 0x3D, 0x03, 0x09, 0x23}, {0x80, 0x80}}),
    [](const testing::TestParamInfo<Request>& info) { return info.param.name; });

// Each test below gets an installation of its own, since it changes or breaks it.
class BussimConverter : public testing::Test {
protected:
    // A request that must get no answer: its echo, and then the next request's stream exactly,
    // so any late answer to the first would show up in the second.
    static void expectNoAnswer(TcpClient& c, const Wire& address, const Wire& rest, const Wire& nextAddress,
                               const Wire& nextRest, const Wire& nextReply)
    {
        // With a reply size of 0 only the echoes are read, so a stray answer stays unread and
        // would spoil the next exchange.
        EXPECT_EQ(c.exchange(address, rest, 0), stream(address, rest, {}));
        EXPECT_EQ(c.exchange(nextAddress, nextRest, nextReply.size()), stream(nextAddress, nextRest, nextReply));
    }
};

TEST_F(BussimConverter, addressChangeShortForm)
{
    SimProcess sim(kFast);
    TcpClient c(sim.port());
    // 10 (type 23) to 11: 10 04 05 FD 11 FD, acknowledged with its checksum.
    EXPECT_EQ(c.exchange({0x10}, {0x04, 0x05, 0xFD, 0x11, 0xFD}, 1), stream({0x10}, {0x04, 0x05, 0xFD, 0x11, 0xFD}, {0xFD}));
    // The probe of 11 carries check 11^02^01 = 12. The no-answer probe of 10 after it shows that
    // the old address is now empty.
    EXPECT_EQ(c.exchange({0x11}, {0x02, 0x01, 0x12}, 2), stream({0x11}, {0x02, 0x01, 0x12}, {0x11, 0x11}));
    expectNoAnswer(c, {0x10}, {0x02, 0x01, 0x13}, {0x11}, {0x02, 0x01, 0x12}, {0x11, 0x11});
}

TEST_F(BussimConverter, addressChangeLongForm)
{
    SimProcess sim(kFast);
    TcpClient c(sim.port());
    // 20 (type 04) to 21: 20 05 05 FD 00 21 FC.
    EXPECT_EQ(c.exchange({0x20}, {0x05, 0x05, 0xFD, 0x00, 0x21, 0xFC}, 1),
              stream({0x20}, {0x05, 0x05, 0xFD, 0x00, 0x21, 0xFC}, {0xFC}));
    // The check of the probe of 21 is 21^02^01 = 22.
    EXPECT_EQ(c.exchange({0x21}, {0x02, 0x01, 0x22}, 2), stream({0x21}, {0x02, 0x01, 0x22}, {0x21, 0x21}));
}

TEST_F(BussimConverter, theOtherFormOfTheAddressWriteIsIgnored)
{
    SimProcess sim(kFast);
    TcpClient c(sim.port());
    // Short form to type 04, long form to type 23: no answer, and both stay where they are.
    expectNoAnswer(c, {0x20}, {0x04, 0x05, 0xFD, 0x21, 0xFD}, {0x20}, {0x02, 0x01, 0x23}, {0x20, 0x20});
    // Both frames carry valid checks (for the first, 20^04^05^FD^21 = FD), so the silence comes
    // from the form alone.
    expectNoAnswer(c, {0x10}, {0x05, 0x05, 0xFD, 0x00, 0x11, 0xFC}, {0x10}, {0x02, 0x01, 0x13}, {0x10, 0x10});
}

TEST_F(BussimConverter, sensorAddressWriteMovesTheSensor)
{
    SimProcess sim(kFast);
    TcpClient c(sim.port());
    // The fire sensor at 0 moves to 3.
    EXPECT_EQ(c.exchange({0x10}, {0x04, 0x3D, 0x00, 0x03, 0x2A}, 2), stream({0x10}, {0x04, 0x3D, 0x00, 0x03, 0x2A}, {0x00, 0x00}));
    // After the move, place 3 answers 01, as place 0 did before, and place 0 answers 80, the value
    // that the empty place gave in sensorQueryEmpty.
    EXPECT_EQ(c.exchange({0x10}, {0x03, 0x3E, 0x03, 0x2E}, 2), stream({0x10}, {0x03, 0x3E, 0x03, 0x2E}, {0x01, 0x01}));
    EXPECT_EQ(c.exchange({0x10}, {0x03, 0x3E, 0x00, 0x2D}, 2), stream({0x10}, {0x03, 0x3E, 0x00, 0x2D}, {0x80, 0x80}));
}

TEST_F(BussimConverter, framesNobodyShouldAnswer)
{
    SimProcess sim(kFast);
    TcpClient c(sim.port());
    const Wire probe10{0x02, 0x01, 0x13};
    // Every frame here but the first has a correct check (e.g. 40^02^01 = 43), so each stays
    // silent for the reason given. The frame with length 03 waits for a byte that never comes, and
    // the next marked address starts a new frame, so probe10 is still answered.
    expectNoAnswer(c, {0x10}, {0x02, 0x01, 0x14}, {0x10}, probe10, {0x10, 0x10});        // bad checksum
    expectNoAnswer(c, {0x10}, {0x03, 0x01, 0x13}, {0x10}, probe10, {0x10, 0x10});        // length one too many
    expectNoAnswer(c, {0x40}, {0x02, 0x01, 0x43}, {0x10}, probe10, {0x10, 0x10});        // nobody at 40
    expectNoAnswer(c, {0x12}, {0x03, 0x3E, 0x00, 0x2F}, {0x10}, probe10, {0x10, 0x10});  // type 4A has no sensors
    expectNoAnswer(c, {0x10}, {0x02, 0x07, 0x15}, {0x10}, probe10, {0x10, 0x10});        // unknown command
}

TEST_F(BussimConverter, addressFFIsDoubledBothWays)
{
    // The second argument replaces the default installation with this JSON.
    SimProcess sim(kFast, R"({"controllers": [{"address": "FF", "type": "4A"}]})");
    TcpClient c(sim.port());
    // Probe of FF: address FF FF, rest 02 01 FC; the reply FF FF (data and check) comes doubled.
    EXPECT_EQ(c.exchange({0xFF, 0xFF}, {0x02, 0x01, 0xFC}, 4),
              stream({0xFF, 0xFF}, {0x02, 0x01, 0xFC}, {0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST_F(BussimConverter, unknownCommandIsAnsweredAndChangesNothing)
{
    SimProcess sim(kFast);
    TcpClient c(sim.port());
    // A converter command rather than a bus frame, sent raw: the converter answers ER with CR LF,
    // and the probe after it shows that the bus is unaffected.
    c.send({0xFF, 0x02, 'P', 'P', 'R', '9', 0x0D});
    EXPECT_EQ(c.read(4), (Wire{'E', 'R', '\r', '\n'}));
    EXPECT_EQ(c.exchange({0x10}, {0x02, 0x01, 0x13}, 2), stream({0x10}, {0x02, 0x01, 0x13}, {0x10, 0x10}));
}

TEST_F(BussimConverter, aNewClientTakesOverFromTheOldOne)
{
    SimProcess sim(kFast);
    TcpClient first(sim.port());
    // 14 is the whole stream for the probe: 6 bytes of address, rest and reply, plus the
    // converter's two answers.
    ASSERT_EQ(first.exchange({0x10}, {0x02, 0x01, 0x13}, 2).size(), 14u);
    TcpClient second(sim.port());
    EXPECT_EQ(second.exchange({0x10}, {0x02, 0x01, 0x13}, 2), stream({0x10}, {0x02, 0x01, 0x13}, {0x10, 0x10}));
    // 0 means the first connection ended without an error such as the ECONNRESET seen in
    // connectionIsResetAfterNFrames.
    EXPECT_EQ(first.waitForEnd(), 0);
}

TEST_F(BussimConverter, wireTimingDeliversTheSameBytes)
{
    // With wire timing left on, the same identityFC stream must arrive, the doubled FF included.
    SimProcess sim({"--listen", "127.0.0.1:0"});
    TcpClient c(sim.port());
    EXPECT_EQ(c.exchange({0xFC}, {0x04, 0x04, 0x05, 0xFB, 0x02}, 7),
              stream({0xFC}, {0x04, 0x04, 0x05, 0xFB, 0x02}, {0x31, 0x07, 0xFC, 0x41, 0xFF, 0xFF, 0x74}));
}

class BussimConverterFaults : public BussimConverter {};

TEST_F(BussimConverterFaults, silentBadCheckAndLateControllers)
{
    // 10 never answers, 11 answers with a wrong check, 12 answers 1500 ms late, and 13 is healthy
    // for the follow-up probes, whose check is 13^02^01 = 10.
    SimProcess sim(kFast, R"({"controllers": [
        {"address": "10", "type": "4A", "faults": {"silent": true}},
        {"address": "11", "type": "4A", "faults": {"bad_check": true}},
        {"address": "12", "type": "4A", "faults": {"late_reply_ms": 1500}},
        {"address": "13", "type": "4A"}]})");
    TcpClient c(sim.port());
    const Wire probe13{0x02, 0x01, 0x10};
    expectNoAnswer(c, {0x10}, {0x02, 0x01, 0x13}, {0x13}, probe13, {0x13, 0x13});
    // The correct check would be 11; the bad_check setting makes it EE.
    EXPECT_EQ(c.exchange({0x11}, {0x02, 0x01, 0x12}, 2), stream({0x11}, {0x02, 0x01, 0x12}, {0x11, 0xEE}));
    // The late one answers only after another controller has.
    expectNoAnswer(c, {0x12}, {0x02, 0x01, 0x11}, {0x13}, probe13, {0x13, 0x13});
    // The late reply comes after 13's answer; 5000 ms leaves ample room for the 1500 ms delay.
    EXPECT_EQ(c.read(2, 5000), (Wire{0x12, 0x12}));
    EXPECT_NE(sim.journal().find("none  10: silent (fault)"), std::string::npos);
}

TEST_F(BussimConverterFaults, silentConverterCarriesBytesButNeverAnswersItsCommands)
{
    SimProcess sim(kFast, R"({"converter": {"silent": true}, "controllers": [{"address": "10", "type": "23"}]})");
    TcpClient c(sim.port());
    // The mode changes go out without waiting for the converter's answers, since a silent
    // converter gives none.
    c.send(kSetMark + Wire{0x10} + kSetSpace + Wire{0x02, 0x01, 0x13});
    // Only the bus bytes come back: the echo of the frame and the reply 10 10, with no converter
    // answers in between.
    EXPECT_EQ(c.read(6), (Wire{0x10, 0x02, 0x01, 0x13, 0x10, 0x10}));
}

TEST_F(BussimConverterFaults, connectionIsAcceptedOnlyAfterADelay)
{
    SimProcess sim(kFast, R"({"converter": {"accept_delay_ms": 300}, "controllers": [{"address": "10", "type": "23"}]})");
    // Two attempts show that the delay holds for every connection, not just the first.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int fd = startConnect(sim.port());
        ASSERT_GE(fd, 0);
        // -1 means the connect is still pending after 150 ms, half the 300 ms delay.
        EXPECT_EQ(connectResult(fd, 150), -1) << "attempt " << attempt << " still waits";
        ASSERT_EQ(connectResult(fd, 10'000), 0) << "attempt " << attempt << " gets through later";
        // adopt takes over the descriptor that is now connected.
        TcpClient c = TcpClient::adopt(fd);
        EXPECT_EQ(c.exchange({0x10}, {0x02, 0x01, 0x13}, 2), stream({0x10}, {0x02, 0x01, 0x13}, {0x10, 0x10}));
    }
    EXPECT_NE(sim.journal().find("held back"), std::string::npos);
}

TEST_F(BussimConverterFaults, firstConnectionIsAcceptedTheNextRefused)
{
    SimProcess sim(kFast, R"({"converter": {"refuse_second": true}, "controllers": [{"address": "10", "type": "23"}]})");
    {
        TcpClient first(sim.port());
        ASSERT_TRUE(first.connected());
        ASSERT_EQ(first.exchange({0x10}, {0x02, 0x01, 0x13}, 2), stream({0x10}, {0x02, 0x01, 0x13}, {0x10, 0x10}));
        // The second connection is refused while the first is still open.
        EXPECT_EQ(connectResult(startConnect(sim.port()), 5000), ECONNREFUSED) << "while the first lasts";
    }
    // The block has closed the first client, yet the next attempt is still refused.
    EXPECT_EQ(connectResult(startConnect(sim.port()), 5000), ECONNREFUSED) << "right after the first has gone";
    // A while later the converter takes connections again.
    bool accepted = false;
    // Up to 50 tries, each waiting up to 5000 ms for the connect and pausing 100 ms after a
    // refusal; the loop ends at the first one that answers the probe.
    for (int i = 0; i < 50 && !accepted; ++i) {
        const int fd = startConnect(sim.port());
        if (connectResult(fd, 5000) == 0) {
            TcpClient again = TcpClient::adopt(fd);
            accepted = again.exchange({0x10}, {0x02, 0x01, 0x13}, 2) == stream({0x10}, {0x02, 0x01, 0x13}, {0x10, 0x10});
        } else {
            // Refused descriptors are closed so they do not pile up; a negative one is left alone.
            if (fd >= 0)
                ::close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    EXPECT_TRUE(accepted);
}

TEST_F(BussimConverterFaults, connectionIsResetAfterNFrames)
{
    SimProcess sim(kFast, R"({"converter": {"reset_after_frames": 2}, "controllers": [{"address": "10", "type": "23"}]})");
    TcpClient c(sim.port());
    const Wire probe{0x02, 0x01, 0x13};
    EXPECT_EQ(c.exchange({0x10}, probe, 2), stream({0x10}, probe, {0x10, 0x10}));
    // The second frame is still answered, and the reset comes only after it.
    EXPECT_EQ(c.exchange({0x10}, probe, 2), stream({0x10}, probe, {0x10, 0x10}));
    EXPECT_EQ(c.waitForEnd(), ECONNRESET);
    // The count starts afresh for the next connection.
    TcpClient next(sim.port());
    EXPECT_EQ(next.exchange({0x10}, probe, 2), stream({0x10}, probe, {0x10, 0x10}));
}

TEST_F(BussimConverterFaults, reconnectAfterAResetIsRefusedForAWhile)
{
    // One frame per connection, then 800 ms of refusals after each reset.
    SimProcess sim(kFast, R"({"converter": {"reset_after_frames": 1, "refuse_after_reset_ms": 800},
                              "controllers": [{"address": "10", "type": "23"}]})");
    const Wire probe{0x02, 0x01, 0x13};
    {
        TcpClient c(sim.port());
        ASSERT_TRUE(c.connected()) << "the first connection is taken as usual";
        EXPECT_EQ(c.exchange({0x10}, probe, 2), stream({0x10}, probe, {0x10, 0x10}));
        // The reset follows the single frame allowed.
        EXPECT_EQ(c.waitForEnd(), ECONNRESET);
    }
    EXPECT_EQ(connectResult(startConnect(sim.port()), 5000), ECONNREFUSED) << "right after the reset";
    // 1000 ms outlasts the 800 ms of refusals.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    TcpClient later(sim.port());
    EXPECT_EQ(later.exchange({0x10}, probe, 2), stream({0x10}, probe, {0x10, 0x10}));
}

}  // namespace
