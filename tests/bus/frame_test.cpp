/*
 * Tests frame building, reply sizes and reply checks. PrepareFrame turns a request into bus bytes
 * and rewrites RequestData. ReplyDataCount gives the reply size for each command code, and
 * ReplyAccepted checks a reply against its frame.
 */
#include "bus/frame.h"

#include <gtest/gtest.h>

#include <cctype>
#include <stdexcept>

namespace busaddr {
namespace {

std::vector<std::uint8_t> bytesOf(std::initializer_list<int> values)
{
    std::vector<std::uint8_t> bytes;
    for (int v : values)
        bytes.push_back(static_cast<std::uint8_t>(v));
    return bytes;
}

struct FrameCase {
    const char* what;
    std::uint8_t address;
    std::uint8_t command;
    const char* requestData;
    std::vector<std::uint8_t> frame;
    const char* preparedText; // RequestData after the exchange
    std::size_t replyDataCount;
};

void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.what; }

class FrameTest : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameTest, buildsTheBytesOnTheBus)
{
    const FrameCase& c = GetParam();
    RequestState request;
    request.TargetAddress = c.address;
    request.CommandCode = c.command;
    request.RequestData = c.requestData;

    const Frame frame = PrepareFrame(request);

    EXPECT_EQ(frame.bytes(), c.frame);
    EXPECT_EQ(request.RequestData, c.preparedText);
    EXPECT_EQ(frame.replyDataCount, c.replyDataCount);
}

// The length byte counts command, data and checksum, e.g. 04 for 04 05 FB EE. A probe drops any
// data and clears the text. An odd trailing digit is left out of the frame but kept in the text:
// 05F gives one byte 05, with checksum 10^03^05^05 = 13.
INSTANTIATE_TEST_SUITE_P(Requests, FrameTest, ::testing::Values(
    FrameCase { "probe", 0x10, CmdProbe, "", bytesOf({ 0x10, 0x02, 0x01, 0x13 }), "", 1 },
    FrameCase { "probe with leftover data", 0x10, CmdProbe, "05FB", bytesOf({ 0x10, 0x02, 0x01, 0x13 }), "", 1 },
    FrameCase { "identity read", 0x10, CmdReadMemory, "05FB", bytesOf({ 0x10, 0x04, 0x04, 0x05, 0xFB, 0xEE }), "05FB", 5 },
    FrameCase { "blank and lower case", 0x10, CmdReadMemory, "05 fb", bytesOf({ 0x10, 0x04, 0x04, 0x05, 0xFB, 0xEE }), "05FB", 5 },
    FrameCase { "odd last digit", 0x10, CmdWriteMemory, "05F", bytesOf({ 0x10, 0x03, 0x05, 0x05, 0x13 }), "05F", 0 },
    FrameCase { "checksum FF", 0xFC, CmdProbe, "", bytesOf({ 0xFC, 0x02, 0x01, 0xFF }), "", 1 },
    FrameCase { "address write", 0x10, CmdWriteMemory, "FD0011", bytesOf({ 0x10, 0x05, 0x05, 0xFD, 0x00, 0x11, 0xFC }), "FD0011", 0 },
    FrameCase { "sensor address", 0x20, CmdSensorSetAddress, "6503", bytesOf({ 0x20, 0x04, 0x3D, 0x65, 0x03, 0x7F }), "6503", 1 },
    FrameCase { "sensor query", 0x20, CmdSensorQuery, "05", bytesOf({ 0x20, 0x03, 0x3E, 0x05, 0x18 }), "05", 1 },
    FrameCase { "other characters kept", 0x01, CmdWriteMemory, "0\t", bytesOf({ 0x01, 0x03, 0x05, 0xFF, 0xF8 }), "0\t", 0 }),
    [](const auto& info) {
        // gtest accepts only letters, digits and underscores in parameter names, so the blanks in
        // what are replaced.
        std::string name = info.param.what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST(FrameTest, longestFrameFillsTheLengthByte)
{
    RequestState request;
    request.CommandCode = CmdWriteMemory;
    // MaxRequestDataBytes data bytes plus command and checksum fill the length byte exactly.
    request.RequestData = std::string(2 * MaxRequestDataBytes, '0');
    EXPECT_EQ(PrepareFrame(request).length, 0xFF);
}

TEST(FrameTest, dataBeyondOneFrameAreRefused)
{
    RequestState request;
    request.CommandCode = CmdWriteMemory;
    // One byte more than fits is still counted, but the frame is refused with length_error.
    request.RequestData = std::string(2 * MaxRequestDataBytes + 2, '0');
    EXPECT_EQ(RequestDataCount(request), MaxRequestDataBytes + 1);
    EXPECT_THROW(PrepareFrame(request), std::length_error);
}

struct CountCase {
    int command;
    std::vector<std::uint8_t> data;
    std::size_t count;
};

void PrintTo(const CountCase& c, std::ostream* os)
{
    *os << "code " << c.command;
    if (!c.data.empty())
        *os << " data " << int(c.data.front());
}

class ReplyDataCountTest : public ::testing::TestWithParam<CountCase> {};

TEST_P(ReplyDataCountTest, followsTheCommandTable)
{
    const CountCase& c = GetParam();
    EXPECT_EQ(ReplyDataCount(static_cast<std::uint8_t>(c.command), c.data), c.count) << "code " << c.command;
}

// Codes 2, 4, 6 and 8 take their reply size from the request's first data byte, and 4 with no data
// gives 0. Code 5 ignores its data, and codes not listed for 1 or 2 give 0.
INSTANTIATE_TEST_SUITE_P(Codes, ReplyDataCountTest, ::testing::Values(
    CountCase { 0, {}, 0 }, CountCase { 3, {}, 0 }, CountCase { 5, bytesOf({ 9 }), 0 },
    CountCase { 7, {}, 0 }, CountCase { 9, {}, 0 }, CountCase { 31, {}, 0 },
    CountCase { 64, {}, 0 }, CountCase { 255, {}, 0 },
    // The count comes from the request's first data byte, never from the reply.
    CountCase { 2, bytesOf({ 3, 0 }), 3 }, CountCase { 4, bytesOf({ 5, 0xFB }), 5 },
    CountCase { 6, bytesOf({ 255 }), 255 }, CountCase { 8, bytesOf({ 0 }), 0 },
    CountCase { 4, {}, 0 },
    CountCase { 1, {}, 1 }, CountCase { 32, {}, 1 }, CountCase { 36, {}, 1 },
    CountCase { 38, {}, 1 }, CountCase { 46, {}, 1 }, CountCase { 48, {}, 1 },
    CountCase { 58, {}, 1 }, CountCase { 60, {}, 1 }, CountCase { 61, {}, 1 },
    CountCase { 62, {}, 1 }, CountCase { 63, {}, 1 },
    CountCase { 37, {}, 2 }, CountCase { 39, {}, 2 }, CountCase { 45, {}, 2 },
    CountCase { 47, {}, 2 }, CountCase { 59, {}, 2 }));

TEST(ReplyAcceptedTest, acknowledgeMustRepeatTheChecksum)
{
    RequestState request;
    request.TargetAddress = 0x10;
    request.CommandCode = CmdWriteMemory;
    request.RequestData = "FD11";
    const Frame frame = PrepareFrame(request);

    // A write's reply is one byte that must equal the frame's checksum; flipping one bit makes it
    // fail.
    EXPECT_TRUE(ReplyAccepted(frame, bytesOf({ frame.checksum })));
    EXPECT_FALSE(ReplyAccepted(frame, bytesOf({ frame.checksum ^ 0x01 })));
}

TEST(ReplyAcceptedTest, dataAndCheckByteMustXorToZero)
{
    RequestState request;
    request.TargetAddress = 0x10;
    request.CommandCode = CmdReadMemory;
    request.RequestData = "02FE";
    const Frame frame = PrepareFrame(request);

    // Two data bytes, 31 and 07, plus the check byte 36: 31 ^ 07 ^ 36 = 0, while 37 leaves 01.
    EXPECT_TRUE(ReplyAccepted(frame, bytesOf({ 0x31, 0x07, 0x36 })));
    EXPECT_FALSE(ReplyAccepted(frame, bytesOf({ 0x31, 0x07, 0x37 })));
    EXPECT_FALSE(ReplyAccepted(frame, bytesOf({ 0x31, 0x31 }))) << "a short reply is never accepted";
}

} // namespace
} // namespace busaddr
