#pragma once

namespace busaddr {

// What busaddr-cli's exit status tells a script; the manual page lists them.
enum ExitCode : int {
    kExitOk = 0,
    kExitError = 1,        // none of the below: a port unfit for the bus, no sensor lines, an unreadable journal
    kExitUsage = 2,        // the command line is malformed; nothing was sent
    kExitLink = 3,         // the link cannot be opened, or was lost
    kExitNoAnswer = 4,     // nothing answers where it should
    kExitWriteFailed = 5,  // the write was refused or failed: not moved
    kExitUnconfirmed = 6,  // the write cannot be confirmed: cannot tell
    kExitAckLost = 7,      // moved, although the acknowledgement was lost
    kExitInterrupted = 130 // Ctrl+C: stopped after the exchange under way
};

} // namespace busaddr
