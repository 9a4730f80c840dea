// The verified sensor address writes over a scripted bus.
#include "cli/sensor_move.h"

#include "scripted_installation.h"

#include <gtest/gtest.h>

namespace busaddr {
namespace {

using Frames = std::vector<std::string>;

class SensorMove : public ::testing::Test {
protected:
    test::FakeBus bus;
    test::ScriptedInstallation installation;
    // Every test adds its controllers after this attach, to the installation already on the bus.
    void SetUp() override { installation.attach(bus); }
};

// The window's F6 frame, then a query of NEW.
TEST_F(SensorMove, written_isConfirmedByAQueryOfNew)
{
    installation.add(0x10, 0x23, { { 37, 6 } }); // 105
    ExchangeContext context = bus.context();
    // The write goes out as 3D2507, slot 0x25 (37) then 07 for NEW 107, and the confirming query
    // of 107 as 3E27, slot 0x27 (39).
    const SensorMoveResult result = MoveSensor(context, 0x10, 105, 107);
    EXPECT_EQ(bus.sentText(), (Frames { "10 3D2507", "10 3E27" }));
    EXPECT_EQ(result.outcome, SensorMoveOutcome::Written);
    EXPECT_EQ(result.reply, 0);
    // verification holds the code 6 read back at 107, the code the sensor had at 105.
    EXPECT_EQ(result.verification, 6);
}

TEST_F(SensorMove, outcomes)
{
    struct Case {
        const char* what;
        void (*fault)(test::ScriptedInstallation::Controller&);
        SensorMoveOutcome expected;
        std::size_t frames;
    };
    // A sensor error, an empty OLD or a short ends the move after the write alone, 1 frame; a
    // reply of 0 or a lost acknowledgement also sends the query of NEW, 2 frames, and both end
    // Unconfirmed. written is true in all five because the write went out.
    const Case cases[] = {
        { "sensor error", [](auto& c) { c.sensorReply = 1; }, SensorMoveOutcome::Failed, 1 },
        { "no sensor at OLD", [](auto& c) { c.sensors.clear(); }, SensorMoveOutcome::Failed, 1 },
        { "short circuit", [](auto& c) { c.sensorReply = 64; }, SensorMoveOutcome::Failed, 1 },
        { "answered 0 but nothing moved", [](auto& c) { c.sensorReply = 0; }, SensorMoveOutcome::Unconfirmed, 2 },
        { "moved, acknowledgement lost", [](auto& c) { c.sensorLosesAck = true; }, SensorMoveOutcome::Unconfirmed, 2 },
    };
    for (const Case& c : cases) {
        test::FakeBus b;
        test::ScriptedInstallation one;
        c.fault(one.add(0x10, 0x23, { { 5, 0 } }));
        one.attach(b);
        ExchangeContext context = b.context();
        const SensorMoveResult result = MoveSensor(context, 0x10, 5, 6);
        EXPECT_EQ(result.outcome, c.expected) << c.what;
        EXPECT_TRUE(result.written) << c.what;
        EXPECT_EQ(b.sent().size(), c.frames) << c.what;
    }
}

TEST_F(SensorMove, noAcknowledgementAndNothingAtNew_failed)
{
    installation.add(0x10, 0x23, { { 5, 0 } }).sensorReply = std::nullopt;
    // The wrapper drops every reply to command 61 (3D), the write, so no acknowledgement comes;
    // with nothing answering at 6 either, the move counts as failed.
    bus.controllers = [inner = bus.controllers](const test::SentFrame& frame) {
        return frame.command == 61 ? std::nullopt : inner(frame);
    };
    ExchangeContext context = bus.context();
    EXPECT_EQ(MoveSensor(context, 0x10, 5, 6).outcome, SensorMoveOutcome::Failed);
}

// The window's F7 frames: queries up to the first sensor, its write, then the query of NEW.
TEST_F(SensorMove, findAndWrite_takesTheFirstSensor)
{
    installation.add(0x10, 0x23, { { 2, 3 }, { 7, 13 } });
    ExchangeContext context = bus.context();
    const SensorMoveResult result = FindAndMoveSensor(context, 0x10, 20);
    // Queries of slots 0, 1 and 2, then the write of slot 2 to 0x14 (20) and the query of 20; slot
    // 7 is never reached.
    EXPECT_EQ(bus.sentText(), (Frames { "10 3E00", "10 3E01", "10 3E02", "10 3D0214", "10 3E14" }));
    EXPECT_EQ(result.from, 2);
    EXPECT_EQ(result.outcome, SensorMoveOutcome::Written);
}

TEST_F(SensorMove, findAndWrite_endings)
{
    struct Case {
        const char* what;
        std::map<std::uint8_t, std::uint8_t> sensors;
        bool line2Short;
        int to;
        SensorMoveOutcome expected;
        std::size_t frames;
    };
    const Case cases[] = {
        { "first sensor on the other line", { { 40, 1 } }, false, 20, SensorMoveOutcome::Refused, 41 },
        { "no sensor anywhere", {}, false, 20, SensorMoveOutcome::NotFound, 64 },
        { "short circuit on line 2 first", {}, true, 120, SensorMoveOutcome::ShortCircuit, 33 },
    };
    for (const Case& c : cases) {
        test::FakeBus b;
        test::ScriptedInstallation one;
        one.add(0x10, 0x23, c.sensors).line2Short = c.line2Short;
        one.attach(b);
        ExchangeContext context = b.context();
        const SensorMoveResult result = FindAndMoveSensor(context, 0x10, c.to);
        EXPECT_EQ(result.outcome, c.expected) << c.what;
        EXPECT_FALSE(result.written) << c.what;
        EXPECT_EQ(b.sent().size(), c.frames) << c.what;
    }
}

TEST_F(SensorMove, findAndWrite_stopsBeforeAQuery)
{
    installation.add(0x10, 0x23, { { 40, 1 } });
    int asked = 0;
    ExchangeContext context = bus.context();
    // The stop callback counts its calls and returns true on the fourth, so three queries go out
    // and slot 40 is never reached.
    const SensorMoveResult result = FindAndMoveSensor(context, 0x10, 120, [&] { return ++asked > 3; });
    EXPECT_EQ(result.outcome, SensorMoveOutcome::Interrupted);
    EXPECT_EQ(bus.sent().size(), 3u);
}

} // namespace
} // namespace busaddr
