// bussim as a program: its first line, its errors and exit codes.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "sim/config.h"
#include "sim/priority.h"
#include "sim_process.h"
#include "wire_clients.h"

namespace {

// Reads the whole file into a string; here it is used for the state file that bussim writes.
std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(BussimMain, firstLineSaysWhereItListens)
{
    SimProcess tcp({"--listen", "127.0.0.1:0", "--no-wire-timing"});
    // rfind at position 0 matches only at the start, so this checks the line's prefix; the port
    // after it is the one the system chose for port 0.
    EXPECT_EQ(tcp.firstLine().rfind("listening on 127.0.0.1:", 0), 0u) << tcp.firstLine();
    EXPECT_GT(tcp.port(), 0);

    // With --pty as well, both the port and the pseudo-terminal path are still found.
    SimProcess both({"--listen", "127.0.0.1:0", "--pty"});
    EXPECT_GT(both.port(), 0);
    EXPECT_EQ(both.ptyPath().rfind("/dev/pts/", 0), 0u) << both.firstLine();
}

TEST(BussimMain, bothPortsReachTheSameBus)
{
    SimProcess sim({"--listen", "127.0.0.1:0", "--pty", "--no-wire-timing"});
    TcpClient tcp(sim.port());
    ASSERT_TRUE(tcp.connected());
    // The controller moved over TCP answers at its new address on the serial line.
    const Wire move{0x04, 0x05, 0xFD, 0x11, 0xFD};
    // 10 moves to 11, and its acknowledgement FD is the frame's check.
    ASSERT_EQ(tcp.exchange({0x10}, move, 1), kOk + Wire{0x10} + kOk + move + Wire{0xFD});
    PtyClient line(sim.ptyPath());
    // Reads up to 64 bytes within 200 ms to drain the TCP traffic, so the reads below see only
    // what follows.
    line.read(64, 200);  // the TCP traffic heard on the line
    line.setMark(true);
    line.write({0x11});
    EXPECT_EQ(tcp.read(1), Wire{0x11}) << "the TCP client hears the serial line's address byte";
    line.setMark(false);
    line.write({0x02, 0x01, 0x12});
    // Without --echo, the line gets back only the reply 11 11 from the moved controller.
    EXPECT_EQ(line.read(2), (Wire{0x11, 0x11}));
}

TEST(BussimMain, theStateFileShowsAChangeBeforeItsReplyArrives)
{
    TempDir dir;
    const std::string state = dir.path() + "/state.json";
    // Wire timing stays on here. The state file is read as soon as the acknowledgement arrives, so
    // it must already hold the change by then.
    SimProcess sim({"--listen", "127.0.0.1:0", "--state", state});
    ASSERT_TRUE(sim.started()) << sim.errors();
    // Before any request, the state file already holds the default installation, with 10 as the
    // first controller.
    EXPECT_EQ(bussim::parseInstallation(readFile(state)).controllers[0].address, 0x10);

    TcpClient tcp(sim.port());
    const Wire move{0x04, 0x05, 0xFD, 0x11, 0xFD};
    ASSERT_EQ(tcp.exchange({0x10}, move, 1), kOk + Wire{0x10} + kOk + move + Wire{0xFD});
    const bussim::Installation now = bussim::parseInstallation(readFile(state));
    EXPECT_EQ(now.controllers[0].address, 0x11);
    // Only the moved controller differs; the second is still as in defaultInstallation.
    EXPECT_EQ(now.controllers[1], bussim::defaultInstallation().controllers[1]);
}

// Whether this machine grants the test real-time scheduling, asked from a thread that then ends.
bool mayRunRealTime()
{
    bool granted = false;
    // runAtRealTime acts on the calling thread only, so a throwaway thread keeps the test's own
    // thread at normal priority; join comes before granted is read.
    std::thread([&granted] { granted = bussim::runAtRealTime(1).realTime; }).join();
    return granted;
}

// One priority setup: realTime says how SimProcess starts bussim, args adds options, and line and
// bus are the texts the journal must contain.
struct PriorityCase {
    const char* name;
    SimProcess::RealTime realTime;
    std::vector<std::string> args;
    const char* line;  // what the journal says of the line's reader
    const char* bus;   // and of the bus loop
};

void PrintTo(const PriorityCase& c, std::ostream* os)
{
    *os << c.name;
}

class BussimMainPriority : public testing::TestWithParam<PriorityCase> {};

// The journal says how the line is read and the bus run, and the line works either way.
TEST_P(BussimMainPriority, journalSaysWhatPriorityItGot)
{
    // A case that expects real-time priority is skipped where the machine grants none, since its
    // journal text could not appear.
    if (GetParam().realTime == SimProcess::RealTime::AsTheTest && !mayRunRealTime())
        GTEST_SKIP() << "this machine grants no real-time scheduling";
    std::vector<std::string> args = GetParam().args;
    // --echo lets the test wait for the address echo before switching to space.
    args.insert(args.end(), {"--pty", "--echo"});
    SimProcess sim(args, {}, GetParam().realTime);
    PtyClient line(sim.ptyPath());
    ASSERT_TRUE(line.opened()) << sim.firstLine();
    line.setMark(true);
    line.write({0x10});
    ASSERT_EQ(line.read(1), Wire{0x10});
    line.setMark(false);
    line.write({0x02, 0x01, 0x13});
    // The echo of the three bytes comes first, then the reply 10 10.
    EXPECT_EQ(line.read(5), (Wire{0x02, 0x01, 0x13, 0x10, 0x10}));

    const std::string journal = sim.journal();
    EXPECT_NE(journal.find(std::string(" ready, line echo on, ") + GetParam().line), std::string::npos) << journal;
    EXPECT_NE(journal.find(std::string(", bus at ") + GetParam().bus), std::string::npos) << journal;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BussimMainPriority,
    testing::Values(PriorityCase{"granted", SimProcess::RealTime::AsTheTest, {}, "read at real-time priority",
                                 "real-time priority"},
                    PriorityCase{"refused", SimProcess::RealTime::Refused, {},
                                 "read at normal priority (real-time refused: Operation not permitted)",
                                 "normal priority (real-time refused: Operation not permitted)"},
                    // It waits awake before each byte: a real-time thread must not.
                    PriorityCase{"punctual", SimProcess::RealTime::AsTheTest, {"--punctual"},
                                 "read at real-time priority", "normal priority (--punctual waits awake)"}),
    [](const testing::TestParamInfo<PriorityCase>& info) { return info.param.name; });

// One bad start: the arguments, the installation JSON handed to bussim, the exit code expected and
// a piece of the error text.
struct Failure {
    const char* name;
    std::vector<std::string> args;
    std::string config;
    int code;
    const char* message;
};

void PrintTo(const Failure& c, std::ostream* os)
{
    *os << c.name;
}


class BussimMainError : public testing::TestWithParam<Failure> {};

TEST_P(BussimMainError, saysWhatIsWrongAndExitsNonZero)
{
    const SimProcess::Exit exit = SimProcess::runToExit(GetParam().args, GetParam().config);
    EXPECT_EQ(exit.code, GetParam().code);
    EXPECT_NE(exit.err.find(GetParam().message), std::string::npos) << exit.err;
    // Stdout stays empty, so no listening line appears when the start fails.
    EXPECT_EQ(exit.out, "") << "nothing claims to listen";
}

// Exit code 2 for a bad command line, 1 for problems with the configuration, a file or the
// journal.
INSTANTIATE_TEST_SUITE_P(
    Cases, BussimMainError,
    testing::Values(
        Failure{"noArguments", {}, "", 2, "bussim: nothing to simulate on"},
        Failure{"badListen", {"--listen", "127.0.0.1"}, "", 2, "expected ADDRESS:PORT"},
        Failure{"badConfig", {"--listen", "127.0.0.1:0"}, R"({"controllers": [{"address": "10"}]})", 1,
                "installation.json: controllers[0]: missing \"type\""},
        Failure{"missingConfig", {"--listen", "127.0.0.1:0", "--config", "/nonexistent/x.json"}, "", 1,
                "/nonexistent/x.json: cannot be read"},
        Failure{"journalUnwritable", {"--listen", "127.0.0.1:0", "--journal", "/nonexistent/j.txt"}, "", 1,
                "cannot write the journal to /nonexistent/j.txt"}),
    [](const testing::TestParamInfo<Failure>& info) { return info.param.name; });

TEST(BussimMain, portInUseIsReported)
{
    // first keeps the port taken for the whole test.
    SimProcess first({"--listen", "127.0.0.1:0"});
    const std::string address = "127.0.0.1:" + std::to_string(first.port());
    const SimProcess::Exit exit = SimProcess::runToExit({"--listen", address});
    EXPECT_EQ(exit.code, 1);
    // The text after the colon is the system's message for EADDRINUSE.
    EXPECT_NE(exit.err.find("cannot listen on " + address + ": Address already in use"), std::string::npos) << exit.err;
}

TEST(BussimMain, helpShowsTheOptions)
{
    const SimProcess::Exit exit = SimProcess::runToExit({"--help"});
    EXPECT_EQ(exit.code, 0);
    // Each option must appear somewhere in the help text on stdout.
    for (const char* option : {"--listen", "--pty", "--config", "--no-wire-timing", "--echo", "--journal"})
        EXPECT_NE(exit.out.find(option), std::string::npos) << option;
}

}  // namespace
