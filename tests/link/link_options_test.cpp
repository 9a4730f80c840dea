// The link options both command lines take, checked before anything is opened.
#include "link/link_options.h"

#include <gtest/gtest.h>

namespace busaddr {
namespace {

TEST(LinkOptions, converterAddress_isDottedIpv4AndAPort)
{
    const auto parsed = ParseConverterAddress("127.000.0.01:01001");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->ip, "127.0.0.1");
    EXPECT_EQ(parsed->port, "1001");
    for (const char* text : { "", "localhost:10001", "127.0.0.1", "127.0.1:10001", "256.0.0.1:10001",
             "127.0.0.1:0", "127.0.0.1:65536", "127.0.0.1:port", " 127.0.0.1:10001", "127.0.0.1:10001 " })
        EXPECT_FALSE(ParseConverterAddress(text)) << text;
}

TEST(LinkOptions, serialName_refusesWhatCannotNameAPort)
{
    const std::pair<const char*, SerialNameProblem> cases[] = {
        { "3", SerialNameProblem::None },
        { "ttyUSB0", SerialNameProblem::None },
        { "/dev/serial/by-id/usb-X-if00-port0", SerialNameProblem::None },
        { "tcp", SerialNameProblem::None }, // a device name: only "TCP" chooses the converter
        { "", SerialNameProblem::Empty },
        { "tty USB0", SerialNameProblem::BlankOrControl },
        { "ttyUSB0\n", SerialNameProblem::BlankOrControl },
        { "TCP", SerialNameProblem::ConverterChoice },
        { "0", SerialNameProblem::PortZero },
        { "../etc/passwd", SerialNameProblem::LeavesDev },
        { "/dev/../etc/passwd", SerialNameProblem::LeavesDev },
    };
    for (const auto& [name, problem] : cases)
        EXPECT_EQ(CheckSerialName(QString::fromUtf8(name)), problem) << name;
}

} // namespace
} // namespace busaddr
