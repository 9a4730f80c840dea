#include "sensor/sensor_address.h"

#include <gtest/gtest.h>

#include <climits>

namespace busaddr {
namespace {

TEST(SensorAddress, displayAddressToCode)
{
    const struct {
        int address;
        int code;
    } cases[] = {
        { 0, 0x00 }, { 31, 0x1F }, { 100, 0x20 }, { 105, 0x25 }, { 131, 0x3F },
        // No range check: the low eight bits of whatever comes out.
        { 50, 0x32 }, { 132, 0x40 }, { -1, 0xFF }, { 99, 0x63 }, { 400, 0x4C },
    };
    for (const auto& c : cases)
        EXPECT_EQ(SensorCodeOf(c.address), c.code) << c.address;
}

TEST(SensorAddress, codeToDisplayAddressRoundTripsEveryCode)
{
    EXPECT_EQ(DisplayAddressOf(0), 0);
    EXPECT_EQ(DisplayAddressOf(31), 31);
    EXPECT_EQ(DisplayAddressOf(32), 100);
    EXPECT_EQ(DisplayAddressOf(37), 105);
    EXPECT_EQ(DisplayAddressOf(63), 131);
    // Codes 32 and up come back as code + 68, and each result is an address on one of the lines
    // that converts back to the same code.
    for (int code = 0; code < kSensorCodeCount; ++code) {
        const int address = DisplayAddressOf(static_cast<std::uint8_t>(code));
        EXPECT_TRUE(IsSensorAddress(address)) << code;
        EXPECT_EQ(SensorCodeOf(address), code);
    }
}

TEST(SensorAddress, onlyTheTwoLinesHaveAddresses)
{
    for (const int address : { 0, 31, 100, 131 })
        EXPECT_TRUE(IsSensorAddress(address)) << address;
    // The gap 32-99, everything past 131, and both int extremes are refused.
    for (const int address : { -1, 32, 99, 132, INT_MIN, INT_MAX })
        EXPECT_FALSE(IsSensorAddress(address)) << address;
}

TEST(SensorAddress, positionOnTheLineIgnoresTheLine)
{
    EXPECT_EQ(LinePosition(7), 7);
    EXPECT_EQ(LinePosition(103), 3);
    EXPECT_EQ(LinePosition(5), LinePosition(105));
    EXPECT_EQ(LinePosition(131), 31);
}

TEST(SensorAddress, aWriteKeepsItsLineOnlyBetweenAddressesOfOneLine)
{
    const struct {
        int a;
        int b;
        bool same;
    } cases[] = {
        { 0, 31, true }, { 100, 131, true }, { 5, 5, true }, { 3, 103, false }, { 103, 9, false },
        { 31, 100, false }, { 131, 0, false },
    };
    // Each pair is checked both ways round. 31 and 100 are neighbours in spin order, yet they lie
    // on different lines.
    for (const auto& c : cases) {
        EXPECT_EQ(OnSameLine(c.a, c.b), c.same) << c.a << " " << c.b;
        EXPECT_EQ(OnSameLine(c.b, c.a), c.same) << c.b << " " << c.a;
    }
    EXPECT_EQ(LineOf(31), 1);
    EXPECT_EQ(LineOf(100), 2);
}

TEST(SensorAddress, spinUpWrapsBetweenLinesAndAtTheEnd)
{
    // Any number at or above 131 wraps to 0, so INT_MAX gives 0 rather than stepping past the int
    // range.
    const struct {
        int from;
        int to;
    } cases[] = {
        { 0, 1 }, { 30, 31 }, { 31, 100 }, { 100, 101 }, { 130, 131 }, { 131, 0 },
        // Off-line numbers step by one, except at or above 131.
        { 50, 51 }, { -5, -4 }, { -1, 0 }, { 132, 0 }, { 500, 0 }, { INT_MAX, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(SpinUp(c.from), c.to) << c.from;
}

TEST(SensorAddress, spinDownWrapsBetweenLinesAndAtTheStart)
{
    const struct {
        int from;
        // The expected value is a long long because SpinDown(INT_MIN) is expected to go one below
        // the int range: negatives have no wrap at the bottom.
        long long to;
    } cases[] = {
        { 1, 0 }, { 0, 131 }, { 100, 31 }, { 101, 100 }, { 131, 130 }, { 31, 30 },
        { 50, 49 }, { 32, 31 }, { 132, 131 }, { -5, -6 }, { INT_MIN, INT_MIN - 1LL },
    };
    for (const auto& c : cases)
        EXPECT_EQ(SpinDown(c.from), c.to) << c.from;
}

TEST(SensorAddress, spinningRunsThroughAllSixtyFourAddresses)
{
    // Starting at 0, each step up reaches the display address of the next code in order, and
    // SpinDown undoes every step. After kSensorCodeCount steps the address is back at 0.
    int address = 0;
    for (int step = 0; step < kSensorCodeCount; ++step) {
        EXPECT_EQ(address, DisplayAddressOf(static_cast<std::uint8_t>(step)));
        const int next = SpinUp(address);
        EXPECT_EQ(SpinDown(next), address);
        address = next;
    }
    EXPECT_EQ(address, 0);
}

} // namespace
} // namespace busaddr
