/*
 * Checks how survey and query results stay tied to the controller they came from. Each result
 * records that controller's address. ForgetOtherControllersResults empties the survey rows, the
 * kind, or both wherever that address differs from the one given, and keeps the header row.
 * MoveControllerResults retags only the results of the controller that moves.
 */
#include "sensor/sensor_results.h"

#include "sensor/sensor_query.h"
#include "sensor/sensor_survey.h"
#include "sensor_fixture.h"

namespace busaddr::test {
namespace {

class SensorResults : public SensorTest {
protected:
    // A survey and a query of controller 10, as the technician would have left them.
    void SetUp() override
    {
        SensorTest::SetUp();
        // Code 0 lands in row 1, column 0. Code 37 is what address 105 queries and is also row 2,
        // column 5, so one survey and one query fill both results.
        kinds = { { 0, 0x01 }, { 37, 0x06 } };
        SurveySensors(view);
        view.oldAddress = QStringLiteral("105");
        QuerySensor(view, errors);
        ASSERT_EQ(view.grid[1][0], "Fi");
        ASSERT_EQ(view.kind, " PRS");
    }

    // Row 0 is the grid's header and is left out.
    bool rowsEmpty() const
    {
        for (int row = 1; row <= 2; ++row)
            for (const QString& cell : view.grid[row])
                if (!cell.isEmpty())
                    return false;
        return true;
    }
};

TEST_F(SensorResults, anotherControllersIdentityEmptiesThemAndTheSameOnesKeepsThem)
{
    EXPECT_EQ(view.results.survey, 0x10);
    EXPECT_EQ(view.results.kind, 0x10);

    ForgetOtherControllersResults(view, 0x10);
    EXPECT_EQ(view.grid[2][5], "Pr");
    EXPECT_EQ(view.kind, " PRS");

    ForgetOtherControllersResults(view, 0x20);
    EXPECT_TRUE(rowsEmpty());
    EXPECT_EQ(view.kind, "");
    EXPECT_EQ(view.grid[0][0], "old") << "the header stays";
    EXPECT_EQ(view.results.survey, std::nullopt);
    EXPECT_EQ(view.results.kind, std::nullopt);
}

TEST_F(SensorResults, followTheirControllerWhenItMoves)
{
    MoveControllerResults(view, 0x10, 0x11);
    ForgetOtherControllersResults(view, 0x11);
    EXPECT_EQ(view.grid[1][0], "Fi");
    EXPECT_EQ(view.kind, " PRS");

    MoveControllerResults(view, 0x30, 0x10); // another controller's move changes nothing
    ForgetOtherControllersResults(view, 0x10);
    EXPECT_TRUE(rowsEmpty());
}

TEST_F(SensorResults, eachGoesWithTheControllerItCameFrom)
{
    // The survey is of 10; a query of 20 comes after it.
    bus.controllers = [](const SentFrame&) -> std::optional<std::vector<std::uint8_t>> {
        return std::vector<std::uint8_t> { 0x02 };
    };
    view.controller = QStringLiteral("20");
    view.oldAddress = QStringLiteral("3");
    QuerySensor(view, errors);
    ASSERT_EQ(view.kind, " DTR");

    ForgetOtherControllersResults(view, 0x20);
    EXPECT_TRUE(rowsEmpty());
    EXPECT_EQ(view.kind, " DTR");
}

} // namespace
} // namespace busaddr::test
