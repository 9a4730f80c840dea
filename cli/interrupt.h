#pragma once

namespace busaddr {

// Ctrl+C (SIGINT) asks the running command to stop at its next safe point: after the
// exchange under way, never between a write and its verification. A second Ctrl+C ends
// the program at once.
void InstallInterruptHandler();
bool InterruptRequested();
// For tests: as if Ctrl+C had been pressed, or not.
void SetInterruptRequested(bool requested);

} // namespace busaddr
