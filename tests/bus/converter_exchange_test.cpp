/*
 * Tests ConverterExchange, which sends a bus frame through a converter socket and collects the
 * controller's reply. The fixture's fake converter is given one list of answer chunks per send,
 * and it logs every wait, read, send and reopen. Most tests check that log together with the
 * stored reply bytes, the messages shown, LastReply and whether the link stays open. Parameterised
 * suites cover FF doubling on the way out, collapsing doubled FF in the reply stream, and each way
 * the exchange can fail. Single tests cover leftover input, reply overflow, a closed link, socket
 * errors and an over-long frame.
 */
#include "bus/converter_exchange.h"

#include "exchange_fixture.h"
#include "link/error_sink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

namespace busaddr {
namespace {

using Log = std::vector<std::string>;
using Chunks = std::vector<QByteArray>;

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// kMark goes out before the address and kSpace before the rest of the frame. The converter answers
// each with kCommandAnswer, as the log in probeOfController10 shows.
const QByteArray kMark = hex("FF 02 50 50 52 33 0D");
const QByteArray kSpace = hex("FF 02 50 50 52 34 0D");
const QByteArray kCommandAnswer = hex("4F 4B 0D 0A");

class ConverterExchangeTest : public test::ExchangeFixture {
protected:
    // Every test starts with an open link; closedLinkSendsNothing closes it again.
    void SetUp() override { link.setLinkOpen(true); }

    // A converter that answers both commands, echoes the address and then sends frameAnswer.
    void script(const QByteArray& addressEcho, const Chunks& frameAnswer)
    {
        // The four answers match the four sends in order: mark, address, space, rest of the frame.
        // frameAnswer may hold several chunks, and each separate read returns one of them.
        converter.answers = { { kCommandAnswer }, { addressEcho }, { kCommandAnswer }, frameAnswer };
    }
};

TEST_F(ConverterExchangeTest, probeOfController10)
{
    ask(0x10, CmdProbe, "");
    // A probe of 0x10 is the frame 10 02 01 13. The converter echoes 02 01 13, then the controller
    // sends data 55 and check byte 55, and 55 ^ 55 = 0.
    script(hex("10"), { hex("02 01 13 55 55") });

    EXPECT_TRUE(ConverterExchange(context));

    // The exchange first asks how many bytes are waiting. Each converter answer gets a 1000 ms
    // wait and a read of exactly its length. The reply read asks for 5 bytes: the 3-byte echo plus
    // one data byte and the check byte, after a 30 ms wait because this is a probe.
    EXPECT_EQ(converter.log, (Log {
        "waiting -> 0",
        "send FF 02 50 50 52 33 0D", "wait 1000", "read 4 -> 4F 4B 0D 0A",
        "send 10", "wait 1000", "read 1 -> 10",
        "send FF 02 50 50 52 34 0D", "wait 1000", "read 4 -> 4F 4B 0D 0A",
        "send 02 01 13",
        "wait 30", "read 5 -> 02 01 13 55 55",
    }));
    // The socket's own read timeout is 60000 ms on every read, so the short limits appear only as
    // waits.
    EXPECT_TRUE(std::all_of(converter.readTimeouts.begin(), converter.readTimeouts.end(),
                            [](int ms) { return ms == 60000; }));
    EXPECT_EQ(messages, QStringList { QString() }) << "success leaves the message field empty";
    EXPECT_EQ(request.ReplyBuffer[0], 0x55);
    EXPECT_EQ(request.LastReply, ReplyStatus::Accepted);
    EXPECT_TRUE(link.linkOpen());
}

// addressSent and restSent are the bytes as they go out on the wire, with any FF already doubled.
struct FrameCase {
    const char* what;
    std::uint8_t address;
    std::uint8_t command;
    const char* data;
    const char* addressSent;
    const char* restSent;
    Chunks answer; // echo of the rest of the frame, then the reply
    std::vector<std::uint8_t> replyData;
};

void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.what; }

class ConverterFrameTest : public ConverterExchangeTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(ConverterFrameTest, sendsEscapedFrameAndCollectsTheReply)
{
    const FrameCase& c = GetParam();
    ask(c.address, c.command, c.data);
    script(hex(c.addressSent), c.answer);

    EXPECT_TRUE(ConverterExchange(context));

    // Nothing may be sent besides mark, escaped address, space and escaped rest.
    EXPECT_EQ(test::HexText(converter.sent), test::HexText(kMark + hex(c.addressSent) + kSpace + hex(c.restSent)));
    EXPECT_EQ(replyData(c.replyData.size()), c.replyData);
    // 1 s for each converter answer, then per read of the reply 30 ms for a probe, 1 s otherwise.
    Log waits;
    std::copy_if(converter.log.begin(), converter.log.end(), std::back_inserter(waits),
                 [](const std::string& entry) { return entry.starts_with("wait "); });
    // At least one reply wait must follow the three converter waits; with fewer, the resize below
    // would shrink expected and the comparison would prove nothing.
    ASSERT_GT(waits.size(), 3u);
    Log expected(3, "wait 1000");
    expected.resize(waits.size(), c.command == CmdProbe ? "wait 30" : "wait 1000");
    EXPECT_EQ(waits, expected);
}

// The checksum is the XOR of address, length, command and data, e.g. 10^04^04^05^FB = EE.
// addressFF sends its address as FF FF and its checksum FF^02^01 = FC. In checksumFF, FC^02^01 =
// FF is doubled in the rest. In dataAndReplyFF, the reply FF FF FF FF becomes data FF with check
// FF. In sensorQuery, the echo and the reply 07 07 arrive in separate reads.
INSTANTIATE_TEST_SUITE_P(Frames, ConverterFrameTest, ::testing::Values(
    FrameCase { "identityRead", 0x10, CmdReadMemory, "05FB", "10", "04 04 05 FB EE",
                { hex("04 04 05 FB EE 11 22 33 44 55 11") }, { 0x11, 0x22, 0x33, 0x44, 0x55 } },
    FrameCase { "addressFF", 0xFF, CmdProbe, "", "FF FF", "02 01 FC",
                { hex("02 01 FC 55 55") }, { 0x55 } },
    FrameCase { "checksumFF", 0xFC, CmdProbe, "", "FC", "02 01 FF FF",
                { hex("02 01 FF FF 55 55") }, { 0x55 } },
    FrameCase { "dataAndReplyFF", 0x10, CmdReadMemory, "01FF", "10", "04 04 01 FF FF EE",
                { hex("04 04 01 FF FF EE FF FF FF FF") }, { 0xFF } },
    FrameCase { "sensorQuery", 0x20, CmdSensorQuery, "05", "20", "03 3E 05 18",
                { hex("03 3E 05 18"), hex("07 07") }, { 0x07 } }),
    [](const auto& info) { return std::string(info.param.what); });

struct StreamCase {
    const char* what;
    Chunks answer;
    std::vector<std::uint8_t> replyData;
};

void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.what; }

class ConverterStreamTest : public ConverterExchangeTest, public ::testing::WithParamInterface<StreamCase> {};

// Reads two bytes from 0x10: the frame 10 04 04 02 00 12, echoed as 04 04 02 00 12.
TEST_P(ConverterStreamTest, collapsesDoubledFF)
{
    // The checksum is 10^04^04^02^00 = 12, and the reply is two data bytes plus a check byte.
    ask(0x10, CmdReadMemory, "0200");
    script(hex("10"), GetParam().answer);

    EXPECT_TRUE(ConverterExchange(context));

    EXPECT_EQ(replyData(2), GetParam().replyData);
}

// In the first case, an FF ending one read pairs with the FF starting the next, giving FF FF 00.
// In the second, FF FF becomes FF and the FF before 00 stays single. In the third, a lone FF is
// kept as is: FF, 12 and check ED, since FF^12 = ED.
INSTANTIATE_TEST_SUITE_P(Streams, ConverterStreamTest, ::testing::Values(
    StreamCase { "pairSplitAcrossReads", { hex("04 04 02 00 12 FF"), hex("FF FF FF 00") }, { 0xFF, 0xFF } },
    StreamCase { "threeFFStoredAsTwo", { hex("04 04 02 00 12 FF FF FF 00") }, { 0xFF, 0xFF } },
    StreamCase { "singleFFBeforeAValue", { hex("04 04 02 00 12 FF 12 ED") }, { 0xFF, 0x12 } }),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(ConverterExchangeTest, lateBytesOfAnEarlierExchangeAreDiscarded)
{
    ask(0x10, CmdProbe, "");
    // Three bytes are pending before the exchange starts. The log opens with "waiting -> 3" and
    // "receive 3", so they are read and dropped, and the reply's 66 rather than a stale 55 lands
    // in the buffer.
    converter.incoming = { hex("55"), hex("55 07") };
    script(hex("10"), { hex("02 01 13 66 66") });

    EXPECT_TRUE(ConverterExchange(context));

    EXPECT_EQ(Log(converter.log.begin(), converter.log.begin() + 2), (Log { "waiting -> 3", "receive 3" }));
    EXPECT_EQ(request.ReplyBuffer[0], 0x66);
}

TEST_F(ConverterExchangeTest, replyBeyondTheBufferIsNotStored)
{
    // 255 data bytes asked for; the last read brings the check byte and 260 stray bytes,
    // more than the buffer has room for after what is already stored.
    ask(0x10, CmdReadMemory, "FF00");
    const QByteArray data(255, '\x01');
    // The frame's checksum is EF = 10^04^04^FF^00. The check byte 01 is the XOR of 255 bytes of
    // 01, since the count is odd.
    script(hex("10"), { hex("04 04 FF FF 00 EF") + data, hex("01") + QByteArray(260, '\x02') });

    EXPECT_TRUE(ConverterExchange(context));

    EXPECT_EQ(replyData(255), std::vector<std::uint8_t>(255, 0x01));
}

// dropAtSend counts sends from one, so 2 drops the connection at the address send; 0 means no
// drop.
struct FailureCase {
    const char* what;
    Chunks answers[4]; // per send; fewer means the converter stays silent
    int dropAtSend;
    const char* message;
    const char* lastLog;
    ReplyStatus status; // only bytes past the frame's echo count as an answer
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.what; }

class ConverterFailureTest : public ConverterExchangeTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ConverterFailureTest, reportsAndKeepsTheLinkOpen)
{
    const FailureCase& c = GetParam();
    ask(0x10, CmdProbe, "");
    // Empty answer lists are skipped, so only the first sends get an answer and the converter
    // stays silent after them.
    for (const Chunks& answer : c.answers)
        if (!answer.empty())
            converter.answers.push_back(answer);
    converter.dropAtSend = c.dropAtSend;

    EXPECT_FALSE(ConverterExchange(context));

    EXPECT_EQ(messages, QStringList { QString::fromUtf8(c.message) });
    EXPECT_EQ(converter.log.back(), c.lastLog);
    EXPECT_TRUE(link.linkOpen());
    EXPECT_EQ(std::count(converter.log.begin(), converter.log.end(), "reopen"), c.dropAtSend ? 1 : 0)
        << "only a dropped connection is opened again";
    EXPECT_EQ(request.LastReply, c.status);
}

// Failures before the frame's rest is sent end with the Tcp message and LastReply Unknown. After
// that, the status tells what came past the echo: nothing gives Silent, a partial reply
// (replyMissing: data 55 without its check byte) gives Cut, and a complete reply with a bad check
// gives Spoilt, since 55 ^ 54 = 01.
INSTANTIATE_TEST_SUITE_P(Failures, ConverterFailureTest, ::testing::Values(
    FailureCase { "silentAfterMark", {}, 0, "Нет ответа Tcp", "wait 1000", ReplyStatus::Unknown },
    FailureCase { "silentAfterAddress", { { kCommandAnswer } }, 0, "Нет ответа Tcp", "wait 1000", ReplyStatus::Unknown },
    FailureCase { "silentAfterSpace", { { kCommandAnswer }, { hex("10") } }, 0, "Нет ответа Tcp", "wait 1000",
                  ReplyStatus::Unknown },
    FailureCase { "droppedAfterAddress", { { kCommandAnswer } }, 2, "Нет ответа Tcp", "reopen", ReplyStatus::Unknown },
    FailureCase { "silentController", { { kCommandAnswer }, { hex("10") }, { kCommandAnswer }, { hex("02 01 13") } },
                  0, "Нет ответа контр.", "wait 30", ReplyStatus::Silent },
    FailureCase { "echoCutShort", { { kCommandAnswer }, { hex("10") }, { kCommandAnswer }, { hex("02 01") } },
                  0, "Нет ответа контр.", "wait 30", ReplyStatus::Silent },
    FailureCase { "replyMissing", { { kCommandAnswer }, { hex("10") }, { kCommandAnswer }, { hex("02 01 13 55") } },
                  0, "Нет ответа контр.", "wait 30", ReplyStatus::Cut },
    FailureCase { "peerClosedInReply", { { kCommandAnswer }, { hex("10") }, { kCommandAnswer }, { hex("02 01 13"), QByteArray() } },
                  0, "Нет ответа контр.", "read 5 -> none", ReplyStatus::Silent },
    FailureCase { "droppedInReply", { { kCommandAnswer }, { hex("10") }, { kCommandAnswer } },
                  4, "Нет ответа контр.", "reopen", ReplyStatus::Silent },
    // The check fails only once the whole reply is in.
    FailureCase { "badCheckByte", { { kCommandAnswer }, { hex("10") }, { kCommandAnswer }, { hex("02 01 13 55"), hex("54") } },
                  0, "Ошибка KS", "read 5 -> 54", ReplyStatus::Spoilt }),
    [](const auto& info) { return std::string(info.param.what); });

// A closed link fails before any converter call, so the log stays empty.
TEST_F(ConverterExchangeTest, closedLinkSendsNothing)
{
    link.setLinkOpen(false);
    ask(0x10, CmdProbe, "");

    EXPECT_FALSE(ConverterExchange(context));

    EXPECT_TRUE(converter.log.empty());
    EXPECT_EQ(messages, QStringList { QStringLiteral("Нет соединения") });
    EXPECT_EQ(request.LastReply, ReplyStatus::Unknown);
}

TEST_F(ConverterExchangeTest, droppedConnectionMarksTheLinkClosed)
{
    // An inactive converter makes the exchange mark the link closed instead of reopening it.
    converter.active = false;
    ask(0x10, CmdProbe, "");

    EXPECT_FALSE(ConverterExchange(context));

    EXPECT_TRUE(converter.log.empty()) << "no reopen: the link is now closed";
    EXPECT_EQ(messages, QStringList { QStringLiteral("Нет соединения") });
    EXPECT_FALSE(link.linkOpen());
}

TEST_F(ConverterExchangeTest, socketErrorEndsTheExchange)
{
    ask(0x10, CmdProbe, "");
    script(hex("10"), { hex("02 01 13 55 55") });
    // At the third send, which is the space command, the socket reports a reset; the PlatformError
    // escapes without any message.
    converter.resetAtSend = 3;

    EXPECT_THROW(ConverterExchange(context), PlatformError);

    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(ConverterExchangeTest, frameWithLengthFFIsRefusedBeforeAnythingIsSent)
{
    // 253 data bytes fit a frame, but its length byte FF would start a converter command.
    ask(0x10, CmdWriteMemory, std::string(2 * 253, '1'));

    EXPECT_FALSE(ConverterExchange(context));

    EXPECT_TRUE(converter.sent.isEmpty());
    EXPECT_EQ(messages, QStringList { QStringLiteral("Слишком длинный запрос") });
}

} // namespace
} // namespace busaddr
