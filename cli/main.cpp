/*
 * Starts the command-line program: the Qt application, its name and version, the translation and
 * the interrupt handler, then RunCli on the arguments with the standard console and the local
 * ports.
 */
#include "cli/console.h"
#include "cli/interrupt.h"
#include "cli/run.h"
#include "link/local_port_system.h"

#include <QCoreApplication>

#ifndef BUSADDR_VERSION
// Used only when the build defines no version.
#define BUSADDR_VERSION "0.0.0"
#endif

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("busaddr-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(BUSADDR_VERSION));
    busaddr::LoadCliTranslation();
    busaddr::InstallInterruptHandler();

    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    busaddr::StandardConsole console;
    busaddr::LocalPortSystem ports;
    return busaddr::RunCli(arguments, console, ports);
}
