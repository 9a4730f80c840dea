#pragma once

#include <QString>

#include <sys/types.h>

#include <vector>

namespace busaddr {

// Other processes that hold the character device at devicePath open, found as the
// standard tools do: a descriptor in /proc/PID/fd that is the same device, whatever
// node or link it was opened through. On a pseudo-terminal, a process that holds the
// master of that same pty is the other end of the line, not a holder. Processes whose
// descriptors we may not read are not seen. Empty when the path is no character device.
std::vector<pid_t> otherDeviceHolders(const QString& devicePath);

} // namespace busaddr
