#pragma once

#include <QStringList>

namespace busaddr {

class BusAccess;
class Console;
class PortSystem;
struct Invocation;

// The whole of busaddr-cli after the application object exists: the arguments without the
// program's name, the exit status back.
int RunCli(const QStringList& arguments, Console& console, PortSystem& ports);

// A command that works on the bus, over a link already open.
int RunBusCommand(const Invocation& invocation, BusAccess& link, Console& console);

// Installs the translation the locale asks for (LANGUAGE, LC_ALL, LC_MESSAGES, LANG, as
// Qt reads them), from beside the program or from its installed place.
void LoadCliTranslation();

} // namespace busaddr
