/*
 * Turns busaddr-cli's argument list into either a checked Invocation or output to print at once
 * with an exit code. ParseArguments makes one pass that splits options from positional words, so
 * options may follow the command. It then judges the link option counts, looks up the command's
 * argument counts in a fixed table, and converts the positional words into address fields one
 * command at a time. The first problem found becomes a usage result with kExitUsage and a hint to
 * try --help. Help and version return text with exit code 0, and the address parsers are shared
 * with other callers.
 */
#include "cli/arguments.h"

#include "cli/exit_codes.h"
#include "cli/texts.h"
#include "link/link_state.h"
#include "link/link_options.h"
#include "sensor/sensor_address.h"
#include "session/change_journal.h"

#include <QRegularExpression>

#include <map>

#ifndef BUSADDR_VERSION
// Used only when the build defines no version of its own.
#define BUSADDR_VERSION "0.0.0"
#endif

namespace busaddr {

namespace {

const QString kProgram = QStringLiteral("busaddr-cli");

// Allowed positional counts per command: from `arguments` up to `arguments + optionalArguments`.
struct CommandForm {
    Command command;
    int arguments;         // required
    int optionalArguments; // may follow
};

const std::map<QString, CommandForm>& commandForms()
{
    // Built once on first use; the function's static keeps it for the rest of the run.
    static const std::map<QString, CommandForm> forms {
        { QStringLiteral("list"), { Command::List, 0, 2 } },
        { QStringLiteral("search"), { Command::Search, 0, 1 } },
        { QStringLiteral("identity"), { Command::Identity, 1, 0 } },
        { QStringLiteral("survey"), { Command::Survey, 1, 0 } },
        { QStringLiteral("sensor"), { Command::Sensor, 2, 0 } },
        { QStringLiteral("sensor-set"), { Command::SensorSet, 3, 0 } },
        { QStringLiteral("sensor-find-set"), { Command::SensorFindSet, 2, 0 } },
        { QStringLiteral("set-address"), { Command::SetAddress, 2, 0 } },
        { QStringLiteral("check-port"), { Command::CheckPort, 1, 0 } },
        { QStringLiteral("journal"), { Command::Journal, 0, 0 } },
    };
    return forms;
}

// Produces no standard output, only err: "busaddr-cli: no command given", then a line suggesting
// --help.
ParsedArguments usage(const QString& message)
{
    ParsedArguments result;
    result.exitCode = kExitUsage;
    result.err = CliText::tr("%1: %2\nTry '%1 --help'.\n").arg(kProgram, message);
    return result;
}

// A blank after the text would otherwise be accepted by the number conversions.
bool plainDigits(const QString& text)
{
    // One to three ASCII digits only, so "007" passes and "1000", "+5" or "5 " fail before any
    // range test.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,3}$"));
    return digits.match(text).hasMatch();
}

QString controllerAddressProblem(const QString& what, const QString& text)
{
    return CliText::tr("%1 \"%2\" is no controller address: give two hex digits, 00 to FF").arg(what, text);
}

QString sensorAddressProblem(const QString& what, const QString& text)
{
    return CliText::tr("%1 \"%2\" is no sensor address: line 1 has 0-31, line 2 has 100-131").arg(what, text);
}

} // namespace

QString LinkChoice::describe() const
{
    switch (kind) {
    case Kind::Converter:
        // A serial link passes its name as given, with no address or port; Kind::None yields an
        // empty string.
        return LinkDescription(LinkState::kTcpChoice, ip, port);
    case Kind::Serial:
        return LinkDescription(serial, {}, {});
    case Kind::None:
        break;
    }
    return {};
}

std::optional<std::uint8_t> ParseControllerAddress(const QString& text)
{
    // Exactly two digits: "A" and "0A0" are refused, "ff" gives 0xFF; toUInt cannot fail once the
    // pattern matched.
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{2}$"));
    if (!hex.match(text).hasMatch())
        return std::nullopt;
    return static_cast<std::uint8_t>(text.toUInt(nullptr, 16));
}

std::optional<int> ParseSensorAddress(const QString& text)
{
    if (!plainDigits(text))
        return std::nullopt;
    // The conversion cannot fail after plainDigits; IsSensorAddress then rejects values such as 32
    // or 99.
    const int address = text.toInt();
    if (!IsSensorAddress(address))
        return std::nullopt;
    return address;
}

QString HelpText()
{
    return CliText::tr(
        "Usage: busaddr-cli [--converter ADDRESS:PORT | --serial NAME] [--json] COMMAND [ARGUMENTS]\n"
        "\n"
        "The operations of busaddr from a shell: controllers on a 9-bit multidrop bus and their sensor\n"
        "lines, reached through a serial-to-TCP converter, a local serial port or a serial device\n"
        "server (RFC 2217).\n"
        "\n"
        "Commands:\n"
        "  list [FROM [TO]]          controllers answering in FROM-TO (default 00 FF)\n"
        "  search [FROM]             the first controller upward from FROM (default 00)\n"
        "  identity ADDR             the identity of the controller at ADDR\n"
        "  survey ADDR               every sensor address of both lines of ADDR\n"
        "  sensor ADDR SENSOR        the kind of one sensor\n"
        "  sensor-set ADDR OLD NEW   moves the sensor at OLD to NEW, then queries NEW\n"
        "  sensor-find-set ADDR NEW  gives NEW to the first sensor found, then queries NEW\n"
        "  set-address ADDR NEW      moves the controller at ADDR to NEW, then reads it there\n"
        "  check-port NAME           whether a serial port or device server can carry the bus\n"
        "  journal                   every address write recorded so far\n"
        "\n"
        "Options:\n"
        "  --converter ADDRESS:PORT  the converter's IPv4 address and TCP port, e.g. 127.0.0.1:10001\n"
        "  --serial NAME             a serial port: a number (1 is /dev/ttyS0), a name in /dev such as\n"
        "                            ttyUSB0, an absolute path, or a device server rfc2217://HOST:PORT\n"
        "  --json                    one JSON document instead of a table\n"
        "  --force                   set-address: write even when NEW already answers\n"
        "  -h, --help                this text\n"
        "  --version                 the version\n"
        "\n"
        "Controller addresses are two hex digits (00-FF), sensor addresses decimal: 0-31 on line 1,\n"
        "100-131 on line 2. Exit status: 0 success, 1 error, 2 usage, 3 link, 4 nothing answers,\n"
        "5 not written, 6 cannot tell, 7 moved without acknowledgement, 130 interrupted.\n"
        "See busaddr-cli(1).\n");
}

ParsedArguments ParseArguments(const QStringList& arguments)
{
    Invocation run;
    QStringList positional;
    int converterCount = 0;
    int serialCount = 0;
    bool optionsEnded = false;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // A lone "-" and every word after "--" count as positional, even when they begin with a
        // dash.
        if (optionsEnded || !argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("-")) {
            positional << argument;
            continue;
        }
        if (argument == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        // Returns at once, so later arguments are never checked; a problem in an earlier argument
        // has already returned instead.
        if (argument == QLatin1String("-h") || argument == QLatin1String("--help")) {
            ParsedArguments help;
            help.out = HelpText();
            return help;
        }
        if (argument == QLatin1String("--version")) {
            ParsedArguments version;
            version.out = QStringLiteral("%1 %2\n").arg(kProgram, QStringLiteral(BUSADDR_VERSION));
            return version;
        }
        const QString name = argument.section(QLatin1Char('='), 0, 0);
        const bool inlineValue = argument.contains(QLatin1Char('='));
        // Without an inline value this takes the next argument and advances i, so the loop never
        // sees the value as a word; at the end of the list it yields nothing.
        const auto value = [&]() -> std::optional<QString> {
            if (inlineValue)
                return argument.section(QLatin1Char('='), 1);
            if (i + 1 < arguments.size())
                return arguments[++i];
            return std::nullopt;
        };
        if (name == QLatin1String("--converter")) {
            const auto text = value();
            if (!text)
                return usage(CliText::tr("--converter needs ADDRESS:PORT"));
            const auto address = ParseConverterAddress(*text);
            if (!address)
                return usage(ConverterAddressProblem(*text));
            run.link.ip = address->ip;
            run.link.port = address->port;
            // A repeated option overwrites the earlier value, but the count keeps growing;
            // LinkOptionCountProblem judges the totals after the loop.
            ++converterCount;
        } else if (name == QLatin1String("--serial")) {
            // A --serial with no value goes on as an empty name, and CheckSerialName judges it
            // like any other.
            const QString text = value().value_or(QString());
            if (const SerialNameCheck check = CheckSerialName(text, name); check.problem != SerialNameProblem::None)
                return usage(check.message);
            run.link.serial = text;
            ++serialCount;
        } else if (name == QLatin1String("--json") && !inlineValue) {
            run.json = true;
        } else if (name == QLatin1String("--force") && !inlineValue) {
            run.force = true;
        } else {
            return usage(CliText::tr("unknown option \"%1\"").arg(argument));
        }
    }

    if (const auto problem = LinkOptionCountProblem(converterCount, serialCount))
        return usage(*problem);
    // The kind is decided only after the counts passed their check; with neither option it stays
    // None.
    run.link.kind = converterCount ? LinkChoice::Kind::Converter
        : serialCount              ? LinkChoice::Kind::Serial
                                   : LinkChoice::Kind::None;

    if (positional.isEmpty())
        return usage(CliText::tr("no command given"));
    run.commandName = positional.takeFirst();
    // The word "help" acts like --help, but only as the first positional word.
    if (run.commandName == QLatin1String("help")) {
        ParsedArguments help;
        help.out = HelpText();
        return help;
    }
    const auto form = commandForms().find(run.commandName);
    if (form == commandForms().end())
        return usage(CliText::tr("unknown command \"%1\"").arg(run.commandName));
    run.command = form->second.command;
    // For example list accepts 0 to 2 words, while sensor-set needs exactly 3.
    if (positional.size() < form->second.arguments
        || positional.size() > form->second.arguments + form->second.optionalArguments)
        return usage(CliText::tr("wrong number of arguments for %1").arg(run.commandName));
    // Checked only after the command is known, because --force may stand after it.
    if (run.force && run.command != Command::SetAddress)
        return usage(CliText::tr("--force applies to set-address only"));
    // check-port and journal are the only commands that run without a link.
    if (run.needsLink() && run.link.kind == LinkChoice::Kind::None)
        return usage(CliText::tr("%1 needs a link: --converter ADDRESS:PORT or --serial NAME").arg(run.commandName));

    // Both helpers write their field only on success; otherwise they return a message naming the
    // argument and the text given.
    const auto controllerAt = [&](int index, const QString& what, std::uint8_t& into) -> std::optional<QString> {
        const auto address = ParseControllerAddress(positional[index]);
        if (!address)
            return controllerAddressProblem(what, positional[index]);
        into = *address;
        return std::nullopt;
    };
    const auto sensorAt = [&](int index, const QString& what, int& into) -> std::optional<QString> {
        const auto address = ParseSensorAddress(positional[index]);
        if (!address)
            return sensorAddressProblem(what, positional[index]);
        into = *address;
        return std::nullopt;
    };

    std::optional<QString> problem;
    switch (run.command) {
    case Command::List:
        if (positional.size() > 0)
            problem = controllerAt(0, QStringLiteral("FROM"), run.from);
        if (!problem && positional.size() > 1)
            problem = controllerAt(1, QStringLiteral("TO"), run.to);
        // If TO is absent, to stays 0xFF and no FROM exceeds it, so positional[1] exists whenever
        // this message is built.
        if (!problem && run.from > run.to)
            problem = CliText::tr("FROM %1 lies above TO %2: the range is empty")
                          .arg(positional[0].toUpper(), positional[1].toUpper());
        break;
    case Command::Search:
        if (positional.size() > 0)
            problem = controllerAt(0, QStringLiteral("FROM"), run.from);
        break;
    case Command::Identity:
    case Command::Survey:
        problem = controllerAt(0, QStringLiteral("ADDR"), run.controller);
        break;
    case Command::Sensor:
        problem = controllerAt(0, QStringLiteral("ADDR"), run.controller);
        if (!problem)
            problem = sensorAt(1, QStringLiteral("SENSOR"), run.sensor);
        break;
    case Command::SensorSet:
        problem = controllerAt(0, QStringLiteral("ADDR"), run.controller);
        if (!problem)
            problem = sensorAt(1, QStringLiteral("OLD"), run.sensor);
        if (!problem)
            problem = sensorAt(2, QStringLiteral("NEW"), run.newSensor);
        // "sensor-set 10 5 5" stops here before any line test.
        if (!problem && run.sensor == run.newSensor)
            problem = CliText::tr("OLD and NEW are both %1: nothing to change").arg(run.sensor);
        // The write carries only the place on the line: a sensor cannot change lines.
        if (!problem && !OnSameLine(run.sensor, run.newSensor))
            problem = CliText::tr("the sensor at %1 is on line %2, NEW %3 on line %4: a sensor keeps its line")
                          .arg(run.sensor)
                          .arg(LineOf(run.sensor))
                          .arg(run.newSensor)
                          .arg(LineOf(run.newSensor));
        break;
    case Command::SensorFindSet:
        problem = controllerAt(0, QStringLiteral("ADDR"), run.controller);
        if (!problem)
            problem = sensorAt(1, QStringLiteral("NEW"), run.newSensor);
        break;
    case Command::SetAddress:
        problem = controllerAt(0, QStringLiteral("ADDR"), run.controller);
        if (!problem)
            problem = controllerAt(1, QStringLiteral("NEW"), run.to);
        if (!problem && run.controller == run.to)
            problem = CliText::tr("ADDR and NEW are both %1: nothing to change").arg(positional[0].toUpper());
        break;
    case Command::CheckPort:
        // The command's name goes to CheckSerialName in place of an option name.
        if (const SerialNameCheck check = CheckSerialName(positional[0], run.commandName);
            check.problem != SerialNameProblem::None)
            problem = check.message;
        // Stored even when the name was refused; the usage result below discards it anyway.
        run.portName = positional[0];
        break;
    case Command::Journal:
        break;
    }
    // Every step above runs only while no problem is set, so only the first problem is reported.
    if (problem)
        return usage(*problem);

    // On success exitCode stays 0, and out and err stay empty.
    ParsedArguments result;
    result.run = run;
    return result;
}

} // namespace busaddr
