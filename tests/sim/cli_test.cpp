/*
 * Checks parseArguments, which turns bussim's argument list into Options or throws UsageError
 * naming the bad argument. A value can follow its option either as the next argument or after "=",
 * as --journal=j.txt shows. Options left out keep their defaults: wire timing on, punctual off,
 * and no config or journal.
 */
#include "sim/cli.h"

#include <gtest/gtest.h>

using bussim::Options;
using bussim::UsageError;

namespace {

// --listen and --pty are accepted together, and each flag sets its own field.
TEST(BussimCli, everyOptionIsTaken)
{
    const Options o = bussim::parseArguments(
        {"--listen", "127.0.0.1:0", "--pty", "--config", "inst.json", "--no-wire-timing", "--echo", "--journal=j.txt",
         "--punctual"});
    ASSERT_TRUE(o.listen);
    EXPECT_EQ(*o.listen, (bussim::ListenAddress{"127.0.0.1", 0}));
    EXPECT_TRUE(o.pty);
    EXPECT_EQ(o.config, "inst.json");
    EXPECT_FALSE(o.wireTiming);
    EXPECT_TRUE(o.echo);
    EXPECT_EQ(o.journal, "j.txt");
    EXPECT_TRUE(o.punctual);
}

TEST(BussimCli, defaultsKeepWireTimingAndTheStandardError)
{
    // --listen alone is enough to run. config and journal stay unset, not empty.
    const Options o = bussim::parseArguments({"--listen=0.0.0.0:10001"});
    EXPECT_EQ(o.listen->port, 10001);
    EXPECT_TRUE(o.wireTiming);
    EXPECT_FALSE(o.punctual);
    EXPECT_FALSE(o.config);
    EXPECT_FALSE(o.journal);
}

// name becomes the test name's suffix. message only has to appear somewhere in the UsageError
// text.
struct BadArgs {
    const char* name;
    std::vector<std::string> args;
    const char* message;
};

// Prints only the case name, so gtest reports name a case instead of dumping its fields.
void PrintTo(const BadArgs& c, std::ostream* os)
{
    *os << c.name;
}


class BussimCliError : public testing::TestWithParam<BadArgs> {};

TEST_P(BussimCliError, namesTheProblem)
{
    // Any exception other than UsageError escapes the catch, and gtest reports it as a failure.
    try {
        bussim::parseArguments(GetParam().args);
        FAIL() << "accepted";
    } catch (const UsageError& e) {
        EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
    }
}

// 65536 is one above the largest 16-bit port number. --echo is refused unless a --pty line is
// given too.
INSTANTIATE_TEST_SUITE_P(
    Cases, BussimCliError,
    testing::Values(BadArgs{"nothing", {}, "nothing to simulate on"},
                    BadArgs{"noPort", {"--listen", "127.0.0.1"}, "expected ADDRESS:PORT"},
                    BadArgs{"hostName", {"--listen", "localhost:1001"}, "'localhost' is not an IPv4 address"},
                    BadArgs{"portTooBig", {"--listen", "127.0.0.1:65536"}, "'65536' is not a port number"},
                    BadArgs{"portNotNumber", {"--listen", "127.0.0.1:10x"}, "'10x' is not a port number"},
                    BadArgs{"missingValue", {"--pty", "--config"}, "--config needs a value"},
                    BadArgs{"unknown", {"--pty", "--baud", "9600"}, "unknown argument '--baud'"},
                    BadArgs{"flagWithValue", {"--pty=yes"}, "--pty takes no value"},
                    BadArgs{"echoWithoutPty", {"--listen", "127.0.0.1:0", "--echo"}, "--echo is a setting of the --pty line"}),
    [](const testing::TestParamInfo<BadArgs>& info) { return info.param.name; });

}  // namespace
