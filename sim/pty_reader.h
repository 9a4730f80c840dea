#pragma once

#include <functional>
#include <thread>

#include <termios.h>

#include "sim/bytes.h"
#include "sim/priority.h"

namespace bussim {

// Takes what the tool writes to a pseudo-terminal on a thread of its own, each read together
// with the line settings at that moment. A pty carries no ninth bit: the parity in force when
// a byte arrives is its ninth bit, and the tool switches to space right after the address. So
// the reading must not wait for the bus loop, nor for a busy machine: the thread blocks in
// poll() until a byte wakes it and runs at real-time priority where the system allows.
class PtyReader {
public:
    struct Taken {
        Bytes bytes;
        termios settings;
    };
    // Runs on the reader's thread.
    using Sink = std::function<void(Taken)>;

    // Starts reading `master` (opened non-blocking, left open by the reader) and returns once
    // the thread knows the priority it got.
    PtyReader(int master, Sink sink, int level);
    ~PtyReader();
    PtyReader(const PtyReader&) = delete;
    PtyReader& operator=(const PtyReader&) = delete;

    const Priority& priority() const { return priority_; }

private:
    void run();

    int master_;
    Sink sink_;
    int stop_ = -1;
    Priority priority_;
    std::thread thread_;
};

}  // namespace bussim
