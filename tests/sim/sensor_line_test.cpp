/*
 * Checks what a sensor line answers to queries and moves, using a fixture with sensors at
 * positions 0, 5 and 31 of kinds 1, 3 and 14. Every test, including each parameterized move case,
 * gets a fresh fixture and so starts from those same three sensors. A short circuit overrides
 * every answer but moves no sensor.
 */
#include "sim/sensor_line.h"

#include <gtest/gtest.h>

using bussim::SensorLine;

namespace {

class BussimSensorLine : public testing::Test {
protected:
    void SetUp() override
    {
        line.place(0, 1);   // fire
        line.place(5, 3);   // temperature
        // Position 31 is the last one a move may target; the beyondTheLine case expects 32 to be
        // refused.
        line.place(31, 14);
    }
    SensorLine line;
};

TEST_F(BussimSensorLine, queryAnswersTheKindOrNoSensor)
{
    EXPECT_EQ(line.query(0), 1);
    EXPECT_EQ(line.query(5), 3);
    EXPECT_EQ(line.query(31), 14);
    EXPECT_EQ(line.query(1), SensorLine::kNoSensor);
}

TEST_F(BussimSensorLine, aShortCircuitAnswersEveryPosition)
{
    line.setShortCircuit(true);
    EXPECT_EQ(line.query(0), SensorLine::kShortCircuit);
    EXPECT_EQ(line.query(1), SensorLine::kShortCircuit);
    EXPECT_EQ(line.move(0, 2), SensorLine::kShortCircuit);
    EXPECT_EQ(line.sensorAt(0), 1) << "nothing moves on a shorted line";
}

struct MoveCase {
    const char* name;
    int from;
    int to;
    std::uint8_t status;
    std::optional<std::uint8_t> atFrom;
    std::optional<std::uint8_t> atTo;
};

// Lets gtest name a failing case by its name field rather than dumping the struct's bytes.
void PrintTo(const MoveCase& c, std::ostream* os)
{
    *os << c.name;
}


class BussimSensorMove : public BussimSensorLine, public testing::WithParamInterface<MoveCase> {};

TEST_P(BussimSensorMove, movesOnlyToAFreePositionOnTheLine)
{
    const MoveCase& c = GetParam();
    EXPECT_EQ(line.move(c.from, c.to), c.status);
    EXPECT_EQ(line.sensorAt(c.from), c.atFrom);
    EXPECT_EQ(line.sensorAt(c.to), c.atTo);
}

// A refused move leaves both positions as they were: 5 to 0 keeps kind 3 at 5 and kind 1 at 0.
// Moving a sensor to its own position counts as written.
INSTANTIATE_TEST_SUITE_P(
    Moves, BussimSensorMove,
    testing::Values(MoveCase{"toAFreePosition", 5, 7, SensorLine::kWritten, std::nullopt, 3},
                    MoveCase{"toATakenPosition", 5, 0, SensorLine::kRefused, 3, 1},
                    MoveCase{"fromAnEmptyPosition", 6, 7, SensorLine::kNoSensor, std::nullopt, std::nullopt},
                    MoveCase{"toItsOwnPosition", 5, 5, SensorLine::kWritten, 3, 3},
                    MoveCase{"beyondTheLine", 5, 32, SensorLine::kRefused, 3, std::nullopt}),
    [](const testing::TestParamInfo<MoveCase>& info) { return info.param.name; });

}  // namespace
