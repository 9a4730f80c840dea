// The command line: what each command takes, and what is refused before anything is sent.
#include "cli/arguments.h"

#include "cli/exit_codes.h"

#include <gtest/gtest.h>

namespace busaddr {
namespace {

// Splits on single spaces and drops empty parts, so "" becomes an empty argument list and no
// argument can contain a space.
ParsedArguments parse(const QString& line) { return ParseArguments(line.split(' ', Qt::SkipEmptyParts)); }

TEST(Arguments, commandsAndTheirArguments)
{
    // The trailing space keeps the link's port and the command as separate words once the command
    // is appended.
    const QString link = "--converter 127.0.0.1:10001 ";
    auto run = parse(link + "list");
    ASSERT_TRUE(run.run);
    // Without a range, list covers every address from 00 to FF.
    EXPECT_EQ(run.run->command, Command::List);
    EXPECT_EQ(run.run->from, 0x00);
    EXPECT_EQ(run.run->to, 0xFF);

    run = parse(link + "list 0f 21");
    ASSERT_TRUE(run.run);
    EXPECT_EQ(run.run->from, 0x0F);
    EXPECT_EQ(run.run->to, 0x21);

    // Options may come after the command; a bare device name is described under /dev.
    run = parse("search --serial ttyUSB0 1A --json");
    ASSERT_TRUE(run.run);
    EXPECT_EQ(run.run->command, Command::Search);
    EXPECT_EQ(run.run->from, 0x1A);
    EXPECT_TRUE(run.run->json);
    EXPECT_EQ(run.run->link.kind, LinkChoice::Kind::Serial);
    EXPECT_EQ(run.run->link.describe(), "serial /dev/ttyUSB0");

    // The option keeps the text as given, while describe() reads the octet 010 as 10; a host name
    // instead of digits is refused further down.
    run = parse("--serial rfc2217://010.0.0.5:7000 list");
    ASSERT_TRUE(run.run) << run.err.toStdString();
    EXPECT_EQ(run.run->link.serial, "rfc2217://010.0.0.5:7000");
    EXPECT_EQ(run.run->link.describe(), "rfc2217://10.0.0.5:7000");

    run = parse(link + "set-address 10 fc --force");
    ASSERT_TRUE(run.run);
    EXPECT_EQ(run.run->controller, 0x10);
    EXPECT_EQ(run.run->to, 0xFC);
    EXPECT_TRUE(run.run->force);
    EXPECT_EQ(run.run->link.describe(), "converter 127.0.0.1:10001");

    // Sensor numbers are decimal, unlike controller addresses, which are two hex digits.
    run = parse(link + "sensor-set 10 105 131");
    ASSERT_TRUE(run.run);
    EXPECT_EQ(run.run->sensor, 105);
    EXPECT_EQ(run.run->newSensor, 131);

    run = parse(link + "sensor-find-set 30 0");
    ASSERT_TRUE(run.run);
    EXPECT_EQ(run.run->controller, 0x30);
    EXPECT_EQ(run.run->newSensor, 0);

    // The port check and the journal need no link.
    run = parse("check-port /dev/ttyUSB0");
    ASSERT_TRUE(run.run);
    EXPECT_EQ(run.run->portName, "/dev/ttyUSB0");
    EXPECT_TRUE(parse("journal --json").run);
}

TEST(Arguments, helpAndVersion_needNothingElse)
{
    // Help is found before the command or after it; it ends with exit code 0 and text on the
    // standard output, not as an error.
    for (const char* line : { "--help", "-h", "list --help", "help" }) {
        const auto parsed = parse(line);
        EXPECT_FALSE(parsed.run);
        EXPECT_EQ(parsed.exitCode, 0);
        EXPECT_TRUE(parsed.out.startsWith("Usage: busaddr-cli")) << line;
    }
    // BUSADDR_VERSION is a string literal joined to the text at compile time, so the test follows
    // whatever version the build defines.
    EXPECT_EQ(parse("--version").out, "busaddr-cli " BUSADDR_VERSION "\n");
}

TEST(Arguments, badInput_isAUsageError)
{
    // Every line here must be refused as a usage error, with the empty line among them; the
    // comments name what makes each one wrong.
    const char* const lines[] = {
        "",
        "list",                                  // no link
        "--converter 127.0.0.1 list",            // no port
        "--converter host:10001 list",           // a host name
        "--converter 127.0.0.1:1 --serial 3 list",
        "--serial TCP list",
        "--serial 0 list",
        "--serial ../etc/passwd list",
        "--serial rfc2217://10.0.0.5 list",       // no port
        "--serial rfc2217://10.0.0.5:0 list",
        "--serial rfc2217://10.0.0.256:7000 list",
        "--serial rfc2217://-box:7000 list",
        "--serial rfc2217://box:7000/x list",
        "--serial= list",
        "--converter 127.0.0.1:1 --converter 127.0.0.1:2 list",
        "--converter 127.0.0.1:1 --baud 9600 list",
        "--converter 127.0.0.1:1 --json=yes list",
        "--converter 127.0.0.1:1 frobnicate",
        "--converter 127.0.0.1:1 identity",       // missing ADDR
        "--converter 127.0.0.1:1 identity 10 11", // one too many
        "--converter 127.0.0.1:1 identity 1",     // not two digits
        "--converter 127.0.0.1:1 identity 100",
        "--converter 127.0.0.1:1 identity 0x10",
        "--converter 127.0.0.1:1 identity G1",
        "--converter 127.0.0.1:1 list 20 10",     // empty range
        "--converter 127.0.0.1:1 sensor 10 32",   // no line has it
        "--converter 127.0.0.1:1 sensor 10 99",
        "--converter 127.0.0.1:1 sensor 10 132",
        "--converter 127.0.0.1:1 sensor 10 -1",
        "--converter 127.0.0.1:1 sensor 10 +5",
        "--converter 127.0.0.1:1 sensor 10 5x",
        "--converter 127.0.0.1:1 sensor-set 10 5 5",  // nothing to change
        "--converter 127.0.0.1:1 sensor-set 10 5 105", // a sensor keeps its line
        "--converter 127.0.0.1:1 sensor-set 10 103 9",
        "--converter 127.0.0.1:1 sensor-find-set 10 40",
        "--converter 127.0.0.1:1 set-address 10 10",
        "--converter 127.0.0.1:1 set-address 10 1G",
        "--converter 127.0.0.1:1 identity 10 --force", // --force is for set-address
        "check-port",
        "check-port TCP",
    };
    // Each refusal leaves the standard output empty and frames the error between the program's
    // prefix and the pointer to --help, so scripts can tell it from a result.
    for (const char* line : lines) {
        const auto parsed = parse(line);
        EXPECT_FALSE(parsed.run) << line;
        EXPECT_EQ(parsed.exitCode, kExitUsage) << line;
        EXPECT_TRUE(parsed.err.startsWith("busaddr-cli: ")) << line;
        EXPECT_TRUE(parsed.err.endsWith("Try 'busaddr-cli --help'.\n")) << parsed.err.toStdString();
        EXPECT_TRUE(parsed.out.isEmpty()) << line;
    }
}

TEST(Arguments, messagesNameWhatIsWrong)
{
    // The message repeats the text it refused and says what would be accepted.
    EXPECT_TRUE(parse("--converter 127.0.0.1:1 identity 1").err.contains(
        "ADDR \"1\" is no controller address: give two hex digits, 00 to FF"));
    EXPECT_TRUE(parse("--converter 127.0.0.1:1 sensor 10 40").err.contains(
        "SENSOR \"40\" is no sensor address: line 1 has 0-31, line 2 has 100-131"));
    EXPECT_TRUE(parse("--converter 127.0.0.1:1 sensor-set 10 5 105").err.contains("a sensor keeps its line"));
    // Port numbers start at 1, so "0" is refused by check-port itself.
    EXPECT_TRUE(parse("check-port 0").err.contains("check-port: port numbers start at 1"));
    EXPECT_TRUE(parse("--serial rfc2217://10.0.0.5 list").err.contains(
        "--serial: \"rfc2217://10.0.0.5\" has no port: write rfc2217://HOST:PORT"));
    // A port that is not a number is reported with the whole server text.
    EXPECT_TRUE(parse("check-port rfc2217://10.0.0.5:x").err.contains("check-port: \"rfc2217://10.0.0.5:x\": the port"));
}

TEST(Arguments, dashDash_endsTheOptions)
{
    // After "--" every word is an argument, so "sensor 10 5" is parsed as usual.
    const auto parsed = parse("--serial ttyUSB0 -- sensor 10 5");
    ASSERT_TRUE(parsed.run);
    EXPECT_EQ(parsed.run->sensor, 5);
    // Past "--", "--json" is no longer an option; it is taken as the controller address and
    // refused as one.
    EXPECT_TRUE(parse("--serial ttyUSB0 -- identity --json").err.contains("\"--json\" is no controller address"));
}

} // namespace
} // namespace busaddr
