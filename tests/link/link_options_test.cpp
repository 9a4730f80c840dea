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
    // Refused: empty text, a host name, no port, three parts, a part above 255, port 0 or 65536, a
    // port in letters, and a leading or trailing space.
    for (const char* text : { "", "localhost:10001", "127.0.0.1", "127.0.1:10001", "256.0.0.1:10001",
             "127.0.0.1:0", "127.0.0.1:65536", "127.0.0.1:port", " 127.0.0.1:10001", "127.0.0.1:10001 " })
        EXPECT_FALSE(ParseConverterAddress(text)) << text;
}

TEST(LinkOptions, serialName_refusesWhatCannotNameAPort)
{
    // Only upper-case TCP is the converter choice, port 0 is refused because numbering starts at
    // 1, and any path that climbs out of /dev is refused. A device server needs a host and a port
    // 1-65535; its scheme matches in either case, and a host starting with a hyphen or a trailing
    // path is refused.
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
        // A device server by the port selector's rules.
        { "rfc2217://192.168.1.20:4001", SerialNameProblem::None },
        { "RFC2217://bus-box.site:7000", SerialNameProblem::None },
        { "rfc2217://192.168.1.20", SerialNameProblem::DeviceServer },
        { "rfc2217://192.168.1.20:0", SerialNameProblem::DeviceServer },
        { "rfc2217://192.168.1.256:4001", SerialNameProblem::DeviceServer },
        { "rfc2217://-box:4001", SerialNameProblem::DeviceServer },
        { "rfc2217://box:4001/../x", SerialNameProblem::DeviceServer },
    };
    for (const auto& [name, problem] : cases) {
        const SerialNameCheck check = CheckSerialName(QString::fromUtf8(name));
        EXPECT_EQ(check.problem, problem) << name;
        // A message is produced exactly when there is a problem.
        EXPECT_EQ(check.message.isEmpty(), problem == SerialNameProblem::None) << name;
    }
}

TEST(LinkOptions, messages_nameTheOptionAndWhatIsWrong)
{
    // The optional second argument names the option in the message; without it the text starts
    // with --serial.
    EXPECT_EQ(CheckSerialName("", "check-port").message,
        "check-port needs a port: a number from 1, a device name such as ttyUSB0, a path, or rfc2217://HOST:PORT");
    EXPECT_EQ(CheckSerialName("0").message, "--serial: port numbers start at 1 (ttyS0), got \"0\"");
    EXPECT_EQ(CheckSerialName("rfc2217://10.0.0.5:70000").message,
        "--serial: \"rfc2217://10.0.0.5:70000\": the port must be a number 1-65535");
    // Both options together, or either given twice, is a problem; one option or none is not.
    EXPECT_EQ(LinkOptionCountProblem(1, 1), "give either --converter or --serial, not both");
    EXPECT_EQ(LinkOptionCountProblem(0, 2), "--converter and --serial may each be given once");
    EXPECT_FALSE(LinkOptionCountProblem(1, 0));
    EXPECT_FALSE(LinkOptionCountProblem(0, 0));
}

} // namespace
} // namespace busaddr
