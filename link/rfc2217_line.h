#pragma once

#include "link/serial_line.h"
#include "link/server_address.h"
#include "link/server_failure.h"
#include "link/tcp_stream.h"
#include "link/telnet_codec.h"

#include <QString>

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace busaddr {

// The bus through a serial device server on the network, driven over Telnet with the
// COM-PORT-OPTION (RFC 2217): the serial exchange runs over it as over a local device.
//
// The ninth bit: a parity change may reach the server only once the bytes written before it
// have left its UART. RFC 2217 has no drain, so every batch of bytes goes out followed by a
// request for the server's parity; the server answers it after it has taken the bytes, and
// a parity change is sent no sooner than the answer plus the bytes' wire time and one byte
// more. Every setting is acknowledged by the server before the next byte goes out.
//
// A server that fails (refuses a setting, falls silent, drops the connection in the middle
// of a frame) closes the line: the failure handler runs and the failure is raised as
// PlatformError, which ends the operation. A connection found dropped at the start of a
// frame is made again once.
class Rfc2217Line : public SerialLine {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr int kConnectWaitMs = 5000;
    // For each answer of the server, on top of the round trip measured so far.
    static constexpr int kAnswerWaitMs = 1000;

    Rfc2217Line() = default;

    // Connects, negotiates the options and sets the line up (9600 baud, 8 data bits, mark
    // parity, 1 stop bit). Empty on success; otherwise what went wrong, in the window's words,
    // and the line is closed.
    QString open(const ServerAddress& server);
    void close();
    bool isOpen() const { return m_open; }
    const ServerAddress& server() const { return m_server; }

    // Waits until the server has acknowledged every setting sent; a refusal or silence fails
    // the line as a request would.
    void settle();

    // Why the last open or request failed, for a front end that words it itself.
    const ServerFailure& lastFailure() const { return m_failure; }

    // Runs when a failure closes the line, before the failure is raised.
    void setFailureHandler(std::function<void()> handler) { m_onFailure = std::move(handler); }

    // The round trip to the server, smoothed over its answers, and what each read's wait is
    // stretched by: the round trip and four times its mean deviation.
    Clock::duration roundTrip() const { return m_roundTrip; }
    Clock::duration readStretch() const;

    void applySettings(const LineSettings& settings) override;
    void applyTimeouts(const LineTimeouts& timeouts) override;
    void setQueueSizes(int receiveBytes, int transmitBytes) override;
    void purge() override;
    void writeByte(std::uint8_t byte) override;
    std::optional<std::uint8_t> readByte() override;

private:
    enum class Awaited {
        Setting, // must be answered, with the value asked, before another byte goes out
        Drain,   // the parity question behind a batch of bytes
        Optional // answered or not, it makes no difference (modem lines)
    };
    struct Pending {
        std::uint8_t command;
        std::vector<std::uint8_t> value;
        Awaited awaited;
        Clock::time_point sent;
        int bytesBefore = 0; // Drain: the bytes of its batch
    };
    struct OptionState {
        bool enabled = false;
        bool asked = false;
        bool refused = false;
    };

    // Kind::None on success, otherwise why not.
    ServerFailure connectAndNegotiate();
    void sendSettings(const LineSettings& settings);
    void flush();
    void drain();
    bool pump(Clock::time_point deadline);
    void feed(const std::vector<std::uint8_t>& bytes);
    bool peerGone();
    void onCommand(const telnet::Command& command);
    void onNegotiation(std::uint8_t verb, std::uint8_t option);
    void onAnswer(std::uint8_t command, const std::vector<std::uint8_t>& value);
    void send(const std::vector<std::uint8_t>& bytes);
    void ask(std::vector<std::uint8_t>& out, std::uint8_t command, std::vector<std::uint8_t> value, Awaited awaited,
        int bytesBefore = 0);
    void requireOpen();
    Clock::duration byteTime() const;
    void measured(Clock::duration sample);
    QString where() const;
    ServerFailure failure(ServerFailure::Kind kind, const QString& detail = {}) const;
    // Closes the line, runs the failure handler (not while opening) and raises the failure.
    [[noreturn]] void fail(const ServerFailure& failure);
    [[noreturn]] void fail(ServerFailure::Kind kind, const QString& detail = {}) { fail(failure(kind, detail)); }

    ServerAddress m_server;
    TcpStream m_stream;
    telnet::Decoder m_decoder;
    bool m_open = false;
    bool m_opening = false;
    std::function<void()> m_onFailure;
    ServerFailure m_failure; // the last failure

    std::array<OptionState, 256> m_ours {};   // options on our side (we WILL)
    std::array<OptionState, 256> m_theirs {}; // options on the server's side (it WILL)

    std::deque<Pending> m_pending;
    std::deque<std::uint8_t> m_received;
    std::vector<std::uint8_t> m_unsent; // written data, IAC doubled, not yet sent
    int m_unsentBytes = 0;
    Clock::time_point m_lineClearAt {}; // the bytes sent so far have left the server's UART
    bool m_measured = false;
    Clock::duration m_roundTrip {};
    Clock::duration m_deviation {};

    // What was asked of the server on this connection (it holds the port for us alone).
    std::optional<LineSettings> m_asked;
    LineTimeouts m_timeouts;
};

} // namespace busaddr
