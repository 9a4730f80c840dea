#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace busaddr::test {

// A serial device server of our own on 127.0.0.1 speaking Telnet with the COM-PORT-OPTION,
// for what a real server will not do on request: refuse the option, answer a parity with
// another value, fall silent, reset the connection in the middle of a frame. Its serial
// side is a controller given as a function from a whole frame (the address byte sent under
// mark parity, then as many bytes as its length counts) to the reply. It keeps no modem
// lines, like a server on a pty: SET-CONTROL goes unanswered. It runs in a thread of its
// own, one connection at a time, and records what came in.
class Rfc2217Peer {
public:
    using Clock = std::chrono::steady_clock;

    struct Behaviour {
        bool refuseComPort = false;
        // Parity sets (not questions) answered with another value than the one asked: asked -> answered.
        std::map<std::uint8_t, std::uint8_t> parityAnswers;
        bool silentOnParity = false;      // parity sets go unanswered
        int delayMs = 0;                  // everything the peer sends leaves this much later
        std::function<std::vector<std::uint8_t>(const std::vector<std::uint8_t>& frame)> reply;
        int replyAfterMs = 0;             // the reply leaves this much after the frame is in (plus delayMs)
        bool resetAfterAddress = false;   // resets the connection when a frame's address byte is in
        bool closeAfterFrame = false;     // closes the connection once the first frame has its reply
        bool acceptOnce = false;          // later connections are refused
        std::vector<std::uint8_t> beforePurgeAnswer; // data sent just before each purge is answered
    };

    // Parity codes of the option.
    static constexpr std::uint8_t kMark = 4;
    static constexpr std::uint8_t kSpace = 5;

    struct Event {
        std::string what; // "data 10 4" (byte, parity in force), "ask 3 0" (command, value),
                          // "answer 3 4" and "reply" (as they are written to the socket),
                          // "connect", "reset", "close"
        Clock::time_point at;
    };

    explicit Rfc2217Peer(Behaviour behaviour);
    ~Rfc2217Peer();
    Rfc2217Peer(const Rfc2217Peer&) = delete;
    Rfc2217Peer& operator=(const Rfc2217Peer&) = delete;

    std::uint16_t port() const { return m_port; }
    std::vector<Event> events() const;
    // The events as their texts only.
    std::vector<std::string> log() const;
    // Every whole frame, data bytes as they were meant (IAC undoubled).
    std::vector<std::vector<std::uint8_t>> frames() const;
    int connections() const { return m_connections; }

private:
    struct Outgoing {
        std::vector<std::uint8_t> bytes;
        Clock::time_point due;
        std::string note; // logged when written
        bool close = false; // closes the connection instead
    };

    void run();
    void accept();
    void closeConnection(bool reset);
    void onBytes(const std::uint8_t* bytes, std::size_t n);
    void onData(std::uint8_t byte);
    void onCommand(std::uint8_t verb, std::uint8_t option);
    void onSubnegotiation(const std::vector<std::uint8_t>& payload);
    void queue(std::vector<std::uint8_t> bytes, int extraMs = 0, std::string note = {});
    void answer(std::uint8_t command, std::vector<std::uint8_t> value);
    void record(std::string what);

    Behaviour m_behaviour;
    int m_listener = -1;
    int m_connection = -1;
    std::uint16_t m_port = 0;
    std::atomic<bool> m_stop { false };
    std::atomic<int> m_connections { 0 };
    std::thread m_thread;

    mutable std::mutex m_mutex;
    std::vector<Event> m_events;
    std::vector<std::vector<std::uint8_t>> m_frames;

    // Thread's own state.
    std::vector<Outgoing> m_outgoing;
    int m_state = 0; // telnet parser
    std::uint8_t m_verb = 0;
    std::vector<std::uint8_t> m_sub;
    std::uint8_t m_parity = 1;
    std::vector<std::uint8_t> m_frame;
    bool m_inFrame = false;
};

} // namespace busaddr::test
