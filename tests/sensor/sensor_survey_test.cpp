/*
 * Checks SurveySensors, which queries codes 0 to 63 of one controller in order. Each answer's cell
 * goes into grid rows 1 and 2: the code divided by 32 picks the row and the remainder the column.
 * Window events are handled after every code, and an unanswered code leaves an empty cell. The
 * header row is not written, and the window stays marked busy for the whole loop, even when an
 * exception ends it.
 */
#include "sensor/sensor_survey.h"

#include "sensor_fixture.h"

namespace busaddr::test {
namespace {

using SensorSurvey = SensorTest;

TEST_F(SensorSurvey, writesEachAnsweredCodeIntoItsCellAndEmptiesTheRest)
{
    kinds = { { 0, 0xC0 }, { 1, 0x80 }, { 2, 0x4B }, { 3, 0x0B }, { 4, 0x0F }, { 31, 0x00 },
        { 37, 0x01 }, { 63, 0x0E } };
    SurveySensors(view);

    // Entries left unset stay empty, matching the codes that got no answer; index 0 here stands
    // for grid row 1.
    std::array<std::array<QString, 32>, 2> expected;
    expected[0][0] = "z";
    expected[0][1] = "-";
    expected[0][2] = "z";
    expected[0][3] = "Rt";
    expected[0][4] = "?";
    expected[0][31] = "Kx";
    expected[1][5] = "Fi"; // code 37, address 105
    expected[1][31] = "Wk";
    for (int row = 1; row <= 2; ++row)
        for (int column = 0; column < 32; ++column)
            EXPECT_EQ(view.grid[row][column], expected[row - 1][column]) << row << "," << column;
    EXPECT_EQ(view.grid[0][0], "old");
    EXPECT_EQ(view.headerWrites, 0);
}

TEST_F(SensorSurvey, queriesAllSixtyFourCodesInOrderAsSensorQueries)
{
    view.controller = QStringLiteral("1F");
    SurveySensors(view);

    std::vector<std::string> expected;
    for (int code = 0; code < 64; ++code)
        expected.push_back("1F 3E" + HexByte(static_cast<std::uint8_t>(code)));
    EXPECT_EQ(sent(), expected);
}

TEST_F(SensorSurvey, handlesWindowEventsAfterEveryCodeAndKeepsToOneController)
{
    answerAll(0, 63, 0x80);
    // A controller address changed meanwhile does not mix a second controller into the grid.
    view.onProcessMessages = [this] {
        if (view.pauses.size() == 10)
            view.controller = QStringLiteral("11");
    };
    SurveySensors(view);

    ASSERT_EQ(view.pauses.size(), 64u);
    // framesSent equal to i + 1 shows each pause follows its own frame. The controller is read
    // once, so frame 10 and every later one still go to 10.
    for (std::size_t i = 0; i < view.pauses.size(); ++i)
        EXPECT_EQ(view.pauses[i].framesSent, i + 1);
    EXPECT_EQ(view.grid[1][10], "-");
    EXPECT_EQ(view.grid[2][31], "-");
    EXPECT_EQ(sent()[10], "10 3E0A");
    EXPECT_EQ(sent()[63], "10 3E3F");
}

TEST_F(SensorSurvey, aControllerThatStopsAnsweringKeepsWhatCameBefore)
{
    answerAll(0, 63, 0x80);
    kinds[3] = 0x02;
    view.onProcessMessages = [this] {
        // After the twentieth pause, codes 20 to 63 go unanswered. Their cells stay empty, yet all
        // 64 frames are still sent.
        if (view.pauses.size() == 20)
            kinds.clear();
    };
    SurveySensors(view);

    EXPECT_EQ(view.grid[1][3], "Dt");
    EXPECT_EQ(view.grid[1][19], "-");
    for (int column = 20; column < 32; ++column)
        EXPECT_EQ(view.grid[1][column], "") << column;
    for (int column = 0; column < 32; ++column)
        EXPECT_EQ(view.grid[2][column], "") << column;
    EXPECT_EQ(sent().size(), 64u);
}

TEST_F(SensorSurvey, aClosedLinkSendsNothingAndLeavesBothRowsEmpty)
{
    answerAll(0, 63, 0x00);
    bus.link.setLinkOpen(false);
    SurveySensors(view);

    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(bus.messages.size(), 64);
    EXPECT_EQ(view.pauses.size(), 64u);
    for (int row = 1; row <= 2; ++row)
        for (int column = 0; column < 32; ++column)
            EXPECT_EQ(view.grid[row][column], "");
}

TEST_F(SensorSurvey, marksTheWindowBusyUntilItEndsEvenWhenTheSocketFails)
{
    SurveySensors(view);
    EXPECT_EQ(view.loopActive, (std::vector<bool> { true, false }));

    view.loopActive.clear();
    // The second survey throws on code 5 after codes 0 to 4 were answered. So six more frames are
    // sent, column 4 keeps its cell, and busy is still cleared.
    bus.controllers = [](const SentFrame& frame) -> std::optional<std::vector<std::uint8_t>> {
        if (frame.data.at(0) == 5)
            throw PlatformError(QStringLiteral("Сокет закрыт"));
        return std::vector<std::uint8_t> { 0x00 };
    };
    EXPECT_THROW(SurveySensors(view), PlatformError);
    EXPECT_EQ(view.loopActive, (std::vector<bool> { true, false }));
    EXPECT_EQ(view.grid[1][4], "Kx");
    EXPECT_EQ(sent().size(), 64u + 6u);
}

} // namespace
} // namespace busaddr::test
