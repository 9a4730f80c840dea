/*
 * Implements the test peers: a loopback TCP Listener that can keep clients waiting, a finder of a
 * port with no listener, a raw pseudo-terminal, and a child process that holds chosen descriptors.
 * Listener binds port 0 and reads back the port the kernel chose, which port() then reports. The
 * HoldingProcess constructor returns only after the child has exec'd with just the kept
 * descriptors, and its destructor kills and reaps the child.
 */
#include "test_peers.h"

#include <algorithm>
#include <arpa/inet.h>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace busaddr::testing {

namespace {

sockaddr_in loopback(std::uint16_t port)
{
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// Reads the port the kernel assigned on bind; the result of getsockname is not checked.
std::uint16_t boundPort(int fd)
{
    sockaddr_in a {};
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    return ntohs(a.sin_port);
}

} // namespace

Listener::Listener(Mode mode)
{
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = loopback(0);
    if (::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
        throw std::runtime_error("bind");
    // Backlog 0 holds one completed connection; a filler of our own takes that place,
    // so further SYNs are dropped and their senders retry about a second later.
    if (::listen(m_fd, mode == Mode::Stalled ? 0 : 16) != 0)
        throw std::runtime_error("listen");
    m_port = boundPort(m_fd);
    if (mode == Mode::Stalled) {
        // The filler connects to our own listener and fills the single backlog place that Stalled
        // mode allows.
        m_filler = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in to = loopback(m_port);
        ::connect(m_filler, reinterpret_cast<sockaddr*>(&to), sizeof to);
    }
}

Listener::~Listener()
{
    if (m_filler >= 0)
        ::close(m_filler);
    stop();
}

// Returns -1 after stop(), on timeout, or when poll fails; otherwise it returns whatever accept
// gives.
int Listener::accept(int timeoutMs)
{
    if (m_fd < 0)
        return -1;
    pollfd p { m_fd, POLLIN, 0 };
    if (::poll(&p, 1, timeoutMs) <= 0)
        return -1;
    return ::accept(m_fd, nullptr, nullptr);
}

void Listener::release()
{
    // With a zero timeout this takes the filler's pending connection, if one is queued, and closes
    // it, which frees the backlog place for waiting clients.
    const int filler = accept(0);
    if (filler >= 0)
        ::close(filler);
}

void Listener::stop()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

std::uint16_t closedPort()
{
    // Binds port 0 to get a free port, then closes the socket, so nothing is listening there when
    // the port is returned.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = loopback(0);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    const std::uint16_t port = boundPort(fd);
    ::close(fd);
    return port;
}

PseudoTerminal::PseudoTerminal()
{
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
    // grantpt and unlockpt must both succeed before the slave can be opened.
    if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
        throw std::runtime_error("posix_openpt");
    m_slavePath = ::ptsname(m_master);
    termios tio {};
    ::tcgetattr(m_master, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(m_master, TCSANOW, &tio);
}

PseudoTerminal::~PseudoTerminal()
{
    if (m_master >= 0)
        ::close(m_master);
}

HoldingProcess::HoldingProcess(std::vector<int> descriptors)
{
    // Closed by the child's exec: once it reads as closed, the child holds only what it should.
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe2");
    std::vector<int> kept = descriptors;
    kept.push_back(ready[1]);
    // Sorting lets the child walk the kept descriptors upward and close every gap between them.
    std::sort(kept.begin(), kept.end());
    m_pid = ::fork();
    if (m_pid < 0)
        throw std::runtime_error("fork");
    if (m_pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        unsigned next = 3;
        // next starts at 3, so 0 to 2 are always kept. For kept {5, 9}: 3 and 4 are closed, then 6
        // to 8, then everything from 10 up.
        for (const int fd : kept) {
            if (fd != ready[1])
                ::fcntl(fd, F_SETFD, 0);
            if (static_cast<unsigned>(fd) > next)
                ::close_range(next, static_cast<unsigned>(fd) - 1, 0);
            next = std::max(next, static_cast<unsigned>(fd) + 1);
        }
        ::close_range(next, UINT_MAX, 0);
        ::execlp("sleep", "sleep", "600", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(ready[1]);
    // Reads until end of file, which comes once the child's exec, or its exit, has closed the last
    // write end. Our own write end has already been closed.
    char byte = 0;
    while (::read(ready[0], &byte, 1) > 0) {}
    ::close(ready[0]);
}

HoldingProcess::~HoldingProcess()
{
    // SIGKILL followed by waitpid leaves no zombie behind.
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
}

} // namespace busaddr::testing
