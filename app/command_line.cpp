#include "app/command_line.h"

#include "app/look.h"
#include "app/main_window.h"
#include "app/message_box_sink.h"
#include "link/server_address.h"

#include <QApplication>
#include <QComboBox>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QLineEdit>
#include <QRegularExpression>

#include <cstdio>

#ifndef BUSADDR_VERSION
#define BUSADDR_VERSION "0.0.0"
#endif

namespace busaddr {

namespace {

const QString kName = QStringLiteral("busaddr");

// Options of Qt's application object that take a value; they are left for it to read.
const char* const kQtValueOptions[] = { "platform", "platformpluginpath", "platformtheme", "plugin", "display",
    "style", "stylesheet", "qwindowgeometry", "qwindowtitle", "qwindowicon", "session" };
const char* const kQtFlagOptions[] = { "reverse", "nograb", "dograb", "sync" };

CommandLine failure(const QString& message)
{
    CommandLine result;
    result.exitCode = 2;
    result.err = QStringLiteral("%1: %2\nTry '%1 --help'.\n").arg(kName, message);
    return result;
}

// ADDRESS:PORT, the address as four dotted decimal numbers 0-255 (never a host name),
// the port 1-65535.
bool parseConverter(const QString& text, StartOptions& options)
{
    static const QRegularExpression form(
        QStringLiteral("^(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3}):(\\d{1,5})$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return false;
    QStringList octets;
    for (int i = 1; i <= 4; ++i) {
        const int octet = match.captured(i).toInt();
        if (octet > 255)
            return false;
        octets << QString::number(octet);
    }
    const int port = match.captured(5).toInt();
    if (port < 1 || port > 65535)
        return false;
    options.converterIp = octets.join(QLatin1Char('.'));
    options.converterPort = QString::number(port);
    return true;
}

// A port number from 1 (ttyS0), a device name in /dev (ttyUSB0), an absolute path, or a
// serial device server (rfc2217://HOST:PORT, read by the same rules as the window's selector).
std::optional<QString> serialProblem(const QString& name)
{
    if (name.isEmpty())
        return QStringLiteral("--serial needs a port: a number from 1, a device name such as ttyUSB0, a path, "
                              "or rfc2217://HOST:PORT");
    if (namesDeviceServer(name)) {
        QString problem;
        if (!parseServerAddress(name, &problem))
            return QStringLiteral("--serial: %1").arg(problem);
        return std::nullopt;
    }
    for (const QChar c : name) {
        if (c.isSpace() || c.category() == QChar::Other_Control)
            return QStringLiteral("--serial: a port name has no blanks or control characters, got \"%1\"").arg(name);
    }
    if (name == QStringLiteral("TCP"))
        return QStringLiteral("--serial TCP: the converter is chosen with --converter ADDRESS:PORT");
    bool number = false;
    const int n = name.toInt(&number, 10);
    if (number && name.front().isDigit() && n < 1)
        return QStringLiteral("--serial: port numbers start at 1 (ttyS0), got \"%1\"").arg(name);
    if (name.split(QLatin1Char('/')).contains(QStringLiteral("..")))
        return QStringLiteral("--serial: \"%1\" leaves /dev; give the device's absolute path instead").arg(name);
    return std::nullopt;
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

    if (!parser.parse(arguments))
        return failure(parser.errorText());
    if (parser.isSet(help)) {
        CommandLine result;
        // The parser names the executable only once an application object exists.
        QString text = parser.helpText();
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
    if (parser.values(converter).size() > 1 || parser.values(serial).size() > 1)
        return failure(QStringLiteral("--converter and --serial may each be given once"));
    if (parser.isSet(converter) && parser.isSet(serial))
        return failure(QStringLiteral("give either --converter or --serial, not both"));

    StartOptions options;
    if (parser.isSet(converter)) {
        const QString text = parser.value(converter);
        if (!parseConverter(text, options))
            return failure(QStringLiteral("--converter expects ADDRESS:PORT, a dotted IPv4 address and a port "
                                          "1-65535 (e.g. 127.0.0.1:10001), got \"%1\"").arg(text));
    }
    if (parser.isSet(serial)) {
        const QString name = parser.value(serial);
        if (const auto problem = serialProblem(name))
            return failure(*problem);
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

    QApplication app(argc, argv);
    QApplication::setApplicationName(kName);
    QApplication::setApplicationVersion(QStringLiteral(BUSADDR_VERSION));
    applyLook(app);

    MessageBoxSink errors;
    TForm1 window(errors);
    errors.setParentWindow(&window);
    ApplyStartOptions(window, *commandLine.start);
    window.show();
    if (shown)
        shown(window);
    return app.exec();
}

} // namespace busaddr
