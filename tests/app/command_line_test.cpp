// The command line: what it puts into the window, and what it refuses before any window shows.
#include "app/command_line.h"

#include "window_fixture.h"

#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace busaddr {
namespace {

// The program name is prepended so each test lists only its options, and the parser sees them
// after a program name, as in argv.
CommandLine parse(QStringList arguments)
{
    arguments.prepend(QStringLiteral("busaddr"));
    return ParseCommandLine(arguments);
}

TEST(CommandLine, withoutOptions_startsWithNothingToFill)
{
    // With no options the parser still returns start options, all empty, and prints nothing.
    const CommandLine result = parse({});
    ASSERT_TRUE(result.start);
    EXPECT_TRUE(result.start->converterIp.isEmpty());
    EXPECT_TRUE(result.start->converterPort.isEmpty());
    EXPECT_TRUE(result.start->serial.isEmpty());
    EXPECT_TRUE(result.out.isEmpty());
    EXPECT_TRUE(result.err.isEmpty());
}

TEST(CommandLine, converter_givesAddressAndPort)
{
    // A separate value, the = form, and octets with leading zeros must all give the same
    // normalised address, 127.0.0.1.
    for (const QStringList& arguments : { QStringList { "--converter", "127.0.0.1:10001" },
             QStringList { "--converter=127.0.0.1:10001" }, QStringList { "--converter", "127.000.0.01:10001" } }) {
        const CommandLine result = parse(arguments);
        ASSERT_TRUE(result.start) << arguments.join(' ').toStdString();
        EXPECT_EQ(result.start->converterIp, "127.0.0.1");
        EXPECT_EQ(result.start->converterPort, "10001");
        EXPECT_TRUE(result.start->serial.isEmpty());
    }
}

TEST(CommandLine, serial_givesTheSelectorText)
{
    // A bare number, a device name, a full path, lower-case tcp, and rfc2217 URLs with an IPv4
    // address or a host name are each passed through unchanged.
    for (const QString name : { "3", "ttyUSB0", "/dev/serial/by-id/usb-FTDI_RS485-if00-port0", "tcp",
             "rfc2217://192.168.1.20:4001", "rfc2217://bus-server.site:7000" }) {
        const CommandLine result = parse({ "--serial", name });
        ASSERT_TRUE(result.start) << name.toStdString();
        EXPECT_EQ(result.start->serial, name);
    }
}

TEST(CommandLine, malformedValues_endWithAnErrorOnStandardError)
{
    // Each must be refused: a missing value, a host name, too few or out-of-range octets, port 0,
    // 65536 or text, a repeated option, an empty or zero serial name, a space, upper-case TCP
    // (which the selector keeps for the converter), a path leaving its directory, an rfc2217 URL
    // without a port, with port 0, a bad octet or a host starting with a dash, both link options
    // at once, an unknown option, and a stray argument.
    const QStringList cases[] = {
        { "--converter" },
        { "--converter", "localhost:10001" },
        { "--converter", "127.0.0.1" },
        { "--converter", "127.0.1:10001" },
        { "--converter", "256.0.0.1:10001" },
        { "--converter", "127.0.0.1:0" },
        { "--converter", "127.0.0.1:65536" },
        { "--converter", "127.0.0.1:port" },
        { "--converter", "127.0.0.1:10001", "--converter", "127.0.0.1:10002" },
        { "--serial", "" },
        { "--serial", "0" },
        { "--serial", "tty USB0" },
        { "--serial", "TCP" },
        { "--serial", "../etc/passwd" },
        { "--serial", "rfc2217://192.168.1.20" },
        { "--serial", "rfc2217://192.168.1.20:0" },
        { "--serial", "rfc2217://192.168.1.256:4001" },
        { "--serial", "rfc2217://-server:4001" },
        { "--converter", "127.0.0.1:10001", "--serial", "3" },
        { "--baud", "9600" },
        { "stray" },
    };
    for (const QStringList& arguments : cases) {
        const CommandLine result = parse(arguments);
        EXPECT_FALSE(result.start) << arguments.join(' ').toStdString();
        // Every refusal ends with exit code 2, a message on standard error prefixed with the
        // program name, and nothing on standard output.
        EXPECT_EQ(result.exitCode, 2) << arguments.join(' ').toStdString();
        EXPECT_TRUE(result.err.startsWith("busaddr: ")) << result.err.toStdString();
        EXPECT_TRUE(result.out.isEmpty());
    }
}

TEST(CommandLine, malformedDeviceServer_saysWhatIsWrong)
{
    // Port 70000 is out of range, and the message must state the allowed range rather than only
    // fail.
    const CommandLine result = parse({ "--serial", "rfc2217://192.168.1.20:70000" });
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(result.err.contains("the port must be a number 1-65535")) << result.err.toStdString();
}

TEST(CommandLine, helpAndVersion_printAndEnd)
{
    const CommandLine help = parse({ "--help" });
    EXPECT_FALSE(help.start);
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith("Usage: busaddr [options]\n")) << help.out.toStdString();
    EXPECT_TRUE(help.out.contains("--converter <ADDRESS:PORT>"));
    EXPECT_TRUE(help.out.contains("--serial <NAME>"));
    // Qt's own options, such as -platform, are not part of the help text.
    EXPECT_FALSE(help.out.contains("platform"));

    const CommandLine version = parse({ "--version" });
    EXPECT_FALSE(version.start);
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(version.out.startsWith("busaddr ")) << version.out.toStdString();
    EXPECT_TRUE(version.err.isEmpty());
}

TEST(CommandLine, qtsOwnOptions_passThrough)
{
    // -platform and its value are passed through to Qt rather than taken as stray arguments, so
    // the converter option after them still counts.
    const CommandLine result = parse({ "-platform", "offscreen", "--converter", "10.0.0.7:4001" });
    ASSERT_TRUE(result.start) << result.err.toStdString();
    EXPECT_EQ(result.start->converterIp, "10.0.0.7");
}

TEST(CommandLine, malformedOption_endsTheProgramBeforeAnyApplicationObject)
{
    char name[] = "busaddr";
    char option[] = "--converter=nowhere";
    char* argv[] = { name, option, nullptr };
    // The callback receives the window; it fails the test if it ever runs, so the exit code 2 must
    // come before any window is made.
    EXPECT_EQ(RunBusaddr(2, argv, [](TForm1&) { ADD_FAILURE() << "a window was shown"; }), 2);
}

class StartOptionsInWindow : public testing::WindowTest {};

TEST_F(StartOptionsInWindow, nothingGiven_leavesTheWindowAsDrawn)
{
    const QString ip = window.edIP->text();
    const QString port = window.edPort->text();
    // Empty start options leave the selector on TCP and the converter fields untouched and
    // visible.
    ApplyStartOptions(window, {});
    EXPECT_EQ(window.cbNcomm->currentText(), "TCP");
    EXPECT_EQ(window.edIP->text(), ip);
    EXPECT_EQ(window.edPort->text(), port);
    EXPECT_FALSE(window.edIP->isHidden());
}

TEST_F(StartOptionsInWindow, converter_fillsIpAndPort)
{
    // The options only fill the fields; the link stays closed until it is asked for.
    ApplyStartOptions(window, { "127.0.0.1", "10001", {} });
    EXPECT_EQ(window.cbNcomm->currentText(), "TCP");
    EXPECT_EQ(window.edIP->text(), "127.0.0.1");
    EXPECT_EQ(window.edPort->text(), "10001");
    EXPECT_FALSE(window.link.linkOpen());
}

TEST_F(StartOptionsInWindow, serial_selectsThePortAndHidesTheConverterFields)
{
    // A serial name becomes the selector text and the link's port choice, and it hides the
    // converter fields, just as typing it would.
    ApplyStartOptions(window, { {}, {}, "ttyUSB0" });
    EXPECT_EQ(window.cbNcomm->currentText(), "ttyUSB0");
    EXPECT_EQ(window.link.portChoice(), "ttyUSB0");
    EXPECT_TRUE(window.edIP->isHidden());
    EXPECT_TRUE(window.edPort->isHidden());
    EXPECT_FALSE(window.link.linkOpen());
}

} // namespace
} // namespace busaddr
