#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <netinet/in.h>

#include "sim/bus.h"
#include "sim/converter_framing.h"
#include "sim/event_loop.h"
#include "sim/faults.h"
#include "sim/journal.h"

namespace bussim {

// The serial-to-TCP converter: one TCP client at a time (a new connection takes over from the
// old one), its two in-band parity commands, and every byte on the bus returned to the client.
class Converter : public Bus::Tap {
public:
    Converter(EventLoop& loop, Bus& bus, Journal& journal, ConverterFaults faults);
    ~Converter() override;
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Binds and listens (port 0 picks a free port); throws std::runtime_error with the reason.
    void listen(const std::string& host, std::uint16_t port);
    // "127.0.0.1:40123", the address actually bound.
    std::string endpoint() const;

    void onBusByte(std::uint8_t byte, int origin) override;
    void onFrameDone(int origin) override;

    // With refuseSecond: how long after a client has gone connections are refused still.
    static constexpr int kRefuseAfterCloseMs = 1000;

private:
    void openListener();
    void closeListener();
    void acceptPending();
    void takeClient(int fd, const sockaddr_in& peer);
    void onClientEvent(short revents);
    void readClient();
    void handle(const ConverterDecoder::Item& item);
    void flush();
    void dropClient(std::string_view why, bool reset = false);
    void resetWhenSent(int fd, int tries);
    // Closes the listener and opens it again after the time; a connection attempt meanwhile
    // is refused.
    void refuseConnectionsFor(std::chrono::milliseconds time);

    // Accept delay: the listener's single backlog slot is kept filled by a connection of our own,
    // so the kernel drops a client's SYN; once an attempt shows up as a drop, the slot is freed
    // after the delay and the client's SYN retransmission gets through.
    void closeGate();
    void checkKnocks();
    void openGate(Clock::time_point shutAt);
    long listenDrops() const;

    EventLoop& loop_;
    Bus& bus_;
    Journal& journal_;
    ConverterFaults faults_;
    int origin_;

    sockaddr_in bound_{};
    int listenFd_ = -1;
    int clientFd_ = -1;
    std::string clientName_;
    ConverterDecoder decoder_;
    bool mark_ = false;
    Bytes out_;
    int framesCarried_ = 0;

    int fillerFd_ = -1;
    sockaddr_in fillerLocal_{};
    long knockBaseline_ = 0;
    EventLoop::TimerId gateTimer_ = 0;
    EventLoop::TimerId reopenTimer_ = 0;
};

}  // namespace bussim
