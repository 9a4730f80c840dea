#pragma once

#include <cstdint>
#include <string>
#include <vector>

using Wire = std::vector<std::uint8_t>;

// The converter's in-band commands and its answer to them, spelled out byte by byte.
inline const Wire kSetMark{0xFF, 0x02, 'P', 'P', 'R', '3', 0x0D};
inline const Wire kSetSpace{0xFF, 0x02, 'P', 'P', 'R', '4', 0x0D};
inline const Wire kOk{'O', 'K', '\r', '\n'};

Wire operator+(Wire a, const Wire& b);

// A plain blocking TCP client with time-outs on every read.
class TcpClient {
public:
    explicit TcpClient(std::uint16_t port, int connectTimeoutMs = 5000);
    // Takes over a socket connected by startConnect().
    static TcpClient adopt(int fd);
    TcpClient(TcpClient&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    ~TcpClient();
    TcpClient(const TcpClient&) = delete;
    TcpClient& operator=(const TcpClient&) = delete;

    bool connected() const { return fd_ >= 0; }
    void send(const Wire& bytes);
    // Reads until `count` bytes have come or nothing more came for timeoutMs.
    Wire read(std::size_t count, int timeoutMs = 3000);
    // Waits for the peer to end the connection: 0 for an orderly close, else the errno of the read
    // (ECONNRESET for a reset), -1 when the connection still stands after timeoutMs.
    int waitForEnd(int timeoutMs = 3000);

    // One request the way the tool sends it through the converter: mark, address, space, the rest
    // of the frame, each step waiting for its answer. Returns everything that came back, the
    // command answers included, after `replyBytes` bytes beyond the frame's echo.
    Wire exchange(const Wire& address, const Wire& rest, std::size_t replyBytes);

private:
    TcpClient() = default;
    int fd_ = -1;
};

// Connect attempt that does not wait: an fd whose connection completes in the background.
int startConnect(std::uint16_t port);
// Waits up to timeoutMs for such an attempt: 0 once connected, the errno when it failed, -1 still pending.
int connectResult(int fd, int timeoutMs);

// The tool's side of the pseudo-terminal line: sets mark or space parity, writes, reads.
class PtyClient {
public:
    explicit PtyClient(const std::string& path);
    ~PtyClient();
    PtyClient(const PtyClient&) = delete;
    PtyClient& operator=(const PtyClient&) = delete;

    bool opened() const { return fd_ >= 0; }
    void setMark(bool mark);
    void setSpeed(unsigned speed);  // a termios constant such as B9600
    void write(const Wire& bytes);
    Wire read(std::size_t count, int timeoutMs = 3000);

private:
    int fd_ = -1;
};
