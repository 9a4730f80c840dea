/*
 * Tests bussim's pseudo-terminal line. readLine turns termios settings into the ninth bit, which
 * it gives only at 9600 baud; the other tests drive a running bussim through PtyClient. Mark
 * parity stands for the ninth bit set and space for it cleared, so request sends the address with
 * mark and the rest with space. With --echo every byte sent comes back before the reply; without
 * it only the reply does.
 */
#include "sim/pty_line.h"

#include <thread>

#include <gtest/gtest.h>

#include "sim_process.h"
#include "wire_clients.h"

namespace {

struct LineCase {
    const char* name;
    speed_t speed;
    tcflag_t flags;
    // ninthBit is empty when the settings give no usable line, here at a speed other than 9600.
    std::optional<bool> ninthBit;
};

void PrintTo(const LineCase& c, std::ostream* os)
{
    *os << c.name;
}


class BussimPtyLineSettings : public testing::TestWithParam<LineCase> {};

TEST_P(BussimPtyLineSettings, ninthBitComesFromTheParitySettings)
{
    termios t{};
    cfsetospeed(&t, GetParam().speed);
    // c_cflag starts at zero, so it holds only the parity flags of the case.
    t.c_cflag |= GetParam().flags;
    EXPECT_EQ(bussim::readLine(t).ninthBit, GetParam().ninthBit);
}

// A pseudo-terminal drops PARENB but keeps CMSPAR and PARODD.
INSTANTIATE_TEST_SUITE_P(
    Cases, BussimPtyLineSettings,
    testing::Values(LineCase{"mark", B9600, CMSPAR | PARODD, true},
                    LineCase{"space", B9600, CMSPAR, false},
                    LineCase{"markWithParityEnable", B9600, PARENB | CMSPAR | PARODD, true},
                    LineCase{"noStickParity", B9600, PARODD, false},
                    LineCase{"wrongSpeed", B19200, CMSPAR | PARODD, std::nullopt}),
    [](const testing::TestParamInfo<LineCase>& info) { return info.param.name; });

class BussimPtyLine : public testing::Test {
protected:
    // The tool's way on a line with echo: the address with mark, wait for its echo, then space.
    static Wire request(PtyClient& line, std::uint8_t address, const Wire& rest, std::size_t replyBytes)
    {
        line.setMark(true);
        line.write({address});
        // Waiting for the echo keeps the switch to space from reaching the address byte.
        Wire got = line.read(1);
        line.setMark(false);
        line.write(rest);
        // After the address echo come the echoes of rest, then replyBytes of reply.
        return got + line.read(rest.size() + replyBytes);
    }
};

TEST_F(BussimPtyLine, echoLineReturnsTheFrameThenTheReply)
{
    SimProcess sim({"--pty", "--echo", "--no-wire-timing"});
    PtyClient line(sim.ptyPath());
    ASSERT_TRUE(line.opened()) << sim.firstLine();
    EXPECT_EQ(request(line, 0x10, {0x02, 0x01, 0x13}, 2), (Wire{0x10, 0x02, 0x01, 0x13, 0x10, 0x10}));
    EXPECT_EQ(request(line, 0x10, {0x04, 0x04, 0x05, 0xFB, 0xEE}, 6),
              (Wire{0x10, 0x04, 0x04, 0x05, 0xFB, 0xEE, 0x0A, 0x1B, 0x10, 0x23, 0x00, 0x22}));
    // No byte is doubled on a serial line: checksum FF and value FF go out and come back once.
    EXPECT_EQ(request(line, 0xFC, {0x02, 0x01, 0xFF}, 2), (Wire{0xFC, 0x02, 0x01, 0xFF, 0xFC, 0xFC}));
    // identityFC's reply 31 07 FC 41 FF 74 holds the single FF that TCP would double.
    EXPECT_EQ(request(line, 0xFC, {0x04, 0x04, 0x05, 0xFB, 0x02}, 6),
              (Wire{0xFC, 0x04, 0x04, 0x05, 0xFB, 0x02, 0x31, 0x07, 0xFC, 0x41, 0xFF, 0x74}));
}

TEST_F(BussimPtyLine, aFrameSentWithoutTheNinthBitIsNoFrame)
{
    SimProcess sim({"--pty", "--echo", "--no-wire-timing"});
    PtyClient line(sim.ptyPath());
    ASSERT_TRUE(line.opened());
    line.setMark(false);
    line.write({0x10, 0x02, 0x01, 0x13});
    // Sent entirely as space, the bytes come back only as their echo.
    EXPECT_EQ(line.read(4), (Wire{0x10, 0x02, 0x01, 0x13}));
    // Had anyone answered the first, its reply would sit in front of this echo.
    EXPECT_EQ(request(line, 0x12, {0x02, 0x01, 0x11}, 2), (Wire{0x12, 0x02, 0x01, 0x11, 0x12, 0x12}));
}

TEST_F(BussimPtyLine, aMarkedByteInsideAFrameStartsANewOne)
{
    SimProcess sim({"--pty", "--echo", "--no-wire-timing"});
    PtyClient line(sim.ptyPath());
    ASSERT_TRUE(line.opened());
    line.setMark(true);
    line.write({0x10});
    line.read(1);
    line.setMark(false);
    // Length 04 wants four bytes, but only two arrive before the marked 12 of the next request, so
    // the first frame is dropped.
    line.write({0x04, 0x04});  // cut short
    line.read(2);
    EXPECT_EQ(request(line, 0x12, {0x02, 0x01, 0x11}, 2), (Wire{0x12, 0x02, 0x01, 0x11, 0x12, 0x12}));
    EXPECT_NE(sim.journal().find("drop  10 04 04: frame cut short"), std::string::npos);
}

TEST_F(BussimPtyLine, lineWithoutEchoReturnsOnlyTheReply)
{
    SimProcess sim({"--pty", "--no-wire-timing"});
    PtyClient line(sim.ptyPath());
    ASSERT_TRUE(line.opened());
    line.setMark(true);
    line.write({0x10});
    // Nothing to wait for on a line without echo: give bussim ample time to take the byte with mark.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    line.setMark(false);
    line.write({0x02, 0x01, 0x13});
    // Only the reply comes back, with no echo of either part.
    EXPECT_EQ(line.read(2), (Wire{0x10, 0x10}));
}

TEST_F(BussimPtyLine, bytesAtTheWrongSpeedAreLost)
{
    SimProcess sim({"--pty", "--echo", "--no-wire-timing"});
    PtyClient line(sim.ptyPath());
    ASSERT_TRUE(line.opened());
    line.setSpeed(B19200);
    line.setMark(true);
    line.write({0x10});
    // 300 ms pass with nothing returned.
    EXPECT_TRUE(line.read(1, 300).empty()) << "not even an echo";
    line.setSpeed(B9600);
    // Back at 9600 baud, the line works again at once.
    EXPECT_EQ(request(line, 0x10, {0x02, 0x01, 0x13}, 2), (Wire{0x10, 0x02, 0x01, 0x13, 0x10, 0x10}));
    EXPECT_NE(sim.journal().find("not set to 9600 baud"), std::string::npos);
}

TEST_F(BussimPtyLine, wireTimingStillDeliversEveryByte)
{
    // Wire timing stays on, and every byte must still arrive.
    SimProcess sim({"--pty", "--echo"});
    PtyClient line(sim.ptyPath());
    ASSERT_TRUE(line.opened());
    EXPECT_EQ(request(line, 0x10, {0x02, 0x01, 0x13}, 2), (Wire{0x10, 0x02, 0x01, 0x13, 0x10, 0x10}));
}

}  // namespace
