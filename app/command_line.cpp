/*
 * Turns the program's arguments into one of two outcomes: text for standard output or error with
 * an exit code, or start options for the window. ParseCommandLine runs before any QApplication
 * exists. It registers Qt's own options as hidden entries, so the parser accepts them instead of
 * rejecting them. RunBusaddr then builds the application object from the unchanged argc/argv, so
 * Qt reads those options itself. ApplyStartOptions copies the parsed values into the window after
 * it is built and before it is shown.
 */
#include "app/command_line.h"

#include "app/look.h"
#include "app/main_window.h"
#include "app/message_box_sink.h"
#include "link/link_options.h"

#include <QApplication>
#include <QComboBox>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QLineEdit>

#include <cstdio>

#ifndef BUSADDR_VERSION
// Serves both --version and the application version when the build defines no version of its own.
#define BUSADDR_VERSION "0.0.0"
#endif

namespace busaddr {

namespace {

const QString kName = QStringLiteral("busaddr");

// Options of Qt's application object that take a value; they are left for it to read.
const char* const kQtValueOptions[] = { "platform", "platformpluginpath", "platformtheme", "plugin", "display",
    "style", "stylesheet", "qwindowgeometry", "qwindowtitle", "qwindowicon", "session" };
// Qt's valueless options, declared only so that a command line such as "-reverse" is not refused
// as unknown.
const char* const kQtFlagOptions[] = { "reverse", "nograb", "dograb", "sync" };

// Every parse error ends with exit code 2 and nothing on standard output. The message names the
// program and points to --help.
CommandLine failure(const QString& message)
{
    CommandLine result;
    result.exitCode = 2;
    // For example, "unexpected argument \"x\"" becomes "busaddr: unexpected argument "x"",
    // followed by the line "Try 'busaddr --help'.".
    result.err = QStringLiteral("%1: %2\nTry '%1 --help'.\n").arg(kName, message);
    return result;
}

} // namespace

CommandLine ParseCommandLine(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Sets up the bus addresses of controllers and sensors on a multidrop bus, reached through a\n"
        "serial-to-TCP converter or a local serial port. Without options the window starts with\n"
        "\"TCP\" selected and the converter fields at their defaults."));
    // Qt's own options are written with one dash (-platform offscreen).
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption converter(QStringLiteral("converter"),
        QStringLiteral("Selects \"TCP\" and fills IP and Port with the converter's IPv4 address and TCP port,\n"
                       "e.g. 127.0.0.1:10001."),
        QStringLiteral("ADDRESS:PORT"));
    const QCommandLineOption serial(QStringLiteral("serial"),
        QStringLiteral("Puts this serial port into the port selector: a number (1 is /dev/ttyS0), a name in\n"
                       "/dev such as ttyUSB0, an absolute path such as /dev/serial/by-id/..., or a serial\n"
                       "device server as rfc2217://HOST:PORT (HOST an IPv4 address or a name)."),
        QStringLiteral("NAME"));
    parser.addOption(converter);
    parser.addOption(serial);
    // The Qt options are registered hidden and are never read here; registering them only keeps
    // "-platform offscreen" from failing the parse.
    for (const char* name : kQtValueOptions) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* name : kQtFlagOptions) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }

    // parse() rather than process(): it returns false instead of exiting the program, so failure()
    // can build the message and the exit code.
    if (!parser.parse(arguments))
        return failure(parser.errorText());
    if (parser.isSet(help)) {
        CommandLine result;
        // The parser names the executable only once an application object exists.
        QString text = parser.helpText();
        // Everything before the first newline of the help text is replaced by a usage line that
        // names busaddr.
        text.replace(0, text.indexOf(QLatin1Char('\n')), QStringLiteral("Usage: %1 [options]").arg(kName));
        result.out = text;
        return result;
    }
    if (parser.isSet(version)) {
        CommandLine result;
        result.out = QStringLiteral("%1 %2\n").arg(kName, QStringLiteral(BUSADDR_VERSION));
        return result;
    }
    if (!parser.positionalArguments().isEmpty())
        return failure(QStringLiteral("unexpected argument \"%1\"").arg(parser.positionalArguments().first()));
    // Counts how often each option was given; any problem returned for those counts ends the parse
    // as a failure with that text.
    if (const auto problem = LinkOptionCountProblem(
            static_cast<int>(parser.values(converter).size()), static_cast<int>(parser.values(serial).size())))
        return failure(*problem);

    StartOptions options;
    if (parser.isSet(converter)) {
        const QString text = parser.value(converter);
        // An address that cannot be parsed fails with ConverterAddressProblem's text. A parsed one
        // fills both the IP and the port start fields.
        const auto address = ParseConverterAddress(text);
        if (!address)
            return failure(ConverterAddressProblem(text));
        options.converterIp = address->ip;
        options.converterPort = address->port;
    }
    if (parser.isSet(serial)) {
        const QString name = parser.value(serial);
        // A name is kept only when the check reports SerialNameProblem::None; otherwise the
        // check's own message becomes the failure text.
        if (const SerialNameCheck check = CheckSerialName(name); check.problem != SerialNameProblem::None)
            return failure(check.message);
        options.serial = name;
    }
    CommandLine result;
    result.start = options;
    return result;
}

void ApplyStartOptions(TForm1& window, const StartOptions& options)
{
    if (!options.converterIp.isEmpty())
        window.edIP->setText(options.converterIp);
    if (!options.converterPort.isEmpty())
        window.edPort->setText(options.converterPort);
    // As if typed into the selector: the selector change runs and hides IP and Port.
    if (!options.serial.isEmpty())
        window.cbNcomm->setEditText(options.serial);
}

// Arguments are decoded from the local 8-bit encoding. On an early exit both texts are written,
// and either may be empty; no application object is ever created.
int RunBusaddr(int argc, char** argv, const std::function<void(TForm1&)>& shown)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine commandLine = ParseCommandLine(arguments);
    if (!commandLine.start) {
        std::fputs(commandLine.out.toLocal8Bit().constData(), stdout);
        std::fputs(commandLine.err.toLocal8Bit().constData(), stderr);
        return commandLine.exitCode;
    }

    // QApplication gets the original argc/argv, so it takes the Qt options the parser merely let
    // through.
    QApplication app(argc, argv);
    QApplication::setApplicationName(kName);
    QApplication::setApplicationVersion(QStringLiteral(BUSADDR_VERSION));
    applyLook(app);

    // The window needs the sink when it is constructed, and the sink needs the window as the
    // parent for its messages, so the two are joined in a second step.
    MessageBoxSink errors;
    TForm1 window(errors);
    errors.setParentWindow(&window);
    // The options are applied before show(), so the window first appears with them. `shown` then
    // runs once, before the event loop starts.
    ApplyStartOptions(window, *commandLine.start);
    window.show();
    if (shown)
        shown(window);
    return app.exec();
}

} // namespace busaddr
