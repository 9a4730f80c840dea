#pragma once

namespace busaddr {

class BusAccess;
class Console;
class PortSystem;
struct Invocation;

// Each command prints its table or JSON document and returns the exit status.
int RunList(const Invocation& invocation, BusAccess& link, Console& console);
int RunSearch(const Invocation& invocation, BusAccess& link, Console& console);
int RunIdentity(const Invocation& invocation, BusAccess& link, Console& console);
int RunSetAddress(const Invocation& invocation, BusAccess& link, Console& console);
int RunSurvey(const Invocation& invocation, BusAccess& link, Console& console);
int RunSensor(const Invocation& invocation, BusAccess& link, Console& console);
int RunSensorSet(const Invocation& invocation, BusAccess& link, Console& console);
int RunCheckPort(const Invocation& invocation, PortSystem& system, Console& console);
// check-port with a device server (rfc2217://HOST:PORT).
int RunCheckServer(const Invocation& invocation, Console& console);
int RunJournal(const Invocation& invocation, Console& console);

} // namespace busaddr
