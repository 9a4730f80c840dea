/*
 * Plays the tool's side towards bussim, both over TCP and over the pseudo-terminal, with readFrom
 * and writeAll shared for the byte traffic. TcpClient connects without blocking so the attempt can
 * time out, then switches to blocking for send and read. startConnect and connectResult split that
 * connect for tests that need it pending. PtyClient opens the slave side raw at 9600 baud and
 * switches between mark and space parity.
 */
#include "wire_clients.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

Wire operator+(Wire a, const Wire& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

namespace {

// Stops early on time-out, end of file or error and returns what it has, so callers compare
// lengths. Each read asks only for what is still missing, so bytes beyond count stay unread. A
// negative fd gives an empty result.
Wire readFrom(int fd, std::size_t count, int timeoutMs)
{
    Wire got;
    while (fd >= 0 && got.size() < count) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0)
            break;
        std::uint8_t buffer[512];
        const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, count - got.size()));
        if (n <= 0)
            break;
        got.insert(got.end(), buffer, buffer + n);
    }
    return got;
}

void writeAll(int fd, const Wire& bytes)
{
    std::size_t done = 0;
    while (fd >= 0 && done < bytes.size()) {
        // With MSG_NOSIGNAL, a closed peer makes send fail with an error instead of raising
        // SIGPIPE, which would end the whole test run.
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) {
            ADD_FAILURE() << "send failed: errno " << errno;
            return;
        }
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace

int startConnect(std::uint16_t port)
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A non-blocking connect normally fails with EINPROGRESS. Any other errno is returned negated,
    // so ECONNREFUSED comes back below zero and connectResult can tell it from a descriptor.
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 && errno != EINPROGRESS) {
        // Refused at once: keep the error for connectResult.
        const int err = errno;
        close(fd);
        return -err;
    }
    return fd;
}

int connectResult(int fd, int timeoutMs)
{
    // A negative fd carries the errno from startConnect, which is given back as a positive number.
    if (fd < 0)
        return -fd;
    pollfd p{fd, POLLOUT, 0};
    if (poll(&p, 1, timeoutMs) <= 0)
        return -1;
    int err = 0;
    socklen_t len = sizeof err;
    // SO_ERROR is 0 once the connection has completed; otherwise it holds why the connection
    // failed.
    getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
    return err;
}

TcpClient::TcpClient(std::uint16_t port, int connectTimeoutMs)
{
    int fd = startConnect(port);
    if (connectResult(fd, connectTimeoutMs) != 0) {
        if (fd >= 0)
            close(fd);
        return;
    }
    // Blocking from here on; reads carry their own time-outs.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    fd_ = fd;
}

TcpClient TcpClient::adopt(int fd)
{
    TcpClient client;
    if (fd >= 0)
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    client.fd_ = fd;
    return client;
}

TcpClient::~TcpClient()
{
    if (fd_ >= 0)
        close(fd_);
}

void TcpClient::send(const Wire& bytes)
{
    writeAll(fd_, bytes);
}

Wire TcpClient::read(std::size_t count, int timeoutMs)
{
    return readFrom(fd_, count, timeoutMs);
}

int TcpClient::waitForEnd(int timeoutMs)
{
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0)
        return -1;
    std::uint8_t byte;
    const ssize_t n = recv(fd_, &byte, 1, 0);
    if (n == 0)
        return 0;
    return n < 0 ? errno : -1;
}

Wire TcpClient::exchange(const Wire& address, const Wire& rest, std::size_t replyBytes)
{
    Wire got;
    // Each converter command is answered by the four bytes of kOk, and the address and the rest
    // come back as echo, so every read asks for exactly that many bytes.
    send(kSetMark);
    got = got + read(4);
    send(address);
    got = got + read(address.size());
    send(kSetSpace);
    got = got + read(4);
    send(rest);
    return got + read(rest.size() + replyBytes);
}

PtyClient::PtyClient(const std::string& path)
{
    fd_ = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0)
        return;
    termios t{};
    tcgetattr(fd_, &t);
    cfmakeraw(&t);
    cfsetspeed(&t, B9600);
    t.c_cflag |= CLOCAL | CREAD;
    tcsetattr(fd_, TCSANOW, &t);
    // Every line starts in space parity, so a test knows the parity before its first setMark.
    setMark(false);
}

PtyClient::~PtyClient()
{
    if (fd_ >= 0)
        close(fd_);
}

void PtyClient::setMark(bool mark)
{
    termios t{};
    tcgetattr(fd_, &t);
    // CMSPAR makes the parity bit fixed: with PARODD it is always 1 (mark), without it always 0
    // (space).
    t.c_cflag |= PARENB | CMSPAR;
    if (mark)
        t.c_cflag |= PARODD;
    else
        t.c_cflag &= ~PARODD;
    tcsetattr(fd_, TCSANOW, &t);
}

void PtyClient::setSpeed(unsigned speed)
{
    termios t{};
    tcgetattr(fd_, &t);
    cfsetspeed(&t, speed);
    tcsetattr(fd_, TCSANOW, &t);
}

void PtyClient::write(const Wire& bytes)
{
    // The fd is blocking, so the whole buffer normally goes in one call. A short write is reported
    // as a failure too.
    if (::write(fd_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        ADD_FAILURE() << "write to the pty failed: errno " << errno;
}

Wire PtyClient::read(std::size_t count, int timeoutMs)
{
    return readFrom(fd_, count, timeoutMs);
}
