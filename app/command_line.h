#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace busaddr {

class TForm1;

// What the options put into the window at start; an empty text leaves the field as the
// window draws it.
struct StartOptions {
    QString converterIp;   // edIP, from --converter
    QString converterPort; // edPort, from --converter
    QString serial;        // cbNcomm, from --serial
};

// The outcome of reading the command line: either the window starts with `start`, or the
// program ends at once with `exitCode` after writing `out` to standard output and `err`
// to standard error (--help, --version, a malformed option).
struct CommandLine {
    std::optional<StartOptions> start;
    int exitCode = 0;
    QString out;
    QString err;
};

// Reads the arguments, the program's name first. Works before any application object
// exists, so --help and --version need no display. Qt's own -platform, -style and the
// like pass through untouched, for the application object to take.
CommandLine ParseCommandLine(const QStringList& arguments);

// Fills the window's fields as the options say, as if the technician had typed them.
void ApplyStartOptions(TForm1& window, const StartOptions& options);

// The whole program: command line, then the window until it exits. `shown` runs once the
// window has been shown (the benchmark measures start-up with it).
int RunBusaddr(int argc, char** argv, const std::function<void(TForm1&)>& shown = {});

} // namespace busaddr
