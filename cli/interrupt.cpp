#include "cli/interrupt.h"

#include <csignal>

namespace busaddr {

namespace {

volatile std::sig_atomic_t g_interrupted = 0;

void onInterrupt(int) { g_interrupted = 1; }

} // namespace

void InstallInterruptHandler()
{
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    // The first press only asks; the handler then falls back to the default, so a second
    // press ends the program. Interrupted system calls go on: the exchange under way ends
    // as it would have.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
}

bool InterruptRequested() { return g_interrupted != 0; }

void SetInterruptRequested(bool requested) { g_interrupted = requested ? 1 : 0; }

} // namespace busaddr
