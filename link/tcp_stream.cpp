/*
 * Gives blocking-style TCP calls bounded by deadlines, on top of a raw non-blocking POSIX socket.
 * connect resolves the host and tries each address in turn until one connects within one shared
 * deadline. send writes every byte, waiting for the socket to become writable when needed. receive
 * appends whatever one read yields, waiting up to a deadline for data. Every wait goes through
 * waitFor. The descriptor m_fd is -1 while closed, the system's error text is kept in m_error, and
 * each call reports Ok, Closed, TimedOut or Failed.
 */
#include "tcp_stream.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

namespace busaddr {

namespace {

// The strerror text for an errno value, decoded from the local 8-bit encoding.
QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Waits for the events on fd until the deadline; the timeout of ppoll keeps sub-millisecond
// deadlines exact where poll would round them.
int waitFor(int fd, short events, TcpStream::Clock::time_point deadline, short* revents)
{
    pollfd p { fd, events, 0 };
    for (;;) {
        // Clamped at zero, so a deadline already passed polls once without blocking. E.g. 1.5 ms
        // left becomes the timespec {0, 1500000}.
        const auto left = std::max(deadline - TcpStream::Clock::now(), TcpStream::Clock::duration::zero());
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
        const timespec timeout { static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000) };
        const int ready = ::ppoll(&p, 1, &timeout, nullptr);
        // The remaining time is computed again after a signal, so interruptions never stretch the
        // deadline.
        if (ready < 0 && errno == EINTR)
            continue;
        *revents = p.revents;
        // 0 means timed out, a positive value means ready, and a negative value is an error other
        // than EINTR.
        return ready;
    }
}

} // namespace

TcpStream::~TcpStream()
{
    // Releases the descriptor when the stream is destroyed.
    close();
}

void TcpStream::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    // Reset to -1 so that a second close does nothing and the other calls see the stream as not
    // connected.
    m_fd = -1;
}

QString TcpStream::connect(const QString& host, quint16 port, int timeoutMs)
{
    // Any earlier connection is dropped first.
    close();
    // One deadline for the whole call: the name lookup and every address tried share the same
    // timeoutMs.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // The port is given as digits, so no service-name lookup is done.
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const QByteArray name = host.toUtf8();
    const QByteArray service = QByteArray::number(port);
    if (const int rc = ::getaddrinfo(name.constData(), service.constData(), &hints, &found); rc != 0)
        return QString::fromLocal8Bit(::gai_strerror(rc));

    // Returned only when no address is tried; otherwise each failed address replaces it with its
    // own error.
    QString why = QStringLiteral("no address");
    for (const addrinfo* a = found; a; a = a->ai_next) {
        // Non-blocking, so that connect returns EINPROGRESS and the wait can be bounded.
        // Close-on-exec, so that child processes do not inherit the descriptor.
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            why = systemError(errno);
            continue;
        }
        int error = 0;
        if (::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            error = errno;
            if (error == EINPROGRESS) {
                short revents = 0;
                // A timeout and a failed poll are both reported as ETIMEDOUT.
                if (waitFor(fd, POLLOUT, deadline, &revents) <= 0) {
                    error = ETIMEDOUT;
                } else {
                    // Once the socket is writable, SO_ERROR holds the outcome of the pending
                    // connect: 0 when connected, otherwise e.g. ECONNREFUSED.
                    socklen_t length = sizeof error;
                    ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
                }
            }
        }
        if (error != 0) {
            ::close(fd);
            why = systemError(error);
            // After the deadline the remaining addresses are skipped, and why keeps the last
            // error.
            if (Clock::now() >= deadline)
                break;
            continue;
        }
        // Requests and answers are a few bytes each: none may wait for an acknowledgement.
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        // Only a connected descriptor is kept, and the first success ends the search.
        m_fd = fd;
        break;
    }
    ::freeaddrinfo(found);
    // Empty text means connected.
    return m_fd >= 0 ? QString() : why;
}

TcpStream::Status TcpStream::failed(int error)
{
    // Records the error text and yields Failed, so a caller can return both in one step.
    m_error = systemError(error);
    return Status::Failed;
}

TcpStream::Status TcpStream::send(std::span<const std::uint8_t> bytes, int timeoutMs)
{
    if (m_fd < 0)
        return failed(ENOTCONN);
    // The timeout covers the whole buffer, not each partial write.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL makes a closed peer report EPIPE instead of raising SIGPIPE.
        const ssize_t n = ::send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return errno == EPIPE ? Status::Closed : failed(errno);
        short revents = 0;
        // Waits only when the kernel buffer is full, and stops at the shared deadline.
        if (waitFor(m_fd, POLLOUT, deadline, &revents) <= 0) {
            m_error = systemError(ETIMEDOUT);
            return Status::TimedOut;
        }
    }
    return Status::Ok;
}

// Appends to into and never clears it. It returns after the first non-empty read, which takes at
// most 4096 bytes.
TcpStream::Status TcpStream::receive(std::vector<std::uint8_t>& into, Clock::time_point deadline)
{
    if (m_fd < 0)
        return failed(ENOTCONN);
    for (;;) {
        std::uint8_t chunk[4096];
        const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, MSG_DONTWAIT);
        if (n > 0) {
            // Acknowledge at once, every time (the kernel forgets it): a peer that waits for our
            // acknowledgement before it sends its next small packet (Nagle) would otherwise wait
            // out our delayed acknowledgement, up to 40 ms, between an answer and a reply.
            const int on = 1;
            ::setsockopt(m_fd, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
            into.insert(into.end(), chunk, chunk + n);
            return Status::Ok;
        }
        // A read of zero bytes is the peer's orderly shutdown.
        if (n == 0) {
            m_error = QStringLiteral("closed by the peer");
            return Status::Closed;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return failed(errno);
        short revents = 0;
        // The deadline is absolute, so after a wakeup with nothing to read the loop polls again
        // only for the time that is left.
        if (waitFor(m_fd, POLLIN, deadline, &revents) <= 0)
            return Status::TimedOut;
    }
}

} // namespace busaddr
