// What check-port finds out about a serial device server, against a scripted server that
// refuses each step in turn, and that none of it puts a byte on the bus.
#include "rfc2217_peer.h"
#include "test_peers.h"

#include "link/server_check.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace busaddr {
namespace {

using test::Rfc2217Peer;

// A peer with default behaviour passes every step, reports no failure and measures a positive
// round trip.
TEST(ServerCheck, fitServer_setsMarkSpaceAndMarkWithoutAByteOnTheBus)
{
    Rfc2217Peer server({});

    const ServerCheck check = CheckServer({ QStringLiteral("127.0.0.1"), server.port() });

    EXPECT_TRUE(check.fit());
    EXPECT_FALSE(check.failure.failed());
    EXPECT_GT(check.roundTrip.count(), 0);
    // Mark with the set-up, then space and mark again, each acknowledged.
    std::vector<std::string> parity;
    // rfind at position 0 is a prefix test, so only the parity requests are collected, in the
    // order the peer logged them.
    for (const std::string& event : server.log())
        if (event.rfind("ask 3 ", 0) == 0)
            parity.push_back(event);
    EXPECT_EQ(parity, (std::vector<std::string> { "ask 3 4", "ask 3 5", "ask 3 4" }));
    // Neither recorded frames nor "data " events are allowed, which shows the check sent nothing
    // meant for the bus.
    EXPECT_TRUE(server.frames().empty());
    const auto log = server.log();
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& e) { return e.rfind("data ", 0) == 0; }), 0);
}

struct UnfitServer {
    const char* name;
    Rfc2217Peer::Behaviour behaviour;
    // Which steps passed, failed or were not reached: 'y', 'n', '-' for port control, line
    // settings, mark and space parity.
    const char* steps;
    // The reason is the tail of the full message; the test adds the "the device server at
    // host:port" prefix itself.
    const char* reason;
};

class ServerCheckUnfit : public ::testing::TestWithParam<UnfitServer> {};

// An empty optional means the step was not reached. For example, port control false with the rest
// empty gives "n---".
char step(const std::optional<bool>& passed) { return !passed ? '-' : *passed ? 'y' : 'n'; }

TEST_P(ServerCheckUnfit, saysWhichStepFailedAndWhy)
{
    Rfc2217Peer server(GetParam().behaviour);

    const ServerCheck check = CheckServer({ QStringLiteral("127.0.0.1"), server.port() });

    EXPECT_TRUE(check.reachable);
    EXPECT_FALSE(check.fit());
    // Built in the same order as the steps field: port control, line settings, mark, then space.
    const std::string steps { step(check.portControl), step(check.lineSettings), step(check.markParity),
        step(check.spaceParity) };
    EXPECT_EQ(steps, GetParam().steps);
    // The whole reason text is compared, so both its wording and the port in it must match
    // exactly.
    EXPECT_EQ(ServerFailureReason(check.failure),
        QStringLiteral("the device server at 127.0.0.1:%1 %2").arg(server.port()).arg(QString::fromUtf8(GetParam().reason)));
    EXPECT_TRUE(server.frames().empty());
}

Rfc2217Peer::Behaviour refusing()
{
    Rfc2217Peer::Behaviour b;
    b.refuseComPort = true;
    return b;
}

Rfc2217Peer::Behaviour answering(std::uint8_t asked, std::uint8_t answered)
{
    Rfc2217Peer::Behaviour b;
    b.parityAnswers = { { asked, answered } };
    return b;
}

Rfc2217Peer::Behaviour silentOnParity()
{
    Rfc2217Peer::Behaviour b;
    b.silentOnParity = true;
    return b;
}

// Each behaviour makes one step fail, and the steps after it stay unreached. When SPACE is
// answered with MARK, the mark step passes and only space fails, giving "yyyn".
INSTANTIATE_TEST_SUITE_P(Table, ServerCheckUnfit,
    ::testing::Values(
        UnfitServer { "noComPortOption", refusing(), "n---", "refuses the COM-PORT-OPTION (RFC 2217)" },
        UnfitServer { "markAnsweredWithSpace", answering(Rfc2217Peer::kMark, Rfc2217Peer::kSpace), "yyn-",
            "did not set MARK parity (it answered SPACE)" },
        UnfitServer { "spaceAnsweredWithMark", answering(Rfc2217Peer::kSpace, Rfc2217Peer::kMark), "yyyn",
            "did not set SPACE parity (it answered MARK)" },
        UnfitServer { "silentOnParity", silentOnParity(), "yyn-", "does not answer" }),
    [](const ::testing::TestParamInfo<UnfitServer>& info) { return info.param.name; });

TEST(ServerCheck, nobodyListening_isUnreachable)
{
    const ServerCheck check = CheckServer({ QStringLiteral("127.0.0.1"), testing::closedPort() });

    EXPECT_FALSE(check.reachable);
    // With no connection, port control was never tried, so it stays empty rather than false.
    EXPECT_FALSE(check.portControl.has_value());
    EXPECT_TRUE(ServerFailureReason(check.failure).contains("cannot be reached: ")) << ServerFailureReason(check.failure).toStdString();
}

} // namespace
} // namespace busaddr
