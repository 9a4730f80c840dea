/*
 * Plays the network converter between one TCP client and the simulated bus. Bytes decoded from the
 * client go onto the bus with the current mark/space setting, and bytes heard on the bus are
 * queued back to the client and flushed without blocking. Converter commands are answered unless
 * the silent fault is set. The other faults shape the connection. A reset after a set number of
 * frames first waits for queued output to leave. Refusing connections closes the listener and
 * reopens it on a timer. The accept delay is a gate: a connection of the converter's own fills the
 * single backlog slot, a rise in the socket's drop counter shows a client's attempt, and the gate
 * opens just before that client's expected SYN retransmission.
 */
#include "sim/converter.h"

#include <arpa/inet.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/sock_diag.h>
#include <linux/sockios.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace bussim {

namespace {

std::string nameOf(const sockaddr_in& a)
{
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &a.sin_addr, text, sizeof text);
    // Formats the peer as dotted address and port, with the port converted to host order.
    return std::string(text) + ":" + std::to_string(ntohs(a.sin_port));
}

bool sameEndpoint(const sockaddr_in& a, const sockaddr_in& b)
{
    // Compares address and port only, both in network order.
    return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}

void closeFd(int& fd)
{
    // Marks the descriptor closed with -1, so repeat calls and the fd >= 0 tests elsewhere treat
    // it as gone.
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// A client's SYN is retransmitted about 1, 3, 7, 15 and 31 s after the first one.
constexpr int kSynRetriesMs[] = {1000, 3000, 7000, 15000, 31000, 63000};

}  // namespace

Converter::Converter(EventLoop& loop, Bus& bus, Journal& journal, ConverterFaults faults)
    : loop_(loop), bus_(bus), journal_(journal), faults_(faults), origin_(bus.attach(*this))
{
}

Converter::~Converter()
{
    // The loop stops watching each descriptor before it is closed.
    if (clientFd_ >= 0)
        loop_.unwatch(clientFd_);
    if (listenFd_ >= 0)
        loop_.unwatch(listenFd_);
    closeFd(clientFd_);
    closeFd(fillerFd_);
    closeFd(listenFd_);
}

// IPv4 only. With port 0 the kernel picks a port, which openListener then records in bound_.
void Converter::listen(const std::string& host, std::uint16_t port)
{
    bound_ = {};
    bound_.sin_family = AF_INET;
    bound_.sin_port = htons(port);
    if (inet_pton(AF_INET, host.c_str(), &bound_.sin_addr) != 1)
        throw std::runtime_error("'" + host + "' is not an IPv4 address");
    openListener();
    std::string faults = describe(faults_);
    journal_.link("converter listening on " + endpoint() + (faults.empty() ? "" : " (faults: " + faults + ")"));
}

std::string Converter::endpoint() const
{
    return nameOf(bound_);
}

void Converter::openListener()
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
    int one = 1;
    // Lets the listener rebind its port at once when it is reopened after a refusal period.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&bound_), sizeof bound_) < 0) {
        int err = errno;
        ::close(fd);
        std::string hint = err == EACCES ? " (ports below 1024 need privileges: pick one above 1023)" : "";
        throw std::runtime_error("cannot listen on " + nameOf(bound_) + ": " + std::strerror(err) + hint);
    }
    // The faults that play with connection attempts need a backlog of one slot.
    const int backlog = (faults_.acceptDelayMs > 0 || faults_.refuseSecond) ? 0 : 4;
    if (::listen(fd, backlog) < 0) {
        int err = errno;
        ::close(fd);
        throw std::runtime_error("cannot listen on " + nameOf(bound_) + ": " + std::strerror(err));
    }
    listenFd_ = fd;
    // Keep the port actually bound, so a reopen takes the same one.
    socklen_t len = sizeof bound_;
    // After binding port 0, bound_ holds the real port, so endpoint() and every later reopen use
    // it.
    getsockname(listenFd_, reinterpret_cast<sockaddr*>(&bound_), &len);
    // With an accept delay the listener is never watched directly; closeGate decides when
    // connections are taken.
    if (faults_.acceptDelayMs > 0)
        closeGate();
    else
        loop_.watch(listenFd_, POLLIN, [this](short) { acceptPending(); });
}

void Converter::closeListener()
{
    if (listenFd_ < 0)
        return;
    loop_.unwatch(listenFd_);
    closeFd(listenFd_);
}

void Converter::acceptPending()
{
    for (;;) {
        sockaddr_in peer{};
        socklen_t len = sizeof peer;
        // Accepting continues until the non-blocking accept fails, which means the backlog is
        // empty.
        int fd = accept4(listenFd_, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return;
        // The gate's own filler connection is closed without being reported.
        if (fillerFd_ >= 0 && sameEndpoint(peer, fillerLocal_)) {
            ::close(fd);
            continue;
        }
        takeClient(fd, peer);
        // Stops after one client if taking it closed the listener or reclosed the gate; otherwise
        // the next pending client would replace it.
        if (listenFd_ < 0 || fillerFd_ >= 0)
            return;
    }
}

void Converter::takeClient(int fd, const sockaddr_in& peer)
{
    const std::string name = nameOf(peer);
    // A new client replaces any current one.
    if (clientFd_ >= 0)
        dropClient("replaced by " + name);
    // Bytes leave as they come off the line, as a converter sends them, not held back to be merged.
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    clientFd_ = fd;
    clientName_ = name;
    // Decoder, mark, output queue and frame count start afresh, so nothing carries over from the
    // previous client.
    decoder_.reset();
    mark_ = false;
    out_.clear();
    framesCarried_ = 0;
    loop_.watch(clientFd_, POLLIN, [this](short revents) { onClientEvent(revents); });
    journal_.link("client " + clientName_ + " connected");

    if (faults_.refuseSecond) {
        closeListener();
        journal_.link("refusing further connections while this one lasts (fault)");
    }
    // The gate closes again after every accepted client, so the next attempt is held back too.
    if (faults_.acceptDelayMs > 0)
        closeGate();
}

void Converter::onClientEvent(short revents)
{
    // The output is flushed first; flushing can drop the client, hence the recheck before reading.
    if (revents & POLLOUT)
        flush();
    if (clientFd_ >= 0 && (revents & (POLLIN | POLLHUP | POLLERR)))
        readClient();
}

void Converter::readClient()
{
    std::uint8_t buffer[4096];
    const ssize_t n = recv(clientFd_, buffer, sizeof buffer, 0);
    // A return of 0 means the client closed in order.
    if (n == 0) {
        dropClient("closed by the client");
        return;
    }
    if (n < 0) {
        // Transient errors leave the connection open.
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            dropClient(std::string("lost: ") + std::strerror(errno));
        return;
    }
    std::vector<ConverterDecoder::Item> items;
    decoder_.feed(buffer, static_cast<std::size_t>(n), items);
    const int fd = clientFd_;
    for (const ConverterDecoder::Item& item : items) {
        handle(item);
        // A reset after the last frame ends the connection; what follows it is lost with it.
        if (clientFd_ != fd)
            return;
    }
}

void Converter::handle(const ConverterDecoder::Item& item)
{
    switch (item.kind) {
    case ConverterDecoder::Item::Data:
        // Each data byte goes onto the bus with the mark/space flag as the latest command left it.
        bus_.transmit(origin_, item.byte, mark_);
        return;
    case ConverterDecoder::Item::Overlong:
        journal_.link("converter command too long, dropped: FF " + toHex(item.body));
        return;
    case ConverterDecoder::Item::Command:
        break;
    }
    // Mark and space change the flag for the bytes that follow. Unknown commands are journaled,
    // but they are still answered through commandAnswer.
    const ConverterCommand command = classifyCommand(item.body);
    if (command == ConverterCommand::SetMark)
        mark_ = true;
    else if (command == ConverterCommand::SetSpace)
        mark_ = false;
    else
        journal_.link("unknown converter command FF " + toHex(item.body) + " 0D");
    // Under the silent fault a command still takes effect; only its answer is withheld.
    if (faults_.silent)
        return;
    const Bytes answer = commandAnswer(command);
    out_.insert(out_.end(), answer.begin(), answer.end());
    flush();
}

void Converter::onBusByte(std::uint8_t byte, int /*origin*/)
{
    // With no client connected, bus bytes are discarded rather than queued.
    if (clientFd_ < 0)
        return;
    // Bytes are queued behind any pending output, so their order is preserved when sending is
    // blocked.
    appendEscaped(out_, byte);
    flush();
}

void Converter::flush()
{
    while (clientFd_ >= 0 && !out_.empty()) {
        // MSG_NOSIGNAL turns a vanished peer into an error return instead of SIGPIPE. A partial
        // send removes only the bytes that went.
        const ssize_t n = send(clientFd_, out_.data(), out_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                // The descriptor is also watched for POLLOUT, so onClientEvent resumes the flush
                // when the socket is writable again.
                loop_.watch(clientFd_, POLLIN | POLLOUT, [this](short revents) { onClientEvent(revents); });
                return;
            }
            if (errno == EINTR)
                continue;
            dropClient(std::string("lost: ") + std::strerror(errno));
            return;
        }
        out_.erase(out_.begin(), out_.begin() + n);
    }
    // Once the queue is empty, only POLLIN is watched, so the loop does not wake on every writable
    // moment.
    if (clientFd_ >= 0)
        loop_.watch(clientFd_, POLLIN, [this](short revents) { onClientEvent(revents); });
}

void Converter::onFrameDone(int origin)
{
    // Counts only frames from this converter's origin, and only while a client is connected and
    // the fault is set.
    if (origin != origin_ || clientFd_ < 0 || faults_.resetAfterFrames <= 0)
        return;
    // With reset_after_frames 3, the third completed frame starts the reset.
    if (++framesCarried_ >= faults_.resetAfterFrames)
        resetWhenSent(clientFd_, 0);
}

void Converter::resetWhenSent(int fd, int tries)
{
    if (clientFd_ != fd)
        return;
    // A reset throws away what is still queued: let the last reply leave first.
    int unsent = 0;
    // SIOCOUTQNSD reports bytes still unsent in the kernel queue. The check repeats every 5 ms for
    // at most 200 tries, about one second, after which the reset goes ahead anyway.
    if (!out_.empty() || (ioctl(fd, SIOCOUTQNSD, &unsent) == 0 && unsent > 0)) {
        if (tries < 200) {
            loop_.after(std::chrono::milliseconds(5), [this, fd, tries] { resetWhenSent(fd, tries + 1); });
            return;
        }
    }
    // Stop listening first: a client that reconnects as soon as it sees the reset is refused,
    // not taken into the backlog and reset with it.
    if (faults_.refuseAfterResetMs > 0) {
        journal_.link("refusing connections for " + std::to_string(faults_.refuseAfterResetMs) + " ms (fault)");
        refuseConnectionsFor(std::chrono::milliseconds(faults_.refuseAfterResetMs));
    }
    // The client is dropped with a hard reset instead of an orderly close.
    dropClient("reset after " + std::to_string(framesCarried_) + " frames (fault)", true);
}

void Converter::refuseConnectionsFor(std::chrono::milliseconds time)
{
    if (listenFd_ >= 0)
        closeListener();
    // While a reopen is already pending, its time is kept rather than extended.
    if (loop_.pending(reopenTimer_))
        return;
    // If reopening fails, the failure is journaled and the listener stays closed.
    reopenTimer_ = loop_.after(time, [this] {
        try {
            openListener();
            journal_.link("accepting connections again");
        } catch (const std::exception& e) {
            journal_.link(std::string("cannot accept connections again: ") + e.what());
        }
    });
}

void Converter::dropClient(std::string_view why, bool reset)
{
    if (clientFd_ < 0)
        return;
    if (reset) {
        // A zero linger timeout makes close send a reset and discard anything unsent.
        linger hard{1, 0};
        setsockopt(clientFd_, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    }
    loop_.unwatch(clientFd_);
    closeFd(clientFd_);
    out_.clear();
    journal_.link("client " + clientName_ + " " + std::string(why));

    // Under refuseSecond the listener was closed while this client lasted; it opens again after
    // kRefuseAfterCloseMs.
    if (faults_.refuseSecond && listenFd_ < 0)
        refuseConnectionsFor(std::chrono::milliseconds(kRefuseAfterCloseMs));
}

long Converter::listenDrops() const
{
    std::uint32_t info[SK_MEMINFO_VARS] = {};
    socklen_t len = sizeof info;
    // Returns -1 when the listener is closed, the option fails, or the kernel returns too short an
    // array to include the drop counter.
    if (getsockopt(listenFd_, SOL_SOCKET, SO_MEMINFO, info, &len) < 0 || len <= SK_MEMINFO_DROPS * sizeof info[0])
        return -1;
    return info[SK_MEMINFO_DROPS];
}

void Converter::closeGate()
{
    // Only one filler connection exists at a time, and it needs an open listener.
    if (fillerFd_ >= 0 || listenFd_ < 0)
        return;
    loop_.cancel(gateTimer_);
    sockaddr_in target = bound_;
    // A listener bound to the wildcard address is reached through loopback.
    if (target.sin_addr.s_addr == htonl(INADDR_ANY))
        target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    fillerFd_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // A non-blocking connect that is still in progress counts as a success. On failure the
    // converter accepts without any delay.
    if (fillerFd_ < 0 || (connect(fillerFd_, reinterpret_cast<sockaddr*>(&target), sizeof target) < 0 &&
                          errno != EINPROGRESS)) {
        journal_.link(std::string("cannot hold connections back: ") + std::strerror(errno));
        closeFd(fillerFd_);
        loop_.watch(listenFd_, POLLIN, [this](short) { acceptPending(); });
        return;
    }
    socklen_t len = sizeof fillerLocal_;
    // The filler's local endpoint is what acceptPending and openGate use to recognise it when
    // accepted.
    getsockname(fillerFd_, reinterpret_cast<sockaddr*>(&fillerLocal_), &len);
    // Left unaccepted, the filler occupies the backlog slot, so a client's SYN is dropped and
    // counted.
    loop_.unwatch(listenFd_);
    knockBaseline_ = listenDrops();
    if (knockBaseline_ < 0) {
        // Without the drop counter no attempt can be seen: open after the delay anyway.
        const Clock::time_point shutAt = Clock::now() + std::chrono::milliseconds(faults_.acceptDelayMs + 1500);
        gateTimer_ =
            loop_.after(std::chrono::milliseconds(faults_.acceptDelayMs), [this, shutAt] { openGate(shutAt); });
        return;
    }
    // The drop counter is polled every 20 ms.
    gateTimer_ = loop_.after(std::chrono::milliseconds(20), [this] { checkKnocks(); });
}

void Converter::checkKnocks()
{
    // The counter has not risen above the baseline, so no client has tried yet; the poll is
    // scheduled again.
    if (listenDrops() <= knockBaseline_) {
        gateTimer_ = loop_.after(std::chrono::milliseconds(20), [this] { checkKnocks(); });
        return;
    }
    // The client can only get in with a retransmission of its SYN, the first one due at least the
    // delay after the attempt. Open just before it and shut soon after, so that another attempt
    // has little chance of slipping in unheld.
    const Clock::time_point knock = Clock::now();
    // Takes the first retransmission time at or above the delay. A delay of 5000 gives 7000, so
    // the gate opens at 6850 ms and shuts at 7500 ms after the knock; a delay of 1000 gives 1000,
    // an opening at 1000 and a shut at 1500.
    int retryMs = kSynRetriesMs[std::size(kSynRetriesMs) - 1];
    for (int retry : kSynRetriesMs) {
        if (retry >= faults_.acceptDelayMs) {
            retryMs = retry;
            break;
        }
    }
    // The gate never opens before the configured delay, even when the retransmission is due
    // sooner.
    const int openMs = std::max(faults_.acceptDelayMs, retryMs - 150);
    journal_.link("connection attempt held back for " + std::to_string(faults_.acceptDelayMs) + " ms (fault)");
    // Times run from when the knock was detected, which can lag the actual attempt by up to one 20
    // ms poll.
    gateTimer_ = loop_.at(knock + std::chrono::milliseconds(openMs), [this, knock, retryMs] {
        openGate(knock + std::chrono::milliseconds(retryMs + 500));
    });
}

void Converter::openGate(Clock::time_point shutAt)
{
    // Free the slot: take our own connection off the backlog.
    std::vector<std::pair<int, sockaddr_in>> clients;
    // Drains the backlog, which holds the filler and possibly real clients.
    for (;;) {
        sockaddr_in peer{};
        socklen_t len = sizeof peer;
        int fd = accept4(listenFd_, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            break;
        if (sameEndpoint(peer, fillerLocal_))
            ::close(fd);
        else
            clients.emplace_back(fd, peer);  // slipped in before our own connection took the slot
    }
    // Closes the converter's own end; its accepted peer was already closed above.
    closeFd(fillerFd_);
    loop_.watch(listenFd_, POLLIN, [this](short) { acceptPending(); });
    // The shut timer calls closeGate, which cancels gateTimer_ first, so taking a client in the
    // meantime replaces this timer with a fresh gate.
    gateTimer_ = loop_.at(shutAt, [this] { closeGate(); });
    // Clients are taken only after the listener is watched again. Each takeClient recloses the
    // gate, and when several clients were waiting, each one replaces the one before.
    for (const auto& [fd, peer] : clients)
        takeClient(fd, peer);
}

}  // namespace bussim
