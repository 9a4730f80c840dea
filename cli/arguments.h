#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace busaddr {

// The link the options chose.
struct LinkChoice {
    enum class Kind { None, Converter, Serial };
    Kind kind = Kind::None;
    QString ip;     // --converter
    QString port;
    QString serial; // --serial, as given

    // "converter 127.0.0.1:10001", "serial /dev/ttyUSB0": for messages and the journal.
    QString describe() const;
};

enum class Command {
    List,
    Search,
    Identity,
    Survey,
    Sensor,
    SensorSet,
    SensorFindSet,
    SetAddress,
    CheckPort,
    Journal,
};

// A command line that passed every check: nothing else needs to be read from the arguments.
struct Invocation {
    Command command = Command::List;
    QString commandName;
    LinkChoice link;
    bool json = false;
    bool force = false;
    std::uint8_t controller = 0x10; // identity, survey, sensor*, set-address ADDR
    std::uint8_t from = 0x00;       // list FROM, search FROM
    std::uint8_t to = 0xFF;         // list TO, set-address NEW
    int sensor = 0;                 // sensor SENSOR, sensor-set OLD
    int newSensor = 0;              // sensor-set NEW, sensor-find-set NEW
    QString portName;               // check-port NAME

    bool needsLink() const { return command != Command::CheckPort && command != Command::Journal; }
};

// Either an invocation to run, or the program ends at once with `exitCode` after writing
// `out` to standard output and `err` to standard error (--help, --version, a usage error).
struct ParsedArguments {
    std::optional<Invocation> run;
    int exitCode = 0;
    QString out;
    QString err;
};

// The arguments without the program's name. Options may stand before or after the command;
// "--" ends them.
ParsedArguments ParseArguments(const QStringList& arguments);

QString HelpText();

// Two hex digits, either case; nothing else.
std::optional<std::uint8_t> ParseControllerAddress(const QString& text);
// A decimal address a line has: 0-31 or 100-131.
std::optional<int> ParseSensorAddress(const QString& text);

} // namespace busaddr
