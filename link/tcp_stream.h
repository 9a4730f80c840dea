#pragma once

#include <QString>

#include <chrono>
#include <cstdint>
#include <span>
#include <vector>

namespace busaddr {

// A TCP client connection used synchronously: every call waits at most the time it is given.
class TcpStream {
public:
    using Clock = std::chrono::steady_clock;
    enum class Status { Ok, TimedOut, Closed, Failed };

    TcpStream() = default;
    ~TcpStream();
    TcpStream(const TcpStream&) = delete;
    TcpStream& operator=(const TcpStream&) = delete;

    // Looks the host up (a dotted IPv4 address is taken as it is) and connects to the first of
    // its addresses that accepts, all within timeoutMs. Empty on success, otherwise why not.
    QString connect(const QString& host, quint16 port, int timeoutMs);
    void close();
    bool isOpen() const { return m_fd >= 0; }

    // Sends every byte, waiting at most timeoutMs for room in the socket.
    Status send(std::span<const std::uint8_t> bytes, int timeoutMs);
    // Appends what has arrived, waiting until at least one byte is there or the deadline
    // has passed. A deadline in the past only takes what is already waiting.
    Status receive(std::vector<std::uint8_t>& into, Clock::time_point deadline);
    // Why the last call failed.
    const QString& error() const { return m_error; }

private:
    Status failed(int error);

    int m_fd = -1;
    QString m_error;
};

} // namespace busaddr
