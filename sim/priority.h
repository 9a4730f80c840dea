#pragma once

#include <chrono>
#include <string>

namespace bussim {

// What a thread got when it asked to run ahead of ordinary work: the line's reader and the bus
// loop must keep within the tool's waits (20 ms for an echo) however busy the machine is.
struct Priority {
    bool realTime = false;
    std::string refusal;  // why real-time scheduling was refused; empty when granted or not asked

    // "real-time priority", or "normal priority (real-time refused: Operation not permitted)"
    std::string describe() const;
};

// Real-time levels, modest ones: the line's reader goes before the bus loop, so a byte is read
// with its settings even while the loop is busy; both stay below the kernel's own threads.
constexpr int kLineReaderLevel = 2;
constexpr int kBusLoopLevel = 1;

// Moves the calling thread, and only it, to first-in-first-out real-time scheduling at `level`
// (1-99), ahead of every ordinary thread. Where the system refuses (no privilege, a container's
// limits) the thread stays as it was and the refusal says why.
Priority runAtRealTime(int level);

// A real-time thread that computes for `budget` without once waiting is caught in a loop and
// would starve the machine: it then goes back to normal scheduling by itself (and says so on
// standard error). Process-wide; call before raising any thread.
void guardRealTime(std::chrono::milliseconds budget);

}  // namespace bussim
