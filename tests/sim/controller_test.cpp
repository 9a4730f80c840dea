/*
 * Drives one Controller at a time through handle(), without a Bus. A frame is the address, a
 * length, the command, its data, and a check byte. The length counts every byte after it, check
 * included. The check is the XOR of all bytes before it. Replies carry data and then the check of
 * that data. A write is acknowledged with the request's own check byte. Frames the controller does
 * not accept get no reply, and faults set in ControllerSetup alter replies or latency.
 */
#include "sim/controller.h"

#include <gtest/gtest.h>

using bussim::Bytes;
using bussim::Controller;
using bussim::ControllerSetup;

namespace {

// Program 0A1B and value 00 make the memory-read replies below predictable.
ControllerSetup setup(std::uint8_t address, std::uint8_t type)
{
    ControllerSetup s;
    s.address = address;
    s.type = type;
    s.program = 0x0A1B;
    s.value = 0x00;
    return s;
}

// Keeps only the reply of the Outcome; the lost-write test also checks its note.
std::optional<Bytes> replyTo(Controller& c, const Bytes& frame)
{
    return c.handle(frame).reply;
}

TEST(BussimController, probeAnswersItsAddressAndCheckByte)
{
    Controller c(setup(0x10, 0x23));
    EXPECT_EQ(replyTo(c, {0x10, 0x02, 0x01, 0x13}), (Bytes{0x10, 0x10}));
    // Moved, it answers with its new address.
    c.handle({0x10, 0x04, 0x05, 0xFD, 0x11, 0x10 ^ 0x04 ^ 0x05 ^ 0xFD ^ 0x11});
    EXPECT_EQ(replyTo(c, {0x11, 0x02, 0x01, 0x12}), (Bytes{0x11, 0x11}));
}

TEST(BussimController, probeReplyGivesTheByteItAnswersWith)
{
    // Whatever probeReply is, both reply bytes equal it, because the check of a single byte is
    // that byte itself.
    for (const std::uint8_t byte : {0x00, 0x80, 0x10, 0xFF}) {
        ControllerSetup s = setup(0x10, 0x23);
        s.probeReply = byte;
        Controller c(s);
        EXPECT_EQ(replyTo(c, {0x10, 0x02, 0x01, 0x13}), (Bytes{byte, byte})) << int(byte);
        c.handle({0x10, 0x04, 0x05, 0xFD, 0x11, 0x10 ^ 0x04 ^ 0x05 ^ 0xFD ^ 0x11});
        EXPECT_EQ(replyTo(c, {0x11, 0x02, 0x01, 0x12}), (Bytes{byte, byte})) << "the same byte after a move";
        EXPECT_EQ(c.setup().probeReply, byte);
    }
}

TEST(BussimController, identityReadGivesProgramAddressTypeAndValue)
{
    Controller c(setup(0x10, 0x23));
    // Memory FB to FF holds program high, program low, address, type and value. The check is 22 =
    // 0A ^ 1B ^ 10 ^ 23 ^ 00.
    EXPECT_EQ(replyTo(c, {0x10, 0x04, 0x04, 0x05, 0xFB, 0xEE}), (Bytes{0x0A, 0x1B, 0x10, 0x23, 0x00, 0x22}));
}

TEST(BussimController, readWrapsAroundTheEndOfMemory)
{
    Controller c(setup(0x10, 0x23));
    // 3 bytes from 0xFE: type, value, then memory 0x00.
    EXPECT_EQ(replyTo(c, {0x10, 0x04, 0x04, 0x03, 0xFE, 0x10 ^ 0x04 ^ 0x04 ^ 0x03 ^ 0xFE}),
              (Bytes{0x23, 0x00, 0x00, 0x23}));
}

TEST(BussimController, readOfNothingIsAcknowledgedWithTheRequestCheck)
{
    Controller c(setup(0x10, 0x23));
    // A count of 0 returns no data, only the request's check EB = 10 ^ 04 ^ 04 ^ 00 ^ FB.
    EXPECT_EQ(replyTo(c, {0x10, 0x04, 0x04, 0x00, 0xFB, 0xEB}), (Bytes{0xEB}));
}

// A reply of nullopt means the frame goes unanswered. addressAfter is checked both through
// address() and through memory FD.
struct WriteCase {
    const char* name;
    std::uint8_t type;
    Bytes frame;
    std::optional<Bytes> reply;
    std::uint8_t addressAfter;
};

void PrintTo(const WriteCase& c, std::ostream* os)
{
    *os << c.name;
}


class BussimControllerWrite : public testing::TestWithParam<WriteCase> {};

TEST_P(BussimControllerWrite, eachTypeTakesItsOwnFormOfTheAddressWrite)
{
    Controller c(setup(0x10, GetParam().type));
    EXPECT_EQ(replyTo(c, GetParam().frame), GetParam().reply);
    EXPECT_EQ(c.address(), GetParam().addressAfter);
    EXPECT_EQ(c.memory()[0xFD], GetParam().addressAfter);
}

// The short form has length 04 and carries the new address alone. The long form has length 05 and
// carries 00 before the address, e.g. check FF = 10 ^ 05 ^ 05 ^ FD ^ 00 ^ 12. A type given a form
// it does not take, a write without data, or a write at FE changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Forms, BussimControllerWrite,
    testing::Values(
        WriteCase{"shortFormOnType23", 0x23, {0x10, 0x04, 0x05, 0xFD, 0x12, 0xFE}, Bytes{0xFE}, 0x12},
        WriteCase{"longFormOnType04", 0x04, {0x10, 0x05, 0x05, 0xFD, 0x00, 0x12, 0xFF}, Bytes{0xFF}, 0x12},
        WriteCase{"longFormOnType28", 0x28, {0x10, 0x05, 0x05, 0xFD, 0x00, 0x12, 0xFF}, Bytes{0xFF}, 0x12},
        WriteCase{"longFormOnType2F", 0x2F, {0x10, 0x05, 0x05, 0xFD, 0x00, 0x12, 0xFF}, Bytes{0xFF}, 0x12},
        WriteCase{"longFormIgnoredByType23", 0x23, {0x10, 0x05, 0x05, 0xFD, 0x00, 0x12, 0xFF}, std::nullopt, 0x10},
        WriteCase{"shortFormIgnoredByType04", 0x04, {0x10, 0x04, 0x05, 0xFD, 0x12, 0xFE}, std::nullopt, 0x10},
        WriteCase{"shortFormOnType30", 0x30, {0x10, 0x04, 0x05, 0xFD, 0x12, 0xFE}, Bytes{0xFE}, 0x12},
        WriteCase{"noNewAddressIgnored", 0x23, {0x10, 0x03, 0x05, 0xFD, 0xEB}, std::nullopt, 0x10},
        WriteCase{"typeIsReadOnly", 0x23, {0x10, 0x04, 0x05, 0xFE, 0x04, 0xEB}, std::nullopt, 0x10}),
    [](const testing::TestParamInfo<WriteCase>& info) { return info.param.name; });

TEST(BussimController, writeLandsInMemoryAndReadsBack)
{
    Controller c(setup(0x10, 0x23));
    // A plain memory write is acknowledged with its check byte, and the value stays in memory.
    ASSERT_EQ(replyTo(c, {0x10, 0x04, 0x05, 0x20, 0x5A, 0x10 ^ 0x04 ^ 0x05 ^ 0x20 ^ 0x5A}),
              (Bytes{0x10 ^ 0x04 ^ 0x05 ^ 0x20 ^ 0x5A}));
    EXPECT_EQ(c.memory()[0x20], 0x5A);
}

TEST(BussimController, framesItDoesNotUnderstandGetNoAnswer)
{
    Controller c(setup(0x10, 0x23));
    Controller big(setup(0x12, 0x4A));
    // Check 14 is off by one from the correct 13.
    EXPECT_EQ(replyTo(c, {0x10, 0x02, 0x01, 0x14}), std::nullopt) << "bad checksum";
    EXPECT_EQ(replyTo(c, {0x10, 0x02, 0x07, 0x15}), std::nullopt) << "unknown command";
    EXPECT_EQ(replyTo(c, {0x10, 0x03, 0x01, 0x00, 0x12}), std::nullopt) << "probe with data";
    // 3E is the sensor query, and it is answered only by types with sensor lines.
    EXPECT_EQ(replyTo(big, {0x12, 0x03, 0x3E, 0x00, 0x2F}), std::nullopt) << "no sensor lines above type 63";
}

class BussimControllerSensors : public testing::Test {
protected:
    BussimControllerSensors() : c(withSensors()) {}
    static ControllerSetup withSensors()
    {
        ControllerSetup s = setup(0x10, 0x23);
        s.lines[0].sensors = {{0, 1}, {5, 3}};
        s.lines[1].sensors = {{5, 6}};
        return s;
    }
    Controller c;
};

TEST_F(BussimControllerSensors, queryAnswersKindPerLine)
{
    EXPECT_EQ(replyTo(c, {0x10, 0x03, 0x3E, 0x00, 0x2D}), (Bytes{0x01, 0x01}));
    EXPECT_EQ(replyTo(c, {0x10, 0x03, 0x3E, 0x25, 0x08}), (Bytes{0x06, 0x06})) << "code 37: line 2, position 5";
    EXPECT_EQ(replyTo(c, {0x10, 0x03, 0x3E, 0x01, 0x2C}), (Bytes{0x80, 0x80}));
    EXPECT_EQ(replyTo(c, {0x10, 0x03, 0x3E, 0x40, 0x6D}), (Bytes{0x80, 0x80})) << "no code 64";
}

TEST_F(BussimControllerSensors, addressWriteMovesTheSensorOnItsOwnLine)
{
    // Old 105 (code 37), new 7: data 25 07.
    EXPECT_EQ(replyTo(c, {0x10, 0x04, 0x3D, 0x25, 0x07, 0x10 ^ 0x04 ^ 0x3D ^ 0x25 ^ 0x07}), (Bytes{0x00, 0x00}));
    EXPECT_EQ(c.line(1).sensorAt(7), 6);
    EXPECT_EQ(c.line(1).sensorAt(5), std::nullopt);
    EXPECT_EQ(c.line(0).sensorAt(7), std::nullopt) << "line 1 untouched";
    // Old 0, new 5: taken.
    EXPECT_EQ(replyTo(c, {0x10, 0x04, 0x3D, 0x00, 0x05, 0x10 ^ 0x04 ^ 0x3D ^ 0x00 ^ 0x05}), (Bytes{0x01, 0x01}));
    // Old 3: nobody there.
    EXPECT_EQ(replyTo(c, {0x10, 0x04, 0x3D, 0x03, 0x09, 0x10 ^ 0x04 ^ 0x3D ^ 0x03 ^ 0x09}), (Bytes{0x80, 0x80}));
}

TEST(BussimControllerFaults, silentBadCheckAndLate)
{
    ControllerSetup s = setup(0x10, 0x23);
    s.faults.silent = true;
    Controller silent(s);
    EXPECT_EQ(replyTo(silent, {0x10, 0x02, 0x01, 0x13}), std::nullopt);

    s.faults = {};
    s.faults.badCheck = true;
    Controller spoilt(s);
    // badCheck flips every bit of the check: 10 becomes EF.
    EXPECT_EQ(replyTo(spoilt, {0x10, 0x02, 0x01, 0x13}), (Bytes{0x10, 0xEF}));
    EXPECT_EQ(replyTo(spoilt, {0x10, 0x04, 0x05, 0x20, 0x5A, 0x10 ^ 0x04 ^ 0x05 ^ 0x20 ^ 0x5A}),
              (Bytes{0x10 ^ 0x04 ^ 0x05 ^ 0x20 ^ 0x5A ^ 0xFF}))
        << "the acknowledgement is spoilt too";

    s.faults = {};
    s.latencyMs = 4;
    // latencyMs sets the reply delay, and lateReplyMs takes its place when it is set.
    EXPECT_EQ(Controller(s).latency(), std::chrono::milliseconds(4));
    s.faults.lateReplyMs = 1500;
    EXPECT_EQ(Controller(s).latency(), std::chrono::milliseconds(1500));
}

// The write lands, its acknowledgement does not; everything else is answered as usual.
TEST(BussimControllerFaults, lostWriteAcknowledgement)
{
    // Moves 10 to 12, with the check computed inline.
    const Bytes move{0x10, 0x04, 0x05, 0xFD, 0x12, 0x10 ^ 0x04 ^ 0x05 ^ 0xFD ^ 0x12};
    for (const bool fault : {false, true}) {
        ControllerSetup s = setup(0x10, 0x23);
        s.faults.lostWriteAck = fault;
        Controller c(s);
        EXPECT_EQ(replyTo(c, {0x10, 0x02, 0x01, 0x13}), (Bytes{0x10, 0x10})) << fault;
        const Controller::Outcome out = c.handle(move);
        EXPECT_EQ(out.reply.has_value(), !fault);
        EXPECT_EQ(out.note, fault ? "now at 12; acknowledgement lost (fault)" : "now at 12");
        EXPECT_EQ(c.address(), 0x12) << "the write is carried out either way";
        EXPECT_EQ(replyTo(c, {0x12, 0x02, 0x01, 0x11}), (Bytes{0x12, 0x12})) << fault;
    }
}

}  // namespace
