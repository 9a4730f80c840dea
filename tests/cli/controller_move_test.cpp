// The verified controller address write over a scripted bus: its frames, its refusals, and
// where it says the controller ended up.
#include "cli/controller_move.h"

#include "scripted_installation.h"

#include <gtest/gtest.h>

namespace busaddr {
namespace {

using Frames = std::vector<std::string>;

// Covers all eight combinations of the three flags. Moved needs our identity at NEW and silence at
// the old address, and the acknowledgement only separates Moved from MovedAckLost. Any case where
// the old address answers and the identity at NEW is not ours is NotMoved. Answers at both
// addresses, or at neither, are CannotTell.
TEST(JudgeMove, whereTheControllerAnswersDecides)
{
    struct Case {
        bool acknowledged, sameAtNew, oldAnswers;
        MoveOutcome expected;
    };
    const Case cases[] = {
        { true, true, false, MoveOutcome::Moved },
        { false, true, false, MoveOutcome::MovedAckLost },
        { true, false, true, MoveOutcome::NotMoved },
        { false, false, true, MoveOutcome::NotMoved },
        { true, true, true, MoveOutcome::CannotTell }, // answers at both: someone else is at one of them
        { false, true, true, MoveOutcome::CannotTell },
        { true, false, false, MoveOutcome::CannotTell }, // acknowledged, then gone
        { false, false, false, MoveOutcome::CannotTell },
    };
    for (const Case& c : cases)
        EXPECT_EQ(JudgeMove(c.acknowledged, c.sameAtNew, c.oldAnswers), c.expected)
            << c.acknowledged << c.sameAtNew << c.oldAnswers;
}

class Move : public ::testing::Test {
protected:
    test::FakeBus bus;
    test::ScriptedInstallation installation;
    void SetUp() override { installation.attach(bus); }
    // Takes a fresh context from the shared bus each call, so one test can run several moves on
    // the same installation.
    MoveResult move(std::uint8_t from, std::uint8_t to, bool force = false)
    {
        ExchangeContext context = bus.context();
        return MoveController(context, from, to, force);
    }
};

// The window's write between the reads: identity of ADDR, probe of NEW, the write in the
// form the type asks for, then identity at NEW and a probe of ADDR.
TEST_F(Move, moved_readsWritesAndVerifies)
{
    // The write's form depends on the controller type: 0x23 takes a one-byte "05FD12", while 0x04
    // and 0x2F take "05FD0012". Each type gets its own bus and installation so their frames do not
    // mix.
    for (const auto& [type, write] : { std::pair<std::uint8_t, std::string> { 0x23, "10 05FD12" },
             { 0x04, "10 05FD0012" }, { 0x2F, "10 05FD0012" } }) {
        test::FakeBus b;
        test::ScriptedInstallation one;
        one.add(0x10, type);
        one.attach(b);
        ExchangeContext context = b.context();
        const MoveResult result = MoveController(context, 0x10, 0x12, false);
        EXPECT_EQ(b.sentText(), (Frames { "10 0405FB", "12 01", write, "12 0405FB", "10 01" })) << int(type);
        EXPECT_EQ(result.outcome, MoveOutcome::Moved);
        EXPECT_TRUE(result.acknowledged);
        EXPECT_EQ(result.occupied, false);
        // The installation answers the write by re-keying the controller, so it now sits at 0x12.
        EXPECT_EQ(one.controllers.count(0x12), 1u);
    }
}

TEST_F(Move, nothingAtAddr_writesNothing)
{
    const MoveResult result = move(0x10, 0x12);
    // The identity read at ADDR fails, so NEW is not even probed.
    EXPECT_EQ(bus.sentText(), Frames { "10 0405FB" });
    EXPECT_EQ(result.refusal, MoveRefusal::NoAnswer);
    EXPECT_FALSE(result.written);
    EXPECT_EQ(result.outcome, MoveOutcome::NotMoved);
}

TEST_F(Move, occupiedNew_isRefusedUnlessForced)
{
    installation.add(0x10, 0x23);
    installation.add(0x12, 0x4A);
    const MoveResult refused = move(0x10, 0x12);
    EXPECT_EQ(bus.sentText(), (Frames { "10 0405FB", "12 01" }));
    EXPECT_EQ(refused.refusal, MoveRefusal::Occupied);
    EXPECT_FALSE(refused.written);
    // Byte 2 of the identity is the address; it is unchanged because nothing was written.
    EXPECT_EQ(installation.controllers.at(0x10).identity[2], 0x10);

    // Clears the recorded frames so the next sentText holds only the forced move.
    bus.line.frames.clear();
    const MoveResult forced = move(0x10, 0x12, true);
    // Forcing skips the probe of NEW, so occupied stays empty rather than false. The write then
    // lands on 0x12 and replaces 0x4A there.
    EXPECT_EQ(bus.sentText(), (Frames { "10 0405FB", "10 05FD12", "12 0405FB", "10 01" }));
    EXPECT_FALSE(forced.occupied.has_value());
    EXPECT_TRUE(forced.written);
}

TEST_F(Move, outcomes_followWhatTheVerificationFinds)
{
    struct Case {
        const char* what;
        void (*fault)(test::ScriptedInstallation::Controller&);
        MoveOutcome expected;
        bool acknowledged;
    };
    // losesAck moves the controller but drops the reply, ignoresWrites changes nothing, and
    // vanishes acknowledges and then answers nowhere. Each gives the outcome and acknowledgement
    // flag listed in its row.
    const Case cases[] = {
        { "write applied, acknowledgement lost", [](auto& c) { c.losesAck = true; }, MoveOutcome::MovedAckLost, false },
        { "write ignored", [](auto& c) { c.ignoresWrites = true; }, MoveOutcome::NotMoved, false },
        { "acknowledged, then gone", [](auto& c) { c.vanishes = true; }, MoveOutcome::CannotTell, true },
    };
    for (const Case& c : cases) {
        test::FakeBus b;
        test::ScriptedInstallation one;
        // add returns the stored controller, so the fault flag is set before the responder is
        // attached.
        c.fault(one.add(0x10, 0x23));
        one.attach(b);
        ExchangeContext context = b.context();
        const MoveResult result = MoveController(context, 0x10, 0x12, false);
        EXPECT_EQ(result.outcome, c.expected) << c.what;
        EXPECT_EQ(result.acknowledged, c.acknowledged) << c.what;
        // Five frames means identity read, probe, write, identity at NEW and probe of ADDR were
        // all sent, whatever the write returned.
        EXPECT_EQ(b.sent().size(), 5u) << c.what << ": verified whatever the write answered";
    }
}

// A forced write the controller ignored: the identity at NEW is another controller's, and
// ours still answers where it was.
TEST_F(Move, anotherControllerAtNew_isNotTheOneMoved)
{
    // The forced move skips the occupancy probe. The write is ignored, so the identity read at
    // 0x12 returns 0x4A's, and 0x10 still answers.
    installation.add(0x10, 0x23).ignoresWrites = true;
    installation.add(0x12, 0x4A);
    const MoveResult result = move(0x10, 0x12, true);
    ASSERT_TRUE(result.atNew);
    EXPECT_EQ(result.atNew->type, 0x4A);
    EXPECT_TRUE(result.oldAnswers);
    EXPECT_EQ(result.outcome, MoveOutcome::NotMoved);
}

TEST_F(Move, stopBeforeTheWrite_writesNothing)
{
    installation.add(0x10, 0x23);
    ExchangeContext context = bus.context();
    // The stop callback is consulted after the read and the probe but before the write, so only
    // those two frames go out.
    const MoveResult result = MoveController(context, 0x10, 0x12, false, [] { return true; });
    EXPECT_EQ(bus.sentText(), (Frames { "10 0405FB", "12 01" }));
    EXPECT_EQ(result.refusal, MoveRefusal::Interrupted);
    EXPECT_FALSE(result.written);
}

} // namespace
} // namespace busaddr
