#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <sys/types.h>

namespace busaddr::testing {

// A TCP listener on 127.0.0.1 with a kernel-chosen port.
class Listener {
public:
    enum class Mode {
        Accepting, // the handshake completes at once
        Stalled,   // SYNs are dropped until release(): the client is kept waiting
    };
    explicit Listener(Mode mode = Mode::Accepting);
    ~Listener();
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    std::uint16_t port() const { return m_port; }
    // Takes one pending connection, waiting up to timeoutMs; -1 when none came.
    int accept(int timeoutMs);
    // Lets stalled clients in.
    void release();
    // Stops listening: further connections are refused.
    void stop();

private:
    int m_fd = -1;
    int m_filler = -1;
    std::uint16_t m_port = 0;
};

// A port on 127.0.0.1 where nothing listens.
std::uint16_t closedPort();

// A pseudo-terminal whose slave a test opens as a serial device.
class PseudoTerminal {
public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    const std::string& slavePath() const { return m_slavePath; }
    int master() const { return m_master; }

private:
    int m_master = -1;
    std::string m_slavePath;
};

// Another process (sleep) that holds exactly the given descriptors of ours open, under
// the same numbers, until it is destroyed.
class HoldingProcess {
public:
    explicit HoldingProcess(std::vector<int> descriptors);
    ~HoldingProcess();
    HoldingProcess(const HoldingProcess&) = delete;
    HoldingProcess& operator=(const HoldingProcess&) = delete;

    pid_t pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
};

} // namespace busaddr::testing
