/*
 * Dispatches a parsed command line. When parsing yields no invocation, its prepared output and
 * error texts are printed and its exit code returned. The port check and the journal run without
 * opening a bus link. Every other command first opens a BusLink, then goes through RunBusCommand,
 * which takes the BusAccess interface rather than BusLink itself. LoadCliTranslation searches two
 * directories for a translation matching the current locale.
 */
#include "cli/run.h"

#include "cli/arguments.h"
#include "cli/bus_link.h"
#include "cli/commands.h"
#include "cli/console.h"
#include "cli/exit_codes.h"
#include "cli/report.h"
#include "link/server_address.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QTranslator>

namespace busaddr {

int RunCli(const QStringList& arguments, Console& console, PortSystem& ports)
{
    const ParsedArguments parsed = ParseArguments(arguments);
    if (!parsed.run) {
        console.out(parsed.out);
        console.err(parsed.err);
        return parsed.exitCode;
    }
    const Invocation& invocation = *parsed.run;
    switch (invocation.command) {
    case Command::CheckPort:
        // A port name that namesDeviceServer accepts is checked through the server path instead of
        // as a local port.
        if (namesDeviceServer(invocation.portName))
            return RunCheckServer(invocation, console);
        return RunCheckPort(invocation, ports, console);
    case Command::Journal:
        return RunJournal(invocation, console);
    default:
        break;
    }

    BusLink link(invocation.link);
    QString error;
    // A link that does not open ends with kExitLink and a document holding only the command and
    // the error.
    if (!link.open(error))
        return Fail(console, invocation, {}, kExitLink, error);
    return RunBusCommand(invocation, link, console);
}

int RunBusCommand(const Invocation& invocation, BusAccess& link, Console& console)
{
    switch (invocation.command) {
    case Command::List: return RunList(invocation, link, console);
    case Command::Search: return RunSearch(invocation, link, console);
    case Command::Identity: return RunIdentity(invocation, link, console);
    case Command::SetAddress: return RunSetAddress(invocation, link, console);
    case Command::Survey: return RunSurvey(invocation, link, console);
    case Command::Sensor: return RunSensor(invocation, link, console);
    case Command::SensorSet:
    case Command::SensorFindSet: return RunSensorSet(invocation, link, console);
    case Command::CheckPort:
    // RunCli handles these two before opening a link; like any unlisted value, they fall through
    // to kExitError.
    case Command::Journal: break;
    }
    return kExitError;
}

void LoadCliTranslation()
{
    // Static, so the translator outlives this function; installTranslator keeps only the pointer.
    static QTranslator translator;
    const QString programDir = QCoreApplication::applicationDirPath();
    // Beside the program in the build tree, under share/ once installed.
    for (const QString& dir : { programDir + QStringLiteral("/translations"),
             QDir::cleanPath(programDir + QStringLiteral("/../share/busaddr/translations")) }) {
        // The first directory holding a matching file wins. When neither does, the program runs on
        // its untranslated strings.
        if (translator.load(QLocale(), QStringLiteral("busaddr-cli"), QStringLiteral("_"), dir)) {
            QCoreApplication::installTranslator(&translator);
            return;
        }
    }
}

} // namespace busaddr
