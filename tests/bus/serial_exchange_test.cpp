/*
 * Runs SerialExchange against the scripted line of test::ExchangeFixture, which records every call
 * as a text entry in line.log and answers reads from line.reply, echoing written bytes back when
 * line.echo is set. Each test states a request with ask(), runs one exchange and compares the
 * recorded order: mark parity and a purge before the address byte, one read that tells whether the
 * line echoes, space parity for the rest of the frame, then the reads of the reply. The
 * parametrised suite checks the returned flag, the message, the last read and request.LastReply
 * for each kind of reply. The last two tests show requests refused before the line is touched.
 */
#include "bus/serial_exchange.h"

#include "exchange_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace busaddr {
namespace {

using Log = std::vector<std::string>;

class SerialExchangeTest : public test::ExchangeFixture {
protected:
    void SetUp() override
    {
        // The exchange only goes ahead on an open link, so every test starts with one;
        // closedLinkLeavesThePortAlone turns it off again.
        link.setPortChoice(QStringLiteral("3"));
        link.setLinkOpen(true);
    }

    // Keeps only the "write" entries, so a test can compare the bytes sent and their parity
    // without the settings, time-outs and reads around them.
    Log writes() const
    {
        Log w;
        for (const std::string& entry : line.log)
            if (entry.starts_with("write "))
                w.push_back(entry);
        return w;
    }
};

TEST_F(SerialExchangeTest, probeOnALineWithoutEcho)
{
    // The probe's frame is 10 02 01 13, its check byte being 10 ^ 02 ^ 01 = 13; the line answers
    // 55 55.
    ask(0x10, CmdProbe, "");
    line.reply = { 0x55, 0x55 };

    EXPECT_TRUE(SerialExchange(context));

    // The read after the address finds nothing, so the line is taken as not echoing and no echo
    // reads follow the three space-parity writes.
    EXPECT_EQ(line.log, (Log {
        "settings mark", "timeouts 20", "queues 256 0", "purge",
        "write 10 mark",
        "read 20 -> none", // no echo of the address
        "settings space",
        "write 02 space", "write 01 space", "write 13 space",
        "read 20 -> 55", "read 20 -> 55",
    }));
    EXPECT_EQ(messages, QStringList { QStringLiteral("O.Key") });
    EXPECT_EQ(request.ReplyBuffer[0], 0x55);

    // One settings call for mark and one for space; apart from the parity they carry the same 9600
    // baud, 8 data bits, 1 stop bit, DTR on and RTS off.
    ASSERT_EQ(line.settings.size(), 2u);
    for (const LineSettings& s : line.settings) {
        EXPECT_EQ(s.baudRate, 9600);
        EXPECT_EQ(s.dataBits, 8);
        EXPECT_EQ(s.stopBits, 1);
        EXPECT_TRUE(s.dtr);
        EXPECT_FALSE(s.rts);
    }
    ASSERT_EQ(line.timeouts.size(), 1u);
    const LineTimeouts& t = line.timeouts[0];
    EXPECT_EQ(t.readIntervalMs, 0);
    // A 20 ms per-byte read multiplier with no constant and no interval limit is what the log
    // shows as "read 20".
    EXPECT_EQ(t.readTotalMultiplierMs, 20);
    EXPECT_EQ(t.readTotalConstantMs, 0);
    EXPECT_EQ(t.writeTotalMultiplierMs, 200);
    EXPECT_EQ(t.writeTotalConstantMs, 0);
}

TEST_F(SerialExchangeTest, identityReadOnAnEchoingLine)
{
    // Frame 10 04 04 05 FB EE: EE = 10 ^ 04 ^ 04 ^ 05 ^ FB. The reply's last byte is the XOR of
    // the five data bytes, 11 ^ 22 ^ 33 ^ 44 ^ 55 = 11.
    ask(0x10, CmdReadMemory, "05FB");
    line.echo = true;
    line.reply = { 0x11, 0x22, 0x33, 0x44, 0x55, 0x11 ^ 0x22 ^ 0x33 ^ 0x44 ^ 0x55 };

    EXPECT_TRUE(SerialExchange(context));

    // Because the address came back, each space byte is read back as its echo (04 04 05 FB EE)
    // before the five data bytes and the check byte are read.
    EXPECT_EQ(line.log, (Log {
        "settings mark", "timeouts 20", "queues 256 0", "purge",
        "write 10 mark",
        "read 20 -> 10", // the echo of the address: the line echoes
        "timeouts 1000", // not a probe: the controller may take its time
        "settings space",
        "write 04 space", "write 04 space", "write 05 space", "write FB space", "write EE space",
        "read 1000 -> 04", "read 1000 -> 04", "read 1000 -> 05", "read 1000 -> FB", "read 1000 -> EE",
        "read 1000 -> 11", "read 1000 -> 22", "read 1000 -> 33", "read 1000 -> 44", "read 1000 -> 55",
        "read 1000 -> 11",
    }));
    EXPECT_EQ(messages, QStringList { QStringLiteral("O.Key") });
    EXPECT_EQ(replyData(5), (std::vector<std::uint8_t> { 0x11, 0x22, 0x33, 0x44, 0x55 }));
    EXPECT_EQ(request.RequestData, "05FB");

    ASSERT_EQ(line.timeouts.size(), 2u);
    // Only the read time-out goes from 20 to 1000; the write multiplier and the interval limit
    // stay as first set.
    EXPECT_EQ(line.timeouts[1].writeTotalMultiplierMs, 200) << "only the read time-out changes";
    EXPECT_EQ(line.timeouts[1].readIntervalMs, 0);
}

TEST_F(SerialExchangeTest, checksumFFGoesOutOnce)
{
    // The "0A" is dropped because a probe carries no data; the check byte is FC ^ 02 ^ 01 = FF and
    // goes out as one write.
    ask(0xFC, CmdProbe, "0A");

    SerialExchange(context);

    EXPECT_EQ(writes(), (Log { "write FC mark", "write 02 space", "write 01 space", "write FF space" }));
    EXPECT_EQ(request.RequestData, "") << "a probe carries no data";
}

// One row of the parametrised suite: the request to send (command, hex data), the bytes the line
// returns, and the expected message, return value, last log entry and LastReply status.
struct FailureCase {
    const char* what;
    std::uint8_t command;
    const char* data;
    std::vector<std::uint8_t> reply;
    const char* message;
    bool accepted;
    const char* lastLog;
    ReplyStatus status;
};

// Lets gtest name a failing row by its text instead of dumping the struct's bytes.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.what; }

class SerialReplyTest : public SerialExchangeTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SerialReplyTest, reportsTheOutcome)
{
    const FailureCase& c = GetParam();
    ask(0x10, c.command, c.data);
    line.reply = c.reply;

    EXPECT_EQ(SerialExchange(context), c.accepted);

    EXPECT_EQ(messages, QStringList { QString::fromUtf8(c.message) });
    EXPECT_EQ(line.log.back(), c.lastLog);
    EXPECT_EQ(request.LastReply, c.status);
}

// 10 04 05 FD 11 has the checksum FD; FD FE 03 holds two data bytes and their check byte.
INSTANTIATE_TEST_SUITE_P(Replies, SerialReplyTest, ::testing::Values(
    FailureCase { "silent probe", CmdProbe, "", {}, "Нет ответа контр.", false, "read 20 -> none", ReplyStatus::Silent },
    FailureCase { "short reply", CmdReadMemory, "02FD", { 0xFD, 0xFE }, "Нет ответа контр.", false, "read 1000 -> none",
                  ReplyStatus::Cut },
    FailureCase { "bad check byte", CmdReadMemory, "02FD", { 0xFD, 0xFE, 0x00 }, "Ошибка KS", false, "read 1000 -> 00",
                  ReplyStatus::Spoilt },
    FailureCase { "good check byte", CmdReadMemory, "02FD", { 0xFD, 0xFE, 0x03 }, "O.Key", true, "read 1000 -> 03",
                  ReplyStatus::Accepted },
    FailureCase { "wrong acknowledge", CmdWriteMemory, "FD11", { 0xFC }, "Ошибка KS", false, "read 1000 -> FC",
                  ReplyStatus::Spoilt },
    FailureCase { "acknowledge", CmdWriteMemory, "FD11", { 0xFD }, "O.Key", true, "read 1000 -> FD", ReplyStatus::Accepted }),
    [](const auto& info) {
        // gtest test names allow only letters, digits and underscores, so the spaces in the row
        // text become underscores.
        std::string name = info.param.what;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST_F(SerialExchangeTest, closedLinkLeavesThePortAlone)
{
    // With the link closed, the exchange makes no call on the line, reports the closed port and
    // leaves LastReply at Unknown.
    link.setLinkOpen(false);
    ask(0x10, CmdProbe, "");

    EXPECT_FALSE(SerialExchange(context));

    EXPECT_TRUE(line.log.empty());
    EXPECT_EQ(messages, QStringList { QStringLiteral("Порт закрыт") });
    EXPECT_EQ(request.LastReply, ReplyStatus::Unknown);
}

TEST_F(SerialExchangeTest, dataBeyondOneFrameAreRefusedBeforeAnythingIsSent)
{
    // 508 hex digits are 254 data bytes, more than one frame holds; the request is refused before
    // any setting or write.
    ask(0x10, CmdWriteMemory, std::string(2 * 254, '1'));

    EXPECT_FALSE(SerialExchange(context));

    EXPECT_TRUE(line.log.empty());
    EXPECT_EQ(messages, QStringList { QStringLiteral("Слишком длинный запрос") });
}

} // namespace
} // namespace busaddr
