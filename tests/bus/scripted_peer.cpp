/*
 * Runs a scripted TCP peer on the loopback interface for socket tests. The constructor binds to
 * port 0 so the system picks a free port, reads that port back, and starts a thread. The thread
 * accepts one connection and runs the script against it. take and waitForClose wait through poll
 * for at most kPatienceMs per step, and both add what they read to m_received. join must come
 * before received() is read, and the destructor joins before closing the listener the thread uses.
 */
#include "scripted_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace busaddr::test {

namespace {
constexpr int kPatienceMs = 10000;

bool readable(int fd)
{
    pollfd p { fd, POLLIN, 0 };
    return ::poll(&p, 1, kPatienceMs) > 0;
}
} // namespace

ScriptedPeer::ScriptedPeer(Script script)
{
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    // getsockname is needed because the port becomes known only after bind.
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(m_listener, 1) != 0
        || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("scripted peer cannot listen");
    m_port = ntohs(address.sin_port);

    m_thread = std::thread([this, script = std::move(script)] {
        // If no one connects within 10 s the thread ends without running the script.
        if (!readable(m_listener))
            return;
        m_connection = ::accept(m_listener, nullptr, nullptr);
        if (m_connection < 0)
            return;
        script(*this);
        // The script may already have closed the connection through reset, which sets it to -1.
        if (m_connection >= 0)
            ::close(m_connection);
        m_connection = -1;
    });
}

ScriptedPeer::~ScriptedPeer()
{
    join();
    ::close(m_listener);
}

void ScriptedPeer::join()
{
    if (m_thread.joinable())
        m_thread.join();
}

QByteArray ScriptedPeer::take(int n)
{
    QByteArray bytes;
    while (bytes.size() < n && readable(m_connection)) {
        char buffer[256];
        // Never asks for more than the bytes still missing, so a later script step gets the rest.
        const ssize_t got = ::recv(m_connection, buffer, std::min<std::size_t>(sizeof buffer, n - bytes.size()), 0);
        // 0 means the tool closed the connection; a negative result is an error. Either way, take
        // returns what it has.
        if (got <= 0)
            break;
        bytes.append(buffer, got);
    }
    m_received += bytes;
    return bytes;
}

void ScriptedPeer::send(const QByteArray& bytes)
{
    ::send(m_connection, bytes.constData(), static_cast<std::size_t>(bytes.size()), MSG_NOSIGNAL);
}

void ScriptedPeer::waitForClose()
{
    char byte = 0;
    // Reads one byte at a time until the tool closes or stays quiet for 10 s.
    while (readable(m_connection) && ::recv(m_connection, &byte, 1, 0) > 0)
        m_received += byte;
}

void ScriptedPeer::reset()
{
    // Linger on with a zero timeout makes close abort the connection with a reset.
    const linger abort { 1, 0 };
    ::setsockopt(m_connection, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    ::close(m_connection);
    m_connection = -1;
}

} // namespace busaddr::test
