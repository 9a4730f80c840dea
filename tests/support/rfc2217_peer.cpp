/*
 * Runs a Telnet COM-PORT-OPTION server on a loopback port in a background thread. Its loop writes
 * queued output once it is due, polls the listener and the one connection, and feeds the received
 * bytes through a Telnet parser into onCommand, onSubnegotiation and onData. Output waits in
 * m_outgoing with a due time, which is how delays, late replies and delayed closes are made. Only
 * m_events and m_frames are shared with the test thread, under m_mutex; the parser, parity, frame
 * and outgoing queue belong to the thread.
 */
#include "rfc2217_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

namespace busaddr::test {

namespace {

// Telnet command bytes, then the option codes for COM-PORT, binary transmission and
// suppress-go-ahead.
constexpr std::uint8_t IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, SE = 240;
constexpr std::uint8_t kComPort = 44, kBinary = 0, kSga = 3;

std::string hex(std::uint8_t b)
{
    const char* digits = "0123456789ABCDEF";
    // High nibble, then low nibble: 0x1F gives "1F".
    return { digits[b >> 4], digits[b & 15] };
}

} // namespace

Rfc2217Peer::Rfc2217Peer(Behaviour behaviour) : m_behaviour(std::move(behaviour))
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The zeroed port lets the kernel choose a free one, which getsockname reads back.
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m_listener, 4) != 0
        || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&a), &length) != 0)
        throw std::runtime_error("listen");
    m_port = ntohs(a.sin_port);
    // The thread starts last, so the listener and port are set before run uses them.
    m_thread = std::thread([this] { run(); });
}

Rfc2217Peer::~Rfc2217Peer()
{
    // The thread is joined before the descriptors are closed, so it never polls a closed fd. The 1
    // ms poll lets it see the stop flag quickly.
    m_stop = true;
    m_thread.join();
    if (m_connection >= 0)
        ::close(m_connection);
    if (m_listener >= 0)
        ::close(m_listener);
}

std::vector<Rfc2217Peer::Event> Rfc2217Peer::events() const
{
    std::lock_guard lock(m_mutex);
    return m_events;
}

std::vector<std::string> Rfc2217Peer::log() const
{
    std::vector<std::string> texts;
    for (const Event& e : events())
        texts.push_back(e.what);
    return texts;
}

std::vector<std::vector<std::uint8_t>> Rfc2217Peer::frames() const
{
    std::lock_guard lock(m_mutex);
    return m_frames;
}

void Rfc2217Peer::record(std::string what)
{
    std::lock_guard lock(m_mutex);
    m_events.push_back({ std::move(what), Clock::now() });
}

void Rfc2217Peer::run()
{
    while (!m_stop) {
        // Whatever is due goes out first.
        const auto now = Clock::now();
        for (auto it = m_outgoing.begin(); it != m_outgoing.end();) {
            // Entries that are not yet due stay queued, and so does everything while no client is
            // connected.
            if (it->due > now || m_connection < 0) {
                ++it;
                continue;
            }
            if (it->close) {
                // closeConnection clears m_outgoing, which invalidates the iterator, so the loop
                // stops here.
                closeConnection(false);
                break;
            }
            // Noted first: once sent, the tool may act on it and a test may read the notes.
            if (!it->note.empty())
                record(it->note);
            (void)::send(m_connection, it->bytes.data(), it->bytes.size(), MSG_NOSIGNAL);
            it = m_outgoing.erase(it);
        }
        pollfd p[2] { { m_listener, POLLIN, 0 }, { m_connection, POLLIN, 0 } };
        // Without a connection only the listener is polled. The 1 ms timeout bounds how late due
        // output and the stop flag are seen.
        const int count = m_connection >= 0 ? 2 : 1;
        if (::poll(p, count, 1) <= 0)
            continue;
        // The connection first: a client that has just closed it and connects again finds it gone.
        if (count == 2 && (p[1].revents & (POLLIN | POLLHUP | POLLERR))) {
            std::uint8_t buffer[4096];
            const ssize_t n = ::recv(m_connection, buffer, sizeof buffer, 0);
            // Zero means the client closed, and a negative value means an error; both end the
            // connection.
            if (n <= 0) {
                record("client gone");
                closeConnection(false);
            } else {
                onBytes(buffer, static_cast<std::size_t>(n));
            }
        }
        if (p[0].revents & POLLIN)
            accept();
    }
}

void Rfc2217Peer::accept()
{
    const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
        return;
    // A second client is refused while one is connected, and with acceptOnce any client after the
    // first is refused.
    if (m_connection >= 0 || (m_behaviour.acceptOnce && m_connections > 0)) {
        ::close(fd);
        return;
    }
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    m_connection = fd;
    ++m_connections;
    // The parser, frame and queue start fresh for each client. Parity 1 is neither mark nor space,
    // so data before the first parity set only gets logged.
    m_state = 0;
    m_parity = 1;
    m_inFrame = false;
    m_outgoing.clear();
    record("connect");
}

void Rfc2217Peer::closeConnection(bool reset)
{
    if (m_connection < 0)
        return;
    if (reset) {
        // SO_LINGER with a zero timeout makes close send a TCP reset instead of an orderly
        // shutdown.
        const linger abort { 1, 0 };
        ::setsockopt(m_connection, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        record("reset");
    } else {
        record("close");
    }
    ::close(m_connection);
    m_connection = -1;
    // Output queued for the old client is dropped, so it never reaches the next one.
    m_outgoing.clear();
}

void Rfc2217Peer::queue(std::vector<std::uint8_t> bytes, int extraMs, std::string note)
{
    m_outgoing.push_back({ std::move(bytes), Clock::now() + std::chrono::milliseconds(m_behaviour.delayMs + extraMs),
        std::move(note) });
}

void Rfc2217Peer::answer(std::uint8_t command, std::vector<std::uint8_t> value)
{
    // A server answer carries the client's command code plus 100. An IAC in the value is doubled
    // on the wire but not in the note: answer(3, {4}) logs "answer 3 4".
    std::vector<std::uint8_t> bytes { IAC, SB, kComPort, static_cast<std::uint8_t>(command + 100) };
    std::string note = "answer " + std::to_string(command);
    for (const std::uint8_t b : value) {
        bytes.push_back(b);
        if (b == IAC)
            bytes.push_back(IAC);
        note += " " + std::to_string(b);
    }
    bytes.insert(bytes.end(), { IAC, SE });
    queue(std::move(bytes), 0, std::move(note));
}

void Rfc2217Peer::onBytes(const std::uint8_t* bytes, std::size_t n)
{
    // 0 data, 1 after IAC, 2 after a verb, 3 option of SB, 4 inside SB, 5 IAC inside SB
    for (std::size_t i = 0; i < n && m_connection >= 0; ++i) {
        const std::uint8_t b = bytes[i];
        switch (m_state) {
        case 0:
            if (b == IAC)
                m_state = 1;
            else
                onData(b);
            break;
        case 1:
            // IAC IAC is a literal 255 data byte. WILL, WONT, DO and DONT take one option byte,
            // and any other command is dropped after one byte.
            if (b == IAC) {
                onData(b);
                m_state = 0;
            } else if (b == SB) {
                m_sub.clear();
                m_state = 4;
            } else if (b >= WILL) {
                m_verb = b;
                m_state = 2;
            } else {
                m_state = 0;
            }
            break;
        case 2:
            onCommand(m_verb, b);
            m_state = 0;
            break;
        case 4:
            if (b == IAC)
                m_state = 5;
            else
                m_sub.push_back(b);
            break;
        case 5:
            // IAC SE ends the subnegotiation. Any other byte after an IAC, including a second IAC,
            // is kept as payload.
            if (b == SE) {
                onSubnegotiation(m_sub);
                m_state = 0;
            } else {
                m_sub.push_back(b);
                m_state = 4;
            }
            break;
        }
    }
}

void Rfc2217Peer::onCommand(std::uint8_t verb, std::uint8_t option)
{
    record((verb == WILL ? "WILL " : verb == WONT ? "WONT " : verb == DO ? "DO " : "DONT ") + std::to_string(option));
    if (verb == WILL) {
        // The client's WILL is agreed for binary and suppress-go-ahead, and for COM-PORT unless
        // refuseComPort. WONT and DONT are only logged.
        const bool agree = option == kBinary || option == kSga || (option == kComPort && !m_behaviour.refuseComPort);
        queue({ IAC, agree ? DO : DONT, option });
    } else if (verb == DO) {
        const bool agree = option == kBinary || option == kSga;
        queue({ IAC, agree ? WILL : WONT, option });
    }
}

void Rfc2217Peer::onSubnegotiation(const std::vector<std::uint8_t>& payload)
{
    // The payload is option, command, value; anything shorter or for another option is ignored.
    if (payload.size() < 2 || payload[0] != kComPort)
        return;
    const std::uint8_t command = payload[1];
    const std::vector<std::uint8_t> value(payload.begin() + 2, payload.end());
    std::string note = "ask " + std::to_string(command);
    for (const std::uint8_t b : value)
        note += " " + std::to_string(b);
    record(note);
    switch (command) {
    case 3:
        // Value 0 asks for the parity and gets the current one. A set goes through parityAnswers,
        // where an unmapped value stands as asked: with {4→5}, "ask 3 4" stores 5 and answers
        // "answer 3 5", so later bytes count as space parity.
        if (!value.empty() && value[0] == 0) {
            answer(3, { m_parity });
        } else if (!m_behaviour.silentOnParity && !value.empty()) {
            const auto other = m_behaviour.parityAnswers.find(value[0]);
            m_parity = other == m_behaviour.parityAnswers.end() ? value[0] : other->second;
            answer(3, { m_parity });
        }
        break;
    case 5:
        break; // no modem lines here
    case 12:
        if (!m_behaviour.beforePurgeAnswer.empty())
            queue(m_behaviour.beforePurgeAnswer);
        answer(12, value);
        break;
    default:
        // Any other command, such as a baud rate, is echoed back with its value.
        answer(command, value);
        break;
    }
}

void Rfc2217Peer::onData(std::uint8_t byte)
{
    record("data " + hex(byte) + " " + std::to_string(m_parity));
    if (m_parity == kMark) {
        m_frame = { byte };
        m_inFrame = true;
        if (m_behaviour.resetAfterAddress) {
            closeConnection(true);
            return;
        }
    } else if (m_inFrame) {
        m_frame.push_back(byte);
    }
    // A frame is whole at length plus 2 bytes: 10 03 04 05 CC has length 3 and 5 bytes.
    if (!m_inFrame || m_frame.size() < 2 || m_frame.size() < std::size_t(m_frame[1]) + 2)
        return;
    m_inFrame = false;
    {
        // The test thread reads m_frames, so it is pushed under the lock.
        std::lock_guard lock(m_mutex);
        m_frames.push_back(m_frame);
    }
    if (!m_behaviour.reply)
        return;
    std::vector<std::uint8_t> wire;
    for (const std::uint8_t b : m_behaviour.reply(m_frame)) {
        wire.push_back(b);
        if (b == IAC)
            wire.push_back(IAC);
    }
    // An empty reply queues nothing, so the client meets silence.
    if (!wire.empty())
        queue(std::move(wire), m_behaviour.replyAfterMs, "reply");
    if (m_behaviour.closeAfterFrame) {
        // This happens once: the close is due 50 ms after the reply's own due time, so the reply
        // leaves first. It is reached only when reply is set.
        m_behaviour.closeAfterFrame = false;
        m_outgoing.push_back({ {}, Clock::now() + std::chrono::milliseconds(m_behaviour.delayMs + m_behaviour.replyAfterMs + 50),
            {}, true });
    }
}

} // namespace busaddr::test
