/*
 * Checks bussim's Bus, the shared wire between the attached client taps and the simulated
 * controllers. A tap attaches and gets an origin number. transmit() feeds it one byte at a time,
 * with a flag marking the first byte of a frame. The Bus reports every byte to the taps with its
 * origin, hands finished frames to the controllers, and later sends their replies back as
 * Bus::kControllers while the event loop runs. With a byte time of zero, sent bytes appear at
 * once. With kByteTime they wait for the loop. Journal lines go to a string stream, which the
 * tests search.
 */
#include "sim/bus.h"

#include <sstream>
#include <thread>

#include <gtest/gtest.h>

using bussim::Bus;
using bussim::Bytes;

namespace {

// Records every byte with its origin, and each finished frame, in the order the Bus reports them.
struct Recorder : Bus::Tap {
    void onBusByte(std::uint8_t byte, int origin) override
    {
        bytes.push_back(byte);
        origins.push_back(origin);
    }
    void onFrameDone(int origin) override { framesDone.push_back(origin); }
    Bytes bytes;
    std::vector<int> origins;
    std::vector<int> framesDone;
};

bussim::ControllerSetup controller(std::uint8_t address, std::uint8_t type, std::uint16_t program)
{
    bussim::ControllerSetup s;
    s.address = address;
    s.type = type;
    s.program = program;
    return s;
}

class BussimBus : public testing::Test {
protected:
    // Must run before send(), since bus is null until then. It builds two controllers, 10 of type
    // 23 and 12 of type 4A, both with the given reply latency.
    void build(std::chrono::nanoseconds byteTime, int latencyMs = 0)
    {
        std::vector<bussim::Controller> controllers{bussim::Controller(controller(0x10, 0x23, 0x0A1B), latencyMs),
                                                    bussim::Controller(controller(0x12, 0x4A, 0x2C01), latencyMs)};
        bus = std::make_unique<Bus>(loop, journal, std::move(controllers), byteTime);
        // The origin returned here is the one later compared against the tap's records.
        origin = bus->attach(tap);
    }
    void send(const Bytes& frame)
    {
        // Only the first byte is flagged as a frame start. A lone byte sent without the flag is
        // dropped, as the last test shows.
        for (std::size_t i = 0; i < frame.size(); ++i)
            bus->transmit(origin, frame[i], i == 0);
    }
    // Runs the loop until `count` bytes have crossed the bus, for 2 s at most.
    void runUntil(std::size_t count)
    {
        // The deadline turns a missing reply into a failed byte comparison instead of a hang.
        const auto end = bussim::Clock::now() + std::chrono::seconds(2);
        while (tap.bytes.size() < count && bussim::Clock::now() < end)
            loop.runOnce(std::chrono::milliseconds(10));
    }

    bussim::EventLoop loop;
    std::ostringstream out;
    // The journal writes into out, so tests can search for the lines bussim would log.
    bussim::Journal journal{&out};
    std::unique_ptr<Bus> bus;
    Recorder tap;
    int origin = 0;
};

TEST_F(BussimBus, frameCrossesTheWireThenTheControllerAnswers)
{
    build(std::chrono::nanoseconds::zero());
    // A probe of 10: length 02, command 01, and check 13 = 10 ^ 02 ^ 01. The reply is the address
    // followed by its own check, 10 10.
    send({0x10, 0x02, 0x01, 0x13});
    EXPECT_EQ(tap.bytes, (Bytes{0x10, 0x02, 0x01, 0x13})) << "without wire timing the frame is there at once";
    runUntil(6);
    EXPECT_EQ(tap.bytes, (Bytes{0x10, 0x02, 0x01, 0x13, 0x10, 0x10}));
    // The four frame bytes carry the test's origin, and the two reply bytes carry
    // Bus::kControllers.
    EXPECT_EQ(tap.origins, (std::vector<int>{origin, origin, origin, origin, Bus::kControllers, Bus::kControllers}));
    EXPECT_EQ(tap.framesDone, std::vector<int>{origin});
    EXPECT_NE(out.str().find("frame 10 02 01 13\n"), std::string::npos);
    EXPECT_NE(out.str().find("reply 10: 10 10\n"), std::string::npos);
}

TEST_F(BussimBus, wireTimingKeepsTheOrderOfBytes)
{
    build(bussim::kByteTime);
    send({0x12, 0x02, 0x01, 0x11});
    EXPECT_TRUE(tap.bytes.empty()) << "bytes take their time on the wire";
    runUntil(6);
    EXPECT_EQ(tap.bytes, (Bytes{0x12, 0x02, 0x01, 0x11, 0x12, 0x12}));
}

TEST_F(BussimBus, replyKeepsToTheWireClockWhenTheLoopRunsLate)
{
    build(bussim::kByteTime, 30);
    send({0x12, 0x02, 0x01, 0x11});
    // bussim busy elsewhere while the frame (4.6 ms) and the reply (30 ms later) are due on the wire
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto woke = bussim::Clock::now();
    runUntil(6);
    ASSERT_EQ(tap.bytes.size(), 6u);
    // The reply is scheduled from the moment the frame ends on the wire, not from when the loop
    // wakes. After a 50 ms sleep it is already overdue and comes out within 15 ms.
    EXPECT_LT(bussim::Clock::now() - woke, std::chrono::milliseconds(15))
        << "the reply was due at the frame's end on the wire, long before the loop got to it";
}

TEST_F(BussimBus, frameNobodyAnswersIsDoneAtOnceAndJournaled)
{
    build(std::chrono::nanoseconds::zero());
    // No controller on this bus is at 30. The frame is marked done at once, with no reply to wait
    // for.
    send({0x30, 0x02, 0x01, 0x33});
    EXPECT_EQ(tap.framesDone, std::vector<int>{origin});
    EXPECT_NE(out.str().find("none  30: no controller at this address"), std::string::npos);
}

TEST_F(BussimBus, addressChangeTakesEffectForTheNextFrame)
{
    build(std::chrono::nanoseconds::zero());
    // Writes 14 at memory FD, which holds the address. Check F8 = 10 ^ 04 ^ 05 ^ FD ^ 14. The
    // acknowledgement is that check byte, the 7th byte on the bus.
    send({0x10, 0x04, 0x05, 0xFD, 0x14, 0xF8});
    runUntil(7);
    EXPECT_EQ(tap.bytes.back(), 0xF8);
    // The probe to 14 has check 14 ^ 02 ^ 01 = 17. Only the moved controller answers it.
    send({0x14, 0x02, 0x01, 0x17});
    runUntil(13);
    EXPECT_EQ(Bytes(tap.bytes.end() - 2, tap.bytes.end()), (Bytes{0x14, 0x14}));
    EXPECT_NE(out.str().find("reply 10: F8 (now at 14)"), std::string::npos);
}

TEST_F(BussimBus, twoControllersAtOneAddressGarbleTheReply)
{
    build(std::chrono::nanoseconds::zero());
    send({0x12, 0x04, 0x05, 0xFD, 0x10, 0xFE});  // 0x12 moves onto 0x10
    runUntil(7);
    // Reads 2 bytes from FB. Each controller answers with its program bytes and their check, so 7
    // + 6 + 3 bytes cross the bus in all.
    send({0x10, 0x04, 0x04, 0x02, 0xFB, 0xE9});  // program identifiers: 0A 1B and 2C 01
    runUntil(7 + 6 + 3);
    // 0A 1B 11 meets 2C 01 2D: a 0 on the line wins.
    EXPECT_EQ(Bytes(tap.bytes.end() - 3, tap.bytes.end()), (Bytes{0x0A & 0x2C, 0x1B & 0x01, 0x11 & 0x2D}));
    EXPECT_NE(out.str().find("collides with another controller"), std::string::npos);
}

TEST_F(BussimBus, strayBytesAreJournaledAsDropped)
{
    build(std::chrono::nanoseconds::zero());
    bus->transmit(origin, 0x02, false);
    EXPECT_NE(out.str().find("drop  02: no frame started"), std::string::npos);
    EXPECT_TRUE(tap.framesDone.empty());
}

}  // namespace
